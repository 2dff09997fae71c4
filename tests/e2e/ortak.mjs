// Shared by the browser tests: the program's own test transport
// (`orvanta --yerel-sunucu 0`) with a temporary HOME, Debian's Chromium
// through playwright-core, and a page of the embedded interface.
//
//   const o = await ortamKur({ ortam: { ORVANTA_DENEME_SUNUCU_CAGRI: '1' } });
//   const sayfa = await o.sayfaAc();            // index.html, bridge ready
//   await sayfa.evaluate(async () => { const y = await import('/js/yardimci.js'); ... });
//   await o.kapat();
//
// `o.adres` is the first URL (with its key), `o.kok` the origin,
// `o.ev` the temporary HOME, `o.gunluk()` the lines of orvanta.log,
// `o.sahte(yol, govde)` posts to the server's /__sahte/ test routes.
// `arkaUcBaslat()` starts the loopback stand-in backend (tests/sunucu/arka_uc.py).
//
// No test waits a fixed time and then counts: `durumBekle` polls a state
// until it holds, and a test that counts what timers do runs the pages on
// Playwright's clock (`ortamKur({ saat: true })`), which it stops and steps
// (`saatiDurdur`, `sayfa.clock.runFor`).
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after } from 'node:test';
import { chromium } from 'playwright-core';

export const KOK = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export function orvantaYolu() {
  if (process.env.ORVANTA_EXE) return process.env.ORVANTA_EXE;
  // Only the test build carries the browser transport.
  const y = path.join(KOK, 'build/debug/app/orvanta');
  if (existsSync(y)) return y;
  throw new Error('orvanta bulunamadı: önce ./scripts/derle.sh Debug');
}

export function chromiumYolu() {
  for (const y of [process.env.ORVANTA_CHROMIUM, '/usr/bin/chromium', '/usr/lib/chromium/chromium']) {
    if (y && existsSync(y)) return y;
  }
  throw new Error('chromium bulunamadı');
}

export const ARKA_UC_ANAHTARI = 'sb_publishable_deneme_anahtari_0123456789abcde';

// The stand-in backend on a free loopback port: {cocuk, adres, kontrol(yol, govde)}; the
// test ends it with cocuk.kill().
export function arkaUcBaslat() {
  const c = spawn('/usr/bin/python3', [path.join(KOK, 'tests/sunucu/arka_uc.py'), '--omur', '600', '--anahtar',
    ARKA_UC_ANAHTARI], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((coz, red) => {
    let cikti = '';
    c.stdout.on('data', (p) => {
      cikti += p;
      const m = /^(\d+)\n/.exec(cikti);
      if (!m) return;
      const adres = 'http://127.0.0.1:' + m[1];
      coz({
        cocuk: c, adres,
        async kontrol(yol, govde) {
          const r = await fetch(adres + yol, govde === undefined ? {} : {
            method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(govde) });
          return r.json();
        },
      });
    });
    c.on('exit', (k) => red(new Error('arka uç kapandı: ' + k)));
  });
}

export const KROM_BAYRAKLARI = ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
  '--disable-background-networking', '--no-first-run', '--font-render-hinting=none'];

// Polls `kosul` (sync or async) until it gives a truthy value and answers it;
// fails with `neden` when the state has not come within `sure` ms, which is
// only a guard against a hang, never a window the test counts in.
export async function durumBekle(kosul, neden = 'beklenen durum gelmedi', sure = 30000) {
  const son = Date.now() + sure;
  for (;;) {
    const v = await kosul();
    if (v) return v;
    if (Date.now() > son) throw new Error(neden);
    await new Promise((c) => setTimeout(c, 25));
  }
}

// Stops the page's clock, after running every timer that was due within the
// next second (the settings write that an earlier step left waiting, say).
// From here on timers fire only when the test steps the clock with
// `sayfa.clock.runFor(ms)`; `sayfa.clock.resume()` lets time flow again.
export async function saatiDurdur(sayfa) {
  const simdi = await sayfa.evaluate(() => Date.now());
  await sayfa.clock.pauseAt(simdi + 1000);
}

