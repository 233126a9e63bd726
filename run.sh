#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
QINVAR_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QINVAR_ROOT/scripts/setup.sh"
qinvar_install_packages
qinvar_build "$QINVAR_ROOT/build"
exe="$QINVAR_ROOT/build/bin/qinvar"
if [ ! -x "$exe" ]; then
  echo "已构建，但还没有主窗口可以启动。"
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "没有图形显示，在 Xvfb 虚拟显示中启动。"
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$exe" "$@"
fi
exec "$exe" "$@"
