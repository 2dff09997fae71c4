// The declarations screen against the real dispatcher on the engine's check
// company (motor/tests/veri/kontrol_firma): the check with its progress line,
// the summary and alert boxes, the five tabs, period cards choosing a period,
// filters and the CSV, the workbook, and the cache per company and year. A
// second part hands the screen answers made for it (invoice numbers in
// explanations, markup and formulas from other people's texts, 2000 findings,
// a correction chain, a failing check).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { KOK, durumBekle, ortamKur, csvKaydedildi, sonundaKapat } from './ortak.mjs';
import { ekranKur } from './iade_firma.mjs';
import { formPdfYaz } from './pdf_formu.mjs';

const VERI = path.join(KOK, 'motor', 'tests', 'veri', 'kontrol_firma');

function kontrolFirmasiKur(veriKlasoru, ev) {
  const f = JSON.parse(readFileSync(path.join(VERI, 'firma.json'), 'utf8'));
  for (const k of ['alis_dir', 'satis_dir', 'edefter_dir', 'pdf_dir', 'kdv1_dir']) f[k] = path.join(VERI, f[k]);
  f.cikti_dir = path.join(ev, 'Ciktilar');
  const k = path.join(veriKlasoru, 'firmalar', f.id);
  mkdirSync(k, { recursive: true });
  writeFileSync(path.join(k, 'firma.json'), JSON.stringify(f, null, 2));
  copyFileSync(path.join(VERI, 'fatura_durumlari.json'), path.join(k, 'fatura_durumlari.json'));
  return f;
}

let o, sayfa, firma;
before(async () => {
  o = await ortamKur();
  firma = kontrolFirmasiKur(o.veri, o.ev);
  // Pages answer beyanname_kontrol themselves once a test puts an answer (or
  // a failure text) into window.__sahteKontrol; every other call goes on.
  await o.baglam.addInitScript(() => {
    const Asil = window.WebSocket;
    window.WebSocket = class extends Asil {
      send(veri) {
        let m = null;
        try { m = JSON.parse(veri); } catch (_) { /* not a call */ }
        const s = window.__sahteKontrol;
        if (m && m.ad === 'beyanname_kontrol' && s !== undefined) {
          const cevap = typeof s === 'string' ? { id: m.id, ok: false, e: s } : { id: m.id, ok: true, v: structuredClone(s) };
          setTimeout(() => this.onmessage({ data: JSON.stringify(cevap) }), 0);
          return undefined;
        }
        return super.send(veri);
      }
    };
  });
  sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_beyanname.js', firma, { yil: 2025, ay: 3 });
  await sayfa.waitForSelector('#deneme-ekrani h1');
});
sonundaKapat(() => o);

const ekran = '#deneme-ekrani';
const dugme = (ad) => sayfa.locator(`${ekran} button`, { hasText: ad });
const sekme = (ad) => sayfa.click(`${ekran} .sekmeler button:text-matches("^${ad}")`);
const filtreler = () => sayfa.$$eval(`${ekran} .filtreler button.filtre`, (b) => b.map((x) => x.textContent));
const satirlar = () => sayfa.$$eval(`${ekran} table.bulgu-tablosu tbody tr`,
  (t) => t.map((tr) => [...tr.cells].map((c) => c.innerText)));
const kartlar = () => sayfa.$$eval(`${ekran} .donem-kart`, (k) => k.map((x) => [x.innerText, x.getAttribute('aria-pressed')]));

// What the screen should count and show, from the same command's answer.
async function beklenen() {
  return sayfa.evaluate(async (id) => {
    const { Api } = await import('/js/api.js');
    const y = await import('/js/yardimci.js');
    const r = await Api.beyannameKontrol(id, 2025, null);
    const hepsi = r.donemler.flatMap((d) => d.bulgular.map((b) => ({ ...b, donem: d.donem })));
    const say = (s) => hepsi.filter((b) => b.seviye === s).length;
    return { r, hepsi, say: { HATA: say('HATA'), UYARI: say('UYARI'), UYGUN: say('UYGUN'), BILGI: say('BILGI') },
      cezaA: y.tl(r.toplam_ceza_a) };
  }, firma.id);
}

