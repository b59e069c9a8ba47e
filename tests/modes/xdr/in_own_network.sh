#!/usr/bin/env bash
# Runs a test program in a network namespace of its own with only loopback up, so that nothing
# it listens on is reachable from elsewhere. Exit 77 (skipped) where the machine allows none.
#   in_own_network.sh PROGRAM [ARGS...]
if ! unshare -n true 2>/dev/null; then
  echo "SKIP: no network namespace can be made here (unshare -n needs root or user namespaces)"
  exit 77
fi
exec unshare -n bash -c 'ip link set lo up && exec "$@"' bash "$@"
