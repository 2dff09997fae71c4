// Drives a headless Chromium over its debugging protocol: on the page of the
// local server, the bridge calls a command, gets its answer and an event, and
// a failure arrives as the Turkish text. Prints the result as JSON.
const port = process.argv[2];
let sayfa;
// Waits end with their state; their bounds only catch a hang (a loaded
// machine can take a minute to start the browser).
for (let i = 0; i < 1200 && !sayfa; i++) {
  try {
    const l = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
    sayfa = l.find((p) => p.type === 'page' && p.url.startsWith('http://127.0.0.1'));
  } catch (e) {}
  if (!sayfa) await new Promise((r) => setTimeout(r, 100));
}
if (!sayfa) { console.error('sayfa bulunamadı'); process.exit(2); }
const ws = new WebSocket(sayfa.webSocketDebuggerUrl);
await new Promise((r) => (ws.onopen = r));
let sira = 0;
const bekleyen = new Map();
ws.onmessage = (m) => {
  const c = JSON.parse(m.data);
  if (bekleyen.has(c.id)) { bekleyen.get(c.id)(c); bekleyen.delete(c.id); }
};
const gonder = (method, params) =>
  new Promise((r) => { const id = ++sira; bekleyen.set(id, r); ws.send(JSON.stringify({ id, method, params })); });
const ifade = `(async () => {
  for (let i = 0; i < 2400 && !window.__ORVANTA__; i++) await new Promise((r) => setTimeout(r, 50));
  const olay = new Promise((r) => __ORVANTA__.listen('__deneme', r));
  const cevap = await __ORVANTA__.invoke('__deneme_yanki', { metin: 'Çağrı ığüşöç' });
  let hata;
  try { await __ORVANTA__.invoke('boyle_komut_yok', {}); } catch (e) { hata = e; }
  return JSON.stringify({ cevap, olay: await olay, hata });
})()`;
// The page may still be replacing the blank start page: try again then.
let c;
for (let i = 0; i < 600; i++) {
  c = await gonder('Runtime.evaluate', { expression: ifade, awaitPromise: true, returnByValue: true });
  if (!c.error) break;
  await new Promise((r) => setTimeout(r, 100));
}
console.log(c.result && c.result.result ? c.result.result.value : JSON.stringify(c));
process.exit(0);
