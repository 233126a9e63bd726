#!/usr/bin/env bash
# Installs what a fresh Debian 12 lacks to build, test and run the program, then
# configures and builds it. Sourced by run.sh and test.sh.
set -euo pipefail

QINVAR_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libicu-dev
  fonts-noto-cjk
  xvfb xauth openbox
  qt6-translations-l10n
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file lintian
  strace
  qt6-charts-dev
  cups cups-client printer-driver-cups-pdf poppler-utils
  sqlite3 python3
)

qinvar_install_packages() {
  local missing=()
  for p in "${QINVAR_PACKAGES[@]}"; do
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
