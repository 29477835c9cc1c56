#!/usr/bin/env bash
# Builds the parts of port discovery that need no Qt (the Win32 port lister,
# the text it reads and the rules discovery applies) with a MinGW-w64 cross
# compiler and links them into a small Windows program, so that they are known
# to build for Windows: a POSIX call in any of them fails this check.
# Usage: check-windows-build.sh COMPILER SOURCE_DIR OUTPUT_DIR
set -euo pipefail
cxx=$1
src=$2
out=$3

mkdir -p "$out"
flags=(-std=c++17 -Wall -Wextra -Werror -I"$src/src")
units=(windows_port_lister windows_port_text discovery_rules)
objects=()
for unit in "${units[@]}"; do
  "$cxx" "${flags[@]}" -c "$src/src/device/$unit.cpp" -o "$out/$unit.o"
  objects+=("$out/$unit.o")
done
"$cxx" "${flags[@]}" "$src/tests/device/windows_lister_probe.cpp" "${objects[@]}" \
  -lsetupapi -ladvapi32 -o "$out/windows_lister_probe.exe"
echo "built $out/windows_lister_probe.exe"
