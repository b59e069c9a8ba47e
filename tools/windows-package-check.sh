#!/usr/bin/env bash
# Builds the Windows installer and zip from a Windows build tree, installs the installer silently
# under Wine, runs the installed programs (--help, the simulated board's --probe, a sweep drawn
# into a picture) with nothing but what the installer put there, checks the Start-menu entries,
# and uninstalls it again.
#   tools/windows-package-check.sh WINDOWS_BUILD
# Needs NSIS and unzip; run it from tools/run-windows-tests.sh, which hides /dev/ttyS* from Wine
# first.
set -euo pipefail
source "$(dirname "$0")/wine.sh"
need_hidden_serial_ports
build=$(realpath "$1")
nsis_conf=$(realpath "$(dirname "$0")/../packaging/nsis")
rm -f "$build"/si4735-bench-*-win64.{exe,zip}
# A 64-bit installer (packaging/nsis/nsisconf.nsh), for a Wine without its 32-bit layer.
(cd "$build" && NSISCONFDIR="$nsis_conf" cpack >/dev/null)
installer=$(ls "$build"/si4735-bench-*-win64.exe)
zip=$(ls "$build"/si4735-bench-*-win64.zip)
echo "packages: $(basename "$installer") $(basename "$zip")"
listing=$(unzip -l "$zip")
grep -q 'bin/platforms/qwindows.dll' <<<"$listing"

# A prefix of its own, new each time, as a user's machine that never had the bench; nothing of
# the build's Qt kit on the way: the installed programs find their own DLLs.
unset WINEPATH QT_PLUGIN_PATH
wine_prefix "$build/wine-package" fresh
trap 'wineserver --wait || true' EXIT
drive_c="$WINEPREFIX/drive_c"
wine "$installer" /S
installed="$drive_c/Program Files/SI4735 bench"
[[ -f "$installed/bin/i2c-bench.exe" && -f "$installed/bin/platforms/qwindows.dll" ]]
menu=$(find "$drive_c" -path '*Start Menu/Programs/SI4735 bench*' -name '*.lnk' | sort)
echo "$menu"
grep -q 'SI4735 bench.lnk' <<<"$menu"
grep -q 'SI4735 bench, simulated board.lnk' <<<"$menu"

help=$(wine "$installed/bin/i2c-bench.exe" --help)
grep -q -- '--probe' <<<"$help"
probe=$(wine "$installed/bin/i2c-bench-sim.exe" --probe | tr -d '\r')
grep -q '^ok    identity  Si4735-D60' <<<"$probe"
wine "$installed/bin/i2c-bench-sim.exe" --sweep AM:531-549:9 --csv 'C:\mw.csv' --png 'C:\mw.png' \
  >/dev/null 2>&1
[[ "$(head -c 4 "$drive_c/mw.png" | tail -c 3)" == PNG ]]
grep -q '^549,45,22,1353,135.535,620.11,ok' "$drive_c/mw.csv"
rm -f "$drive_c/mw.png" "$drive_c/mw.csv"

wine "$installed/Uninstall.exe" /S
# The uninstaller goes on by itself after it returns: the programs first, the entries after them.
entries() { find "$drive_c" -path '*Start Menu/Programs/SI4735 bench*' -name '*.lnk'; }
for _ in $(seq 120); do
  [[ -e "$installed/bin/i2c-bench.exe" || -n "$(entries)" ]] || break
  sleep 0.5
done
[[ ! -e "$installed/bin/i2c-bench.exe" ]] || { echo "the uninstaller left the programs" >&2; exit 1; }
if entries | grep . ; then
  echo "the uninstaller left Start-menu entries" >&2
  exit 1
fi
echo "windows package checked: installs silently, runs, has its Start-menu entries, uninstalls"
