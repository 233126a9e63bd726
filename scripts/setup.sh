#!/usr/bin/env bash
# Installs what a fresh Debian 12 lacks to build, test and run the program, then
# configures and builds it. Sourced by run.sh and test.sh.
set -euo pipefail

QINVAR_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-noto-cjk
  xvfb xauth
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file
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
