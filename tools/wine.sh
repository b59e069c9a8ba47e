# Sourced by every script that runs Wine. Wine probes /dev/ttyS* to offer them as COM ports and
# maps COM1 to /dev/ttyS0, which on some machines is the console; so every Wine run happens in a
# mount namespace of its own in which /dev/null stands in for each /dev/ttyS*, and a prefix's COM
# links are removed before any program of ours starts.
#
#   hide_serial_ports "$0" "$@"   first thing in a script: starts it again in a mount namespace
#                                 (root only) and hides the ports there; without the right to,
#                                 sets wine_runs=0 and says so (the caller then only builds)
#   need_hidden_serial_ports      for scripts meant to be run from one that hid them: ends the
#                                 script (status 2) when the ports are not hidden
#   wine_prefix DIR [fresh]       WINEPREFIX=DIR, made if missing (anew with "fresh"), no COM links
#   use_qt_kit KIT                lets Windows programs find a Qt kit's DLLs and plugins
wine_runs=1

hide_serial_ports() {
  if [[ -z "${BENCH_SERIAL_HIDDEN:-}" ]]; then
    if unshare -m true 2>/dev/null; then
      exec unshare -m env BENCH_SERIAL_HIDDEN=1 "$@"
    fi
    echo "$(basename "$1"): cannot hide /dev/ttyS* from Wine (needs root for a mount" \
         "namespace): building only, nothing runs under Wine" >&2
    wine_runs=0
    return
  fi
  local tty
  for tty in /dev/ttyS*; do
    [[ -e "$tty" ]] && mount --bind /dev/null "$tty"
  done
}

need_hidden_serial_ports() {
  [[ -n "${BENCH_SERIAL_HIDDEN:-}" ]] && return
  echo "$(basename "$0"): run this from tools/run-windows-tests.sh, which hides /dev/ttyS* from" \
       "Wine first" >&2
  exit 2
}

# No persistent Wine server: the services a first client starts inherit its output, and would
# hold a test runner's pipe open for as long as the server lives.
wine_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all
  [[ "${2:-}" == fresh ]] && rm -rf "$WINEPREFIX"
  if [[ ! -d "$WINEPREFIX/dosdevices" ]]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
  fi
  rm -f "$WINEPREFIX"/dosdevices/com*
}

use_qt_kit() {
  export WINEPATH="Z:${1//\//\\}\\bin" QT_PLUGIN_PATH="Z:${1//\//\\}\\plugins"
}
