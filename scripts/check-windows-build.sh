#!/usr/bin/env bash
# Builds the Win32 port lister with a MinGW-w64 cross compiler and links it
# into a small Windows program, so that it is known to build for Windows.
# Usage: check-windows-build.sh COMPILER SOURCE_DIR OUTPUT_DIR
set -euo pipefail
cxx=$1
src=$2
out=$3

mkdir -p "$out"
flags=(-std=c++17 -Wall -Wextra -Werror -I"$src/src")
for unit in windows_port_lister windows_port_text; do
  "$cxx" "${flags[@]}" -c "$src/src/device/$unit.cpp" -o "$out/$unit.o"
done
"$cxx" "${flags[@]}" "$src/tests/device/windows_lister_probe.cpp" \
  "$out/windows_port_lister.o" "$out/windows_port_text.o" \
  -lsetupapi -ladvapi32 -o "$out/windows_lister_probe.exe"
echo "built $out/windows_lister_probe.exe"
