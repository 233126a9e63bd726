#!/usr/bin/env bash
# Builds the Debian package from a build tree into a throw-away folder and runs lintian on
# it: any error or warning fails. Exits 77 (skipped) without lintian or without the program.
# Usage: check-lintian.sh <build dir> with-program|without-program
set -euo pipefail
build=$1 program=$2
if ! command -v lintian >/dev/null 2>&1; then
  echo "lintian 未安装，跳过" >&2
  exit 77
fi
if [ "$program" != with-program ]; then
  echo "没有构建程序，跳过" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
# Root is fine for a check that only reads the package.
lintian --fail-on error,warning --allow-root --tag-display-limit 0 "$deb"
echo "lintian OK: $(basename "$deb")"
