#!/usr/bin/env bash
# Runs every benchmark in one go and prints the results table (Markdown) that
# bench/README.md keeps. Builds in build-bench (Release) beside the sources, runs the
# windows in a private Xvfb (start-up and ticks with openbox managing it), and takes about
# five minutes, two of them the real minute of the wake-up count. Nothing here is a test:
# the figures are read, never asserted.
#
# bench/run.sh [seconds of the wake-up count, default 60]
set -euo pipefail
QINVAR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
# Qt's pixmap cache flushes once, 30 s after the first picture is loaded; the count starts
# after it, so that it shows the steady state (the first minute has that one extra).
settle=${QINVAR_BENCH_SETTLE:-35}
# With ten tables open the program is ready 0.5 s after the last opening; the ticks then
# fall in the first 27 s of each minute. Counting from 16 s later puts both ends of the
# counted minute in the quiet half, far from any tick (and after the pixmap flush).
settle_open=16
build="$QINVAR_ROOT/build-bench"

if [ -z "${QINVAR_BENCH_IN_XVFB:-}" ]; then
  source "$QINVAR_ROOT/scripts/setup.sh"
  qinvar_install_packages
  cmake -S "$QINVAR_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target bench -j "$(nproc)" >/dev/null
  export QINVAR_BENCH_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
hall="$work/hall"
mkdir -p "$hall/set" "$hall/日志"
cp -r "$build/bin/bmp" "$hall/"
b="$build/bench"
results="$work/results.txt"

echo "测量中：设置文件读写……" >&2
"$b/bench_settings" "$work" >>"$results"
echo "测量中：启动时间和内存……" >&2
# Start-up and ticks with a window manager, as on a hall's desktop: it frames and places
# the window after it maps, which is part of what the operator waits for.
openbox_pid=
if command -v openbox >/dev/null 2>&1; then
  HOME="$work" openbox --sm-disable --startup "touch $work/managing" >/dev/null 2>&1 &
  openbox_pid=$!
  for _ in $(seq 100); do [ -e "$work/managing" ] && break; sleep 0.1; done
fi
"$b/bench_program" "$hall" census "$work/census.txt"
"$b/bench_program" "$hall" census-open "$work/census-open.txt"
"$b/bench_launch" startup 30 "$b/bench_program" "$hall" "$b/bench_bare" "$work/census.txt" >>"$results"
echo "测量中：每分钟计时的处理器时间……" >&2
"$b/bench_launch" ticks 15 3000 "$b/bench_program" "$hall" "$b/bench_bare" "$work/census-open.txt" >>"$results"
# The same as instructions counted by callgrind, which the machine's load does not move:
# the difference between 1100 and 100 ticks, per tick.
if command -v valgrind >/dev/null 2>&1; then
  instructions() {
    valgrind --tool=callgrind --child-silent-after-fork=yes --callgrind-out-file=/dev/null "$@" 2>&1 |
      grep -o 'Collected : [0-9]*' | grep -o '[0-9]*$' | awk '{ s += $1 } END { print s }'
  }
  for who in program bare; do
    if [ $who = program ]; then run=("$b/bench_program" "$hall" ticks); else run=("$b/bench_bare" "$work/census-open.txt" ticks); fi
    few=$(instructions "${run[@]}" 100)
    many=$(instructions "${run[@]}" 1100)
    echo "RESULT tickinstr.$who $(( (many - few) / 1000 ))" >>"$results"
  done
  for who in program bare; do
    if [ $who = program ]; then run=("$b/bench_program" "$hall" ready); else run=("$b/bench_bare" "$work/census.txt" ready); fi
    echo "RESULT startupinstr.$who $(instructions "${run[@]}")" >>"$results"
  done
