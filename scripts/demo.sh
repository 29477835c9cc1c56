#!/usr/bin/env bash
# The demo: starts two simulated coordinators, "source" (a formed network) and
# "target" (a fresh coordinator), then the tool in run/, and stops the
# simulators when the tool closes. Builds the tool and the simulator first when
# they are missing or older than their sources. Arguments go to the tool.
#
# The simulators save their memory to run/sim-source.img and run/sim-target.img
# when they stop, so a clone can be inspected afterwards.
#
# TESSAREL_BUILD_DIR chooses another build folder (default: build/). Without a
# display it says so in one line and starts nothing.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSAREL_BUILD_DIR:-$root/build}"
run="$root/run"
tool="$build/src/tessarel"
sim="$build/sim/tessarel-sim"

say() { echo "demo: $*" >&2; }

# shellcheck source-path=SCRIPTDIR source=display.sh
. "$root/scripts/display.sh"
need_display demo.sh

# True when the binary is missing or a source file is newer than it.
stale() {
  [ -x "$1" ] || return 0
  [ -n "$(find "$root/CMakeLists.txt" "$root/src" "$root/sim" -newer "$1" \
            \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' \) -print -quit)" ]
}

if stale "$tool" || stale "$sim"; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    say "configuring $build"
    # Running needs no Windows cross compiler; the test command adds it.
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTESSAREL_WINDOWS_CHECK=OFF >/dev/null
  fi
  say "building tessarel and tessarel-sim"
  cmake --build "$build" --target tessarel tessarel-sim -j"$(nproc)"
fi

# The working folder holds copies of the default data files; copies already
# there (and the user's changes to them) are kept.
mkdir -p "$run"
for f in "$root"/resources/*; do
  [ -e "$run/$(basename "$f")" ] || cp "$f" "$run/"
done
# The user guide and the frame reference, which the Help menu opens from docs/
# beside the data files, are always the current ones.
mkdir -p "$run/docs"
cp -R "$root"/docs/. "$run/docs/"

pids=()
tool_pid=""
stop_sims() {
  local pid
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
# shellcheck disable=SC2317  # called by the EXIT trap
stop_all() {
  if [ -n "$tool_pid" ]; then
    kill -TERM "$tool_pid" 2>/dev/null || true
    wait "$tool_pid" 2>/dev/null || true
    tool_pid=""
  fi
  stop_sims
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# start_sim NAME IMAGE: starts a simulator and waits until it is announced.
start_sim() {
  local name="$1" image="$2"
  local out="$run/.sim-$name.out" log="$run/sim-$name.log"
  : >"$out"
  "$sim" --name "$name" --image "$image" --save "$run/sim-$name.img" >"$out" 2>"$log" &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do
    if grep -q '^ready ' "$out"; then
      say "coordinator sim-$name on $(sed -n 's/^ready //p' "$out")"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.05
  done
  say "the simulator \"$name\" did not start:"
  cat "$log" >&2
  exit 1
}

start_sim source "$root/sim/source_coordinator.img"
start_sim target "$root/sim/target_coordinator.img"

# The tool runs as a child that the traps can stop; the script waits for it.
(cd "$run" && exec "$tool" "$@") &
tool_pid=$!
status=0
wait "$tool_pid" || status=$?
tool_pid=""
stop_sims
say "simulators stopped; their memory is in run/sim-source.img and run/sim-target.img"
exit "$status"