test('before a check: the year list, the introduction and a disabled report button', async () => {
  const yillar = await sayfa.$$eval(`${ekran} select[aria-label="Yıl"] option`, (s) => s.map((x) => [x.value, x.selected]));
  const simdi = new Date().getFullYear();
  assert.deepEqual(yillar.map(([v]) => Number(v)), Array.from({ length: 8 }, (_, i) => simdi - 5 + i));
  assert.deepEqual(yillar.filter(([, s]) => s).map(([v]) => v), ['2025']);
  assert.equal(await sayfa.textContent(`${ekran} h1`), 'Beyannameler');
  assert.equal(await sayfa.textContent(`${ekran} .kart h2`), '2025 beyannameleri henüz kontrol edilmedi');
  assert.equal(await sayfa.textContent(`${ekran} .kart p.soluk`), 'Beyanname dosyalarınız bu bilgisayardan dışarı çıkmaz.');
  assert.equal(await dugme('Excel raporu yaz').isDisabled(), true);
  assert.equal(await sayfa.isHidden(`${ekran} pre.gunluk`), true);
});

test('the check: progress in the log box, the summary, the alert box and the tabs', async () => {
  await dugme('Beyannameleri kontrol et').click();
  await sayfa.waitForSelector(`${ekran} .sekmeler`);
  assert.equal(await sayfa.textContent(`${ekran} pre.gunluk`), '-> KDV-1: 5 dosya (3 dönem) | KDV-2: 3 dosya (3 dönem)\n');
  // The receiver is set only while the check runs.
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.ilerleme), null);
  const b = await beklenen();
  assert.equal(await sayfa.textContent(`${ekran} .bilgi-kutu`),
    `${b.say.HATA} hata · ${b.say.UYARI} uyarı · 4 eksik dosya · tahmini ceza+vergi (A): ${b.cezaA} TL`);
  const uyari = sayfa.locator(`${ekran} .beyanname-eksikler`);
  assert.equal(await uyari.getAttribute('role'), 'alert');
  assert.equal(await uyari.locator('strong').textContent(), '⚠ EKSİK / SORUNLU DOSYALAR — lütfen ekleyin veya kontrol edin:');
  assert.deepEqual(await uyari.locator('li').allTextContents(), b.r.eksik_dosyalar);
  assert.equal(await sayfa.$(`${ekran} .eksik-klasorler`), null);  // every folder is there
  assert.deepEqual(await sayfa.$$eval(`${ekran} .sekmeler button`, (x) => x.map((e) => e.textContent)),
    ['Dönemler', 'Bulgular', 'Ceza ve vergi', 'Düzeltme hesabı', 'Eksik dosyalar (4)']);
  assert.equal(await dugme('Excel raporu yaz').isDisabled(), false);

  const k = await kartlar();
  assert.equal(k.length, 12);
  assert.deepEqual(k[1], [`Şubat\nKDV-1 UYGUN\nKDV-2 HATALI\n1 hata · 0 uyarı · ${b.r.donemler[1].uygun} uygun`, 'false']);
  assert.deepEqual(k[11], ['Aralık\nKDV-1 —\nKDV-2 —\nVeri yok', 'false']);
  assert.deepEqual(o.hatalar, []);
});

