#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Brivel need.
# Skips what is already present; uses sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git clang-format python3
  libsdl2-dev libsdl2-mixer-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libstb-dev
  angelscript-dev
  libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  juce-modules-source
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxcomposite-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  libbox2d-dev
  valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
