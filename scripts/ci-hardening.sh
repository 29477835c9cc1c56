#!/usr/bin/env bash
# The hardening run: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan), then every fuzz target for 30
# seconds (scripts/fuzz.sh). Prints how long each part took; exits non-zero
# when a test or a fuzz target fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --fuzz --test

begin=$SECONDS
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAREL_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
built=$SECONDS
# Reports go to files, so that one from a simulator the tests started (whose
# exit status and stderr the tests do not look at) is seen as well.
reports=$PWD/build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# Tests that run a case as an ordinary user report from that user's process.
chmod 1777 "$reports"
status=0
(
  cd build-asan
  export QT_QPA_PLATFORM=offscreen
  export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:log_path=$reports/asan
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan
  ctest --output-on-failure -j"$(nproc)"
) || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  for f in "$reports"/*; do
    echo "=== $f"
    cat "$f"
  done
  echo "ci-hardening.sh: sanitizer reports above" >&2
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"
tested=$SECONDS

bash scripts/fuzz.sh 30
fuzzed=$SECONDS

echo "sanitizer build: $((built - begin)) s, sanitizer tests: $((tested - built)) s," \
  "fuzzing: $((fuzzed - tested)) s, total: $((fuzzed - begin)) s"
