# Sourced by the picture scripts: an X server of their own with a window manager, and the few
# things they do on it. The caller installs xvfb, openbox, xdotool, x11-utils and imagemagick, and
# ends what display_pids lists in its EXIT trap.
#
#   start_display WIDTHxHEIGHT   Xvfb (it picks a free display number and writes it to descriptor
#                                3) and openbox, so windows get their frame and caption; sets
#                                DISPLAY and display_pids
#   wait_for_window TITLE SECS   the first window whose name holds TITLE into $win, moved to
#                                20,40 (room for the frame); the script ends if none appears
#   click X Y                    a click into $win, in pixels from its top left
#   shot_window FILE             $win with its frame and caption, cropped from the screen
#   tune_am_1000                 on the bench's window: "AM", 1000 typed into Text4, " kHz"
start_display() {
  local displayfile
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1x24" -dpi 96 3>"$displayfile" >/dev/null 2>&1 &
  display_pids=($!)
  for _ in $(seq 50); do
    [[ -s "$displayfile" ]] && break
    sleep 0.1
  done
  export DISPLAY=":$(cat "$displayfile")"
  rm -f "$displayfile"
  openbox >/dev/null 2>&1 &
  display_pids+=($!)
  sleep 1
}

wait_for_window() {
  win=""
  for _ in $(seq $(($2 * 5))); do
    win=$(xdotool search --name "$1" 2>/dev/null | sed -n 1p) && [[ -n "$win" ]] && break
    sleep 0.2
  done
  [[ -n "$win" ]] || { echo "window \"$1\" did not appear" >&2; exit 1; }
  xdotool windowmove "$win" 20 40
}

click() {
  xdotool mousemove --window "$win" "$1" "$2" click 1
}

# The window's position and size and its _NET_FRAME_EXTENTS (left, right, top, bottom).
shot_window() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4}
    /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$1"
}

# Positions in pixels at 96 dpi: twips / 15, plus a few pixels into the control.
tune_am_1000() {
  click 40 180  # "AM" (Command3)
  sleep 1.5
  xdotool mousemove --window "$win" 40 232 click --repeat 3 1  # select all of Text4
  xdotool key --window "$win" ctrl+a BackSpace
  xdotool type --window "$win" "1000"
  click 130 232  # " kHz" (Command5)
  sleep 1.5
}
