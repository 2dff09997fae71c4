// The counter-examination screen against the real dispatcher on its test
// company (tests/e2e/veri/kit_firma): the computation on opening, the summary,
// filters, the Turkish search, the check box, the supplier dialog and the
// invoice window, marks from the context menu, the settings dialog and the CSV.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { KOK, durumBekle, ortamKur, csvKaydedildi, sonundaKapat } from './ortak.mjs';
import { ekranKur } from './iade_firma.mjs';

const VERI = path.join(KOK, 'tests', 'e2e', 'veri', 'kit_firma');

function kitFirmasiKur(veriKlasoru) {
  const f = JSON.parse(readFileSync(path.join(VERI, 'firma.json'), 'utf8'));
  f.alis_dir = path.join(VERI, f.alis_dir);
  const k = path.join(veriKlasoru, 'firmalar', f.id);
  mkdirSync(k, { recursive: true });
  writeFileSync(path.join(k, 'firma.json'), JSON.stringify(f, null, 2));
  return f;
}

let o, sayfa, firma, ayarDosyasi;
before(async () => {
  o = await ortamKur();
  firma = kitFirmasiKur(o.veri);
  ayarDosyasi = path.join(o.veri, 'firmalar', firma.id, 'kit_ayarlari.json');
  sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_kit.js', firma);
  await sayfa.waitForSelector('table.kit-tablo');
});
sonundaKapat(() => o);

const ekran = '#deneme-ekrani';
const filtreler = () => sayfa.$$eval(`${ekran} .filtreler button`, (b) => b.map((x) => x.textContent));
const satirlar = () => sayfa.$$eval(`${ekran} table.kit-tablo tbody tr`,
  (t) => t.map((tr) => [...tr.cells].map((c) => c.textContent)));
const filtre = (bas) => sayfa.click(`${ekran} .filtreler button:text-matches("^${bas}")`);
const satir = (metin) => sayfa.locator(`${ekran} table.kit-tablo tbody tr`, { hasText: metin });
const filtreBekle = (ad) => sayfa.waitForFunction((ad) => [...document.querySelectorAll('#deneme-ekrani .filtreler button')]
  .some((b) => b.textContent === ad), ad);
const ayarlar = () => JSON.parse(readFileSync(ayarDosyasi, 'utf8'));

