#!/usr/bin/env bash
# Writes src/app/start-functions.txt: the program's own functions that a start runs, from
# the first line of main() to the exit after the first idle moment, as callgrind sees them
# (mangled names, sorted). The link puts them side by side at the front of the program's
# code, so that a start maps the few pages it runs instead of nearly all of them (the
# kernel maps 64 KB around each page a process first touches). A name that is gone is
# skipped by the link; run this again after large changes to the start-up.
#
# The list is the union of two builds' starts: Release (build-bench, what bench/run.sh
# measures) and RelWithDebInfo (build-bench-debinfo, the build run.sh and the package
# make), since the compiler keeps different functions out of line in each.
#
# bench/start-order.sh   (builds both, runs the starts in a private Xvfb + openbox)
set -euo pipefail
QINVAR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
builds=("$QINVAR_ROOT/build-bench:Release" "$QINVAR_ROOT/build-bench-debinfo:RelWithDebInfo")
out="$QINVAR_ROOT/src/app/start-functions.txt"

if [ -z "${QINVAR_BENCH_IN_XVFB:-}" ]; then
  source "$QINVAR_ROOT/scripts/setup.sh"
  qinvar_install_packages valgrind
  for b in "${builds[@]}"; do
    cmake -S "$QINVAR_ROOT" -B "${b%%:*}" -DCMAKE_BUILD_TYPE="${b#*:}" >/dev/null
    cmake --build "${b%%:*}" --target bench_program -j "$(nproc)" >/dev/null
  done
  export QINVAR_BENCH_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
HOME="$work" openbox --sm-disable --startup "touch $work/managing" >/dev/null 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do [ -e "$work/managing" ] && break; sleep 0.1; done
# Twice each: the first start of a hall writes its files, the second is the usual start.
for b in "${builds[@]}"; do
  hall="$work/hall-${b#*:}"
  mkdir -p "$hall/set" "$hall/日志"
  cp -r "${b%%:*}/bin/bmp" "$hall/"
  for run in first usual; do
    valgrind --tool=callgrind --child-silent-after-fork=yes --demangle=no \
      --callgrind-out-file="$work/${b#*:}-$run.out" "${b%%:*}/bench/bench_program" "$hall" ready \
      >/dev/null 2>&1
  done
done
kill "$openbox_pid"
# The functions callgrind saw run in the program's own object ("ob=" names the object of
# the "fn=" lines after it; both are numbered once and named at first use).
python3 - "$work"/*.out >"$out.new" <<'PY'
import re, sys
names = set()
for path in sys.argv[1:]:
    objects, functions, current = {}, {}, None
    for line in open(path, encoding="utf-8", errors="replace"):
        m = re.match(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if not m:
            continue
        kind, number, name = m.groups()
        table = objects if kind.endswith("ob") else functions
        if name:
            table[number] = name
        if kind == "ob":
            current = objects[number]
        elif kind == "fn" and current and current.endswith("/bench_program"):
            f = re.sub(r"'\d+$", "", functions[number])
            if re.match(r"^[A-Za-z_][A-Za-z0-9_.$]*$", f):
                names.add(f)
print("\n".join(sorted(names)))
PY
mv "$out.new" "$out"
echo "$(wc -l <"$out") functions in $out" >&2
