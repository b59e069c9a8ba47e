# Sourced by the RealtimeKit test and the load benchmark: RealtimeKit for an ordinary account on
# a system bus of the caller's own, as root, in a mount namespace of the caller's own (unshare -m),
# where polkit's rules folder is a private one: nothing is written to the system's folders, and
# only what was started here is ended, by its process id.
#   realtime_kit_account NAME     the account (system, no home, in dialout), made where missing
#   realtime_kit_start DIR NAME [RTKIT OPTIONS...]
#                                 the bus, polkitd with a rule that lets NAME ask (in a private
#                                 rules folder mounted over polkit's), rtkit-daemon; exports
#                                 DBUS_SYSTEM_BUS_ADDRESS; fails (status 1) with the reason in
#                                 realtime_kit_why. Call it in the shell itself, not in $(...):
#                                 the daemons it leaves running would hold the substitution open.
#   realtime_kit_stop_daemon      rtkit-daemon ended, the bus and polkitd left running
#   realtime_kit_stop             everything ended, the rule taken away
#   as_account NAME DIR CMD...    CMD as NAME, with the bus and a home of DIR
realtime_kit_polkitd=/usr/lib/polkit-1/polkitd
realtime_kit_daemon=/usr/libexec/rtkit-daemon
realtime_kit_rules=/etc/polkit-1/rules.d
realtime_kit_pids=()
realtime_kit_daemon_pid=
realtime_kit_why=

realtime_kit_missing() {
  ((EUID == 0)) || { echo "not root: cannot start a system bus, polkitd and rtkit-daemon"; return; }
  local tool
  for tool in dbus-daemon dbus-send setpriv useradd "$realtime_kit_polkitd" "$realtime_kit_daemon"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; return; }
  done
  [[ -d $realtime_kit_rules ]] || { echo "polkit keeps no rules in $realtime_kit_rules"; return; }
  unshare -m true 2>/dev/null || echo "no mount namespace can be made here (unshare -m)"
}

# Runs the calling script again in a mount namespace of its own (mounts made there stay there),
# unless it runs in one already.
realtime_kit_own_mounts() {
  [[ -n ${REALTIME_KIT_OWN_MOUNTS:-} ]] && return
  REALTIME_KIT_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$@"
}

realtime_kit_account() {
  id "$1" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin \
    --groups dialout "$1"
}

realtime_kit_start() {
  local dir=$1 account=$2
  shift 2
  mkdir -p "$dir/rules.d"
  mount --bind "$dir/rules.d" "$realtime_kit_rules" || {
    realtime_kit_why="cannot mount a private rules folder over $realtime_kit_rules"
    return 1
  }
  cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  cat >"$realtime_kit_rules/49-si4735-bench-test.rules" <<RULE
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("org.freedesktop.RealtimeKit1.") == 0 && subject.user == "$account") {
        return polkit.Result.YES;
    }
});
RULE
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system_bus_socket"
  dbus-daemon --config-file="$dir/bus.conf" --nofork >"$dir/bus.log" 2>&1 &
  realtime_kit_pids+=($!)
  local i
  for i in $(seq 50); do [[ -S $dir/system_bus_socket ]] && break; sleep 0.1; done
  [[ -S $dir/system_bus_socket ]] || {
    realtime_kit_why="the system bus did not start: $(cat "$dir/bus.log")"
    return 1
  }
  "$realtime_kit_polkitd" --no-debug >"$dir/polkit.log" 2>&1 &
  realtime_kit_pids+=($!)
  # rtkit-daemon limits its own file size: its log goes through a pipe.
  "$realtime_kit_daemon" --stderr --no-canary "$@" </dev/null >/dev/null 2> >(cat >"$dir/rtkit.log") &
  realtime_kit_daemon_pid=$!
  for i in $(seq 50); do grep -q "Running" "$dir/rtkit.log" 2>/dev/null && break; sleep 0.1; done
  grep -q "Running" "$dir/rtkit.log" || {
    realtime_kit_why="rtkit-daemon did not start: $(cat "$dir/rtkit.log")"
    return 1
  }
  # RealtimeKit asks polkit about each request and refuses where polkit is not on the bus yet
  # (its JavaScript engine takes a while to start on a busy machine).
  for i in $(seq 100); do realtime_kit_polkit_there && break; sleep 0.1; done
  realtime_kit_polkit_there || {
    realtime_kit_why="polkitd did not come onto the bus: $(cat "$dir/polkit.log")"
    return 1
  }
}

realtime_kit_polkit_there() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null |
    grep -q 'boolean true'
}

realtime_kit_stop_daemon() {
  [[ -n $realtime_kit_daemon_pid ]] || return 0
  kill "$realtime_kit_daemon_pid" 2>/dev/null
  wait "$realtime_kit_daemon_pid" 2>/dev/null
  realtime_kit_daemon_pid=
}

realtime_kit_stop() {
  realtime_kit_stop_daemon
  ((${#realtime_kit_pids[@]})) || return 0
  kill "${realtime_kit_pids[@]}" 2>/dev/null
  wait "${realtime_kit_pids[@]}" 2>/dev/null
  realtime_kit_pids=()
}

as_account() {
  local account=$1 dir=$2
  shift 2
  setpriv --reuid="$account" --regid="$account" --init-groups \
    env HOME="$dir" XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen \
    DBUS_SYSTEM_BUS_ADDRESS="${DBUS_SYSTEM_BUS_ADDRESS:-}" "$@"
}
