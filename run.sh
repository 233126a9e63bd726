#!/usr/bin/env bash
# Installs what running needs, builds the program (not the tests) and starts it. With no
# display at all it starts the program on a virtual one, saves a screenshot of what it
# shows, says how to run it on a real desktop, and ends.
set -euo pipefail
QINVAR_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QINVAR_ROOT/scripts/setup.sh"
qinvar_install_packages "${QINVAR_RUN_PACKAGES[@]}"
qinvar_build_program "$QINVAR_ROOT/build"
exe="$QINVAR_ROOT/build/bin/qinvar"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

shot="$QINVAR_ROOT/build/qinvar-截图.png"
echo "没有图形显示：在虚拟显示（Xvfb）上启动程序，几秒后截图。"
rm -f "$shot"
# The program, a window manager and the screenshot on one virtual display; the program
# is ended once the picture is taken (an end signal keeps any tables for the next start).
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash -c '
  managing=$(mktemp -u)
  openbox --sm-disable --startup "touch $managing" >/dev/null 2>&1 &
  wm=$!
  # The window manager first, so that the program'"'"'s windows are framed and placed.
  for _ in $(seq 50); do [ -e "$managing" ] && break; sleep 0.1; done
  rm -f "$managing"
  "$1" >/dev/null 2>&1 &
  prog=$!
  "$2" "$3" 6 || true
  kill "$prog" "$wm" 2>/dev/null || true
  wait "$prog" 2>/dev/null || true
' _ "$exe" "$QINVAR_ROOT/build/tools/qinvar_screenshot" "$shot"
if [ -s "$shot" ]; then
  echo "程序在虚拟显示上显示的画面已保存为：$shot"
else
  echo "未能保存截图。" >&2
fi
cat <<TEXT

要真正使用程序，请在有图形桌面的电脑上（登录桌面后打开终端）运行：
  $QINVAR_ROOT/run.sh
或直接启动已构建好的程序：
  $exe
通过 ssh 连接时，可用 "ssh -X" 把窗口转到本机的桌面上。
TEXT
