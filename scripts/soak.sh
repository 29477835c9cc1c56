#!/usr/bin/env bash
# Builds the operations tests and runs the clone property test on many random
# networks and faults, then prints a tally.
#
#   scripts/soak.sh [RUNS] [FIRST_SEED]
#
# RUNS defaults to 100, FIRST_SEED to 1000; run i uses seed FIRST_SEED + i, so
# one run is repeated with `scripts/soak.sh 1 SEED`. Every violation is
# printed with its seed, its faults, the region file and the log.
# TESSAREL_SOAK_LOGS=1 prints every run's log; TESSAREL_SOAK_FALSE_REPLIES=1
# adds the faults that make a device answer falsely (writes answered but not
# carried out, a frame of the reply's command in place of the reply), which no
# exchange can tell from true answers. Exits 1 when a run violated the
# property.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-100}
first=${2:-1000}
if ! [[ $runs =~ ^[0-9]+$ && $first =~ ^[0-9]+$ ]] || ((runs < 1)); then
    echo "usage: scripts/soak.sh [RUNS] [FIRST_SEED]" >&2
    exit 2
fi

cmake --build build --target operations_tests -j1

out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
QT_QPA_PLATFORM=offscreen TESSAREL_SOAK_RUNS=$runs TESSAREL_SOAK_SEED=$first \
    ./build/tests/operations/operations_tests \
    --gtest_filter='CloneProperty.RandomRunsEndEqualOrNameEveryRegionNotCopied' \
    | tee "$out" || status=$?

tally=$(grep '^tally: ' "$out" || true)
if [[ -z $tally ]]; then
    echo "soak: the test ended before its tally (exit status $status); the last seed above" \
         "is the run it was in" >&2
    exit 1
fi
echo
echo "soak: $runs run(s) from seed $first"
echo "  ${tally#tally: }"
grep -- '-> VIOLATION' "$out" | sed 's/^/  /' || true
exit $((status == 0 ? 0 : 1))
