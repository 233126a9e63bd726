#!/usr/bin/env bash
# Runs a test program with a session bus of its own and the accessibility bus on it, so
# that what the program tells assistive technology can be read back over AT-SPI. Exits 77
# (CTest: skipped) when the bus, the AT-SPI launcher or Python's pyatspi is missing.
set -u
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v dbus-run-session >/dev/null 2>&1 || [ ! -x "$launcher" ] ||
   ! /usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1; then
  echo "dbus、at-spi2-core 或 python3-pyatspi 未安装，跳过" >&2
  exit 77
fi
exec dbus-run-session -- bash -c '
  "$0" --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
  status=$?
  kill "$launcher" 2>/dev/null
  exit $status
' "$launcher" "$@"
