#!/usr/bin/env bash
# Cross-compiles the bench for 64-bit Windows with mingw-w64 and runs it under Wine.
#   Always: the parts without Qt (line layer core, bus, receiver, simulated board, probe, sweep,
#   watch) and their tests.
#   With BENCH_QT_WINDOWS naming a Qt 6 kit for MinGW (64-bit, shared; .ci/run points it at
#   ../shared/qt6-mingw64): both programs with every mode and the window, the whole suite under
#   Wine (window tests on the offscreen platform), the programs' --help, --probe and a sweep on
#   the simulated board, the real serial path (tools/windows-serial-check.sh), and the installer
#   and zip (tools/windows-package-check.sh).
# Wine probes /dev/ttyS* to offer them as COM ports, and maps COM1 to /dev/ttyS0, which on some
# machines is the console: every Wine run here happens in a mount namespace of its own in which
# /dev/null stands in for each /dev/ttyS*, and the prefix's COM links are removed before any
# program of ours starts.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${BENCH_SERIAL_HIDDEN:-}" ]]; then
  if unshare -m true 2>/dev/null; then
    exec unshare -m env BENCH_SERIAL_HIDDEN=1 "$0" "$@"
  fi
  echo "run-windows-tests: cannot hide /dev/ttyS* from Wine (needs root for a mount namespace):" \
       "building only, nothing runs under Wine" >&2
  BENCH_WINE_RUNS=0
fi
if [[ -n "${BENCH_SERIAL_HIDDEN:-}" ]]; then
  for tty in /dev/ttyS*; do
    [[ -e "$tty" ]] && mount --bind /dev/null "$tty"
  done
fi
runs=${BENCH_WINE_RUNS:-1}

# A fresh prefix of the build's own, COM links gone before anything else runs in it. (No
# persistent Wine server: the services a first client starts inherit its output, and would hold
# a test runner's pipe open for as long as the server lives.)
wine_prefix() {
  export WINEPREFIX="$PWD/$1/wine" WINEDEBUG=-all
  if [[ ! -d "$WINEPREFIX/dosdevices" ]]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
  fi
  rm -f "$WINEPREFIX"/dosdevices/com*
}

core=build-windows
cmake -S . -B "$core" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON
cmake --build "$core"
if ((runs)); then
  wine_prefix "$core"
  ctest --test-dir "$core" --output-on-failure
fi

if [[ -z "${BENCH_QT_WINDOWS:-}" ]]; then
  echo "run-windows-tests: the window and the programs skipped (no Qt for Windows): set" \
       "BENCH_QT_WINDOWS to a Qt 6 MinGW kit's folder to build and test them too"
  exit 0
fi
qt=$(realpath "$BENCH_QT_WINDOWS")
full=build-windows-qt
cmake -S . -B "$full" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DQT_WINDOWS_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON
cmake --build "$full"
((runs)) || exit 0
wine_prefix "$full"
ctest --test-dir "$full" --output-on-failure

# The programs as a Windows user starts them, Qt's DLLs and plugins from the kit.
export WINEPATH="Z:${qt//\//\\}\\bin" QT_PLUGIN_PATH="Z:${qt//\//\\}\\plugins"
help=$(wine "$full/app/i2c-bench.exe" --help)
grep -q -- '--list-ports' <<<"$help"
wine "$full/app/i2c-bench-sim.exe" --version
probe=$(wine "$full/app/i2c-bench-sim.exe" --probe | tr -d '\r')
echo "$probe"
grep -q '^ok    identity  Si4735-D60' <<<"$probe"
table=$(wine "$full/app/i2c-bench-sim.exe" --sweep AM:531-567:9 | tr -d '\r')
grep -qx '549,45,22,1353,135.535,620.11,ok' <<<"$table"
echo "windows programs: --help, --probe and a sweep on the simulated board under Wine"
tools/windows-serial-check.sh "${BENCH_NATIVE_BUILD:-build}" "$full" "$qt"
tools/windows-package-check.sh "$full"