test('the screen computes when it opens: summary, one-third box, filters and the Turkish search', async () => {
  const bant = await sayfa.$$eval(`${ekran} .kit-bant > div`, (d) => d.map((x) => x.innerText.split('\n')));
  assert.deepEqual(bant, [
    ['Belge hadi / aylık had (KDV hariç)', '65.000,00 / 195.000,00', 'İşlemin gerçekleştiği döneme göre uygulanır'],
    ['Zorunlu karşıt inceleme', '2 satıcı', '56.000,00 TL indirilecek KDV'],
    ['Önerilen %80 tamamlama', '1 satıcı', '8.000,00 TL indirilecek KDV'],
    ['Muaf', '1 satıcı', '6.000,00 TL indirilecek KDV'],
    ['İncelenen KDV oranı', '%76,65', 'Muaf dahil kapsam %83,83 (hedef %80)'],
  ]);
  assert.equal(await sayfa.getAttribute(`${ekran} .kit-bant`, 'aria-label'), 'Karşıt inceleme özeti');
  assert.equal(await sayfa.textContent(`${ekran} .bilgi-kutu`),
    '1/3 kuralı: had altı alımların KDV’si (21.500,00 TL) toplamın 1/3’ünü aşmıyor; ek inceleme gerekmiyor.');
  // The company names only its purchases: the folders that change the list are said.
  assert.deepEqual(await sayfa.$$eval(`${ekran} .eksik-klasorler li`, (l) => l.map((x) => x.textContent)),
    ['[KLASÖR SEÇİLMEMİŞ] e-Defter', '[KLASÖR SEÇİLMEMİŞ] KDV-2 beyanname ve tahakkuk']);
  assert.equal(await sayfa.textContent(`${ekran} .eksik-klasorler strong`), 'Klasör bulunamadı');
  assert.doesNotMatch(await sayfa.textContent(ekran), /null/);
  assert.deepEqual(await filtreler(),
    ['Tümü (9)', 'Yapılacaklar (3)', 'Zorunlu (2)', 'Önerilen %80 (1)', 'Muaf (1)', 'Had altı (5)']);
  assert.equal(await sayfa.textContent(`${ekran} .sayac`), '9 / 9 firma • karşıt inceleme yapılacak: 3');

  const hepsi = await satirlar();
  assert.deepEqual(hepsi[0], ['✔ EVET', 'Zorunlu: aylık had', 'ORMANLI TEKSTİL A.Ş.5820147396', '200.000,00',
    '50.000,00', '40.000,00', '4', 'Aylık alım toplamı 200.000,00 TL > 195.000,00 TL (KDV hariç)']);
  // Row tints by class; a seller without a tax number; markup from an invoice shown as text.
  const tonlar = await sayfa.$$eval(`${ekran} table.kit-tablo tbody tr`, (t) => t.map((tr) => tr.className.split(' ')[0]));
  assert.deepEqual(tonlar.slice(0, 4), ['ton-hata', 'ton-hata', 'ton-dikkat', 'ton-bilgi']);
  // The tint wins over the stripe of every other row.
  const zeminler = await sayfa.$$eval(`${ekran} table.kit-tablo tbody tr`,
    (t) => t.map((tr) => getComputedStyle(tr.cells[0]).backgroundColor));
  assert.equal(zeminler[1], zeminler[0]);
  assert.notEqual(zeminler[3], zeminler[5]);
  const esnaf = satir('ESNAF');
  assert.equal(await esnaf.locator('td:nth-child(3)').innerText(), 'ESNAF LOKANTASI <b>HASAN USTA</b>\nVKN yok');
  assert.equal(await esnaf.locator('b').count(), 0);
  assert.equal(await esnaf.locator('td:nth-child(1)').textContent(), '—');

  await filtre('Yapılacaklar');
  const yapilacak = await satirlar();
  assert.equal(yapilacak.length, 3);
  assert.ok(yapilacak.every((s) => s[0] === '✔ EVET'));
  await filtre('Muaf');
  assert.deepEqual((await satirlar()).map((s) => s[1]), ['Muaf']);

  // A lower-case dotless ı finds the capital I of GIDA; the field keeps the focus.
  await filtre('Tümü');
  await sayfa.fill(`${ekran} input.arama`, 'gıda');
  await sayfa.waitForFunction(() => document.querySelectorAll('#deneme-ekrani table.kit-tablo tbody tr').length === 1);
  assert.match((await satirlar())[0][2], /^DENİZKÖŞK GIDA/);
  assert.equal(await sayfa.textContent(`${ekran} .sayac`), '1 / 9 firma • karşıt inceleme yapılacak: 3');
  assert.deepEqual(await sayfa.evaluate(() => {
    const a = document.activeElement;
    return [a.matches('input.arama'), a.value, a.selectionStart];
  }), [true, 'gıda', 4]);
  await sayfa.fill(`${ekran} input.arama`, 'zzz');
  await sayfa.waitForSelector(`${ekran} .bos-baslik:text-is("Bu filtrede satıcı yok")`);
  await sayfa.fill(`${ekran} input.arama`, '');
  await sayfa.waitForFunction(() => document.querySelectorAll('#deneme-ekrani table.kit-tablo tbody tr').length === 9);

  // Unticking the box computes again without the exempt purchases.
  await sayfa.uncheck(`${ekran} label.onay-kutu input`);
  await filtreBekle('Önerilen %80 (2)');
  assert.equal(await sayfa.isChecked(`${ekran} label.onay-kutu input`), false);
  assert.equal(await sayfa.textContent(`${ekran} .kit-notlar`), 'Muaf (kamu/kurum) alımlar %80 kapsama hesabına katılmadı.');
  await sayfa.check(`${ekran} label.onay-kutu input`);
  await filtreBekle('Önerilen %80 (1)');
  assert.equal(await sayfa.$(`${ekran} .kit-notlar`), null);
});

