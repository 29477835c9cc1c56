#!/usr/bin/env bash
# Builds and runs the benchmarks: the region and content file checks on files
# of 100,000 distinct multi-page names (expected well under a second each).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target tessarel-bench-region-check
build/bench/tessarel-bench-region-check "$@"
