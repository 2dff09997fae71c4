// The big month's screens in the browser, each figure beside its anchor of
// the same run (npm run bench:ekranlar):
//  - Faturalar and e-Defter mutabakatı: from drawing the screen to its first
//    rows on screen, against the same command's answer put into a plain HTML
//    table of the same rows (one innerHTML, then painted), and against the
//    2 s they may take; the page's longest task meanwhile against 200 ms;
//    the same month opened again with its files unchanged against 0.5 s;
//    a list that comes in pieces after its first rows (the reconciliation):
//    the last piece in, and the longest task until then, against 200 ms;
//  - a click on a column head, a filter button and typing in the search,
//    against the 100 ms they may take;
//  - a refund run with thousands of warnings: from its answer to every
//    progress line and the result on screen, against the 2 s it may take,
//    and against the same lines written into a plain <pre> at once.
// Not a test: nothing here passes or fails; it prints figures and ratios.
//
//   ORVANTA_EXE=build/bench/app/orvanta node tests/bench/ekranlar.mjs
//   ORVANTA_BENCH_ALIS (purchases, 50000), ORVANTA_BENCH_IPTAL (cancelled,
//   each a warning of the run, 3000), ORVANTA_BENCH_TEKRAR (runs, 3),
//   ORVANTA_BENCH_EKRANLAR (some of fatura,mutabakat,iade; all by default),
//   ORVANTA_BENCH_PROFIL (a folder: the page's CPU profile and trace of each
//   screen's first run are written there, its costliest functions and
//   timeline events printed), ORVANTA_BENCH_AG_IZI=0 (Playwright's DevTools
//   network agent off, below).
// An optimised build with the test transport is what the figures mean:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TESTS=ON \
//     -DORVANTA_MOTOR_TESTLERI=OFF && cmake --build build/bench --target orvanta
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { availableParallelism, loadavg, cpus } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { KOK, KROM_BAYRAKLARI, chromiumYolu, sunucuBaslat } from '../e2e/ortak.mjs';
import { ayKlasoru, FIRMA_VKN } from './ay_uret.mjs';

const ALIS = Number(process.env.ORVANTA_BENCH_ALIS || 50000);
const IPTAL = Number(process.env.ORVANTA_BENCH_IPTAL || 3000);
const TEKRAR = Math.max(1, Number(process.env.ORVANTA_BENCH_TEKRAR || 3));
const PROFIL = process.env.ORVANTA_BENCH_PROFIL || '';
const EKRANLAR = new Set((process.env.ORVANTA_BENCH_EKRANLAR || 'fatura,mutabakat,iade').split(','));
if (!process.env.ORVANTA_EXE && existsSync(path.join(KOK, 'build/bench/app/orvanta'))) {
  process.env.ORVANTA_EXE = path.join(KOK, 'build/bench/app/orvanta');
}

const yuk = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const enIyi = (l) => Math.min(...l);
const orta = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const ms = (x) => `${Math.round(x)} ms`;
function satir(ad, olculen, capa, capaAdi) {
  const e = enIyi(olculen);
  const c = enIyi(capa);
  console.log(`${ad.padEnd(50)} en iyi ${ms(e).padStart(8)}  orta ${ms(orta(olculen)).padStart(8)}  | ${capaAdi} ` +
    `${ms(c).padStart(8)}  oran ${(e / c).toFixed(2)}`);
}

// The cores it may run on (taskset), which the program started from it inherits.
console.log(`# ${ALIS} alış, ${IPTAL} iptal işaretli; ${TEKRAR} tekrar; ${cpus().length} çekirdek, ` +
  `${availableParallelism()} kullanılabilir, yük ${yuk()}`);
