#!/usr/bin/env bash
# Builds Tessarel in Release (in build-release) and prints one table, at most
# 120 columns wide: each figure beside its goal, and whether it meets it. The
# build and each measurement say on standard error what they are doing.
#
#   scripts/bench.sh
#
# (a) Clone against the line's limit: a clone between two simulators paced at
#     the line rate with 10 ms latency, against the floor the simulators'
#     traces give. The simulators pace what they send, so the floor counts
#     those bytes (x 86.8 us) and 10 ms a request; the requests reach them
#     at once. Beside it the same comparison for plain OSAL reads.
#     What the length queries of single entries and the settling pings cost
#     of that clone's floor; what reading back every value written adds; the
#     same clone with a stray 0xFE before every reply against the clean one.
# (b) Host cost per request: 2,000 OSAL reads against an unpaced simulator
#     through the tool, and the same on the bare terminal (the simulator's
#     own turnaround), so that the tool's share shows (never below 0: a
#     tool faster than the bare terminal is within its noise).
# (c) Start-up: launch to the first paint of the main window and the
#     resident memory then (the tool reports both, see
#     src/app/startup_report.h), against a bare Qt window of the tool's size
#     with one label, reported the same way (bench/bare_window_bench.cpp):
#     median of 7 alternating runs of each, offscreen and under Xvfb,
#     without a coordinator and with two simulators.
# (e) The output log: 100,000 lines appended to a shown log.
# (d) File checks: the region and content file checks with repair on
#     100,000 rows of few or distinct table names, and the 50,000- and
#     10,000-row figures to show the growth. The growth is judged from
#     50,000 to 100,000 rows: at most x3, where a search of the table list
#     for every row would give x4. (From 10,000 rows on, the files outgrow
#     the processor's caches and memory has to be fetched from the system,
#     so that step grows somewhat faster than the rows.)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-release
tool=$build/src/tessarel
sim=$build/sim/tessarel-sim

bare=$build/bench/tessarel-bench-bare-window

# 115200 baud, 8N1: ten bit times per byte.
byte_us=86.8
startup_runs=7

# Internal: start the tool and the bare window of SIZE in turn, RUNS times
# each, appending their start-up reports to TOOL_REPORT and BARE_REPORT
# (used directly and under xvfb-run).
# Each start is timed from the moment before it is launched (the wall clock
# in ns, TESSAREL_STARTUP_LAUNCHED_NS), which the kernel's start time in
# 10 ms ticks would blur.
if [ "${1:-}" = "--startup-runs" ]; then
  for _ in $(seq "$2"); do
    TESSAREL_STARTUP_LAUNCHED_NS=$(date +%s%N) TESSAREL_STARTUP_REPORT="$3" \
      TESSAREL_EXIT_AFTER_STARTUP=1 "$tool" >/dev/null 2>&1
    TESSAREL_STARTUP_LAUNCHED_NS=$(date +%s%N) TESSAREL_STARTUP_REPORT="$4" \
      TESSAREL_EXIT_AFTER_STARTUP=1 "$bare" "$5" >/dev/null 2>&1
  done
  exit 0
fi

# say TEXT: what the script is doing, on standard error.
say() { echo "bench.sh: $*" >&2; }

bash scripts/install-deps.sh --bench
say "configuring and building in build-release (Release)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
cmake --build "$build" -j"$(nproc)" --target tessarel tessarel-sim tessarel-bench-clone \
  tessarel-bench-file-checks tessarel-bench-requests tessarel-bench-bare-window \
  tessarel-bench-log-append >&2

work=$(mktemp -d)
sim_pids=()
stop_sims() {
  local pid
  for pid in "${sim_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  sim_pids=()
}
trap 'stop_sims; rm -rf "$work"' EXIT

# --- the table --------------------------------------------------------------
rows=()
# row FIGURE MEASURED GOAL RESULT
row() { rows+=("$1|$2|$3|$4"); }
# verdict TRUE-OR-FALSE: "meets" or "misses"
verdict() { if [ "$1" = 1 ]; then echo meets; else echo misses; fi; }
# calc EXPRESSION: awk arithmetic, one decimal
calc() { awk "BEGIN { printf \"%.1f\", $1 }"; }
# value KEY TEXT: the number after KEY in TEXT's "KEY number" lines
value() { sed -n "s/^$1 //p" <<<"$2" | head -1; }

