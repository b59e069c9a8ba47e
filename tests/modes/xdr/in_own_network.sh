#!/usr/bin/env bash
# Runs a test program in a network namespace of its own with only loopback up, so that nothing
# it listens on is reachable from elsewhere. Exit 77 (skipped) where the machine allows none.
#   in_own_network.sh [wine] PROGRAM [ARGS...]
# Under Wine the sockets are made by the prefix's Wine server: the one from a program before has
# gone first, so that the program's own is started inside the namespace, and it is ended with
# the program (no Wine program outlives a test).
if ! unshare -n true 2>/dev/null; then
  echo "SKIP: no network namespace can be made here (unshare -n needs root or user namespaces)"
  exit 77
fi
exec unshare -n bash -c '
  ip link set lo up || exit 1
  case "$(basename "$1")" in
    wine*) wineserver --wait; "$@"; status=$?; wineserver --kill; exit $status ;;
    *) exec "$@" ;;
  esac' bash "$@"