// Presses a CSV button and waits for its notice: the file was written to the
// Downloads folder of the test's HOME under `ad` (or a numbered name beside
// it), the notice names its path, and its button shows it in its folder.
// Gives the saved text.
export async function csvKaydedildi(o, sayfa, dugme, ad) {
  await sayfa.evaluate(() => document.querySelectorAll('#toast-alani .toast').forEach((t) => t.remove()));
  await dugme.click();
  const bildirim = sayfa.locator('#toast-alani .toast.tamam', { hasText: 'kaydedildi.' });
  await bildirim.waitFor();
  const metin = await bildirim.locator('span').textContent();
  const yol = metin.slice(0, -' kaydedildi.'.length);
  const ad_ = path.basename(yol);
  const numarali = ad_.startsWith(ad.slice(0, -4) + ' (') && ad_.endsWith(').csv');
  if (path.dirname(yol) !== path.join(o.ev, 'Downloads') || (ad_ !== ad && !numarali)) {
    throw new Error('beklenmeyen yol: ' + metin);
  }
  await bildirim.getByRole('button', { name: 'Klasörde göster' }).click();
  await durumBekle(async () => (await o.sahte('acilanlar')).includes('goster:' + yol), 'klasörde gösterilmedi: ' + yol);
  return readFileSync(yol, 'utf8');
}

// One browser per test file is enough; each test gets its own context.
let tarayiciSozu = null;
export function tarayici() {
  if (!tarayiciSozu) {
    tarayiciSozu = chromium.launch({ executablePath: chromiumYolu(), headless: true, args: KROM_BAYRAKLARI });
  }
  return tarayiciSozu;
}
export async function tarayiciKapat() {
  if (!tarayiciSozu) return;
  const t = await tarayiciSozu;
  tarayiciSozu = null;
  await t.close();
}

function adresBekle(cocuk, sure) {
  return new Promise((coz, red) => {
    let cikti = '';
    const zaman = setTimeout(() => red(new Error('sunucu adresi gelmedi: ' + cikti)), sure);
    const bak = (parca) => {
      cikti += parca;
      const m = /http:\/\/127\.0\.0\.1:\d+\/\?anahtar=\S+/.exec(cikti);
      if (m) { clearTimeout(zaman); coz(m[0]); }
    };
    cocuk.stdout.on('data', bak);
    cocuk.stderr.on('data', bak);
    cocuk.on('exit', (k) => { clearTimeout(zaman); red(new Error('sunucu kapandı (' + k + '): ' + cikti)); });
  });
}