console.log(`# program: ${process.env.ORVANTA_EXE || 'build/debug/app/orvanta'}`);
const ay = ayKlasoru({ alis: ALIS, satis: 200, iptal: IPTAL });
const sunucu = await sunucuBaslat();
const tarayici = await chromium.launch({ executablePath: chromiumYolu(), headless: true, args: KROM_BAYRAKLARI });
try {
  const baglam = await tarayici.newContext({ viewport: { width: 1280, height: 800 }, locale: 'tr-TR' });
  // The time each answer of the bridge arrives, before the page reads it,
  // and the time its call left; the text of the last big answer is kept, so
  // that reading it can be timed on its own, and the time the bridge has
  // read it (its caller's code runs next).
  await baglam.addInitScript(() => {
    const Asil = window.WebSocket;
    window.__cevaplar = [];
    window.__gidenler = new Map();
    // Each call's opening text and its answer's arrival, by its number.
    window.__gidenMetni = new Map();
    window.__varislar = new Map();
    window.__sonBuyuk = null;
    window.__olaylar = [];
    window.WebSocket = class extends Asil {
      send(d) {
        const m = typeof d === 'string' && /^\{"id":(\d+)/.exec(d);
        if (m) {
          window.__gidenler.set(Number(m[1]), performance.now());
          window.__gidenMetni.set(Number(m[1]), d.slice(0, 4096));
        }
        super.send(d);
      }
      set onmessage(f) {
        super.onmessage = (m) => {
          if (typeof m.data === 'string' && m.data.startsWith('{"id"')) {
            const t = performance.now();
            window.__cevaplar.push(t);
            const id = Number(/^\{"id":(\d+)/.exec(m.data)?.[1]);
            window.__varislar.set(id, t);
            if (m.data.length > 1e6) window.__sonBuyuk = { metin: m.data, varis: t, sure: t - (window.__gidenler.get(id) ?? t) };
          } else if (typeof m.data === 'string') {
            window.__olaylar.push(performance.now());
          }
          f(m);
          if (window.__sonBuyuk && window.__sonBuyuk.okundu === undefined) window.__sonBuyuk.okundu = performance.now();
        };
      }
      get onmessage() { return super.onmessage; }
    };
  });
  const sayfa = await baglam.newPage();
  // Playwright follows every WebSocket frame through the browser's DevTools
  // network agent, which copies each answer of tens of megabytes on the
  // page's main thread, within the "page's work" below; the program's own
  // window has no such agent. Its API cannot turn it off, its in-process
  // objects can: to show what it costs.
  if (process.env.ORVANTA_BENCH_AG_IZI === '0') {
    try {
      await sayfa._connection.toImpl(sayfa).delegate._mainFrameSession._client.send('Network.disable');
      console.log('# DevTools ağ izlemesi kapalı');
    } catch (e) {
      console.log('# DevTools ağ izlemesi kapatılamadı: ' + e.message);
    }
  }
  // Where a screen's time goes: the page's CPU profile over `is`, its
  // functions by their own time.
  const cdp = PROFIL ? await baglam.newCDPSession(sayfa) : null;
  const profil = async (ad, is) => {
    if (!cdp || !ad) return is();
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 250 });
    await cdp.send('Profiler.start');
    mkdirSync(PROFIL, { recursive: true });
    await tarayici.startTracing(sayfa, { path: path.join(PROFIL, ad + '.iz.json'),
      categories: (process.env.ORVANTA_BENCH_IZ || 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute').split(',') });
    const r = await is();
    const iz = JSON.parse(String(await tarayici.stopTracing()));
    // The renderer's main thread: its events of the timeline by name, each
    // counted for its whole length (a parent holds its children's time too).
    const olaylar = iz.traceEvents || iz;
    const ana = olaylar.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
    const adlar = new Map();
    for (const e of olaylar) {
      if (e.ph !== 'X' || !ana || e.tid !== ana.tid || e.pid !== ana.pid) continue;
      adlar.set(e.name, (adlar.get(e.name) || 0) + e.dur / 1000);
    }
    console.log(`# iz ${ad}: ` + [...adlar].sort((a, b) => b[1] - a[1]).slice(0, 14)
      .map(([k, t]) => `${k} ${ms(t)}`).join('; '));
    const { profile: p } = await cdp.send('Profiler.stop');
    writeFileSync(path.join(PROFIL, ad + '.cpuprofile'), JSON.stringify(p));
    const dugum = new Map(p.nodes.map((n) => [n.id, n]));
    const kendi = new Map();
    p.samples.forEach((id, i) => {
      const c = dugum.get(id).callFrame;
      const k = `${c.functionName || '(anonim)'} ${c.url.replace(/^.*\/js\//, '')}:${c.lineNumber + 1}`;
      kendi.set(k, (kendi.get(k) || 0) + (p.timeDeltas[i] || 0) / 1000);
    });
    console.log(`# profil ${ad}: ` + [...kendi].sort((a, b) => b[1] - a[1]).slice(0, 12)
      .map(([k, t]) => `${k} ${ms(t)}`).join('; '));
    return r;
  };
  await sayfa.goto(sunucu.adres);
  await sayfa.waitForFunction(() => window.__ORVANTA__ && document.readyState === 'complete');
  const firmaId = await sayfa.evaluate(async ({ ay, vkn }) => {
    const { cagri } = await import('/js/api.js');
    const f = await cagri('firma_kaydet', { firma: { unvan: 'BÜYÜK OFİS DENEME A.Ş.', vkn, alis_dir: ay.alis,
      satis_dir: ay.satis, edefter_dir: ay.edefter, cikti_dir: ay.kok + '/cikti-' + Date.now(), iade_turu: 'NAKDEN',
      tevkifat_metni: 'TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)' } });
    return f.id;
  }, { ay, vkn: FIRMA_VKN });
  mkdirSync(path.join(sunucu.veri, 'firmalar', firmaId), { recursive: true });
  const durumYolu = path.join(sunucu.veri, 'firmalar', firmaId, 'fatura_durumlari.json');
  copyFileSync(ay.durumlar, durumYolu);
  // The program keeps a month's answer while its files are as they were: the
  // statuses' file written anew (same bytes) makes the next opening a first
  // one again.
  const ilkAcilisYap = () => copyFileSync(ay.durumlar, durumYolu);

  // Helpers installed in the page once.
  await sayfa.evaluate((firmaId) => {
    document.getElementById('kok').style.display = 'none';
    window.__firmaId = firmaId;
    window.__kare = () => new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c)));
    window.__bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 4)); };
    // The windowed table's draw count: raised once a new list of rows is drawn.
    window.__surum = (tablo) => document.querySelector(tablo)?.dataset.surum ?? '';
    window.__kap = () => {
      document.querySelectorAll('.bench-kap').forEach((k) => k.remove());
      const kap = document.body.appendChild(document.createElement('main'));
      kap.className = 'icerik bench-kap';
      return kap;
    };
    // The last big answer: from its call leaving to its arrival (the command
    // and the way back), and its text read on its own once more.
    window.__okuma = () => {
      const b = window.__sonBuyuk;
      if (!b) return { yol: 0, json: 0, bayt: 0, parcalar: '', varis: null, okundu: null };
      const t = performance.now();
      const c = JSON.parse(b.metin);
      const json = performance.now() - t;
      window.__sonBuyuk = null;
      // The answer's biggest members, by the length of their text.
      const parcalar = Object.entries(c.v && typeof c.v === 'object' ? c.v : {})
        .map(([k, x]) => [k, JSON.stringify(x).length]).sort((a, b) => b[1] - a[1]).slice(0, 4)
        .map(([k, n]) => `${k} ${(n / 1e6).toFixed(1)} MB`).join(', ');
      return { yol: b.sure, json, bayt: b.metin.length, parcalar, varis: b.varis, okundu: b.okundu };
    };
    window.__uzunGorev = () => {
      const l = [];
      const g = new PerformanceObserver((x) => x.getEntries().forEach((e) => l.push(e.duration)));
      g.observe({ type: 'longtask' });
      return () => {
        g.takeRecords().forEach((e) => l.push(e.duration));
        g.disconnect();
        return l.length ? Math.max(...l) : 0;
      };
    };
    // A plain table of rows of texts, as one innerHTML, painted; taken away
    // after, beside the screen, which stays for the next measurements.
    window.__duzTablo = async (satirlar) => {
      const kac = (t) => String(t ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;');
      const kap = document.body.appendChild(document.createElement('div'));
      const html = [];
      for (const r of satirlar) html.push('<tr><td>' + r.map(kac).join('</td><td>') + '</td></tr>');
      kap.innerHTML = '<table><tbody>' + html.join('') + '</tbody></table>';
      await window.__kare();
      return () => kap.remove();
    };
  }, firmaId);

  // Sorting, filtering and typing on the screen drawn last, against 100 ms.
  const HEDEF = [100];
  // Each action twice: the page's own work (the click's handlers, which
  // redraw at once) and until the change is painted, which on a loaded
  // machine also waits for the browser's frames.
  // The screens keep a column's order once made: the first round (a column
  // sorted for the first time) is printed on its own, the later ones after it.
  const etkilesim = async (ekran, eylemler) => {
    const sonuc = {};
    for (let t = 0; t < TEKRAR; t++) {
      for (const [ad, is] of eylemler) {
        const { islem, ekranda } = await is();
        const tur = t === 0 ? ', ilk' : '';
        (sonuc[ad + ' (iş' + tur + ')'] ||= []).push(islem);
        (sonuc[ad + ' (ekranda' + tur + ')'] ||= []).push(ekranda);
      }
    }
    for (const [ad, l] of Object.entries(sonuc)) satir(`${ekran}: ${ad}`, l, HEDEF, 'hedef');
  };
  // A click on a head or a button, until the table has drawn its new rows
  // (and, for a head, shows the sort it was asked for): a sort may leave the
  // first row where it was, so the table's own state is what is waited for.
  const tikla = (secici, tablo, sira = null) => () => sayfa.evaluate(async ({ secici, tablo, sira }) => {
    const el = [...document.querySelectorAll(secici[0])].find((e) => e.textContent.startsWith(secici[1]));
    if (!el) throw new Error('bulunamadı: ' + secici.join(' '));
    const once = window.__surum(tablo);
    const t0 = performance.now();
    el.click();
    const islem = performance.now() - t0;
    await window.__bekle(() => window.__surum(tablo) !== once && (!sira || el.getAttribute('aria-sort') === sira));
    await window.__kare();
    return { islem, ekranda: performance.now() - t0 };
  }, { secici, tablo, sira });
  // Typing: the longest a key keeps the page (key to its next frame), and the
  // redraw once the pause has passed (its 250 ms taken off); then the box is
  // emptied and its redraw waited for.
  const yaz = (kutu, metin, tablo) => async () => {
    await sayfa.evaluate(({ kutu, tablo }) => {
      const k = document.querySelector(kutu);
      window.__tuslar = [];
      window.__sonTus = 0;
      window.__degisti = 0;
      k.addEventListener('keydown', () => {
        const t = performance.now();
        window.__sonTus = t;
        requestAnimationFrame(() => window.__tuslar.push(performance.now() - t));
      });
      window.__gozcu?.disconnect();
      window.__gozcu = new MutationObserver(() => { window.__degisti = performance.now(); });
      window.__gozcu.observe(document.querySelector(tablo), { attributes: true, attributeFilter: ['data-surum'] });
      k.focus();
    }, { kutu, tablo });
    await sayfa.keyboard.type(metin, { delay: 40 });
    await sayfa.waitForFunction(() => window.__degisti > window.__sonTus && window.__tuslar.length > 0);
    const r = await sayfa.evaluate(() => ({ tus: Math.max(...window.__tuslar), cizim: window.__degisti - window.__sonTus - 250 }));
    await sayfa.evaluate(async ({ kutu, tablo }) => {
      const k = document.querySelector(kutu);
      const once = window.__surum(tablo);
      k.value = '';
      k.dispatchEvent(new Event('input'));
      await window.__bekle(() => window.__surum(tablo) !== once);
      window.__gozcu.disconnect();
    }, { kutu, tablo });
    return r;
  };
  const yazma = async (ekran, kutu, metin, tablo) => {
    const tus = [];
    const cizim = [];
    for (let t = 0; t < TEKRAR; t++) {
      const r = await yaz(kutu, metin, tablo)();
      tus.push(r.tus);
      cizim.push(Math.max(0, r.cizim));
    }
    satir(`${ekran}: bir tuş (en yavaşı)`, tus, HEDEF, 'hedef');
    satir(`${ekran}: aramadan sonra çizim`, cizim, HEDEF, 'hedef');
  };

  // The first rows of a screen drawn from its listing, `TEKRAR` times, each
  // against a plain table of the same answer's rows built by `duzTablo` in
  // the page (it answers { duz, komut, bayt, satir }).
  // The page's work after the answer is also told apart: the screen's own
  // script, from the bridge having read the answer until the first rows are
  // in the page (seen by a mutation observer, which runs right after the
  // script that put them there); the rest is the bridge's reading and the
  // browser's, until the rows are painted. Screens that prepare their columns' orders once the first
  // rows are painted mark their result area `data-siralar="hazir"` when every
  // order is made: how long after the first rows that is, is printed too, and
  // the next measurements start from there.
  const ilkSatirlar = async (o) => {
    const x = { cagri: [], ilk: [], sayfa: [], duz: [], komut: [], uzun: [], yol: [], json: [], sonra: [], betik: [], siralar: [],
      ikinci: [], ikinciUzun: [], tum: [], uzunTum: [], bayt: 0, satir: 0 };
    // One opening of the screen, from drawing it to its first rows painted.
    const ac = (profilAdi) => profil(profilAdi, () => sayfa.evaluate(async ({ modul, hazir, ozet, komut }) => {
      const { S } = await import('/js/durum.js');
      const { ciz } = await import(modul);
      const hazirlar = typeof (await import('/js/tablo_verisi.js')).siraHazirligi === 'function';
      Object.assign(S, { firma: { id: window.__firmaId }, yil: 2025, ay: 3 });
      const kap = window.__kap();
      const uzun = window.__uzunGorev();
      const uzunTum = window.__uzunGorev();
      const once = window.__cevaplar.length;
      window.__sonBuyuk = null;
      let sayfada = null;
      const gozcu = new MutationObserver(() => { if (sayfada === null && kap.querySelector(hazir)) sayfada = performance.now(); });
      gozcu.observe(kap, { childList: true, subtree: true });
      const t0 = performance.now();
      ciz(kap, { S, git: () => {}, donemSecici: () => {} });
      await window.__bekle(() => kap.querySelector(hazir) || kap.querySelector('.hata-kutu'));
      await window.__kare();
      const son = performance.now();
      gozcu.disconnect();
      const enUzun = uzun();
      // A screen whose rows come in pieces marks when the last one is in.
      let tum = null;
      let enUzunTum = null;
      if (kap.querySelector('[data-satirlar]')) {
        await window.__bekle(() => kap.querySelector('[data-satirlar="tamam"]') || kap.querySelector('.hata-kutu'));
        tum = performance.now() - t0;
        enUzunTum = uzunTum();
      } else uzunTum();
      if (hazirlar) await window.__bekle(() => kap.querySelector('[data-siralar="hazir"]') || kap.querySelector('.hata-kutu'));
      const siralar = hazirlar ? performance.now() - son : null;
      // From the listing's own answer: a smaller call may answer after it.
      const ok = window.__okuma();
      const varis = ok.varis ?? window.__cevaplar.slice(once).pop();
      // The listing's first call made by the screen: from leaving to its answer.
      const ilkCagri = [...window.__gidenler].find(([id, g]) => g >= t0 && window.__gidenMetni.get(id).includes(`"${komut}"`));
      const cagri = ilkCagri && window.__varislar.has(ilkCagri[0]) ? window.__varislar.get(ilkCagri[0]) - ilkCagri[1] : null;
      return { cagri, ilk: son - t0, sayfa: son - varis, betik: (sayfada ?? son) - (ok.okundu ?? varis), siralar, uzun: enUzun, tum,
        uzunTum: enUzunTum, ...ok,
        hata: kap.querySelector('.hata-kutu')?.textContent, ozet: kap.querySelector(ozet)?.textContent };
    }, { modul: o.modul, hazir: o.hazir, ozet: o.ozet, komut: o.komut }));
    for (let t = 0; t < TEKRAR; t++) {
      // The anchor first, the command made anew for it too.
      ilkAcilisYap();
      const d = await sayfa.evaluate(o.duzTablo);
      x.duz.push(d.duz);
      x.komut.push(d.komut);
      x.bayt = d.bayt;
      x.satir = d.satir;
      ilkAcilisYap();
      const r = await ac(t === 0 ? o.profil : '');
      if (r.hata) throw new Error(r.hata);
      x.ilk.push(r.ilk);
      if (r.cagri !== null) x.cagri.push(r.cagri);
      x.sayfa.push(r.sayfa);
      x.uzun.push(r.uzun);
      x.yol.push(r.yol);
      x.json.push(r.json);
      x.sonra.push(r.sayfa - r.json);
      x.betik.push(r.betik);
      if (r.siralar !== null) x.siralar.push(r.siralar);
      if (r.tum !== null) {
        x.tum.push(r.tum);
        x.uzunTum.push(r.uzunTum);
      }
      if (t === 0) console.log(`# ${o.ekran}: ${r.ozet}`);
      // The same month again, its files unchanged since the screen read it.
      const i = await ac('');
      if (i.hata) throw new Error(i.hata);
      x.ikinci.push(i.ilk);
      x.ikinciUzun.push(i.uzun);
    }
    console.log(`# ${o.komut} (sıkışık biçim): ${x.satir} satır, ${(x.bayt / 1e6).toFixed(1)} MB JSON, ` +
      `en iyi ${ms(enIyi(x.komut))}` + (x.tum.length ? '' : `; cevaptan sonra sayfanın işi ${ms(enIyi(x.sayfa))}, ` +
      `en uzun görevi ${ms(enIyi(x.uzun))}`));
    // With pieces the biggest message read is a piece that comes after the
    // first rows: the bridge's figures would say nothing of them.
    if (!x.tum.length) {
      console.log(`# ${o.ekranin} ilk satırları: çağrıdan cevaba ${ms(enIyi(x.yol))} (komut ve aktarım), ` +
        `cevabın JSON okuması ${ms(enIyi(x.json))}, ondan sonra sayfanın işi ${ms(enIyi(x.sonra))} ` +
        `(ekranın betiği, köprü cevabı okuduktan satırlar sayfada olana dek, ${ms(enIyi(x.betik))}, orta ${ms(orta(x.betik))})`);
    } else {
      console.log(`# ${o.ekranin} satırları ilk pencereden sonra parçalarla geldi; en büyük parça: çağrıdan cevaba ` +
        `${ms(enIyi(x.yol))}, JSON okuması ${ms(enIyi(x.json))}`);
    }
    if (x.siralar.length) {
      console.log(`# ${o.ekranin} sütun sıraları ilk satırlardan sonra hazır: en iyi ${ms(enIyi(x.siralar))}, ` +
        `orta ${ms(orta(x.siralar))}`);
    }
    satir(`${o.ekran}: ilk satırlar`, x.ilk, x.duz, 'düz tablo');
    satir(`${o.ekran}: ilk satırlar`, x.ilk, [2000], 'hedef');
    // How much of it is the program's: the screen's call, from leaving to its answer.
    if (x.cagri.length) satir(`${o.ekran}: ilk satırların komutu (çağrıdan cevaba)`, x.cagri, x.ilk, 'ilk satırlar');
    satir(`${o.ekran}: liste gelirken sayfanın en uzun görevi`, x.uzun, [200], 'hedef');
    if (x.tum.length) {
      satir(`${o.ekran}: son parça dahil tüm satırlar`, x.tum, x.duz, 'düz tablo');
      satir(`${o.ekran}: tüm parçalar gelene dek en uzun görev`, x.uzunTum, [200], 'hedef');
    }
    satir(`${o.ekran}: ikinci açılış (dosyalar aynı)`, x.ikinci, [500], 'hedef');
    satir(`${o.ekran}: ikinci açılışta en uzun görev`, x.ikinciUzun, [200], 'hedef');
  };

  if (EKRANLAR.has('fatura')) {
    // ---- Faturalar --------------------------------------------------------
    await ilkSatirlar({ ekran: 'Faturalar', ekranin: "Faturalar'ın", profil: 'faturalar', komut: 'fatura_listesi',
      modul: '/js/ekran_faturalar.js', hazir: '.fatura-sonuc tbody tr', ozet: '.fatura-ozet',
      duzTablo: async () => {
        const { cagri } = await import('/js/api.js');
        const { ALANLAR } = await import('/js/ekran_faturalar.js');
        const { tl } = await import('/js/yardimci.js');
        const { satirNesneleri } = await import('/js/tablo_verisi.js');
        const t0 = performance.now();
        const v = await cagri('fatura_listesi', { istek: { firma_id: window.__firmaId, yil: '2025', ay: '03', yon: 'ALIS' },
          alanlar: ALANLAR });
        const komut = performance.now() - t0;
        const satirlar = [];
        for (const liste of [v.faturalar, v.iptal, v.haric]) {
          for (const r of satirNesneleri(liste, v.alanlar)) {
            satirlar.push([r.fatura_no, r.tarih_gib, r.karsi_unvan, r.karsi_vkn, tl(r.toplam_matrah ?? r.matrah), tl(r.toplam_kdv),
              tl(r.indirilen_kdv), tl(r.tevkif_edilen_kdv), r.tevkifat_kodu, r.uyari, r.portal_durum]);
          }
        }
        const kaldir = await window.__duzTablo(satirlar);
        const duz = performance.now() - t0;
        kaldir();
        return { duz, komut, bayt: JSON.stringify(v).length, satir: satirlar.length };
      } });

    await etkilesim('Faturalar', [
      ['"Matrah" sıralaması', tikla(['.fatura-sonuc th', 'Matrah'], '.fatura-sonuc table.sanal', 'ascending')],
      ['"Matrah" ters sıralama', tikla(['.fatura-sonuc th', 'Matrah'], '.fatura-sonuc table.sanal', 'descending')],
      ['"Satıcı" sıralaması', tikla(['.fatura-sonuc th', 'Satıcı'], '.fatura-sonuc table.sanal', 'ascending')],
      ['"İptal/red" süzgeci', tikla(['.fatura-sonuc button.filtre', 'İptal/red'], '.fatura-sonuc table.sanal')],
      ['"Tümü" süzgeci', tikla(['.fatura-sonuc button.filtre', 'Tümü'], '.fatura-sonuc table.sanal')],
    ]);
    await yazma('Faturalar', '.fatura-sonuc input.arama', 'ılıca lojistik 12', '.fatura-sonuc table.sanal');
  }

  if (EKRANLAR.has('mutabakat')) {
    // ---- e-Defter mutabakatı ----------------------------------------------
    await ilkSatirlar({ ekran: 'Mutabakat', ekranin: "Mutabakat'ın", profil: 'mutabakat', komut: 'mutabakat_getir',
      modul: '/js/ekran_mutabakat.js', hazir: 'table.mutabakat tbody tr', ozet: '.sayac',
      duzTablo: async () => {
        const { cagri } = await import('/js/api.js');
        const { ALANLAR, satirlariAc } = await import('/js/ekran_mutabakat.js');
        const { tl } = await import('/js/yardimci.js');
        const t0 = performance.now();
        const v = await cagri('mutabakat_getir', { istek: { firma_id: window.__firmaId, yil: '2025', ay: '03' }, alanlar: ALANLAR });
        const komut = performance.now() - t0;
        const satirlar = satirlariAc(v).map((s) => [s.durum_etiketi, s.fatura_no, s.fatura_tarihi, s.cari_unvan,
          `${tl(s.xml_matrah)} / ${tl(s.xml_kdv)}`, tl(s.defter_kdv), tl(s.fark, true), s.yevmiye_no, s.hesap_kodu, s.aciklama]);
        const kaldir = await window.__duzTablo(satirlar);
        const duz = performance.now() - t0;
        kaldir();
        return { duz, komut, bayt: JSON.stringify(v).length, satir: satirlar.length };
      } });
    await etkilesim('Mutabakat', [
      ['"Fark" sıralaması', tikla(['table.mutabakat th', 'Fark'], 'table.mutabakat', 'ascending')],
      ['"Fark" ters sıralama', tikla(['table.mutabakat th', 'Fark'], 'table.mutabakat', 'descending')],
      ['"Cari Ünvan" sıralaması', tikla(['table.mutabakat th', 'Cari'], 'table.mutabakat', 'ascending')],
      ['"Sorunlular" süzgeci', tikla(['.filtreler button', 'Sorunlular'], 'table.mutabakat')],
      ['"Tümü" süzgeci', tikla(['.filtreler button', 'Tümü'], 'table.mutabakat')],
    ]);
    await yazma('Mutabakat', '.mut-govde input.arama', 'ılıca lojistik 12', 'table.mutabakat');
  }

  if (EKRANLAR.has('iade')) {
    // ---- A refund run's progress lines -----------------------------------
    const iade = { ekranda: [], duz: [], uzun: [], yol: [], json: [], sonOlay: [], satir: 0, bayt: 0, olay: 0 };
    for (let t = 0; t < TEKRAR; t++) {
      const r = await profil(t === 0 ? 'iade' : '', () => sayfa.evaluate(async () => {
        const { S } = await import('/js/durum.js');
        const { ciz, sonuclar } = await import('/js/ekran_iade.js');
        const { Api } = await import('/js/api.js');
        S.firma = (await Api.firmalar()).find((f) => f.id === window.__firmaId);
        Object.assign(S, { yil: 2025, ay: 3 });
        sonuclar.clear();
        const kap = window.__kap();
        await ciz(kap, { S, git: () => {}, donemSecici: () => {} });
        const dugme = [...kap.querySelectorAll('button')].find((b) => b.textContent === 'Listeleri hazırla');
        const once = window.__cevaplar.length;
        window.__sonBuyuk = null;
        window.__olaylar = [];
        const uzun = window.__uzunGorev();
        dugme.click();
        await window.__bekle(() => kap.querySelector('.band') || kap.querySelector('.sonuc-alani .hata-kutu'));
        await window.__kare();
        const bitti = performance.now();
        const cevap = window.__sonBuyuk?.varis ?? window.__cevaplar.slice(once).pop();
        const sonuc = sonuclar.get(`${window.__firmaId}|2025|3`);
        const gunluk = kap.querySelector('pre.gunluk').textContent.trimEnd().split('\n');
        const enUzun = uzun();
        return { ekranda: bitti - cevap, uzun: enUzun, satir: gunluk.length, tamam: sonuc && sonuc.gunluk.length === gunluk.length,
          hata: kap.querySelector('.sonuc-alani .hata-kutu')?.textContent, uyari: sonuc && sonuc.uyarilar.length, gunluk: sonuc?.gunluk,
          ...window.__okuma(), olay: window.__olaylar.length, sonOlay: cevap - window.__olaylar.at(-1) };
      }));
      if (r.hata) throw new Error(r.hata);
      if (!r.tamam) throw new Error('günlükte satır eksik');
      iade.ekranda.push(r.ekranda);
      iade.uzun.push(r.uzun);
      iade.yol.push(r.yol);
      iade.json.push(r.json);
      iade.sonOlay.push(r.sonOlay);
      iade.bayt = r.bayt;
      iade.olay = r.olay;
      iade.parcalar = r.parcalar;
      iade.satir = r.satir;
      const d = await sayfa.evaluate(async (gunluk) => {
        const kap = document.body;
        const t0 = performance.now();
        const pre = kap.appendChild(document.createElement('pre'));
        pre.textContent = gunluk.join('\n');
        await window.__kare();
        const sure = performance.now() - t0;
        pre.remove();
        return sure;
      }, r.gunluk);
      iade.duz.push(d);
      if (t === 0) console.log(`# İade çalışması: ${r.satir} ilerleme satırı, ${r.uyari} uyarı`);
    }
    console.log(`# İade: çağrıdan cevaba ${ms(enIyi(iade.yol))}, cevabın JSON okuması ${ms(enIyi(iade.json))} ` +
      `(${(iade.bayt / 1e6).toFixed(1)} MB: ${iade.parcalar}); ${iade.olay} ilerleme olayı, sonuncusundan cevaba ` +
      `${ms(enIyi(iade.sonOlay))}`);
    satir('İade: cevaptan satırlar ve sonuç ekranda', iade.ekranda, [2000], 'hedef');
    satir('İade: cevaptan satırlar ve sonuç ekranda', iade.ekranda, iade.duz, 'düz <pre>');
    satir('İade: sayfanın en uzun görevi', iade.uzun, [2000], 'hedef');
  }

  console.log(`# yük sonunda ${yuk()}`);
} finally {
  await tarayici.close();
  await sunucu.durdur();
}
