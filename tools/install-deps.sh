#!/usr/bin/env bash
# Installs what building, running and testing the bench needs on Debian 12, plus any packages
# named as arguments, and nothing that is already there. Run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins
  libftdi1-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core
  xvfb xauth
  sigrok-cli
  help2man
  locales
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
