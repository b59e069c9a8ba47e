#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its menu entries and metainfo, installs it
# with apt (so that a missing dependency shows), runs the installed programs, and removes it.
#   tools/check-package.sh BUILD_DIR [--screenshot FILE]
# The installed simulated bench must show its window on an X server (Xvfb); with --screenshot
# the window is saved to FILE. Run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shot=""
[[ "${2:-}" == "--screenshot" ]] && shot=$(realpath -m "$3")

desktop-file-validate packaging/*.desktop
appstreamcli validate --no-net packaging/*.metainfo.xml

rm -f "$build"/si4735-bench_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/si4735-bench_*.deb)
echo "package: $deb"
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's/^/  /'
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq si4735-bench >/dev/null' EXIT

help=$(/usr/bin/i2c-bench --help)
grep -q -- '--probe' <<<"$help"
probe=$(/usr/bin/i2c-bench-sim --probe)
echo "$probe"
grep -q '^ok    identity  Si4735-D60' <<<"$probe"

# The installed simulated bench in a real window, on a display of its own.
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" bash -c '
  /usr/bin/i2c-bench-sim &
  app=$!
  for _ in $(seq 100); do
    xwininfo -root -tree | grep -q "Kelvaro, 32 kHz, MW/KW" && break
    sleep 0.1
  done
  xwininfo -root -tree | grep "Kelvaro, 32 kHz, MW/KW"
  if [[ -n "$1" ]]; then
    sleep 1
    win=$(xwininfo -root -tree | grep "Kelvaro" | awk "{print \$1}" | head -n1)
    import -window "$win" "$1"
  fi
  kill -TERM $app
  wait $app
' _ "$shot"
echo "package checked: installs, runs, shows its window, and is removed again"
