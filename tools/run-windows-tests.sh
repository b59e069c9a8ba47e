#!/usr/bin/env bash
# Cross-compiles the bench for 64-bit Windows with mingw-w64 and runs it under Wine.
#   Without a Qt kit: the parts without Qt (line layer core, bus, receiver, simulated board, the
#   modes' cores) and their tests.
#   With BENCH_QT_WINDOWS naming a Qt 6 kit for MinGW (64-bit, shared; .ci/run points it at
#   ../shared/qt6-mingw64): both programs with every mode and the window, the whole suite under
#   Wine (window tests on the offscreen platform), the programs' --help, --probe and a sweep on
#   the simulated board, the real serial path (tools/windows-serial-check.sh), and the installer
#   and zip (tools/windows-package-check.sh).
# The serial check needs native pieces: the Linux program, the preloaded fake UART and the
# pseudo-terminal holder, from BENCH_NATIVE_BUILD (a native build tree: tools/run-tests.sh hands
# its own) or, without it, built here in build/. Needs mingw-w64, Wine and, for the Qt parts, what
# tools/install-deps.sh installs; run as root, so that /dev/ttyS* can be hidden from Wine
# (tools/wine.sh), else it builds only.
#   --build-only: configures and builds, runs nothing (no Wine, no root needed).
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
[[ "${1:-}" == --build-only ]] && build_only=1
source tools/wine.sh
((build_only)) || hide_serial_ports "$0" "$@"

if [[ -z "${BENCH_QT_WINDOWS:-}" ]]; then
  core=build-windows
  cmake -S . -B "$core" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON
  cmake --build "$core"
  ((build_only)) && exit 0
  if ((wine_runs)); then
    wine_prefix "$PWD/$core/wine"
    ctest --test-dir "$core" --output-on-failure
  fi
  echo "run-windows-tests: the window and the programs skipped (no Qt for Windows): set" \
       "BENCH_QT_WINDOWS to a Qt 6 MinGW kit's folder to build and test them too"
  exit 0
fi
# With a kit the build below holds the parts without Qt and their tests too.
qt=$(realpath "$BENCH_QT_WINDOWS")
full=build-windows-qt
# The benchmarks measure the native build; here they would only be built twice.
cmake -S . -B "$full" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DQT_WINDOWS_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON -DBENCH_BENCHMARKS=OFF
cmake --build "$full"
((build_only)) && exit 0
((wine_runs)) || exit 0
wine_prefix "$PWD/$full/wine"
# Side by side on the prefix's one Wine server; the tuner server's test runs alone.
ctest --test-dir "$full" --output-on-failure -j "$(nproc)"

# The programs as a Windows user starts them, Qt's DLLs and plugins from the kit.
use_qt_kit "$qt"
help=$(wine "$full/app/i2c-bench.exe" --help)
grep -q -- '--list-ports' <<<"$help"
wine "$full/app/i2c-bench-sim.exe" --version
probe=$(wine "$full/app/i2c-bench-sim.exe" --probe | tr -d '\r')
echo "$probe"
grep -q '^ok    identity  Si4735-D60' <<<"$probe"
table=$(wine "$full/app/i2c-bench-sim.exe" --sweep AM:531-567:9 | tr -d '\r')
grep -qx '549,45,22,1353,135.535,620.11,ok' <<<"$table"
echo "windows programs: --help, --probe and a sweep on the simulated board under Wine"

native=${BENCH_NATIVE_BUILD:-}
if [[ -z "$native" ]]; then
  # The same configuration as tools/run-tests.sh, so that neither rebuilds the other's work.
  native=build
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON
  cmake --build "$native" --target i2c-bench fake_uart_preload pty_holder
fi
tools/windows-serial-check.sh "$native" "$full" "$qt"
tools/windows-package-check.sh "$full"
