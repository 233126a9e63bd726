#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: first the whole
# suite built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), then each
# fuzz target over its corpus and a bounded exploration from a fixed seed (build-fuzz,
# clang), and last the suite of
# the normal build, whose CTest summary ends the output. Any failure in any of the three
# makes the script fail. The long fuzz is separate: fuzz/run-long.sh.
set -euo pipefail
QINVAR_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QINVAR_ROOT/scripts/setup.sh"
qinvar_install_packages
jobs=$(nproc)
failed=()

# Sanitizers: a report of either ends the test that made it, so the suite fails.
if ! (qinvar_build "$QINVAR_ROOT/build-asan" -DQINVAR_SANITIZE=ON &&
      cd "$QINVAR_ROOT/build-asan" && qinvar_sanitizer_env &&
      QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"); then
  failed+=("sanitizer build (build-asan)")
fi

# Fuzz targets: the committed corpus, then a fixed number of runs from a fixed seed each.
if qinvar_have_fuzzer; then
  if ! (qinvar_build_fuzz "$QINVAR_ROOT/build-fuzz" &&
        cd "$QINVAR_ROOT/build-fuzz" && ctest -L fuzz --output-on-failure -j "$jobs"); then
    failed+=("fuzz targets (build-fuzz)")
  fi
else
  echo "clang 和 libFuzzer 不可用，跳过模糊测试" >&2
  failed+=("fuzz targets (no clang)")
fi

qinvar_build "$QINVAR_ROOT/build"
cd "$QINVAR_ROOT/build"
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" || status=$?
if [ ${#failed[@]} -gt 0 ]; then
  printf '失败：%s\n' "${failed[@]}" >&2
  exit 1
fi
exit $status
