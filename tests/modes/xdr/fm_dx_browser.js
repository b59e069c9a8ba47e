// A browser's view of FM-DX-Webserver: the /text WebSocket's JSON until the simulated 91.40
// station's name and a whole RadioText have come (at most 10 s), then the tune the web page sends, then the JSON until the new
// frequency shows (at most 5 s more). Prints the state seen before the tune and after it.
//   node fm_dx_browser.js [TUNE]   (no TUNE: watch for 6 s, send nothing)
const WebSocket = require('ws');

const tune = process.argv[2];
const seen = {before: {}, after: {}};
let phase = 'before';
let ws;

function finish() {
  const pick = (s) => ({freq: s.freq, pi: s.pi, ps: s.ps, sig: s.sig, rt0: s.rt0, rt1: s.rt1});
  console.log('before ' + JSON.stringify(pick(seen.before)));
  console.log('after ' + JSON.stringify(pick(seen.after)));
  process.exit(0);
}

function sendTune() {
  if (phase !== 'before') return;
  phase = 'after';
  if (ws && ws.readyState === WebSocket.OPEN) ws.send(tune);
  setTimeout(finish, 5000);
}

function connect() {
  ws = new WebSocket('ws://127.0.0.1:8080/text');
  ws.on('message', (data) => {
    try {
      Object.assign(seen[phase], JSON.parse(data.toString()));
    } catch (e) {
      return;
    }
    const s = seen[phase];
    const whole = /The Resistors - Ohm Sweet Ohm|Bench FM: tuned by hand since 1998/;
    if (tune && phase === 'before' && s.ps === 'BENCH FM' && whole.test(`${s.rt0} ${s.rt1}`)) {
      sendTune();
    }
    if (phase === 'after' && s.freq === (Number(tune.slice(1)) / 1000).toFixed(3)) finish();
  });
  ws.on('error', () => setTimeout(connect, 300));
}

setTimeout(connect, 1000);
setTimeout(tune ? sendTune : finish, tune ? 10000 : 6000);
