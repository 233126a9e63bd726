#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb picks a free display) with openbox
# managing it, as on a hall's desktop (1600x1000, or QINVAR_XVFB_SCREEN). Exits 77 (CTest:
# skipped) when either is missing.
set -u
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v openbox >/dev/null 2>&1; then
  echo "Xvfb 或 openbox 未安装，跳过" >&2
  exit 77
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${QINVAR_XVFB_SCREEN:-1600x1000x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "Xvfb 未能启动，跳过" >&2
  cat "$work/xvfb.log" >&2
  exit 77
fi
export DISPLAY=":$(head -n1 "$work/display")"

# openbox runs its start-up command once it manages the screen.
HOME="$work" openbox --sm-disable --startup "touch $work/managing" 2>"$work/openbox.log" &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/managing" ] && break; sleep 0.1; done
if [ ! -e "$work/managing" ]; then
  echo "openbox 未能启动" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

# libxkbcommon-x11 hands strndup a keymap name that is not NUL-terminated, with its
# length; a strict string check reports that read inside the system library as an
# overflow. The check stays on for everything else.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi

QT_QPA_PLATFORM=xcb "$@"
