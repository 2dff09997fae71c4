// The big month's screens in the browser, each figure beside its anchor of
// the same run (npm run bench:ekranlar):
//  - Faturalar and e-Defter mutabakatı: from drawing the screen to its first
//    rows on screen, against the same command's answer put into a plain HTML
//    table of the same rows (one innerHTML, then painted);
//  - a click on a column head, a filter button and typing in the search,
//    against the 100 ms they may take;
//  - a refund run with thousands of warnings: from its answer to every
//    progress line and the result on screen, against the 2 s it may take,
//    and against the same lines written into a plain <pre> at once.
// Not a test: nothing here passes or fails; it prints figures and ratios.
//
//   ORVANTA_EXE=build/bench/app/orvanta node tests/bench/ekranlar.mjs
//   ORVANTA_BENCH_ALIS (purchases, 50000), ORVANTA_BENCH_IPTAL (cancelled,
//   each a warning of the run, 3000), ORVANTA_BENCH_TEKRAR (runs, 3).
// An optimised build with the test transport is what the figures mean:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TESTS=ON \
//     -DORVANTA_MOTOR_TESTLERI=OFF && cmake --build build/bench --target orvanta
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { loadavg, cpus } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { KOK, KROM_BAYRAKLARI, chromiumYolu, sunucuBaslat } from '../e2e/ortak.mjs';
import { ayKlasoru, FIRMA_VKN } from './ay_uret.mjs';

const ALIS = Number(process.env.ORVANTA_BENCH_ALIS || 50000);
const IPTAL = Number(process.env.ORVANTA_BENCH_IPTAL || 3000);
const TEKRAR = Math.max(1, Number(process.env.ORVANTA_BENCH_TEKRAR || 3));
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
  console.log(`${ad.padEnd(44)} en iyi ${ms(e).padStart(8)}  orta ${ms(orta(olculen)).padStart(8)}  | ${capaAdi} ` +
    `${ms(c).padStart(8)}  oran ${(e / c).toFixed(2)}`);
}