test('a double click opens the supplier dialog, whose rows open the invoice window', async () => {
  await satir('ORMANLI').dblclick();
  const modal = sayfa.locator('.modal');
  await modal.waitFor();
  assert.equal(await modal.locator('h2').textContent(), 'ORMANLI TEKSTİL A.Ş.');
  assert.match(await modal.locator('.modal-govde > div > p').textContent(), /^Aylık alım toplamı 200\.000,00 TL/);
  const belgeler = modal.locator('tbody tr');
  assert.equal(await belgeler.count(), 4);
  assert.deepEqual(await belgeler.first().locator('td').allTextContents(),
    ['ORM2025000000011', '05.03.2025', '50.000,00', '10.000,00', '10.000,00']);
  assert.equal(await belgeler.first().getAttribute('title'), 'Faturayı ayrı pencerede aç');
  await belgeler.first().click();
  const [p] = await durumBekle(async () => { const l = await o.sahte('pencereler'); return l.length ? l : null; },
    'fatura penceresi açılmadı');
  assert.equal(p.baslik, 'Fatura ORM2025000000011');
  assert.match(p.sayfa, /^fatura\.html\?f=[^&]+&y=[^&]*ORM2025000000011\.xml&no=ORM2025000000011&t=2025-03-05&n=$/);
  await modal.locator('button:text-is("Kapat")').click();
  await sayfa.waitForSelector('.modal', { state: 'detached' });
});

test('marks from the context menu and the settings dialog', async () => {
  assert.equal(existsSync(ayarDosyasi), false);
  // A seller without a tax number and one with it: one number is written.
  await satir('ESNAF').click();
  await satir('AKYAKA').click({ modifiers: ['Control'] });
  await satir('AKYAKA').click({ button: 'right' });
  const menu = await sayfa.$$eval('.baglam-menu > *', (m) => m.map((x) => [x.textContent, x.disabled === true]));
  assert.deepEqual(menu, [['Belgeleri göster', true], ['', false], ['Muaf say (kamu / %51 kamu iştiraki / kurum)', false],
    ['Karşıt inceleme ZORUNLU say', false], ['Elle işareti kaldır', false]]);
  await sayfa.click('.baglam-menu button:text-is("Karşıt inceleme ZORUNLU say")');
  await sayfa.waitForSelector('.toast:text-is("1 satıcı güncellendi.")');
  await filtreBekle('Zorunlu (3)');
  assert.deepEqual(ayarlar(), { ek_muaf_kelime: [], muaf_vkn: [], zorunlu_vkn: ['1920384756'] });
  assert.equal(await satir('AKYAKA').locator('td:nth-child(2)').textContent(), 'Zorunlu: belge hadi ✎');
  assert.equal(await satir('AKYAKA').locator('td:nth-child(8)').textContent(), 'Elle zorunlu işaretlendi');

  // Only the seller without a tax number: nothing to write.
  await satir('ESNAF').click({ button: 'right' });
  await sayfa.click('.baglam-menu button:text-is("Muaf say (kamu / %51 kamu iştiraki / kurum)")');
  await sayfa.waitForSelector('.toast:text-is("Seçili satıcıların VKN bilgisi yok.")');

  // The dialog shows the lists and splits what is typed at ",", ";" and line breaks.
  await sayfa.click(`${ekran} button:has-text("Muaf ve zorunlu satıcılar")`);
  const modal = sayfa.locator('.modal');
  await modal.waitFor();
  assert.equal(await modal.locator('h2').textContent(), 'Karşıt inceleme ayarları');
  const alanlar = modal.locator('textarea');
  assert.deepEqual(await alanlar.evaluateAll((t) => t.map((x) => x.value)), ['', '1920384756', '']);
  await alanlar.nth(0).fill('7730461285; 8093146572\n 123 ,,');
  await alanlar.nth(1).fill('1920384756,\n3650918274');
  await alanlar.nth(2).fill(' vakfı ');
  await modal.locator('button:text-is("Kaydet")').click();
  await sayfa.waitForSelector('.toast:text-is("Ayarlar kaydedildi.")');
  await sayfa.waitForSelector('.modal', { state: 'detached' });
  assert.deepEqual(ayarlar(), { ek_muaf_kelime: ['vakfı'], muaf_vkn: ['7730461285', '8093146572', '123'],
    zorunlu_vkn: ['1920384756', '3650918274'] });
  await filtreBekle('Muaf (3)');
  assert.equal(await satir('KENT').locator('td:nth-child(2)').textContent(), 'Muaf ✎');

  // Removing the marks writes the lists without those numbers.
  await satir('KENT').click();
  await satir('ÇELİKYOL').click({ modifiers: ['Control'] });
  await satir('ÇELİKYOL').click({ button: 'right' });
  await sayfa.click('.baglam-menu button:text-is("Elle işareti kaldır")');
  await sayfa.waitForSelector('.toast:text-is("2 satıcı güncellendi.")');
  await filtreBekle('Muaf (2)');
  assert.deepEqual(ayarlar(), { ek_muaf_kelime: ['vakfı'], muaf_vkn: ['8093146572', '123'], zorunlu_vkn: ['1920384756'] });
});