# --- simulators -----------------------------------------------------------
# start_sim NAME RUNTIME_DIR [OPTIONS...]: starts a simulator announced in
# RUNTIME_DIR, tracing what it receives to $work/NAME.in and what it sends to
# $work/NAME.out; sets sim_pty to its terminal.
start_sim() {
  local name=$1 runtime=$2
  shift 2
  rm -f "$work/$name.in" "$work/$name.out"
  XDG_RUNTIME_DIR=$runtime "$sim" --name "$name" --trace "$work/$name.in" \
    --trace-sent "$work/$name.out" "$@" >"$work/$name.stdout" 2>"$work/$name.stderr" &
  sim_pids+=("$!")
  for _ in $(seq 100); do
    sim_pty=$(sed -n 's/^ready //p' "$work/$name.stdout")
    [ -n "$sim_pty" ] && return 0
    sleep 0.05
  done
  echo "bench.sh: simulator $name did not start: $(cat "$work/$name.stderr")" >&2
  exit 1
}

# floor_ms LATENCY_MS NAME...: the time the exchanges the simulators NAME
# traced cannot go below: every byte they sent at 86.8 us (the bytes they
# pace) and LATENCY_MS for every request they received.
floor_ms() {
  local latency=$1
  shift
  local files=()
  for name in "$@"; do
    files+=("$work/$name.in" "$work/$name.out")
  done
  awk -v byte_us="$byte_us" -v latency="$latency" '
    FILENAME ~ /\.out$/ { bytes += length($0) / 2 }
    FILENAME ~ /\.in$/ { requests++ }
    END { printf "%.1f", bytes * byte_us / 1000 + requests * latency }' "${files[@]}"
}

# compare_to_floor FIGURE RUN_MS FLOOR_MS
compare_to_floor() {
  local ratio
  ratio=$(awk "BEGIN { printf \"%.2f\", $2 / $3 }")
  row "$1" "$2 ms = ${ratio} x floor ($3 ms)" "<= 1.05 x floor" \
    "$(verdict "$(awk "BEGIN { print ($2 <= 1.05 * $3) }")")"
}

# --- (a) clone against the line's limit -------------------------------------
# The clone runs headless through the operations layer in the bench program
# tessarel-bench-clone SOURCE_PTY TARGET_PTY, which prints "clone_ms X".
bench_clone() {
  local figure="(a) Clone, default regions, source to target image, paced + 10 ms"
  say "(a) clone between two paced simulators"
  local runtime source target out
  runtime=$(mktemp -d "$work/rt.XXXXXX")
  start_sim source "$runtime" --image sim/source_coordinator.img --pace --latency 10
  source=$sim_pty
  start_sim target "$runtime" --image sim/target_coordinator.img --pace --latency 10
  target=$sim_pty
  out=$("$build/bench/tessarel-bench-clone" "$source" "$target")
  stop_sims
  clean_clone_ms=$(value clone_ms "$out")
  compare_to_floor "$figure" "$clean_clone_ms" "$(floor_ms 10 source target)"
  extra_cost "(a) What whole values and settling add to that clone" 10 source target
}

