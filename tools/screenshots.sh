#!/usr/bin/env bash
# Takes the README's screenshots of the simulated bench under Xvfb, driven with xdotool like a
# user would: the window as it opens, then after "AM", 1000 typed and " kHz" clicked.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh xdotool imagemagick x11-utils openbox
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target i2c-bench-sim


source tools/display.sh
display_pids=()
app=""
trap 'kill $app "${display_pids[@]}" 2>/dev/null || true' EXIT
start_display 800x600
QT_QPA_PLATFORM=xcb build/app/i2c-bench-sim --vcd docs/am-tune-1000.vcd &
app=$!

wait_for_window "Kelvaro" 10
sleep 1
# The window with the frame the window manager put around it, caption included: a crop of the
# screen by the window's position and _NET_FRAME_EXTENTS (left, right, top, bottom).
shot() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$1"
}
shot docs/window.png

# Positions in pixels at 96 dpi: twips / 15, plus a few pixels into the control.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
click 40 180          # "AM" (Command3)
sleep 1.5
xdotool mousemove --window "$win" 40 232 click --repeat 3 1   # select all of Text4
xdotool key --window "$win" ctrl+a BackSpace
xdotool type --window "$win" "1000"
click 130 232         # " kHz" (Command5)
sleep 1.5
shot docs/am-tune-1000.png
kill -TERM $app   # closes the window as a user would, which also ends the trace
wait $app 2>/dev/null || true
echo "docs/window.png docs/am-tune-1000.png docs/am-tune-1000.vcd written"