test('a period card opens its findings; the same card again clears the choice', async () => {
  const b = await beklenen();
  const subat = b.hepsi.filter((x) => x.donem === '2025-02');
  const say = (s) => subat.filter((x) => x.seviye === s).length;
  await sayfa.click(`${ekran} .donem-kart:has-text("Şubat")`);
  await sayfa.waitForSelector(`${ekran} .sekmeler button[aria-selected="true"]:text-is("Bulgular")`);
  assert.deepEqual(await filtreler(), [`Hata ve uyarılar (${say('HATA') + say('UYARI')})`, `Hata (${say('HATA')})`,
    `İnceleyin (${say('UYARI')})`, `Uygun (${say('UYGUN')})`, `Bilgi (${say('BILGI')})`, `Tümü (${subat.length})`]);
  assert.equal(await dugme('Şubat filtresini kaldır').count(), 1);
  const s = await satirlar();
  assert.equal(s.length, say('HATA') + say('UYARI'));
  assert.equal(s[0][1], 'Şubat · KDV-2');
  assert.match(s[0][2], /^KDV-2 süresinden 1 gün SONRA verilmiş\n/);
  assert.match(s[0][2], /\nKanuni dayanak: 3065 s\. KDV Kanunu m\.41/);
  assert.equal(await sayfa.getAttribute(`${ekran} table.bulgu-tablosu tbody tr`, 'class'), 'bulgu-HATA');

  // Tümü, back to the cards, the same card: all periods, still Tümü, levels in order.
  await sayfa.click(`${ekran} .filtreler button:text-matches("^Tümü")`);
  await sekme('Dönemler');
  assert.equal((await kartlar())[1][1], 'true');
  await sayfa.click(`${ekran} .donem-kart:has-text("Şubat")`);
  await sayfa.waitForSelector(`${ekran} table.bulgu-tablosu`);
  assert.equal(await dugme('filtresini kaldır').count(), 0);
  assert.equal((await filtreler())[5], `Tümü (${b.hepsi.length})`);
  const hepsi = await satirlar();
  assert.equal(hepsi.length, b.hepsi.length);
  const seviyeler = hepsi.map((r) => r[0]);
  const sira = ['Hata', 'İnceleyin', 'Bilgi', 'Uygun'];
  assert.deepEqual(seviyeler, [...seviyeler].sort((x, y) => sira.indexOf(x) - sira.indexOf(y)));
  // A zero difference stays empty; others are signed, bold, in the error colour.
  for (const r of hepsi) assert.ok(r[5] === '' || /^[+-]/.test(r[5]), r[5]);
});

test('the CSV holds every finding of the filter with the header row', async () => {
  const b = await beklenen();
  const satir = (await csvKaydedildi(o, sayfa, dugme('CSV'), 'beyanname_bulgulari_2025.csv')).split('\r\n');
  assert.equal(satir[0], '\uFEFF"Dönem";"Beyanname";"Seviye";"Bulgu";"Açıklama";"Beyan";"Hesap/XML";"Fark";"Dayanak"');
  assert.equal(satir.length, b.hepsi.length + 1);
  const gec = b.hepsi.find((x) => x.baslik === 'KDV-2 süresinden 1 gün SONRA verilmiş');
  assert.equal(satir[1], ['2025-02', 'KDV2', 'HATA', gec.baslik, gec.aciklama, '', '', '', gec.dayanak]
    .map((h) => `"${h.replace(/"/g, '""')}"`).join(';'));
});

test('penalties, the correction chain and the missing files', async () => {
  const b = await beklenen();
  await sekme('Ceza ve vergi');
  await sayfa.waitForSelector(`${ekran} .ceza-kart`);
  assert.match(await sayfa.textContent(`${ekran} .sekme-govde > .bilgi-kutu`),
    /^Toplam tahmini yük — A\) pişmanlıkla beyan: [\d.,]+ TL · B\) idarece tarh: [\d.,]+ TL\. Kesin tutarı vergi dairesi belirler\.$/);
  const basliklar = await sayfa.$$eval(`${ekran} .ceza-kart h3`, (x) => x.map((e) => e.textContent));
  assert.deepEqual(basliklar, ['Şubat 2025 — Geç verildi', 'Mart 2025 — A) Pişmanlıkla beyan', 'Mart 2025 — B) İdarece tarh',
    'Mayıs 2025 — A) Pişmanlıkla beyan', 'Mayıs 2025 — B) İdarece tarh']);
  assert.equal(await sayfa.textContent(`${ekran} .ceza-kart .kart-baslik .alt`), 'Vade 26.03.2025');
  const ilk = await sayfa.locator(`${ekran} .ceza-kart`).first().locator('tr').allInnerTexts();
  assert.deepEqual(ilk.at(-1), 'Toplam (tahmini)\t1.400,45 TL');
  assert.equal(ilk.length, b.r.donemler[1].ceza[0].kalemler.length + 1);

  await sekme('Düzeltme hesabı');
  await sayfa.waitForSelector(`${ekran} .bos-baslik:text-is("Düzeltme gerektiren fatura yok")`);
  assert.equal(await sayfa.textContent(`${ekran} .sekme-govde p.soluk`), b.r.duzeltme.notlar[0]);

  await sekme('Eksik dosyalar');
  const eksik = await sayfa.$$eval(`${ekran} .eksik-listesi li`, (x) => x.map((e) => e.textContent));
  assert.deepEqual(eksik, b.r.eksik_dosyalar.map((e) => 'Eksik dosya ' + e));
});

