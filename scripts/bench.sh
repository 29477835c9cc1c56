#!/usr/bin/env bash
# Builds Tessarel in Release (in build-release) and prints one table: each
# figure beside its goal, and whether it meets it.
#
#   scripts/bench.sh
#
# (a) Clone against the line's limit: a clone between two simulators paced at
#     the line rate with 10 ms latency, against the floor the simulators'
#     traces give (bytes x 86.8 us + 10 ms a request). Beside it the same
#     comparison for plain OSAL reads.
#     What the length queries of single entries and the settling pings cost
#     of that clone's floor; what reading back every value written adds; the
#     same clone with a stray 0xFE before every reply against the clean one.
# (b) Host cost per request: 2,000 OSAL reads against an unpaced simulator
#     through the tool, and the same on the bare terminal (the simulator's
#     own turnaround), so that the tool's share shows.
# (c) Start-up: process start to the first paint of the main window and the
#     resident memory then (the tool reports both, see
#     src/app/startup_report.h), median of 5 runs, offscreen and under Xvfb,
#     without a coordinator and with two simulators.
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

# 115200 baud, 8N1: ten bit times per byte.
byte_us=86.8
startup_runs=5

# Internal: run the tool RUNS times, appending its start-up reports to REPORT
# (used directly and under xvfb-run).
if [ "${1:-}" = "--startup-runs" ]; then
  for _ in $(seq "$2"); do
    TESSAREL_STARTUP_REPORT="$3" TESSAREL_EXIT_AFTER_STARTUP=1 "$tool" >/dev/null 2>&1
  done
  exit 0
fi

bash scripts/install-deps.sh --bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tessarel tessarel-sim \
  tessarel-bench-file-checks tessarel-bench-requests >/dev/null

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
# traced take at the line rate: every byte received and sent at 86.8 us, and
# LATENCY_MS for every request received.
floor_ms() {
  local latency=$1
  shift
  local files=()
  for name in "$@"; do
    files+=("$work/$name.in" "$work/$name.out")
  done
  awk -v byte_us="$byte_us" -v latency="$latency" '
    { bytes += length($0) / 2 }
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
  cmake --build "$build" -j"$(nproc)" --target tessarel-bench-clone >/dev/null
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
# pings that settle each region, at the line rate, against the whole floor.
# Each request's reply is the line of the sent trace with the same number.
extra_cost() {
  local figure=$1 latency=$2
  shift 2
  local name counts=() total=0 extra=0 queries=0 pings=0 line
  for name in "$@"; do
    line=$(awk -v byte_us="$byte_us" -v latency="$latency" '
      NR == FNR { sent[FNR] = $0; next }
      {
        cost = (length($0) + length(sent[FNR])) / 2 * byte_us / 1000 + latency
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
  runtime=$(mktemp -d "$work/rt.XXXXXX")
  start_sim unpaced "$runtime" --image sim/source_coordinator.img
  out=$("$build/bench/tessarel-bench-requests" "$sim_pty" 2000 both)
  stop_sims
  raw=$(value bare_us_per_request "$out")
  tool=$(value tool_us_per_request "$out")
  share=$(calc "$tool - $raw")
  # What the clone's 1.05 x floor leaves the host: 5 % of the cheapest
  # request's floor, 10 ms plus 11 bytes (a ping and its reply) on the line.
  goal=$(calc "0.05 * (10000 + 11 * $byte_us)")
  row "(b) Host cost per request, 2,000 OSAL reads, unpaced" \
    "tool ${tool} us, bare terminal ${raw} us: tool's share ${share} us" \
    "share <= ${goal} us (5 % of a request's floor)" \
    "$(verdict "$(awk "BEGIN { print ($share <= $goal) }")")"
}

# --- (c) start-up -----------------------------------------------------------
# startup_figures LABEL RUNTIME_DIR PLATFORM: median time and memory of
# $startup_runs starts, in a working folder holding the default data files.
startup_figures() {
  local label=$1 runtime=$2 platform=$3 report ms kb
  report=$work/startup-$platform-$RANDOM.txt
  local run=$work/run
  mkdir -p "$run" "$work/home"
  cp -n resources/* "$run/"
  (
    cd "$run"
    export HOME=$work/home XDG_RUNTIME_DIR=$runtime
    if [ "$platform" = xvfb ]; then
      QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash "$root/scripts/bench.sh" --startup-runs "$startup_runs" "$report"
    else
      QT_QPA_PLATFORM=offscreen bash "$root/scripts/bench.sh" --startup-runs "$startup_runs" \
        "$report"
    fi
  )
  if [ "$(grep -c '^tessarel startup:' "$report" 2>/dev/null)" != "$startup_runs" ]; then
    row "(c) Start-up, $label" "did not report" "<= 150 ms, <= 40 MB" misses
    return
  fi
  ms=$(sed -n 's/.*first_paint_ms=\([0-9.]*\).*/\1/p' "$report" | sort -n | sed -n 3p)
  kb=$(sed -n 's/.*rss_kb=\([0-9]*\).*/\1/p' "$report" | sort -n | sed -n 3p)
  row "(c) Start-up to first paint, $label" "$ms ms" "<= 150 ms" \
    "$(verdict "$(awk "BEGIN { print ($ms <= 150) }")")"
  row "(c) Resident memory after start-up, $label" "$(calc "$kb / 1024") MB" "<= 40 MB" \
    "$(verdict "$(awk "BEGIN { print ($kb <= 40 * 1024) }")")"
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

bench_clone
bench_verify_cost
bench_noisy_clone
bench_paced_reads
bench_requests
bench_startup
bench_file_checks

# --- print ------------------------------------------------------------------
printf '%s\n' "Figure|Measured|Goal|Result" "${rows[@]}" | awk -F'|' '
  { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    for (r = 1; r <= NR; r++) {
      line = ""
      for (i = 1; i <= 4; i++) line = line sprintf("%-" (w[i] + 2) "s", cell[r, i])
      sub(/ +$/, "", line)
      print line
      if (r == 1) {
        rule = ""
        for (i = 1; i <= 4; i++) { s = sprintf("%" w[i] "s", ""); gsub(/ /, "-", s); rule = rule s "  " }
        sub(/ +$/, "", rule)
        print rule
      }
    }
  }'
