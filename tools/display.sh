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