test('the report button writes the workbook and shows it in its folder', async () => {
  const once = (await o.sahte('acilanlar')).length;
  await dugme('Excel raporu yaz').click();
  await sayfa.waitForSelector('.toast:text-is("Excel raporu çıktı klasörüne yazıldı.")');
  const dosyalar = readdirSync(firma.cikti_dir);
  assert.equal(dosyalar.length, 1);
  assert.match(dosyalar[0], /^Beyanname_Kontrol_2025_\d{8}_\d{6}\.xlsx$/);
  await durumBekle(async () => JSON.stringify(await o.sahte('acilanlar')).includes(dosyalar[0]), 'dosya gösterilmedi');
  assert.deepEqual((await o.sahte('acilanlar')).slice(once), ['goster:' + path.join(firma.cikti_dir, dosyalar[0])]);
});

test('another year and back: the cached answer at once', async () => {
  await sayfa.selectOption(`${ekran} select[aria-label="Yıl"]`, '2024');
  assert.deepEqual(await sayfa.evaluate(() => window.__git.slice(-1)), ['beyanname']);
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.yil), 2024);
  await sayfa.evaluate(() => window.__ciz());
  assert.equal(await sayfa.textContent(`${ekran} .kart h2`), '2024 beyannameleri henüz kontrol edilmedi');
  assert.equal(await dugme('Excel raporu yaz').isDisabled(), true);
  await sayfa.selectOption(`${ekran} select[aria-label="Yıl"]`, '2025');
  // No new check: the page answers none from here on, so what shows is the cache.
  await sayfa.evaluate(() => { window.__sahteKontrol = 'çağrılmamalıydı'; return window.__ciz(); });
  assert.match(await sayfa.textContent(`${ekran} .bilgi-kutu`), /^\d+ hata · \d+ uyarı · 4 eksik dosya/);
  assert.equal(await sayfa.textContent(`${ekran} .sekmeler button[aria-selected="true"]`), 'Dönemler');
  assert.equal(await dugme('Excel raporu yaz').isDisabled(), false);

  // A failing new check: the error box, the report button still usable.
  await dugme('Beyannameleri kontrol et').click();
  await sayfa.waitForSelector(`${ekran} .beyanname-govde .hata-kutu[role="alert"]:text-is("çağrılmamalıydı")`);
  assert.equal(await dugme('Excel raporu yaz').isDisabled(), false);
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.ilerleme), null);
});

// ---- Answers made for the screen --------------------------------------------

