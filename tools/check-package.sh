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
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$')
sed 's/^/  /' <<<"$contents"
# Man pages, the copyright file and a README that speaks of the installed programs.
for f in ./usr/share/man/man1/i2c-bench.1.gz ./usr/share/man/man1/i2c-bench-sim.1.gz \
         ./usr/share/doc/si4735-bench/copyright ./usr/share/doc/si4735-bench/README.md \
         ./usr/share/doc/si4735-bench/examples/si4735-bench.conf \
         ./usr/lib/udev/rules.d/60-si4735-bench-ftdi.rules; do
  grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f" >&2; exit 1; }
done
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq si4735-bench >/dev/null' EXIT

help=$(/usr/bin/i2c-bench --help)
grep -q -- '--probe' <<<"$help"
man_page=$(zcat /usr/share/man/man1/i2c-bench.1.gz)
grep -q -- 'list\\-ports' <<<"$man_page"
for section in "EXIT STATUS" FILES ENVIRONMENT EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH \"\?$section" <<<"$man_page" || { echo "the man page has no $section" >&2; exit 1; }
done
if grep -q 'build/app/' /usr/share/doc/si4735-bench/README.md; then
  echo "the installed README names build-tree programs" >&2
  exit 1
fi
grep -q '^License: MIT' /usr/share/doc/si4735-bench/copyright
# The FTDI chips' rule grants the dialout group, nobody else.
grep -q 'GROUP="dialout", MODE="0660"' /usr/lib/udev/rules.d/60-si4735-bench-ftdi.rules
# Bit-bang is built in: the libftdi1 library is among what the programs load.
ldd /usr/bin/i2c-bench | grep -q 'libftdi1'
probe=$(/usr/bin/i2c-bench-sim --probe)
echo "$probe"
grep -q '^ok    identity  Si4735-D60' <<<"$probe"

# The installed simulated bench in a real window, on a display of its own.
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" bash -c '
  set -euo pipefail
  /usr/bin/i2c-bench-sim &
  app=$!
  for _ in $(seq 100); do
    xwininfo -root -tree | grep "Kelvaro, 32 kHz, MW/KW" >/dev/null && break
    sleep 0.1
  done
  xwininfo -root -tree | grep "Kelvaro, 32 kHz, MW/KW"
  # Its window class ties it to its own menu entry (StartupWMClass), apart from the real bench.
  win=$(xwininfo -root -tree | grep "Kelvaro" | awk "{print \$1}" | sed -n 1p)
  class=$(xprop -id "$win" WM_CLASS)
  echo "$class"
  grep -q "\"i2c-bench-sim\"" <<<"$class"
  grep -qx "StartupWMClass=i2c-bench-sim" /usr/share/applications/net.si4735bench.I2cBenchSim.desktop
  if [[ -n "$1" ]]; then
    sleep 1
    win=$(xwininfo -root -tree | grep "Kelvaro" | awk "{print \$1}" | sed -n 1p)
    import -window "$win" "$1"
  fi
  kill -TERM $app
  wait $app
' _ "$shot"
echo "package checked: installs, runs, shows its window, and is removed again"
