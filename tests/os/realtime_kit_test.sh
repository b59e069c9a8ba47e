#!/usr/bin/env bash
# An ordinary account (the dialout group, no rtprio limit) gets real-time priority for the bus
# through RealtimeKit, and normal priority back when the bus is let go: a system bus of the test's
# own, polkitd and rtkit-daemon on it, a polkit rule that lets the test's account ask, and the
# priority probe and a watch on the simulated board run as that account. RealtimeKit grants at
# most 8 here, below the bus's 10: the account asks for no more than it may have. A thread that
# runs past its real-time time is put back to normal, not killed. Without RealtimeKit the account
# runs at normal priority and is told so. All in a mount namespace of its own (polkit's rules
# folder a private one). Skips (status 77), saying why, where this machine cannot run RealtimeKit.
#   $1 the priority probe, $2 the simulated bench program
set -uo pipefail
probe=$1
program=$2
source "$(dirname "$0")/../../tools/realtime-kit.sh"
skip() {
  echo "skipped: $*"
  exit 77
}
why=$(realtime_kit_missing)
[[ -z $why ]] || skip "$why"
realtime_kit_own_mounts "$0" "$@"
account=si4735-rt-test
realtime_kit_account "$account" || skip "cannot make the account $account"
dir=$(mktemp -d)
chmod 755 "$dir"
trap 'realtime_kit_stop; rm -rf "$dir"' EXIT
realtime_kit_start "$dir" "$account" --max-realtime-priority=8 || skip "$realtime_kit_why"
failed=0
expect() {  # what, text, pattern
  if grep -qE -- "$3" <<<"$2"; then echo "ok    $1"; else
    echo "FAIL  $1: wanted /$3/ in:"; echo "$2"; failed=1
  fi
}
# cp: the build tree may not be readable by the account.
cp "$probe" "$program" "$dir/"
probed=$(as_account "$account" "$dir" "$dir/$(basename "$probe")" 2>&1)
expect "granted through RealtimeKit, at its most" "$probed" '^granted: real-time 8 through RealtimeKit$'
# Policy 1 (FIFO) or 2 (RR, as RealtimeKit makes it), at the priority granted; 0 after.
expect "real-time while held" "$probed" '^held: policy [12] priority 8$'
expect "normal when let go" "$probed" '^let go: policy 0 priority 0$'
spun=$(as_account "$account" "$dir" "$dir/$(basename "$probe")" --spin 2>&1)
expect "past its real-time time, put back to normal, not killed" "$spun" \
  '^after spinning: policy 0 priority 0$'

as_account "$account" "$dir" timeout -s INT 3 "$dir/$(basename "$program")" --watch FM:91.4 >"$dir/watch.out" \
  2>"$dir/watch.err" &
for _ in $(seq 30); do
  pid=$(pgrep -u "$account" -f -- "^$dir/$(basename "$program") --watch" | head -n 1)
  [[ -n $pid ]] && break
  sleep 0.1
done
sleep 1
running=$(awk '{sub(/.*\) /, ""); print "policy " $39}' "/proc/$pid/stat" 2>/dev/null)
wait %% 2>/dev/null
expect "the watch says what it got" "$(cat "$dir/watch.err")" \
  'priority: real-time 8 through RealtimeKit'
expect "the watch's bus ran real-time" "$running" '^policy [12]$'

realtime_kit_stop_daemon
without=$(as_account "$account" "$dir" "$dir/$(basename "$probe")" 2>&1)
expect "without RealtimeKit: normal, and told what to ask for" "$without" \
  '^granted: normal: ask for the rtprio limit, see README$'
exit $failed