function bulgu(seviye, baslik, aciklama = '', ek = {}) {
  return { seviye, beyanname: 'KDV1', baslik, aciklama, beyan: null, hesap: null, fark: null, dayanak: '', ...ek };
}
function donem(ay, bulgular, ek = {}) {
  return { donem: `2023-${String(ay).padStart(2, '0')}`, kdv1: null, kdv2: null, veri_var: true, durum_kdv1: 'UYGUN',
    durum_kdv2: 'GEREKMİYOR', hata: bulgular.filter((b) => b.seviye === 'HATA').length,
    uyari: bulgular.filter((b) => b.seviye === 'UYARI').length, uygun: bulgular.filter((b) => b.seviye === 'UYGUN').length,
    bulgular, ceza: [], ...ek };
}
const CEVAP = {
  yil: 2023,
  donemler: [
    donem(1, [
      bulgu('HATA', '=HYPERLINK("http://ornek.invalid")', 'Fatura ABC2025000000123 defterde yok; ABC202500000012 ve ' +
        'XABC2025000000123, ABC20250000001234 ile abc2025000000999 bak.\nİkinci satır <b>kalın değil</b>',
      { fark: '-12.345', beyan: '1234.5', hesap: '0' }),
      bulgu('UYARI', 'Yuvarlama', '', { fark: '-12.355' }),
      bulgu('UYGUN', 'Sıfır fark', '', { fark: '0.00' }),
      bulgu('BILGI', 'Artı', '', { fark: '1234.5', dayanak: '<i>KDVK m.29</i>' }),
    ]),
    ...Array.from({ length: 11 }, (_, i) => donem(i + 2, Array.from({ length: 200 }, (__, j) => bulgu('UYARI', `U${i}-${j}`)))),
  ],
  eksik_dosyalar: [],
  okuma_uyarilari: Array.from({ length: 17 }, (_, i) => `okunamadı ${i + 1}`),
  toplam_ceza_a: '0.00',
  toplam_ceza_b: '0.00',
  duzeltme: { satirlar: [{ donem: '2023-01', aciklama: 'Reddedilen alış', red_kdv: '100', onceki_devreden: '0',
    yeni_onceki_devreden: '0', indirimler: '0', yeni_indirimler: '0', hesaplanan: '0', odenecek: '0', yeni_odenecek: '100',
    devreden: '500', yeni_devreden: '400', ek_vergi: '100', zam: '4.5', vade: '2023-02-26', duzeltme_gerekli: true }],
  notlar: ['Not bir', 'Not iki'], toplam_ek_vergi: '100.00', toplam_zam: '4.50' },
};

