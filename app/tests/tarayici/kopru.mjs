// Drives a headless Chromium through playwright-core, as the browser tests
// do, so that it runs on every Node the setup accepts (Node 18 has no
// WebSocket client of its own): on the page of the local server, the bridge
// calls a command, gets its answer and an event, and a failure arrives as
// the Turkish text. Prints the result as JSON.
//   node kopru.mjs CHROMIUM ADRES
import { chromium } from 'playwright-core';

const [krom, adres] = process.argv.slice(2);
const tarayici = await chromium.launch({
  executablePath: krom, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--disable-background-networking', '--no-first-run'],
});
try {
  const sayfa = await tarayici.newPage();
  // The outer script's time limit bounds the whole run; a loaded machine is slow to load.
  await sayfa.goto(adres, { timeout: 0 });
  const sonuc = await sayfa.evaluate(async () => {
    // The bound only catches a hang: a loaded machine may take long to load the page's modules.
    for (let i = 0; i < 2400 && !window.__ORVANTA__; i++) await new Promise((r) => setTimeout(r, 50));
    const olay = new Promise((r) => __ORVANTA__.listen('__deneme', r));
    const cevap = await __ORVANTA__.invoke('__deneme_yanki', { metin: 'Çağrı ığüşöç' });
    let hata;
    try { await __ORVANTA__.invoke('boyle_komut_yok', {}); } catch (e) { hata = e; }
    return JSON.stringify({ cevap, olay: await olay, hata });
  });
  console.log(sonuc);
} finally {
  await tarayici.close();
}
