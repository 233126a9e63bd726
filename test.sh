#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
QINVAR_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QINVAR_ROOT/scripts/setup.sh"
qinvar_install_packages
qinvar_build "$QINVAR_ROOT/build"
cd "$QINVAR_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