test('made answers: invoice links, texts as text, 1500 rows, the reading warnings and the chain', async () => {
  await sayfa.evaluate(async (c) => {
    window.__sahteKontrol = c;
    const { S } = await import('/js/durum.js');
    S.yil = 2023;
    await window.__ciz();
  }, CEVAP);
  await dugme('Beyannameleri kontrol et').click();
  await sayfa.waitForSelector(`${ekran} .sekmeler`);
  assert.equal(await sayfa.textContent(`${ekran} .bilgi-kutu`),
    '1 hata · 2201 uyarı · 0 eksik dosya · tahmini ceza+vergi (A): 0,00 TL');
  const uyari = sayfa.locator(`${ekran} .beyanname-eksikler`);
  assert.equal(await uyari.locator('li').count(), 15);
  assert.equal(await uyari.locator('div').textContent(), '… ve 2 madde daha (Eksik dosyalar sekmesi)');
  assert.equal(await sayfa.textContent(`${ekran} .sekmeler button:last-child`), 'Eksik dosyalar (0)');

  await sekme('Bulgular');
  assert.equal((await satirlar()).length, 1500);
  assert.equal(await sayfa.textContent(`${ekran} .sekme-govde > p.soluk`), 'İlk 1.500 bulgu gösteriliyor (2.202).');
  const csv = (await csvKaydedildi(o, sayfa, dugme('CSV'), 'beyanname_bulgulari_2023.csv')).split('\r\n');
  assert.equal(csv.length, 2203);
  assert.equal(csv[1].split(';')[3], '"\'=HYPERLINK(""http://ornek.invalid"")"');

  // January alone, every level.
  await sayfa.click(`${ekran} .filtreler button:text-matches("^Tümü")`);
  await sekme('Dönemler');
  await sayfa.click(`${ekran} .donem-kart:has-text("Ocak")`);
  await sayfa.waitForSelector(`${ekran} .filtreler button:text-is("Tümü (4)")`);
  assert.deepEqual((await satirlar()).map((r) => r[0]), ['Hata', 'İnceleyin', 'Bilgi', 'Uygun']);
  const ilk = sayfa.locator(`${ekran} table.bulgu-tablosu tbody tr`).first();
  const hucre = await ilk.locator('td').allInnerTexts();
  assert.equal(hucre[2], '=HYPERLINK("http://ornek.invalid")\nFatura ABC2025000000123 defterde yok; ABC202500000012 ve ' +
    'XABC2025000000123, ABC20250000001234 ile abc2025000000999 bak.\nİkinci satır <b>kalın değil</b>');
  assert.deepEqual(hucre.slice(3), ['1.234,50', '0,00', '-12,34']);
  assert.equal(await ilk.locator('b').count(), 0);
  const linkler = ilk.locator('a.fatura-baglanti');
  assert.deepEqual(await linkler.allTextContents(), ['ABC2025000000123', 'abc2025000000999']);
  assert.equal(await linkler.first().getAttribute('title'), 'Faturayı ve e-Defter kaydını aç');
  const renk = await ilk.locator('td:last-child strong').evaluate((e) => [getComputedStyle(e).color,
    getComputedStyle(document.documentElement).getPropertyValue('--hata').trim()]);
  assert.ok(renk[1], 'hata rengi yok');
  const fark = (baslik) => sayfa.locator(`${ekran} table.bulgu-tablosu tbody tr`, { hasText: baslik })
    .locator('td:last-child').innerText();
  assert.deepEqual([await fark('Yuvarlama'), await fark('Sıfır fark'), await fark('Artı')], ['-12,36', '', '+1.234,50']);
  assert.equal(renk[0], await sayfa.evaluate((c) => { const e = document.createElement('b'); e.style.color = c;
    document.body.append(e); const r = getComputedStyle(e).color; e.remove(); return r; }, renk[1]));
  const dayanak = await sayfa.locator(`${ekran} .dayanak`).first().textContent();
  assert.equal(dayanak, 'Kanuni dayanak: <i>KDVK m.29</i>');

  // The link asks for the invoice's path and opens the invoice window.
  const once = (await o.sahte('pencereler')).length;
  await linkler.first().click();
  const p = await durumBekle(async () => { const l = await o.sahte('pencereler'); return l.length > once ? l.at(-1) : null; },
    'fatura penceresi açılmadı');
  assert.equal(p.baslik, 'Fatura ABC2025000000123');
  assert.match(p.sayfa, /&no=ABC2025000000123&t=&n=$/);

  await sekme('Eksik dosyalar');
  const eksik = await sayfa.$$eval(`${ekran} .eksik-listesi li`, (x) => x.map((e) => e.textContent));
  assert.equal(eksik.length, 17);
  assert.equal(eksik[0], 'Okuma uyarısı okunamadı 1');

  await sekme('Düzeltme hesabı');
  assert.equal(await sayfa.textContent(`${ekran} .sekme-govde > .bilgi-kutu`), 'Toplam ek vergi 100,00 TL · pişmanlık zammı 4,50 TL');
  assert.deepEqual(await sayfa.$$eval(`${ekran} table.duzeltme-tablosu tbody td`, (t) => t.map((c) => c.innerText)),
    ['2023-01', '100,00', '500,00', '400,00', '0,00', '100,00', '100,00', '4,50', 'Düzeltme gerekli\nReddedilen alış']);
  assert.deepEqual(await sayfa.$$eval(`${ekran} .sekme-govde > ul li`, (x) => x.map((e) => e.textContent)), ['Not bir', 'Not iki']);

  await sekme('Ceza ve vergi');
  await sayfa.waitForSelector(`${ekran} .bos-baslik:text-is("Ceza ya da zam doğuran dönem yok")`);
  assert.deepEqual(o.hatalar, []);
});

