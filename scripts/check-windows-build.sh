#!/usr/bin/env bash
# Builds the Windows parts that need no Qt with a MinGW-w64 cross compiler,
# so that they are known to build for Windows: a POSIX call in any of them
# fails this check. Port discovery's (the Win32 port lister, the text it reads
# and the rules discovery applies) are linked into a small Windows program;
# tessarel-cli's terminal part (the console test and the Ctrl-C handler) is
# compiled, its stop flag being in a part that needs Qt.
# Usage: check-windows-build.sh COMPILER SOURCE_DIR OUTPUT_DIR
set -euo pipefail
cxx=$1
src=$2
out=$3

mkdir -p "$out"
flags=(-std=c++17 -Wall -Wextra -Werror -I"$src/src")
units=(device/windows_port_lister device/windows_port_text device/discovery_rules)
objects=()
for unit in "${units[@]}"; do
  object="$out/$(basename "$unit").o"
  "$cxx" "${flags[@]}" -c "$src/src/$unit.cpp" -o "$object"
  objects+=("$object")
done
"$cxx" "${flags[@]}" "$src/tests/device/windows_lister_probe.cpp" "${objects[@]}" \
  -lsetupapi -ladvapi32 -o "$out/windows_lister_probe.exe"
echo "built $out/windows_lister_probe.exe"

for unit in cli/windows_terminal; do
  object="$out/$(basename "$unit").o"
  "$cxx" "${flags[@]}" -c "$src/src/$unit.cpp" -o "$object"
  echo "built $object"
done
