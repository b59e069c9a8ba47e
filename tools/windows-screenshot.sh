#!/usr/bin/env bash
# Takes docs/windows-bench.png: the Windows build of the simulated bench under Wine on Xvfb,
# with Qt's Windows platform plugin and style, after "AM", 1000 typed and " kHz" clicked.
#   BENCH_QT_WINDOWS=../shared/qt6-mingw64 tools/windows-screenshot.sh
# Like every Wine run here, in a mount namespace where /dev/null stands in for /dev/ttyS*.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${BENCH_SERIAL_HIDDEN:-}" ]]; then
  exec unshare -m env BENCH_SERIAL_HIDDEN=1 "$0" "$@"
fi
for tty in /dev/ttyS*; do
  [[ -e "$tty" ]] && mount --bind /dev/null "$tty"
done
qt=$(realpath "${BENCH_QT_WINDOWS:?the Qt kit for Windows}")
tools/install-deps.sh xdotool imagemagick x11-utils openbox
build=build-windows-qt
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DQT_WINDOWS_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target i2c-bench-sim

export WINEPREFIX="$PWD/$build/wine-shot" WINEDEBUG=-all
if [[ ! -d "$WINEPREFIX/dosdevices" ]]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
rm -f "$WINEPREFIX"/dosdevices/com*

source tools/display.sh
display_pids=()
app=""
trap 'kill $app "${display_pids[@]}" 2>/dev/null || true; wineserver -k >/dev/null 2>&1 || true' EXIT
start_display 800x600
unset QT_QPA_PLATFORM
WINEPATH="Z:${qt//\//\\}\\bin" QT_PLUGIN_PATH="Z:${qt//\//\\}\\plugins" \
  wine "$build/app/i2c-bench-sim.exe" >/dev/null 2>&1 &
app=$!
wait_for_window "Kelvaro" 30
sleep 2
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
click 40 180          # "AM" (Command3)
sleep 1.5
xdotool mousemove --window "$win" 40 232 click --repeat 3 1
xdotool key --window "$win" ctrl+a BackSpace
xdotool type --window "$win" "1000"
click 130 232         # " kHz" (Command5)
sleep 1.5
read -r x y w h < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage \
  docs/windows-bench.png
echo "docs/windows-bench.png written"
