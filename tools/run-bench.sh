#!/usr/bin/env bash
# Installs what is missing, builds, and starts the bench on the simulated receiver board.
# Extra arguments go to the program (e.g. --vcd session.vcd). Run as root from a desktop session
# (DISPLAY or WAYLAND_DISPLAY set).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# build/ is configured as tools/run-tests.sh configures it, so that neither rebuilds the other's
# work.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON
cmake --build build --target i2c-bench i2c-bench-sim
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: start this from a desktop session (or export DISPLAY)." >&2
  exit 1
fi
exec build/app/i2c-bench-sim "$@"
