#!/usr/bin/env bash
# Installs what building, running and testing Tessarel needs on Debian.
# Packages already present are not fetched again.
set -euo pipefail

packages=(cmake make g++ qt6-base-dev qt6-serialport-dev libgtest-dev
  g++-mingw-w64-x86-64)
if [ "${1:-}" = "--run" ]; then
  # Fonts for the window when it is shown on a real display.
  packages+=(fonts-dejavu-core)
fi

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
