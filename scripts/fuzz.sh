#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz and runs each
# one for SECONDS (default 30), printing the executions per target.
#
#   scripts/fuzz.sh [SECONDS]
#
# Each target starts from its seed corpus fuzz/corpus/<target>/ and keeps the
# inputs it finds in build-fuzz/corpus/<target>/; an input that crashes, leaks
# or hangs (more than 10 s) is written to build-fuzz/findings/<target>/ and
# the script exits 1 after running the other targets. Keep such an input in
# the seed corpus once its fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh --fuzz
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSAREL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

# Every fuzz/fuzz_*.cpp is a target of the same name.
targets=()
for source in fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
failed=()
printf '%-20s %12s %8s  %s\n' target executions seconds result
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  log=build-fuzz/fuzz-$t.log
  mkdir -p "$work" "$findings"
  result=ok
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    result="FAILED (see $log, input in $findings/)"
    failed+=("$t")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-20s %12s %8s  %s\n' "$t" "${runs:-?}" "$seconds" "$result"
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
