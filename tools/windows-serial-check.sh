#!/usr/bin/env bash
# The Windows real-port program on a serial port under Wine, against the Linux program on the same
# kind of port: Wine's COM7 is linked to a pseudo-terminal whose modem lines the fake UART plays
# (preloaded into the program only; the Wine server is started first without it), as is a
# second pseudo-terminal for the Linux program. Both run the same AM start, tune and tune
# status (a one-channel sweep on a board without a chip), and the I2C frames their line changes
# make must be the same, byte for byte. This is where the Windows line calls (CreateFileW,
# SetCommState, EscapeCommFunction, GetCommModemStatus) meet a device.
#   tools/windows-serial-check.sh NATIVE_BUILD WINDOWS_BUILD QT_KIT
# NATIVE_BUILD holds the Linux program, the preloaded fake UART and the pseudo-terminal holder;
# WINEPREFIX names a prefix of the caller's. Run it from tools/run-windows-tests.sh, which hides
# /dev/ttyS* from Wine first.
set -euo pipefail
source "$(dirname "$0")/wine.sh"
need_hidden_serial_ports
native=$(realpath "$1") windows=$(realpath "$2") qt=$(realpath "$3")
work=$(mktemp -d)
holders=()
trap 'kill "${holders[@]}" 2>/dev/null || true; wineserver --wait || true; rm -rf "$work"' EXIT

# A pseudo-terminal held open until this script ends; its device's path into $1.
pty() {
  mkfifo "$work/$1.hold"
  "$native/tests/support/pty_holder" <"$work/$1.hold" >"$work/$1" &
  holders+=($!)
  exec {fd}>"$work/$1.hold"  # the holder waits for this end to close, at exit
  for _ in $(seq 50); do [[ -s "$work/$1" ]] && break; sleep 0.1; done
}
pty linux.pty
pty windows.pty
linux_pty=$(cat "$work/linux.pty") windows_pty=$(cat "$work/windows.pty")
missing="$work/no-such-device"
preload="$native/tests/support/libfake_uart_preload.so"
sweep=(--sweep AM:1000-1000:1)

# XDG_CONFIG_HOME: the remembered --port mappings go to a folder of the check's own.
env XDG_CONFIG_HOME="$work" LD_PRELOAD="$preload" FAKE_UART_DEVICE="$linux_pty" \
  FAKE_UART_FRAMES="$work/linux.frames" FAKE_UART_CTS_FOLLOWS_DTR=1 \
  "$native/app/i2c-bench" "${sweep[@]}" --port "COM1=$missing" --port "COM2=$linux_pty" \
  --port "COM3=$missing" --port "COM4=$missing" >"$work/linux.csv" 2>/dev/null || true

export WINEDEBUG=-all
use_qt_kit "$qt"
# A Wine server of the check's own, started by a client without the fake (and quiet: the server
# and the services it starts keep that client's output); the program below, started within the
# server's 3 s of grace, uses it.
wineserver --wait || true
wine cmd /c exit 0 >/dev/null 2>&1
rm -f "$WINEPREFIX"/dosdevices/com*
ln -s "$windows_pty" "$WINEPREFIX/dosdevices/com7"
env LD_PRELOAD="$preload" FAKE_UART_DEVICE="$windows_pty" FAKE_UART_FRAMES="$work/windows.frames" \
  FAKE_UART_LOG="$work/windows.log" FAKE_UART_CTS_FOLLOWS_DTR=1 \
  timeout 120 wine "$windows/app/i2c-bench.exe" "${sweep[@]}" --port COM1=COM8 --port COM2=COM7 \
  --port COM3=COM9 --port COM4=COM10 >"$work/windows.csv" 2>/dev/null || true
rm -f "$WINEPREFIX/dosdevices/com7"

frames=$(wc -l <"$work/linux.frames")
if ((frames < 10)) || ! diff -u "$work/linux.frames" "$work/windows.frames"; then
  echo "windows serial check: the frames differ (or too few: $frames)" >&2
  exit 1
fi
grep -q '^TIOCCBRK$' "$work/windows.log"  # let go as a window close does: TXD off
[[ "$(tail -n1 "$work/windows.log")" == close ]]
echo "windows serial check: $frames frames on COM7 under Wine, the same as the Linux program's"
