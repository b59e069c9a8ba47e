// A browser's view of FM-DX-Webserver: the /text WebSocket's JSON for a few seconds, then the
// tune the web page sends, then the JSON again. Prints the last state seen before and after.
const WebSocket = require('ws');

const seen = {};
let phase = 'before';
seen.before = {};
seen.after = {};

function connect() {
  const ws = new WebSocket('ws://127.0.0.1:8080/text');
  ws.on('message', (data) => {
    try {
      const j = JSON.parse(data.toString());
      Object.assign(seen[phase], j);
    } catch (e) {}
  });
  ws.on('error', () => setTimeout(connect, 500));
  return ws;
}

let ws;
setTimeout(() => { ws = connect(); }, 2500);
setTimeout(() => {
  phase = 'after';
  if (ws && ws.readyState === WebSocket.OPEN) ws.send('T99800');
}, 12000);
setTimeout(() => {
  const pick = (s) => ({freq: s.freq, pi: s.pi, ps: s.ps, sig: s.sig, rt0: s.rt0, rt1: s.rt1});
  console.log('before ' + JSON.stringify(pick(seen.before)));
  console.log('after ' + JSON.stringify(pick(seen.after)));
  process.exit(0);
}, 16000);