export async function sunucuBaslat({ ortam = {} } = {}) {
  const ev = mkdtempSync(path.join(tmpdir(), 'orvanta-e2e-'));
  const env = {
    PATH: process.env.PATH, LANG: 'C.UTF-8', HOME: ev,
    XDG_DATA_HOME: path.join(ev, '.local/share'), XDG_CONFIG_HOME: path.join(ev, '.config'),
    XDG_CACHE_HOME: path.join(ev, '.cache'), ORVANTA_DENEME_KOMUTLARI: '1',
    // No periodic update check: the tests send the update status themselves.
    ORVANTA_DENEME_DENETIMSIZ: '1', ...ortam,
  };
  const cocuk = spawn(orvantaYolu(), ['--yerel-sunucu', '0'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const adres = await adresBekle(cocuk, 10000);
  const kok = new URL(adres).origin;
  const veri = path.join(env.XDG_DATA_HOME, 'com.orvanta.desktop');
  return {
    adres, kok, ev, veri, cocuk,
    gunluk() {
      const y = path.join(veri, 'gunluk', 'orvanta.log');
      return existsSync(y) ? readFileSync(y, 'utf8').split('\n').filter(Boolean) : [];
    },
    async sahte(yol, govde = {}) {
      const anahtar = new URL(adres).searchParams.get('anahtar');
      const c = await fetch(kok + '/__sahte/' + yol + '?anahtar=' + encodeURIComponent(anahtar), {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(govde),
      });
      const t = await c.text();
      try { return JSON.parse(t); } catch (_) { return t; }
    },
    async durdur() {
      if (cocuk.exitCode === null && cocuk.signalCode === null) {
        const bitti = new Promise((r) => cocuk.once('exit', r));
        cocuk.kill('SIGTERM');
        const zaman = setTimeout(() => cocuk.kill('SIGKILL'), 3000);
        await bitti;
        clearTimeout(zaman);
      }
      rmSync(ev, { recursive: true, force: true });
    },
  };
}

// A page of the real shell signed in to an office (the account commands are
// answered inside the page, and so is every command named in `cevaplar`,
// with its value; every other call goes to the program), with the side menu
// drawn.
export const GIRISLI_HESAP = { giris: true, profil_var: true, eposta: 'ali.veli@ornek.com.tr', kullanici: 'k1',
  cevrimici: true, mesaj: '' };
export async function girisliSayfaAc(o, cevaplar = {}) {
  const sayfa = await o.baglam.newPage();
  sayfa.on('pageerror', (e) => o.hatalar.push(String(e)));
  await sayfa.addInitScript(({ hesap, cevaplar }) => {
    const Asil = window.WebSocket;
    window.WebSocket = class extends Asil {
      send(veri) {
        let m = null;
        try { m = JSON.parse(veri); } catch (_) { /* not a call */ }
        const cevap = !m ? undefined : m.ad === 'hesap_baslat' || m.ad === 'hesap_durumu' ? hesap : cevaplar[m.ad];
        if (cevap !== undefined) {
          queueMicrotask(() => this.onmessage({ data: JSON.stringify({ id: m.id, ok: true, v: cevap }) }));
          return undefined;
        }
        return super.send(veri);
      }
    };
  }, { hesap: GIRISLI_HESAP, cevaplar });
  await sayfa.goto(o.adres);
  await sayfa.waitForSelector('nav.menu a');
  return sayfa;
}

// A server, a fresh browser context and the means to open pages in it.
// `dil` is the browser's language (tr-TR unless a test asks for the one a
// C.UTF-8 system gives, en-US). `saat: true` puts the pages' timers on
// Playwright's clock, which follows real time until a test stops it
// (`saatiDurdur`). Errors thrown inside a timer on that clock are not
// reported to the page, so it is asked for.
export async function ortamKur({ ortam, renkSemasi = 'light', boyut = { width: 1180, height: 760 }, saat = false,
  dil = 'tr-TR' } = {}) {
  const s = await sunucuBaslat({ ortam });
  let baglam;
  try {
    baglam = await (await tarayici()).newContext({ viewport: boyut, colorScheme: renkSemasi, locale: dil });
  } catch (e) {
    await s.durdur();
    throw e;
  }
  if (saat) await baglam.clock.install();
  const hatalar = [];
  return {
    ...s, baglam, hatalar,
    // Opens the first URL (or a path of the same origin once the key cookie
    // is set) and waits for the bridge and the page's modules.
    async sayfaAc(yol) {
      const sayfa = await baglam.newPage();
      sayfa.on('pageerror', (e) => hatalar.push(String(e)));
      await sayfa.goto(s.adres);
      if (yol) await sayfa.goto(s.kok + yol);
      await sayfa.waitForFunction(() => window.__ORVANTA__ && document.readyState === 'complete');
      return sayfa;
    },
    async kapat() {
      try { await baglam.close(); } finally { await s.durdur(); }
    },
  };
}

// The before and after most test files share: a server and context with the
// first page open, and at the end both closed, then the shared browser.
//
//   let o, sayfa;
//   before(async () => ({ o, sayfa } = await sayfaliOrtam()));
//   sonundaKapat(() => o);
export async function sayfaliOrtam(secenekler) {
  const o = await ortamKur(secenekler);
  return { o, sayfa: await o.sayfaAc() };
}
// `ortam()` gives the file's environment once its set-up made one.
export function sonundaKapat(ortam) {
  after(async () => {
    await ortam()?.kapat();
    await tarayiciKapat();
  });
}

// Amounts a Turkish reader would not read, found where amounts stand: a plain
// decimal before a currency or a unit ("2728.00 TL", "30.5 LT") or after a
// percent sign ("%100.0"), a plain decimal among the numbers of an amount
// cell or field (`hucreler`: "29580.00", "8000.00 / 1600.00"), and any
// year-month-day date. Account codes ("191.01"), dotted dates, money text
// ("1.234,56") and section numbers ("IV/A3-1.7") are none of these.
export function duzBicimler(metin, hucreler = []) {
  const s = String(metin ?? '');
  // Three digits after a point are a thousands group ("5.000 TL"), not decimals.
  const ondalik = String.raw`(?<![\p{L}\p{N}.,/:-])-?\d+\.(?:\d{1,2}|\d{4,})(?![\p{N}])`;
  const birimli = new RegExp(ondalik + String.raw`(?=\s?(?:TL|TRY|USD|EUR|LT|LTR|KG|KGM|AD|Adet)(?![\p{L}]))`, 'gu');
  const yuzde = /%-?\d+\.\d+/gu;
  const iso = /(?<![\p{N}-])\d{4}-\d{2}-\d{2}(?![\p{N}])/gu;
  const bulunan = [...s.matchAll(birimli), ...s.matchAll(yuzde), ...s.matchAll(iso)].map((m) => m[0]);
  for (const h of hucreler) {
    for (const parca of String(h ?? '').split(/[\s/;()]+/)) if (/^[+-]?\d+\.\d+$/.test(parca)) bulunan.push(parca);
  }
  return bulunan;
}

// The amount cells, figures, fields and listed values of a page part, for duzBicimler.
export function tutarHucreleri(sayfa, secici) {
  return sayfa.$$eval(['td.num', 'td.sag', '.deger', 'input', 'dd'].map((e) => `${secici} ${e}`).join(', '),
    (l) => l.map((e) => (e instanceof HTMLInputElement ? e.value : e.textContent)));
}
