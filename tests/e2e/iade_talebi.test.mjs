// One claim for one month: the engine's test company with KDV-1s of January
// to March 2025 (tests/e2e/veri/kdv1_firma), whose March carries forward less
// than its buyers withheld. The refund screen, its petition and its action
// plan show the capped claim in the request table's words, the request table
// claims the same for March, and the yearly plan's badge follows the claim.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { KOK, ortamKur, sonundaKapat } from './ortak.mjs';
import { firmaKur, ekranKur } from './iade_firma.mjs';

const SINIR = 'İade 9.750,00 TL ama indirimle giderilemeyen (devreden) KDV 1.439,01 TL; talep devreden ile sınırlandı.';
const RED = "Reddedilen/iptal faturaların KDV'si (600,00 TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir).";

let o, firma, sonuc;
before(async () => {
  o = await ortamKur({ boyut: { width: 1600, height: 900 } });
  firma = firmaKur(o.veri, o.ev, { kdv1_dir: path.join(KOK, 'tests', 'e2e', 'veri', 'kdv1_firma') });
});
sonundaKapat(() => o);

test('the refund run claims what March carries forward: screen, petition and action plan', async () => {
  const sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_iade.js', firma);
  await sayfa.click('button:has-text("Listeleri hazırla")');
  await sayfa.waitForSelector('.toast:has-text("Listeler hazırlandı.")', { timeout: 120000 });
  sonuc = await sayfa.evaluate(async () => (await import('/js/ekran_iade.js')).sonuclar.get('karacam-makine|2025|3'));
  assert.equal(sonuc.ozet.tevkifat, '9750.00');
  assert.equal(sonuc.ozet.iade, '1439.01');
  assert.equal(sonuc.ozet.kdv1_devreden, '1439.01');
  const band = await sayfa.textContent('#deneme-ekrani .band');
  assert.match(band, /Alıcının tevkif ettiği KDV9\.750,00/);
  assert.match(band, /Talep edilecek iade1\.439,01 TL/);
  // The incurred-VAT figure counts what the petition's list counts.
  assert.match(band, /Yüklenilen KDV 5\.600,00 TL, 2 alış faturası/);
  assert.equal(await sayfa.textContent('#deneme-ekrani .sonuc-alani > .dikkat-kutu'), `${SINIR} ${RED}`);
  assert.match(await sayfa.textContent('#deneme-ekrani'), /toplam iade: 1\.439,01 TL/);

  const dosya = (on) => sonuc.dosyalar.find((d) => d.ad.startsWith(on)).yol;
  const dilekce = readFileSync(dosya('4_'), 'latin1');
  assert.match(dilekce, /Yukar\\u305\?da belirtilen 1\.439,01 TL KDV iade/);
  assert.match(dilekce, /9\.750,00 TL/);
  assert.match(dilekce, /Belge Adedi[^]*?2 Adet/);
  const rapor = readFileSync(dosya('5_'), 'utf8');
  assert.ok(rapor.includes(`[KDV-1] İADE TALEBİ VE DEVREDEN KDV (2 adet)\r\n  * [İADE TALEBİ SINIRLANDI] ${SINIR}`), rapor);
  // Step 5 names what was written, and a run without a report says so.
  const adim5 = () => sayfa.$$eval('#deneme-ekrani ol.adimlar li', (l) => l[4].textContent);
  assert.match(await adim5(), /^Dilekçe ve rapor hazırlandıİade talep dilekçesi ve ZAZEVA çözüm raporu/);
  await sayfa.evaluate(async () => {
    const m = await import('/js/ekran_iade.js');
    const r = m.sonuclar.get('karacam-makine|2025|3');
    m.sonuclar.set('karacam-makine|2025|3', { ...r, uyarilar: [], dosyalar: r.dosyalar.filter((d) => !d.ad.startsWith('5_')) });
    await window.__ciz();
  });
  assert.match(await adim5(), /^Dilekçe hazırlandıİade talep dilekçesiTamam$/);
  await sayfa.close();
});

test('the request table claims the same for March, and the plan\'s badge follows the claim', async () => {
  assert.ok(sonuc, 'the refund run ran first');
  const sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_plan.js', firma, { yil: 2025, ay: 3 });
  const satirlar = () => sayfa.$$eval('table.plan-tablosu tbody tr', (l) => l.map((tr) => [...tr.cells].map((td) => td.textContent)));

  await sayfa.click('button:has-text("Planı hazırla")');
  await sayfa.waitForSelector('table.plan-tablosu', { timeout: 180000 });
  // 9.750,00 withheld would reach March's minimum alone; the 1.439,01 it can claim does not.
  assert.deepEqual((await satirlar())[2].slice(0, 4), ['Mart', '1.439,01 (tevkif edilen 9.750,00)', '2.000,00', 'Asgari altı']);

  const tablo = await sayfa.evaluate(async (id) => (await import('/js/api.js')).Api.talepTablosu(id, 2025), firma.id);
  const mart = tablo.satirlar[2];
  assert.equal(mart.donem, '2025-03');
  assert.equal(mart.talep, sonuc.ozet.iade);
  assert.deepEqual(mart.aciklama.slice(0, 2), [SINIR, RED]);
  await sayfa.click('button:has-text("Tabloyu ve GİB listelerini hazırla")');
  await sayfa.waitForSelector('section.plan-talepler', { timeout: 180000 });
  const s = (await satirlar())[2];
  assert.deepEqual([s[0], s[1], s[3], s[9]], ['Mart', '1.439,01 (tevkif edilen 9.750,00)', 'Asgari altı', '1.439,01']);
  assert.deepEqual(o.hatalar, []);
  await sayfa.close();
});
