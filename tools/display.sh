# Sourced by the picture scripts: an X server of their own (Xvfb picks a free display number and
# writes it to descriptor 3) with a window manager, so that windows get their frame and caption.
#   start_display WIDTHxHEIGHT   sets DISPLAY, and display_pids to what the caller's trap ends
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

# wait_for_window TITLE SECONDS: the first window whose name holds TITLE, moved to 20,40 (room for
# the frame above and left), into $win; the script ends if none appears in time.
wait_for_window() {
  win=""
  for _ in $(seq $(($2 * 5))); do
    win=$(xdotool search --name "$1" 2>/dev/null | sed -n 1p) && [[ -n "$win" ]] && break
    sleep 0.2
  done
  [[ -n "$win" ]] || { echo "window \"$1\" did not appear" >&2; exit 1; }
  xdotool windowmove "$win" 20 40
}
