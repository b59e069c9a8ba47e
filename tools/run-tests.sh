#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: an optimised build with warnings as
# errors, the same under UndefinedBehaviorSanitizer and AddressSanitizer, the Debian package
# installed and run, and the bench cross-compiled for Windows and run under Wine (the parts
# without Qt always; with ../shared/qt6-mingw64 or BENCH_QT_WINDOWS also the programs and the
# window, the real serial path and the installer). Run as root on Debian 12 (apt reachable).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh dpkg-dev file desktop-file-utils appstream x11-utils \
  g++-mingw-w64-x86-64-posix wine wine64 googletest nsis unzip rtkit iproute2
# A German locale, to show that numbers read and print with "." whatever the locale says.
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || localedef -i de_DE -f UTF-8 de_DE.UTF-8

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# FM-DX-Webserver's modules for its test, fetched from the npm registry while the builds compile.
for tree in build build-sanitize; do
  tests/modes/xdr/fm_dx_webserver_test.sh --install "$tree/tests/fm-dx" >/dev/null 2>&1 &
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBENCH_WERROR=ON
cmake --build build

# The Windows build (with the Qt kit beside the clone, where there is one: CI has it) from here
# on, on what the tests and the sanitizer build leave of the processors: at the lowest priority,
# so that the tests' timing stays theirs. Its errors show again where it is built below.
qt_kit=$(realpath -m ../shared/qt6-mingw64)
if [[ -z "${BENCH_QT_WINDOWS:-}" && -d "$qt_kit/lib/cmake/Qt6" ]]; then
  export BENCH_QT_WINDOWS="$qt_kit"
fi
nice -n 19 tools/run-windows-tests.sh --build-only >build/windows-build.log 2>&1 &
windows_build=$!

ctest --test-dir build --output-on-failure -j "$jobs"

# The benchmarks are built (and warned about) once, above: under the sanitizers they measure
# nothing worth the build. Instrumented, a whole test program in one unit takes over 40 s: in
# batches of eight the two cores share the work better (2 min 39 s against 2 min 51 s). Line
# tables only (-g1): a sanitizer's report still names file and line, and the build takes 2 min
# 30 s instead of 3 min 10 s.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBENCH_SANITIZE=ON -DBENCH_WERROR=ON \
  -DBENCH_BENCHMARKS=OFF -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

tools/check-package.sh build
wait "$windows_build" || echo "run-tests: the Windows build in the background failed; again:"
BENCH_NATIVE_BUILD=build tools/run-windows-tests.sh