fi
echo "测量中：开桌和结账（球桌状态文件）……" >&2
"$b/bench_state" "$work" 5 200 >>"$results"
echo "测量中：点击球桌到结账窗口……" >&2
"$b/bench_program" "$hall" click 20 >>"$results"
# The window manager goes before the counts below, which wait for their own children.
if [ -n "$openbox_pid" ]; then kill "$openbox_pid"; wait "$openbox_pid" 2>/dev/null || true; fi
echo "测量中：唤醒次数（${seconds} 秒）和一天的计时（压缩）……" >&2
# Each watched program gets an X server of its own: on a shared one, the windows of the
# others (mapping, repainting over each other) would wake it. Started a few seconds apart,
# so that each xvfb-run finds a free display number.
xvfb=(xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp")
{
  "${xvfb[@]}" "$b/bench_launch" wakeups idle "$settle" "$seconds" "$b/bench_program" "$hall" idle "$((settle + seconds))" &
  sleep 3
  "${xvfb[@]}" "$b/bench_launch" wakeups open "$settle_open" "$seconds" "$b/bench_program" "$hall" open "$((settle_open + seconds))" &
  sleep 3
  "${xvfb[@]}" "$b/bench_launch" wakeups qtimer "$settle_open" "$seconds" "$b/bench_program" "$hall" qtimer "$((settle_open + seconds))" &
  sleep 3
  "${xvfb[@]}" "$b/bench_launch" wakeups bare "$settle" "$seconds" "$b/bench_bare" "$work/census.txt" idle &
  "$b/bench_ticks" 1000 1440 10 2.5 ticks &
  # The same day at real-time priority, where allowed: the other processes of the machine
  # cannot delay it, so what is left is the program's and the (virtual) machine's own.
  if chrt -f 10 true 2>/dev/null; then
    chrt -f 10 "$b/bench_ticks" 1000 1440 10 2.5 ticks_rt &
  fi
  wait
} >>"$results"

awk -v seconds="$seconds" '
  $1 == "RESULT" { v[$2] = $3 }
  function f(x, d) { return sprintf("%." d "f", x) }
  # The lowest and highest of a ratio over the runs: key0 (the first run) and the others.
  function spread(prefix, suffix, first, n,   i, lo, hi, x) {
    lo = hi = first
    for (i = 1; i <= n; i++) {
      if (!((prefix i suffix) in v)) continue
      x = v[prefix i suffix]; if (x < lo) lo = x; if (x > hi) hi = x
    }
    return f(lo, 3) " – " f(hi, 3)
  }
  function verdict(ok) { return ok ? "met" : "**missed**" }
  function pairs(what, key, unit, d) {
    printf "| %s | %s %s | bare Qt program %s %s | %s (middle half %s – %s, all %s – %s; target <= 1.05) | %s |\n",
      what, f(v[key ".program"], d), unit, f(v[key ".bare"], d), unit, f(v[key ".ratio"], 3),
      f(v[key ".ratio_p25"], 3), f(v[key ".ratio_p75"], 3), f(v[key ".ratio_min"], 3), f(v[key ".ratio_max"], 3),
      verdict(v[key ".ratio"] <= 1.05)
  }
  END {
    print "| figure | program | compared with | ratio or target | |"
    print "|---|---|---|---|---|"
    # A ratio of interleaved pairs: its median, the middle half and the whole spread.
    pairs("start-up to the first full frame", "startup.frame_ms", "ms", 1)
    pairs("start-up to idle (the window stops moving and painting)", "startup.idle_ms", "ms", 1)
    pairs("peak memory (RSS)", "memory.peak_kb", "KB", 0)
    pairs("CPU per minute tick, ten tables in use, painted", "tickcpu.us", "us", 1)
    if ("tickinstr.program" in v)
      printf "| instructions per minute tick (callgrind) | %d | bare Qt program %d | %s (target <= 1.05) | %s |\n",
        v["tickinstr.program"], v["tickinstr.bare"], f(v["tickinstr.program"] / v["tickinstr.bare"], 3),
        verdict(v["tickinstr.program"] / v["tickinstr.bare"] <= 1.05)
    if ("startupinstr.program" in v)
      printf "| instructions to the first full frame and exit (callgrind) | %d | bare Qt program %d | %s | |\n",
        v["startupinstr.program"], v["startupinstr.bare"], f(v["startupinstr.program"] / v["startupinstr.bare"], 3)
    printf "| wake-ups per minute, every table idle (main thread / all threads) | %s / %s | bare Qt program %s / %s | 0 | %s |\n",
      f(v["wakeups.idle.main_thread_wakeups_per_min"], 1), f(v["wakeups.idle.all_threads_wakeups_per_min"], 1),
      f(v["wakeups.bare.main_thread_wakeups_per_min"], 1), f(v["wakeups.bare.all_threads_wakeups_per_min"], 1),
      verdict(v["wakeups.idle.waker_firings_per_min"] == 0 && v["wakeups.idle.main_thread_wakeups_per_min"] <= v["wakeups.bare.main_thread_wakeups_per_min"])
    printf "| waker firings per minute, every table idle | %s | | 0 | %s |\n",
      f(v["wakeups.idle.waker_firings_per_min"], 1), verdict(v["wakeups.idle.waker_firings_per_min"] == 0)
    printf "| wake-ups per minute, ten tables open (main thread / all threads) | %s / %s | ten plain 60 s QTimers %s / %s | 10 (one per open table) | %s |\n",
      f(v["wakeups.open.main_thread_wakeups_per_min"], 1), f(v["wakeups.open.all_threads_wakeups_per_min"], 1),
      f(v["wakeups.qtimer.main_thread_wakeups_per_min"], 1), f(v["wakeups.qtimer.all_threads_wakeups_per_min"], 1),
      verdict(v["wakeups.open.main_thread_wakeups_per_min"] <= 10 + v["wakeups.bare.main_thread_wakeups_per_min"])
    printf "| tick error, real minutes (median / max over %s ticks) | %s / %s ms | plain QTimer %s / %s ms | < 5 ms | %s |\n",
      v["wakeups.open.ticks"], f(v["wakeups.open.tick_error_median_ms"], 2), f(v["wakeups.open.tick_error_max_ms"], 2),
      f(v["wakeups.qtimer.tick_error_median_ms"], 2), f(v["wakeups.qtimer.tick_error_max_ms"], 2), verdict(v["wakeups.open.tick_error_max_ms"] < 5)
    printf "| tick error, a compressed day, 10 tables x 1440 ticks (median / p99 / max) | %s / %s / %s ms | plain QTimer %s / %s / %s ms | < 5 ms | %s |\n",
      f(v["ticks.board.error_median_ms"], 2), f(v["ticks.board.error_p99_ms"], 2), f(v["ticks.board.error_max_ms"], 2),
      f(v["ticks.qtimer.error_median_ms"], 2), f(v["ticks.qtimer.error_p99_ms"], 2), f(v["ticks.qtimer.error_max_ms"], 2),
      verdict(v["ticks.board.error_max_ms"] < 5)
    printf "| same, first half of the day only (before the stall) | %s / %s / %s ms | plain QTimer %s / %s / %s ms | < 5 ms | %s |\n",
      f(v["ticks.board.before_stall.error_median_ms"], 2), f(v["ticks.board.before_stall.error_p99_ms"], 2), f(v["ticks.board.before_stall.error_max_ms"], 2),
      f(v["ticks.qtimer.before_stall.error_median_ms"], 2), f(v["ticks.qtimer.before_stall.error_p99_ms"], 2), f(v["ticks.qtimer.before_stall.error_max_ms"], 2),
      verdict(v["ticks.board.before_stall.error_max_ms"] < 5)
    if ("ticks_rt.board.error_max_ms" in v)
      printf "| same day at real-time priority | %s / %s / %s ms | plain QTimer %s / %s / %s ms | < 5 ms | %s |\n",
        f(v["ticks_rt.board.error_median_ms"], 2), f(v["ticks_rt.board.error_p99_ms"], 2), f(v["ticks_rt.board.error_max_ms"], 2),
        f(v["ticks_rt.qtimer.error_median_ms"], 2), f(v["ticks_rt.qtimer.error_p99_ms"], 2), f(v["ticks_rt.qtimer.error_max_ms"], 2),
        verdict(v["ticks_rt.board.error_max_ms"] < 5)
    printf "| cumulative drift at the end of the day | %s ms (%s min) | plain QTimer %s ms (%s min) | none | %s |\n",
      f(v["ticks.board.drift_ms"], 2), f(v["ticks.board.drift_minutes"], 3), f(v["ticks.qtimer.drift_ms"], 1), f(v["ticks.qtimer.drift_minutes"], 2),
      verdict(v["ticks.board.drift_minutes"] < 0.05)
    printf "| ticks delivered of those due (2.5 min stall at midday) | %s of %s | plain QTimer %s of %s | all | %s |\n",
      v["ticks.board.ticks_delivered"], v["ticks.board.ticks_expected"], v["ticks.qtimer.ticks_delivered"], v["ticks.qtimer.ticks_expected"],
      verdict(v["ticks.board.ticks_delivered"] == v["ticks.board.ticks_expected"])
    split("1 10 100 1000", sizes, " ")
    for (i = 1; i <= 4; i++) {
      k = "settings." sizes[i] "KB"
      printf "| ReadSetting, %s KB file | %s ms | | %s | %s |\n", sizes[i], f(v[k ".read_ms"], 3),
        sizes[i] == 100 ? "< 1 ms" : "", sizes[i] == 100 ? verdict(v[k ".read_ms"] < 1) : ""
    }
    for (i = 1; i <= 4; i++) {
      k = "settings." sizes[i] "KB"
      printf "| WriteSetting, %s KB file (atomic, flushed to disk) | %s ms | | | |\n", sizes[i], f(v[k ".write_ms"], 2)
    }
    printf "| click on a table in use to checkout dialog painted (first / median of the next 19) | %s / %s ms | | | |\n",
      f(v["click.first_ms"], 1), f(v["click.median_ms"], 1)
    printf "| a checkout: one replacement of the state file and one append (median / p99 of %d) | %s / %s ms | its floor: one replacement of the same size with its folder flush, and one flushed append, %s ms (the replacement alone %s ms) | %s against the floor, over the runs %s; against the replacement alone %s | |\n",
      v["state.runs"] * 200, f(v["state.checkout_median_ms"], 3), f(v["state.checkout_p99_ms"], 3),
      f(v["state.floor_median_ms"], 3), f(v["state.replace_median_ms"], 3), f(v["state.run0.floor_ratio"], 3),
      spread("state.run", ".floor_ratio", v["state.run0.floor_ratio"], v["state.runs"] - 1),
      spread("state.run", ".replace_ratio", v["state.run0.replace_ratio"], v["state.runs"] - 1)
    split("100 1000 3000", kept, " ")
    printf "| state file work at a start, no record kept, 100 MB day file (median of %d) | %s ms | | | |\n", v["state.runs"], f(v["state.start0_median_ms"], 3)
    for (i = 1; i <= 3; i++)
      printf "| state file work at a start, %s records kept, 100 MB day file (median of %d) | %s ms | no record kept %s ms | over the runs %s ms | |\n",
        kept[i], v["state.runs"], f(v["state.start" kept[i] "_median_ms"], 2), f(v["state.start0_median_ms"], 3),
        spread("state.run", ".start" kept[i] "_ms", v["state.run0.start" kept[i] "_ms"], v["state.runs"] - 1)
    printf "| first checkout after a start with no record kept (median of %d) | %s ms | | | |\n", v["state.runs"], f(v["state.first0_median_ms"], 2)
    for (i = 1; i <= 3; i++)
      printf "| first checkout after a start with %s records kept (median of %d) | %s ms | none kept | over the runs %s | |\n",
        kept[i], v["state.runs"], f(v["state.first" kept[i] "_median_ms"], 2),
        spread("state.run", ".first" kept[i] "_ratio", v["state.run0.first" kept[i] "_ratio"], v["state.runs"] - 1)
  }' "$results"
echo >&2
echo "原始数据：" >&2
cat "$results" >&2
