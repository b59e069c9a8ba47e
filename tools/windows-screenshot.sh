#!/usr/bin/env bash
# Takes docs/windows-bench.png: the Windows build of the simulated bench under Wine on Xvfb,
# with Qt's Windows platform plugin and style, after "AM", 1000 typed and " kHz" clicked.
#   BENCH_QT_WINDOWS=../shared/qt6-mingw64 tools/windows-screenshot.sh
# Run as root: it installs what it needs, and hides /dev/ttyS* from Wine (tools/wine.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/wine.sh
hide_serial_ports "$0" "$@"
((wine_runs)) || exit 1
qt=$(realpath "${BENCH_QT_WINDOWS:?the Qt kit for Windows}")
tools/install-deps.sh xdotool imagemagick x11-utils openbox
build=build-windows-qt
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DQT_WINDOWS_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target i2c-bench-sim
wine_prefix "$PWD/$build/wine-shot"

source tools/display.sh
display_pids=()
app=""
trap 'kill $app "${display_pids[@]}" 2>/dev/null || true; wineserver -k >/dev/null 2>&1 || true' EXIT
start_display 800x600
unset QT_QPA_PLATFORM
use_qt_kit "$qt"
wine "$build/app/i2c-bench-sim.exe" >/dev/null 2>&1 &
app=$!
wait_for_window "Kelvaro" 30
sleep 2
tune_am_1000
shot_window docs/windows-bench.png
echo "docs/windows-bench.png written"
