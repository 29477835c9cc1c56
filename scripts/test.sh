#!/usr/bin/env bash
# Installs what is missing, builds Tessarel with its simulator and tests, and
# runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --test
# The run command may have configured this folder without the tests' extras.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DTESSAREL_WINDOWS_CHECK=ON
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