# extra_cost FIGURE LATENCY_MS NAME...: of the exchanges the simulators NAME
# traced, the share that whole values and trusted replies cost: the length
# queries of single entries (a table's first one is asked anyway) and the
# pings that settle each region, at the line rate, against the whole floor
# (counted as floor_ms counts it). Each request's reply is the line of the
# sent trace with the same number.
extra_cost() {
  local figure=$1 latency=$2
  shift 2
  local name counts=() total=0 extra=0 queries=0 pings=0 line
  for name in "$@"; do
    line=$(awk -v byte_us="$byte_us" -v latency="$latency" '
      NR == FNR { sent[FNR] = $0; next }
      {
        cost = length(sent[FNR]) / 2 * byte_us / 1000 + latency
        all += cost
        if ($0 == "fe00210120") { extra += cost; pings++ }
        else if (substr($0, 1, 8) == "fe052132") {
          # The first length query of a table (sub id 0x0000) is not extra.
          if (substr($0, 15, 4) != "0000") { extra += cost; queries++ }
        }
      }
      END { printf "%.1f %.1f %d %d", all, extra, queries, pings }' \
      "$work/$name.out" "$work/$name.in")
    read -r a e q p <<<"$line"
    total=$(calc "$total + $a")
    extra=$(calc "$extra + $e")
    queries=$((queries + q))
    pings=$((pings + p))
  done
  row "$figure" "${queries} entry length queries + ${pings} pings: ${extra} ms of ${total} ms" \
    "reported" "$(calc "100 * $extra / $total") % of the floor"
}

# What reading back every value written adds to the clone: the same clone
# without it, against the clone with it.
bench_verify_cost() {
  local figure="(a) What reading back adds to that clone (the clone without it)"
  say "(a) the clone without reading back"
  local runtime source target out ms
  runtime=$(mktemp -d "$work/rt.XXXXXX")
  start_sim source "$runtime" --image sim/source_coordinator.img --pace --latency 10
  source=$sim_pty
  start_sim target "$runtime" --image sim/target_coordinator.img --pace --latency 10
  target=$sim_pty
  out=$("$build/bench/tessarel-bench-clone" "$source" "$target" --no-verify)
  stop_sims
  ms=$(value clone_ms "$out")
  row "$figure" "without ${ms} ms, with ${clean_clone_ms} ms: +$(calc "$clean_clone_ms - $ms") ms" \
    "reported (about the read phase)" "+$(calc "100 * ($clean_clone_ms - $ms) / $ms") %"
}

# The clone again with a stray 0xFE before every reply on both sides, which
# the reader must see through without waiting: against the clean clone.
bench_noisy_clone() {
  local figure="(a) Clone with a stray 0xFE before every reply, against the clean clone"
  say "(a) the clone with a stray 0xFE before every reply"
  local runtime source target out noise=() cmd ms
  for cmd in 2101 2107 2108 2109 2113 2132 2133 2135; do
    noise+=(--noise "$cmd=fe")
  done
  runtime=$(mktemp -d "$work/rt.XXXXXX")
  start_sim source "$runtime" --image sim/source_coordinator.img --pace --latency 10 "${noise[@]}"
  source=$sim_pty
  start_sim target "$runtime" --image sim/target_coordinator.img --pace --latency 10 "${noise[@]}"
  target=$sim_pty
  out=$("$build/bench/tessarel-bench-clone" "$source" "$target")
  stop_sims
  ms=$(value clone_ms "$out")
  row "$figure" "$ms ms = $(calc "$ms / $clean_clone_ms") x clean ($clean_clone_ms ms)" \
    "<= 1.2 x clean" "$(verdict "$(awk "BEGIN { print ($ms <= 1.2 * $clean_clone_ms) }")")"
}

# The same comparison for 200 plain OSAL reads of a 116-byte item, through
# the tool and, to show what the simulators' timing costs by itself, on the
# bare terminal.
bench_paced_reads() {
  local runtime out way
  say "(a) 200 OSAL reads, paced"
  for way in tool bare; do
    runtime=$(mktemp -d "$work/rt.XXXXXX")
    start_sim "paced-$way" "$runtime" --image sim/source_coordinator.img --pace --latency 10
    out=$("$build/bench/tessarel-bench-requests" "$sim_pty" 200 "$way")
    stop_sims
    compare_to_floor "(a) 200 OSAL reads, paced + 10 ms, $way" \
      "$(value "${way}_ms_total" "$out")" "$(floor_ms 10 "paced-$way")"
  done
}

# --- (b) host cost per request ----------------------------------------------
bench_requests() {
  local runtime out raw tool share goal
  say "(b) 2,000 OSAL reads, unpaced"
  runtime=$(mktemp -d "$work/rt.XXXXXX")
  start_sim unpaced "$runtime" --image sim/source_coordinator.img
  out=$("$build/bench/tessarel-bench-requests" "$sim_pty" 2000 both)
  stop_sims
  raw=$(value bare_us_per_request "$out")
  tool=$(value tool_us_per_request "$out")
  share=$(calc "($tool > $raw ? $tool - $raw : 0)")
  # What the clone's 1.05 x floor leaves the host: 5 % of the cheapest
  # request's floor, 10 ms plus 11 bytes (a ping and its reply) on the line.
  goal=$(calc "0.05 * (10000 + 11 * $byte_us)")
  row "(b) Host cost per request, 2,000 OSAL reads, unpaced" \
    "tool ${tool} us, bare terminal ${raw} us: tool's share ${share} us" \
    "share <= ${goal} us (5 % of a request's floor)" \
    "$(verdict "$(awk "BEGIN { print ($share <= $goal) }")")"
}

# --- (c) start-up -----------------------------------------------------------
# median KEY REPORT: the median of KEY= in the start-up report REPORT
median() {
  sed -n "s/.*$1=\([0-9.]*\).*/\1/p" "$2" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# spread KEY REPORT: the lowest and highest value of KEY=, "low-high"
spread() {
  sed -n "s/.*$1=\([0-9.]*\).*/\1/p" "$2" | sort -n | sed -n '1p;$p' | paste -sd-
}

# startup_figures LABEL RUNTIME_DIR PLATFORM: the tool's start-up time and
# memory against the bare window's, median of $startup_runs alternating
# starts of each, in a working folder holding the default data files.
startup_figures() {
  local label=$1 runtime=$2 platform=$3 tool_report bare_report size
  local tool_ms bare_ms tool_kb bare_kb ratio mem_ratio
  say "(c) start-up, $label"
  tool_report=$work/startup-tool-$platform-$RANDOM.txt
  bare_report=$work/startup-bare-$platform-$RANDOM.txt
  local run=$work/run
  mkdir -p "$run" "$work/home"
  cp -n resources/* "$run/"
  (
    cd "$run"
    export HOME=$work/home XDG_RUNTIME_DIR=$runtime
    # starts RUNS TOOL_REPORT BARE_REPORT SIZE: the alternating starts, on
    # this case's platform.
    starts() {
      if [ "$platform" = xvfb ]; then
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
          bash "$root/scripts/bench.sh" --startup-runs "$@"
      else
        QT_QPA_PLATFORM=offscreen bash "$root/scripts/bench.sh" --startup-runs "$@"
      fi
    }
    # One start first, for the tool's window size (and warm caches).
    local sizing=$work/sizing-$RANDOM.txt
    starts 1 "$sizing" /dev/null 100x100
    size=$(sed -n 's/.*size=\([0-9x]*\).*/\1/p' "$sizing")
    starts "$startup_runs" "$tool_report" "$bare_report" "$size"
  )
  if [ "$(grep -c '^tessarel startup:' "$tool_report" 2>/dev/null)" != "$startup_runs" ] ||
    [ "$(grep -c '^tessarel startup:' "$bare_report" 2>/dev/null)" != "$startup_runs" ]; then
    row "(c) Start-up, $label" "did not report" "<= 1.2 x bare window" misses
    return
  fi
  tool_ms=$(median first_paint_ms "$tool_report")
  bare_ms=$(median first_paint_ms "$bare_report")
  tool_kb=$(median rss_kb "$tool_report")
  bare_kb=$(median rss_kb "$bare_report")
  ratio=$(awk "BEGIN { printf \"%.2f\", $tool_ms / $bare_ms }")
  mem_ratio=$(awk "BEGIN { printf \"%.2f\", $tool_kb / $bare_kb }")
  row "(c) Start-up to first paint, $label" \
    "tool $tool_ms ms ($(spread first_paint_ms "$tool_report")), bare window $bare_ms ms ($(spread first_paint_ms "$bare_report")): $ratio x" \
    "<= 1.2 x bare window" "$(verdict "$(awk "BEGIN { print ($ratio <= 1.2) }")")"
  row "(c) Resident memory after start-up, $label" \
    "tool $(calc "$tool_kb / 1024") MB, bare window $(calc "$bare_kb / 1024") MB: $mem_ratio x" \
    "<= 1.3 x bare window" "$(verdict "$(awk "BEGIN { print ($mem_ratio <= 1.3) }")")"
}

bench_startup() {
  local empty sims
  empty=$(mktemp -d "$work/rt.XXXXXX")
  sims=$(mktemp -d "$work/rt.XXXXXX")
  start_sim source "$sims" --image sim/source_coordinator.img
  start_sim target "$sims" --image sim/target_coordinator.img
  for platform in offscreen xvfb; do
    startup_figures "$platform, no coordinator" "$empty" "$platform"
    startup_figures "$platform, two simulators" "$sims" "$platform"
  done
  stop_sims
}

# --- (d) file checks --------------------------------------------------------
# check_ms OUTPUT KIND NAMES ROWS: one figure of tessarel-bench-file-checks
check_ms() {
  awk -v k="$2" -v n="$3" -v r="$4" '$2 == k && $3 == n && $4 == r { print $5 }' <<<"$1"
}

bench_file_checks() {
  local out kind names growth f10 f50 f100
  say "(d) file checks of 10,000 to 100,000 rows"
  # One process for each size, so that no size runs in memory another left.
  out=$(for rows in 10000 50000 100000; do "$build/bench/tessarel-bench-file-checks" "$rows"; done)
  for kind in region content; do
    for names in few distinct; do
      f10=$(check_ms "$out" "$kind" "$names" 10000)
      f50=$(check_ms "$out" "$kind" "$names" 50000)
      f100=$(check_ms "$out" "$kind" "$names" 100000)
      growth=$(calc "$f100 / ($f50 > 0 ? $f50 : 0.1)")
      row "(d) $kind file check + repair, 100,000 rows, $names names" \
        "$f100 ms (50,000: $f50 ms, x$growth; 10,000: $f10 ms)" \
        "<= 300 ms; linear: twice the rows at most x3 (quadratic: x4)" \
        "$(verdict "$(awk "BEGIN { print ($f100 <= 300 && $growth <= 3) }")")"
    done
  done
}

# --- (e) the output log ------------------------------------------------------
bench_log_append() {
  local out ms
  say "(e) 100,000 lines appended to the output log"
  out=$(QT_QPA_PLATFORM=offscreen "$build/bench/tessarel-bench-log-append" 100000 2>/dev/null)
  ms=$(value log_append_ms "$out" | cut -d' ' -f1)
  row "(e) Output log, 100,000 lines appended, offscreen" "${ms} ms" "< 1000 ms" \
    "$(verdict "$(awk "BEGIN { print ($ms < 1000) }")")"
}

bench_clone
bench_verify_cost
bench_noisy_clone
bench_paced_reads
bench_requests
bench_startup
bench_file_checks
bench_log_append

# --- print ------------------------------------------------------------------
# Each column as wide as its widest cell up to its cap (the caps add up to
# 114, with the gaps 120); longer cells wrap at spaces onto rows of their own.
printf '%s\n' "Figure|Measured|Goal|Result" "${rows[@]}" | awk -F'|' '
  # wrap(TEXT, WIDTH, OUT): TEXT in pieces of at most WIDTH, broken at spaces
  # where there is one; returns how many.
  function wrap(text, width, out,    n, cut) {
    n = 0
    while (length(text) > width) {
      cut = width
      while (cut > 0 && substr(text, cut + 1, 1) != " ") cut--
      if (cut == 0) cut = width
      out[++n] = substr(text, 1, cut)
      text = substr(text, cut + 1)
      sub(/^ +/, "", text)
    }
    out[++n] = text
    return n
  }
  BEGIN { cap[1] = 38; cap[2] = 44; cap[3] = 22; cap[4] = 10 }
  {
    for (i = 1; i <= NF; i++) {
      cell[NR, i] = $i
      len = length($i) > cap[i] ? cap[i] : length($i)
      if (len > w[i]) w[i] = len
    }
  }
  END {
    for (r = 1; r <= NR; r++) {
      lines = 1
      for (i = 1; i <= 4; i++) {
        n = wrap(cell[r, i], w[i], piece)
        for (k = 1; k <= n; k++) part[i, k] = piece[k]
        count[i] = n
        if (n > lines) lines = n
      }
      for (k = 1; k <= lines; k++) {
        line = ""
        for (i = 1; i <= 4; i++) line = line sprintf("%-" (w[i] + 2) "s", k <= count[i] ? part[i, k] : "")
        sub(/ +$/, "", line)
        print line
      }
      if (r == 1) {
        rule = ""
        for (i = 1; i <= 4; i++) { s = sprintf("%" w[i] "s", ""); gsub(/ /, "-", s); rule = rule s "  " }
        sub(/ +$/, "", rule)
        print rule
      }
    }
  }'