test('the CSV holds every supplier while a filter hides some; a formula title is kept as text', async () => {
  await filtre('Muaf');
  assert.equal((await satirlar()).length, 2);
  const metin = await csvKaydedildi(o, sayfa, sayfa.locator(`${ekran} button:has-text("CSV")`), 'karsit_inceleme_2025_03.csv');
  const satirlar_ = metin.split('\r\n');
  assert.equal(satirlar_[0],
    '\uFEFF"Sınıf";"Unvan";"VKN";"Matrah";"En büyük belge";"İndirilen KDV";"Belge adedi";"Neden"');
  assert.equal(satirlar_.length, 10);
  assert.ok(satirlar_.includes('"ZORUNLU — belge hadi aşıldı";"\'=HYPERLINK(""http://ornek.invalid"") ÖRNEK BİLİŞİM A.Ş.";' +
    '"6401928375";"80000,00";"80000,00";"16000,00";"1";"En büyük belge 80.000,00 TL > 65.000,00 TL (KDV hariç)"'),
  satirlar_.join('\n'));
  await filtre('Tümü');
});

test('without a company, and when the computation fails', async () => {
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.firma = null;
    await window.__ciz();
  });
  await sayfa.waitForSelector(`${ekran} .bos-baslik:text-is("Önce bir firma seçin")`);
  await sayfa.click(`${ekran} button:text-is("Firmalara git")`);
  assert.deepEqual(await sayfa.evaluate(() => window.__git), ['firmalar']);

  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.firma = { id: 'yok-firma', unvan: 'Yok' };
    await window.__ciz();
  });
  await sayfa.waitForSelector(`${ekran} .hata-kutu`);
  assert.match(await sayfa.textContent(`${ekran} .hata-kutu`), /Firma bulunamadı/);
  assert.equal(await sayfa.$(`${ekran} .filtreler`), null);
  assert.equal(await sayfa.textContent(`${ekran} .donem-dugme`), 'Mart 2025');

  // Without its purchases folder: the folder, not a coverage of %0,00.
  const alissiz = { ...firma, id: 'alissiz', alis_dir: path.join(o.ev, 'yok') };
  const k = path.join(o.veri, 'firmalar', alissiz.id);
  mkdirSync(k, { recursive: true });
  writeFileSync(path.join(k, 'firma.json'), JSON.stringify(alissiz, null, 2));
  await sayfa.evaluate(async (f) => {
    const { S } = await import('/js/durum.js');
    S.firma = f;
    await window.__ciz();
  }, alissiz);
  await sayfa.waitForSelector(`${ekran} .hata-kutu`);
  assert.equal(await sayfa.textContent(`${ekran} .hata-kutu`), `[KLASÖR BULUNAMADI] Alış faturaları: ${path.join(o.ev, 'yok')}. ` +
    'Firma ayarlarından klasörü seçin ya da oluşturun.');
  assert.equal(await sayfa.$(`${ekran} .kit-bant`), null);
  assert.doesNotMatch(await sayfa.textContent(ekran), /%0,00/);
  assert.deepEqual(o.hatalar, []);
});
