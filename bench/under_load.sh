#!/usr/bin/env bash
# The bench on a busy machine, as the person at the bench runs it: sweep, watch and RDS of the
# simulated-board program with one busy process per core, run as root (real-time priority of its
# own), as an ordinary account (the dialout group, no rtprio limit) with RealtimeKit on a system
# bus of this script's own, and as that account without RealtimeKit. Each at the standard pace and
# at the pace the probe recommends; then RDS at the probe's pace for a minute as the account,
# without and with RealtimeKit, counting FIFO overflows. Prints a table of the programs' own
# figures and each account's share of root's. Run as root on a machine with rtkit and polkitd
# (the test dependencies install them).
# First, on the quiet machine, the CPU a sweep at the standard pace costs.
#   bench/under_load.sh [PROGRAM] [--rds-seconds N]
#     PROGRAM        the simulated-board program (build/app/i2c-bench-sim)
#     --rds-seconds  the long RDS run's length (60)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/realtime-kit.sh"
why=$(realtime_kit_missing)
[[ -z $why ]] || { echo "cannot measure: $why" >&2; exit 2; }
realtime_kit_own_mounts "$0" "$@"
program=$here/../build/app/i2c-bench-sim
rds_seconds=60
while (($#)); do
  case $1 in
    --rds-seconds) rds_seconds=$2; shift 2 ;;
    *) program=$1; shift ;;
  esac
done
[[ -x $program ]] || { echo "no program at $program" >&2; exit 2; }

account=si4735-bench-load
realtime_kit_account "$account" || { echo "cannot make the account $account" >&2; exit 2; }
dir=$(mktemp -d)
chmod 755 "$dir"
load=()
stop_load() {
  ((${#load[@]})) || return 0
  kill "${load[@]}" 2>/dev/null
  wait "${load[@]}" 2>/dev/null
  load=()
}
# Stopped or interrupted, the busy processes, the bus, polkitd and rtkit-daemon go too.
trap 'stop_load; realtime_kit_stop; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM
# The account may not read the build tree.
cp "$program" "$dir/bench"
mkdir -p "$dir/root"

# The probe's pace: what --probe recommends for the simulated board's port.
probe_pace=$(XDG_CONFIG_HOME="$dir/root" "$dir/bench" --probe 2>&1 |
  sed -n 's/.*recommended \([0-9.]*\) ms.*/\1/p')
[[ -n $probe_pace ]] || { echo "the probe recommended no step" >&2; exit 2; }

as_root() { env XDG_CONFIG_HOME="$dir/root" QT_QPA_PLATFORM=offscreen "$@"; }
as_user() { as_account "$account" "$dir" "$@"; }

# Runs one mode as $1 (as_root or as_user) and prints its figure: "rate [overflows]".
#   measure RUNNER sweep|watch|rds PACE [SECONDS]
measure() {
  local runner=$1 mode=$2 pace=$3 seconds=${4:-10} err=$dir/err
  case $mode in
    sweep) $runner "$dir/bench" --sweep AM:531-801:9 --bus-step "$pace" >/dev/null 2>"$err" ;;
    watch) $runner timeout -s INT 6 "$dir/bench" --watch AM:1100 --bus-step "$pace" \
             >/dev/null 2>"$err" ;;
    rds) $runner "$dir/bench" --rds FM:91.4 --seconds "$seconds" --bus-step "$pace" \
           >/dev/null 2>"$err" ;;
  esac
  local rate overflows priority
  rate=$(sed -n 's/.*(\([0-9.]*\) a second).*/\1/p' "$err" | head -n 1)
  overflows=$(sed -n 's/.* \([0-9]*\) overflows.*/\1/p' "$err" | head -n 1)
  priority=$(sed -n 's/.*priority: //p' "$err" | head -n 1)
  echo "${rate:-?}${overflows:+ / $overflows overflows}|${priority:-?}"
}

start_load() {
  local i
  for i in $(seq "$(nproc)"); do
    yes >/dev/null &
    load+=($!)
  done
}

declare -A figure
run_all() {  # column runner
  local column=$1 runner=$2 mode pace
  for pace in standard "$probe_pace"; do
    for mode in sweep watch rds; do
      figure[$column,$mode,$pace]=$(measure "$runner" "$mode" "$pace")
      echo "  $column $mode at $pace: ${figure[$column,$mode,$pace]}" >&2
    done
  done
}

# The sweep's share of a processor at the standard pace on the quiet machine.
quiet_sweep_cpu() {
  local TIMEFORMAT='%R %U %S' times
  times=$({ time as_root "$dir/bench" --sweep AM:531-801:9 --bus-step standard \
    >/dev/null 2>&1; } 2>&1)
  awk '{printf "%.1f %% of a processor (%.2f s CPU in %.2f s)", 100 * ($2 + $3) / $1, $2 + $3, $1}' \
    <<<"$times"
}
quiet=$(quiet_sweep_cpu)

echo "$(nproc) busy processes; the probe's pace $probe_pace ms" >&2
start_load
run_all root as_root
realtime_kit_start "$dir" "$account" || { echo "cannot start RealtimeKit: $realtime_kit_why" >&2; exit 2; }
run_all rtkit as_user
long_rtkit=$(measure as_user rds "$probe_pace" "$rds_seconds")
realtime_kit_stop_daemon
run_all plain as_user
long_plain=$(measure as_user rds "$probe_pace" "$rds_seconds")
stop_load

share() {  # of root: figure root
  awk -v a="${1%%[ |]*}" -v b="${2%%[ |]*}" 'BEGIN { if (b > 0) printf "%.0f %%", 100 * a / b; else print "?" }'
}
printf '\n| measure (one busy process per core) | root | account, RealtimeKit | share | account, no RealtimeKit | share |\n'
printf '|---|---|---|---|---|---|\n'
for pace in standard "$probe_pace"; do
  for mode in sweep watch rds; do
    r=${figure[root,$mode,$pace]}
    k=${figure[rtkit,$mode,$pace]}
    p=${figure[plain,$mode,$pace]}
    printf '| %s at %s | %s | %s | %s | %s | %s |\n' "$mode" "$pace" "${r%%|*}" "${k%%|*}" \
      "$(share "$k" "$r")" "${p%%|*}" "$(share "$p" "$r")"
  done
done
printf '\npriority said: root "%s", account with RealtimeKit "%s", without "%s"\n' \
  "${figure[root,sweep,standard]#*|}" "${figure[rtkit,sweep,standard]#*|}" \
  "${figure[plain,sweep,standard]#*|}"
printf 'RDS at %s ms for %s s as the account: with RealtimeKit %s, without %s\n' "$probe_pace" \
  "$rds_seconds" "${long_rtkit%%|*}" "${long_plain%%|*}"
printf 'quiet machine, sweep at the standard pace as root: %s\n' "$quiet"