test('folders missing or not set: named beside the findings, or instead of "0 hata" when nothing could be read', async () => {
  const kur = (ek) => {
    const f = { ...firma, ...ek };
    const k = path.join(o.veri, 'firmalar', f.id);
    mkdirSync(k, { recursive: true });
    writeFileSync(path.join(k, 'firma.json'), JSON.stringify(f, null, 2));
    return f;
  };
  const goster = (f) => sayfa.evaluate(async (f) => {
    window.__sahteKontrol = undefined;
    const { S } = await import('/js/durum.js');
    S.firma = f;
    S.yil = 2025;
    await window.__ciz();
  }, f);

  await goster(kur({ id: 'deftersiz', edefter_dir: '' }));
  await dugme('Beyannameleri kontrol et').click();
  await sayfa.waitForSelector(`${ekran} .sekmeler`);
  assert.deepEqual(await sayfa.$$eval(`${ekran} .eksik-klasorler li`, (x) => x.map((e) => e.textContent)),
    ['[KLASÖR SEÇİLMEMİŞ] e-Defter']);
  assert.equal(await sayfa.getAttribute(`${ekran} .eksik-klasorler`, 'role'), 'alert');

  const yok = path.join(o.ev, 'yok');
  await goster(kur({ id: 'klasorsuz', kdv1_dir: '', pdf_dir: yok, alis_dir: '', satis_dir: '', edefter_dir: '' }));
  await dugme('Beyannameleri kontrol et').click();
  await sayfa.waitForSelector(`${ekran} .beyanname-govde .hata-kutu`);
  assert.equal(await sayfa.textContent(`${ekran} .beyanname-govde .hata-kutu`),
    `[KLASÖR SEÇİLMEMİŞ] KDV-1 beyannameleri · [KLASÖR BULUNAMADI] KDV-2 beyanname ve tahakkuk: ${yok}. ` +
    'Firma ayarlarından klasörü seçin ya da oluşturun.');
  assert.doesNotMatch(await sayfa.textContent(ekran), /0 hata/);
  assert.equal(await sayfa.$(`${ekran} .sekmeler`), null);
  assert.deepEqual(o.hatalar, []);
});

test('an accrual slip beside the KDV-2 declarations is no problem file; a lease contract there is', async () => {
  const f = { ...firma, id: 'fisli', pdf_dir: path.join(o.ev, 'fisli_kdv2') };
  mkdirSync(f.pdf_dir, { recursive: true });
  for (const ad of readdirSync(firma.pdf_dir)) copyFileSync(path.join(firma.pdf_dir, ad), path.join(f.pdf_dir, ad));
  formPdfYaz(path.join(f.pdf_dir, 'tahakkuk_KDV2_2025_01.pdf'), [['TAHAKKUK FİŞİ', 'Vergilendirme Dönemi: 2025/01',
    'Tahakkuk Fiş No: 1234567', 'Ödenecek Net Tutar: 1.250,00']]);
  formPdfYaz(path.join(f.pdf_dir, 'kira_sozlesmesi.pdf'), [['KİRA SÖZLEŞMESİ', 'Aylık kira bedeli 12.000,00 TL']]);
  const k = path.join(o.veri, 'firmalar', f.id);
  mkdirSync(k, { recursive: true });
  writeFileSync(path.join(k, 'firma.json'), JSON.stringify(f, null, 2));
  await sayfa.evaluate(async (f) => {
    window.__sahteKontrol = undefined;
    const { S } = await import('/js/durum.js');
    S.firma = f;
    S.yil = 2025;
    await window.__ciz();
  }, f);
  await dugme('Beyannameleri kontrol et').click();
  await sayfa.waitForSelector(`${ekran} .sekmeler`);
  await sekme('Eksik dosyalar');
  const metin = await sayfa.textContent(ekran);
  assert.match(metin, /kira_sozlesmesi\.pdf: KDV-1\/KDV-2 beyannamesi olarak tanınmadı\./);
  assert.doesNotMatch(metin, /tahakkuk_KDV2_2025_01/);
  assert.deepEqual(o.hatalar, []);
});

test('without a company', async () => {
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.firma = null;
    await window.__ciz();
  });
  assert.equal(await sayfa.textContent(`${ekran} .bos-baslik`), 'Önce bir firma seçin');
  await dugme('Firmalara git').click();
  assert.deepEqual(await sayfa.evaluate(() => window.__git.slice(-1)), ['firmalar']);
  assert.equal(existsSync(firma.cikti_dir), true);
});
