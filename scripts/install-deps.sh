#!/usr/bin/env bash
# Installs what building, running and testing Tessarel needs on Debian.
# Packages already present are not fetched again.
set -euo pipefail

# Flags add what further tasks need:
#   --test     the Windows cross compiler that one test builds the port lister
#              with, and the desktop entry validator
#   --run      fonts for the window when it is shown on a real display
#   --fuzz     clang and its sanitizer and libFuzzer runtimes (scripts/fuzz.sh)
#   --package  the tools that build and check the Debian package
#   --bench    a virtual X display and fonts for the start-up figures (scripts/bench.sh)
packages=(cmake make g++ qt6-base-dev qt6-serialport-dev libgtest-dev)
for flag in "$@"; do
  case "$flag" in
    --test) packages+=(g++-mingw-w64-x86-64 desktop-file-utils) ;;
    --run) packages+=(fonts-dejavu-core) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --package) packages+=(dpkg-dev file desktop-file-utils) ;;
    --bench) packages+=(xvfb xauth fonts-dejavu-core qt6-qpa-plugins) ;;
    *) echo "install-deps.sh: unknown flag $flag" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
