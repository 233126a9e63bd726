#!/usr/bin/env bash
# Installs what a fresh Debian 12 lacks to build, test and run the program, then
# configures and builds it. Sourced by run.sh and test.sh.
set -euo pipefail

# What building and running the program needs (./run.sh installs only these): the
# compiler, the linker that lays the program's code out in the order a start runs it, Qt
# (with its charts for the reports), ICU for code page 936, CUPS's library for the slips a
# PostScript-to-PDF queue gets, the Song-style font the windows are laid out with, Qt's
# Chinese texts, and a virtual display for a machine without one.
QINVAR_RUN_PACKAGES=(
  build-essential lld cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-charts-dev
  libicu-dev libcups2-dev
  fonts-arphic-uming
  qt6-translations-l10n
  xvfb xauth openbox
)
# What the tests need beside those (./test.sh installs both): the CJK fonts most Chinese
# desktops also have (the texts must fit with them present), clang and libFuzzer, the
# packaging checks, strace for the order of system calls, xprop for what the window
# manager is told, a session bus with AT-SPI and its Python bindings for what a screen
# reader hears, a printing system with a PDF printer and a PDF reader for the slips,
# Ghostscript for the slips' PostScript, sqlite3 and Python for reading the journal and
# the CSV exports back, xdotool for an evening driven by the X server's own input.
QINVAR_TEST_PACKAGES=(
  fonts-noto-cjk
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file lintian
  strace
  x11-utils
  dbus-daemon at-spi2-core python3-pyatspi
  cups cups-client printer-driver-cups-pdf poppler-utils ghostscript
  sqlite3 python3
  xdotool
)
QINVAR_PACKAGES=("${QINVAR_RUN_PACKAGES[@]}" "${QINVAR_TEST_PACKAGES[@]}")

# qinvar_install_packages [package...]: the given packages, all of QINVAR_PACKAGES by default.
qinvar_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${QINVAR_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "正在安装缺少的软件包: ${missing[*]}"
  local apt=(apt-get)
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      apt=(sudo apt-get)
    else
      echo "请以 root 身份运行: apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
  fi
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "${missing[@]}"
}

qinvar_build() {
  local dir=$1; shift
  cmake -S "$QINVAR_ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# The program and the screenshot tool only, not the tests.
qinvar_build_program() {
  local dir=$1; shift
  cmake -S "$QINVAR_ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target qinvar qinvar_screenshot
}

# Sanitizer settings for a run of the suite in build-asan. LeakSanitizer reports what the
# suppressions file in tests/ does not name as a library's own; UndefinedBehaviorSanitizer
# stops at its first report.
qinvar_sanitizer_env() {
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$QINVAR_ROOT/tests/lsan.supp:print_suppressions=0
}

# True when clang can build libFuzzer targets here.
qinvar_have_fuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - >/dev/null 2>&1
}

# The fuzz targets only, in a clang build folder of their own; the rest of that folder's
# targets are not built.
qinvar_build_fuzz() {
  local dir=$1; shift
  CC=clang CXX=clang++ cmake -S "$QINVAR_ROOT" -B "$dir" -DQINVAR_FUZZ=ON "$@" >/dev/null
  cmake --build "$dir" --target fuzz -j "$(nproc)"
}
