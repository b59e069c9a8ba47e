#!/usr/bin/env bash
# Cross-compiles the parts without Qt for 64-bit Windows (mingw-w64) and runs their tests under
# Wine: the line layer's waits, priority, Windows line calls and COM names, the bus master, the
# receiver, the simulated board and the probe. Qt for Windows is not available here, so the
# window and the serial backend on Qt are not built this way.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON
cmake --build "$build"
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all
# A new prefix maps COM1..COMn to this machine's /dev/ttyS*, one of which may be its console: the
# prefix is made first and those links removed before any program of ours runs in it.
if [[ ! -d "$WINEPREFIX/dosdevices" ]]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
rm -f "$WINEPREFIX"/dosdevices/com*
ctest --test-dir "$build" --output-on-failure
