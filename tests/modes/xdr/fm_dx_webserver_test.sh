#!/usr/bin/env bash
# FM-DX-Webserver, unmodified, as the tuner server's real client: it logs in to
# `i2c-bench-sim --xdr-server`, and a browser's WebSocket (/text) sees the simulated 91.40 MHz
# station's frequency, signal, PI, PS and RadioText, tunes 99.80 MHz as the web page does (the
# board's frame log shows the tune) and sees the new frequency; with a wrong password the web
# server cannot tune. Everything listens in a network namespace of its own, loopback only.
#   fm_dx_webserver_test.sh SIM_PROGRAM WORK_DIR
#   fm_dx_webserver_test.sh --install WORK_DIR   the web server's modules only (tools/run-tests.sh
#                                                fetches them while it builds)
# Exit 77 (skipped) where Node.js or a network namespace is missing.
set -uo pipefail
sim=$1
work=$2
source_tree=$(cd "$(dirname "$0")/../../.." && pwd)/../shared/fm-dx/fm-dx-webserver

# The web server's modules, once per build tree, as its own package and lock files name them.
# Install scripts off (one downloads a binary); the two native modules ship prebuilt binaries.
# One install at a time in a tree.
app=$work/fm-dx-webserver
install_modules() {
  mkdir -p "$work"
  exec 9>"$work/.lock"
  flock 9
  [[ -f $work/modules-installed ]] && return 0
  rm -rf "$app" && cp -r "$source_tree" "$app" && chmod -R u+w "$app"
  (cd "$app" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error &&
    npm rebuild koffi @serialport/bindings-cpp --loglevel=error) >"$work/npm.log" 2>&1 || {
    cat "$work/npm.log"
    echo "FAIL: the web server's modules did not install"
    return 1
  }
  touch "$work/modules-installed"
}
if [[ $sim == --install ]]; then
  command -v npm >/dev/null && [[ -d $source_tree ]] || exit 0
  install_modules
  exit
fi
skip() { echo "SKIP: $*"; exit 77; }
command -v node >/dev/null && command -v npm >/dev/null || skip "Node.js and npm are not installed"
[[ -d $source_tree ]] || skip "no FM-DX-Webserver source at ../shared/fm-dx/fm-dx-webserver"
unshare -n true 2>/dev/null || skip "no network namespace can be made here"
install_modules || exit 1

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
# Audio is not under test: stand-ins for the capture programs it starts.
mkdir "$run/bin"
for tool in arecord ffmpeg; do printf '#!/bin/sh\nexec sleep 1000\n' >"$run/bin/$tool"; done
chmod +x "$run/bin/"*
cp "$(dirname "$0")/fm_dx_browser.js" "$app/"

# One pass in a network namespace of its own: the tuner server with `password`, the web server
# (in a copy of its tree: it rewrites its config file) with `given`, and a browser that sends
# `tune`; what the browser saw in NAME.browser, the board's frames in NAME.frames.
#   pass PASSWORD GIVEN NAME [TUNE]
pass() {
  local password=$1 given=$2 name=$3 tune=${4:-}
  local tree=$run/$name.tree
  mkdir "$tree"
  (cd "$app" && tar --exclude=./node_modules -cf - .) | (cd "$tree" && tar -xf -)
  ln -s "$app/node_modules" "$tree/node_modules"
  cat >"$tree/config.json" <<JSON
{"webserver": {"webserverIp": "127.0.0.1", "webserverPort": 8080, "banlist": [], "chatEnabled": false},
 "xdrd": {"wirelessConnection": true, "xdrdIp": "127.0.0.1", "xdrdPort": 7373, "xdrdPassword": "$given"},
 "device": "si47xx", "publicTuner": true, "lockToAdmin": false, "enableDefaultFreq": true,
 "defaultFreq": "91.4", "audio": {"ffmpeg": false}, "tunnel": {"enabled": false}}
JSON
  unshare -n bash -c '
    ip link set lo up
    export PATH=$1/bin:$PATH XDG_CONFIG_HOME=$1/$5.config XDR_PASSWORD=$2
    "$3" --xdr-server 7373 --bus-step 0.01 --log "$1/$5.frames" >"$1/$5.tuner.out" 2>&1 &
    tuner=$!
    (cd "$4" && exec node index.js) >"$1/$5.web.log" 2>&1 &
    web=$!
    (cd "$4" && node fm_dx_browser.js $6) >"$1/$5.browser" 2>&1
    kill $web; kill -TERM $tuner; wait $tuner
  ' bash "$run" "$password" "$sim" "$tree" "$name" "$tune"
}

status=0
check() {  # what the browser saw: NAME PATTERN WHAT
  if grep -q "$2" "$run/$1.browser"; then
    echo "ok: $3"
  else
    echo "FAIL: $3 (no '$2' in what the browser saw)"
    status=1
  fi
}

# Both passes at once, each in its own namespace (the same ports in each).
pass secret secret right T99800 &
pass secret wrong wrong &
wait

check right '^before .*"freq":"91.400"' "the browser sees 91.400 MHz"
check right '^before .*"pi":"D3C2"' "and the station's PI"
check right '^before .*"ps":"BENCH FM"' "and its PS"
check right '^before .*"sig":[1-9]' "and its signal in dBf"
check right '^before .*"rt[01]":"\(The Resistors - Ohm Sweet Ohm\|Bench FM: tuned by hand since 1998\)' \
  "and its RadioText, whole"
check right '^after .*"freq":"99.800"' "T99800 from the page: the browser sees 99.800 MHz"
if grep -q "W 22A 20A 00A 26A FCA" "$run/right.frames"; then
  echo "ok: the board was tuned to 99.80 MHz (FM_TUNE_FREQ 0x26FC in the frame log)"
else
  echo "FAIL: no FM_TUNE_FREQ 0x26FC in the frame log"
  status=1
fi
if grep -q "W 22A 20A 00A 23A B4A" "$run/wrong.frames"; then
  echo "FAIL: with a wrong password the web server tuned the board"
  status=1
else
  echo "ok: with a wrong password the web server tunes nothing"
fi
if grep -q "Authentication with xdrd failed" "$run/wrong.web.log"; then
  echo "ok: the web server says its login failed"
else
  echo "FAIL: the web server does not say its login failed"
  status=1
fi

if ((status)); then
  for f in "$run"/*.browser "$run"/*.web.log "$run"/*.tuner.out; do
    echo "--- $f"
    tail -n 20 "$f"
  done
fi
exit $status