console.log(`# ${ALIS} alış, ${IPTAL} iptal işaretli; ${TEKRAR} tekrar; ${cpus().length} çekirdek, yük ${yuk()}`);
console.log(`# program: ${process.env.ORVANTA_EXE || 'build/debug/app/orvanta'}`);
const ay = ayKlasoru({ alis: ALIS, satis: 200, iptal: IPTAL });
const sunucu = await sunucuBaslat();
const tarayici = await chromium.launch({ executablePath: chromiumYolu(), headless: true, args: KROM_BAYRAKLARI });
try {
  const baglam = await tarayici.newContext({ viewport: { width: 1280, height: 800 }, locale: 'tr-TR' });
  // The time each answer of the bridge arrives, before the page reads it.
  await baglam.addInitScript(() => {
    const Asil = window.WebSocket;
    window.__cevaplar = [];
    window.WebSocket = class extends Asil {
      set onmessage(f) {
        super.onmessage = (m) => {
          if (typeof m.data === 'string' && m.data.startsWith('{"id"')) window.__cevaplar.push(performance.now());
          f(m);
        };
      }
      get onmessage() { return super.onmessage; }
    };
  });
  const sayfa = await baglam.newPage();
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
  copyFileSync(ay.durumlar, path.join(sunucu.veri, 'firmalar', firmaId, 'fatura_durumlari.json'));

  // Helpers installed in the page once.
  await sayfa.evaluate((firmaId) => {
    document.getElementById('kok').style.display = 'none';
    window.__firmaId = firmaId;
    window.__kare = () => new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c)));
    window.__bekle = async (kosul) => { while (!kosul()) await new Promise((c) => setTimeout(c, 4)); };
    window.__kap = () => {
      document.querySelectorAll('.bench-kap').forEach((k) => k.remove());
      const kap = document.body.appendChild(document.createElement('main'));
      kap.className = 'icerik bench-kap';
      return kap;
    };
    window.__uzunGorev = () => {
      const l = [];
      const g = new PerformanceObserver((x) => x.getEntries().forEach((e) => l.push(e.duration)));
      g.observe({ type: 'longtask' });
      return () => { g.disconnect(); return l.length ? Math.max(...l) : 0; };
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

  // ---- Faturalar --------------------------------------------------------
  const fatura = { ilk: [], sayfa: [], duz: [], komut: [], uzun: [], bayt: 0, satir: 0 };
  for (let t = 0; t < TEKRAR; t++) {
    const r = await sayfa.evaluate(async () => {
      const { S } = await import('/js/durum.js');
      const { ciz } = await import('/js/ekran_faturalar.js');
      Object.assign(S, { firma: { id: window.__firmaId }, yil: 2025, ay: 3 });
      const kap = window.__kap();
      const uzun = window.__uzunGorev();
      const once = window.__cevaplar.length;
      const t0 = performance.now();
      ciz(kap, { S, git: () => {}, donemSecici: () => {} });
      await window.__bekle(() => kap.querySelector('.fatura-sonuc tbody tr') || kap.querySelector('.hata-kutu'));
      await window.__kare();
      const son = performance.now();
      return { ilk: son - t0, sayfa: son - window.__cevaplar.slice(once).pop(), uzun: uzun(),
        hata: kap.querySelector('.hata-kutu')?.textContent, ozet: kap.querySelector('.fatura-ozet')?.textContent };
    });
    if (r.hata) throw new Error(r.hata);
    fatura.ilk.push(r.ilk);
    fatura.sayfa.push(r.sayfa);
    fatura.uzun.push(r.uzun);
    if (t === 0) console.log(`# Faturalar: ${r.ozet}`);
    const d = await sayfa.evaluate(async () => {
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
    });
    fatura.duz.push(d.duz);
    fatura.komut.push(d.komut);
    fatura.bayt = d.bayt;
    fatura.satir = d.satir;
  }
  console.log(`# fatura_listesi (sıkışık biçim): ${fatura.satir} satır, ${(fatura.bayt / 1e6).toFixed(1)} MB JSON, ` +
    `en iyi ${ms(enIyi(fatura.komut))}; cevaptan sonra sayfanın işi ${ms(enIyi(fatura.sayfa))}, ` +
    `en uzun görevi ${ms(enIyi(fatura.uzun))}`);
  satir('Faturalar: ilk satırlar', fatura.ilk, fatura.duz, 'düz tablo');

  // Sorting, filtering and typing on the screen drawn last, against 100 ms.
  const HEDEF = [100];
  // Each action twice: the page's own work (the click's handlers, which
  // redraw at once) and until the change is painted, which on a loaded
  // machine also waits for the browser's frames.
  const etkilesim = async (ekran, eylemler) => {
    const sonuc = {};
    for (let t = 0; t < TEKRAR; t++) {
      for (const [ad, is] of eylemler) {
        const { islem, ekranda } = await is();
        (sonuc[ad + ' (iş)'] ||= []).push(islem);
        (sonuc[ad + ' (ekranda)'] ||= []).push(ekranda);
      }
    }
    for (const [ad, l] of Object.entries(sonuc)) satir(`${ekran}: ${ad}`, l, HEDEF, 'hedef');
  };
  const tikla = (secici, degisen) => () => sayfa.evaluate(async ({ secici, degisen }) => {
    const el = [...document.querySelectorAll(secici[0])].find((e) => e.textContent.startsWith(secici[1]));
    const once = document.querySelector(degisen)?.textContent;
    const t0 = performance.now();
    el.click();
    const islem = performance.now() - t0;
    await window.__bekle(() => document.querySelector(degisen)?.textContent !== once);
    await window.__kare();
    return { islem, ekranda: performance.now() - t0 };
  }, { secici, degisen });
  // Typing: the longest a key keeps the page (key to its next frame), and the
  // redraw once the pause has passed (its 250 ms taken off).
  const yaz = (kutu, metin, degisen) => async () => {
    await sayfa.evaluate(({ kutu, degisen }) => {
      const k = document.querySelector(kutu);
      k.value = '';
      window.__tuslar = [];
      window.__sonTus = 0;
      window.__degisti = 0;
      k.addEventListener('keydown', () => {
        const t = performance.now();
        window.__sonTus = t;
        requestAnimationFrame(() => window.__tuslar.push(performance.now() - t));
      });
      const hedef = document.querySelector(degisen);
      new MutationObserver(() => { window.__degisti = performance.now(); })
        .observe(hedef, { childList: true, characterData: true, subtree: true });
      k.focus();
    }, { kutu, degisen });
    await sayfa.keyboard.type(metin, { delay: 40 });
    await sayfa.waitForFunction(() => window.__degisti > window.__sonTus);
    const r = await sayfa.evaluate(() => ({ tus: Math.max(...window.__tuslar), cizim: window.__degisti - window.__sonTus - 250 }));
    await sayfa.evaluate(({ kutu }) => {
      const k = document.querySelector(kutu);
      k.value = '';
      k.dispatchEvent(new Event('input'));
    }, { kutu });
    await sayfa.waitForTimeout(400);
    return r;
  };
  const yazma = async (ekran, kutu, metin, degisen) => {
    const tus = [];
    const cizim = [];
    for (let t = 0; t < TEKRAR; t++) {
      const r = await yaz(kutu, metin, degisen)();
      tus.push(r.tus);
      cizim.push(Math.max(0, r.cizim));
    }
    satir(`${ekran}: bir tuş (en yavaşı)`, tus, HEDEF, 'hedef');
    satir(`${ekran}: aramadan sonra çizim`, cizim, HEDEF, 'hedef');
  };
  await etkilesim('Faturalar', [
    ['"Matrah" sıralaması', tikla(['.fatura-sonuc th', 'Matrah'], '.fatura-sonuc tbody tr:first-child')],
    ['"Matrah" ters sıralama', tikla(['.fatura-sonuc th', 'Matrah'], '.fatura-sonuc tbody tr:first-child')],
    ['"Satıcı" sıralaması', tikla(['.fatura-sonuc th', 'Satıcı'], '.fatura-sonuc tbody tr:first-child')],
    ['"İptal/red" süzgeci', tikla(['.fatura-sonuc button.filtre', 'İptal/red'], '.fatura-ozet')],
    ['"Tümü" süzgeci', tikla(['.fatura-sonuc button.filtre', 'Tümü'], '.fatura-ozet')],
  ]);
  await yazma('Faturalar', '.fatura-sonuc input.arama', 'ılıca lojistik 12', '.fatura-ozet');

  // ---- e-Defter mutabakatı ----------------------------------------------
  const mut = { ilk: [], sayfa: [], duz: [], komut: [], uzun: [], bayt: 0, satir: 0 };
  for (let t = 0; t < TEKRAR; t++) {
    const r = await sayfa.evaluate(async () => {
      const { S } = await import('/js/durum.js');
      const { ciz } = await import('/js/ekran_mutabakat.js');
      Object.assign(S, { firma: { id: window.__firmaId }, yil: 2025, ay: 3 });
      const kap = window.__kap();
      const uzun = window.__uzunGorev();
      const once = window.__cevaplar.length;
      const t0 = performance.now();
      ciz(kap, { S, git: () => {}, donemSecici: () => {} });
      await window.__bekle(() => kap.querySelector('table.mutabakat tbody tr') || kap.querySelector('.hata-kutu'));
      await window.__kare();
      const son = performance.now();
      return { ilk: son - t0, sayfa: son - window.__cevaplar.slice(once).pop(), uzun: uzun(),
        hata: kap.querySelector('.hata-kutu')?.textContent, sayac: kap.querySelector('.sayac')?.textContent };
    });
    if (r.hata) throw new Error(r.hata);
    mut.ilk.push(r.ilk);
    mut.sayfa.push(r.sayfa);
    mut.uzun.push(r.uzun);
    if (t === 0) console.log(`# Mutabakat: ${r.sayac}`);
    const d = await sayfa.evaluate(async () => {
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
    });
    mut.duz.push(d.duz);
    mut.komut.push(d.komut);
    mut.bayt = d.bayt;
    mut.satir = d.satir;
  }
  console.log(`# mutabakat_getir (sıkışık biçim): ${mut.satir} satır, ${(mut.bayt / 1e6).toFixed(1)} MB JSON, ` +
    `en iyi ${ms(enIyi(mut.komut))}; cevaptan sonra sayfanın işi ${ms(enIyi(mut.sayfa))}, ` +
    `en uzun görevi ${ms(enIyi(mut.uzun))}`);
  satir('Mutabakat: ilk satırlar', mut.ilk, mut.duz, 'düz tablo');
  await etkilesim('Mutabakat', [
    ['"Fark" sıralaması', tikla(['table.mutabakat th', 'Fark'], 'table.mutabakat tbody tr:first-child')],
    ['"Cari Ünvan" sıralaması', tikla(['table.mutabakat th', 'Cari'], 'table.mutabakat tbody tr:first-child')],
    ['"Sorunlular" süzgeci', tikla(['.filtreler button', 'Sorunlular'], '.sayac')],
    ['"Tümü" süzgeci', tikla(['.filtreler button', 'Tümü'], '.sayac')],
  ]);
  await yazma('Mutabakat', '.mut-govde input.arama', 'ılıca lojistik 12', '.sayac');

  // ---- A refund run's progress lines -----------------------------------
  const iade = { ekranda: [], duz: [], uzun: [], satir: 0 };
  for (let t = 0; t < TEKRAR; t++) {
    const r = await sayfa.evaluate(async () => {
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
      dugme.click();
      await window.__bekle(() => kap.querySelector('.band') || kap.querySelector('.sonuc-alani .hata-kutu'));
      const cevap = window.__cevaplar.slice(once).pop();
      const uzun = window.__uzunGorev();
      await window.__kare();
      const bitti = performance.now();
      const sonuc = sonuclar.get(`${window.__firmaId}|2025|3`);
      const gunluk = kap.querySelector('pre.gunluk').textContent.trimEnd().split('\n');
      return { ekranda: bitti - cevap, uzun: uzun(), satir: gunluk.length, tamam: sonuc && sonuc.gunluk.length === gunluk.length,
        hata: kap.querySelector('.sonuc-alani .hata-kutu')?.textContent, uyari: sonuc && sonuc.uyarilar.length, gunluk: sonuc?.gunluk };
    });
    if (r.hata) throw new Error(r.hata);
    if (!r.tamam) throw new Error('günlükte satır eksik');
    iade.ekranda.push(r.ekranda);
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
  satir('İade: cevaptan satırlar ve sonuç ekranda', iade.ekranda, [2000], 'hedef');
  satir('İade: cevaptan satırlar ve sonuç ekranda', iade.ekranda, iade.duz, 'düz <pre>');
  console.log(`# yük sonunda ${yuk()}`);
} finally {
  await tarayici.close();
  await sunucu.durdur();
}
