#!/usr/bin/env bash
# Makes the README's antenna pictures on the simulated board: a medium-wave sweep with its coil
# advice, two sweeps compared (the board's 620 uH coil against a 500 uH one), and the live chart
# of a watch on the fading station at 1100 kHz, taken under Xvfb after 40 s. Run as root (it
# installs what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh xdotool imagemagick x11-utils openbox
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target i2c-bench-sim
sim=build/app/i2c-bench-sim
work=$(mktemp -d)

"$sim" --sweep AM:531-1602:9 --csv "$work/coil-620uH.csv" --png docs/sweep-mw.png
"$sim" --mw-coil 500 --sweep AM:531-1602:9 --csv "$work/coil-500uH.csv"
"$sim" --compare "$work/coil-620uH.csv" "$work/coil-500uH.csv" --png docs/compare-coils.png

source tools/display.sh
display_pids=()
app=""
trap 'kill $app "${display_pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_display 900x600
QT_QPA_PLATFORM=xcb "$sim" --watch AM:1100 --chart >/dev/null &
app=$!
wait_for_window "SI4735 watch" 10
sleep 40
import -window "$win" docs/watch-chart.png
kill -INT $app
wait $app || true
echo "docs/sweep-mw.png docs/compare-coils.png docs/watch-chart.png written"
