#!/usr/bin/env bash
# Takes the README's screenshots of the simulated bench under Xvfb, driven with xdotool like a
# user would: the window as it opens, then after "AM", 1000 typed and " kHz" clicked, with the
# trace of the session (docs/am-tune-1000.vcd). Run as root (it installs what it needs).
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
shot_window docs/window.png
tune_am_1000
shot_window docs/am-tune-1000.png
kill -TERM $app   # closes the window as a user would, which also ends the trace
wait $app 2>/dev/null || true
echo "docs/window.png docs/am-tune-1000.png docs/am-tune-1000.vcd written"
