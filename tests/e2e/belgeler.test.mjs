// The documents screen against the real program, its native pickers answered
// by the test transport's stand-in dialogs: a mixed folder is classified,
// a type is chosen, ten invoices are confirmed of which two fail, the status
// card marks missing documents by year, and the folder list filters and opens
// an invoice in its window.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { durumBekle, duzBicimler, ortamKur, sonundaKapat, tutarHucreleri } from './ortak.mjs';
import { VERI, ekranKur } from './iade_firma.mjs';
import { formPdfYaz } from './pdf_formu.mjs';

const BU_YIL = new Date().getFullYear();
const ALIS = readFileSync(path.join(VERI, '1_Alis_Faturalari', 'TDR2025000000101.xml'), 'utf8');
const SATIS = readFileSync(path.join(VERI, '2_Satis_Faturalari', 'SAT2025000000011.xml'), 'utf8');
// Another invoice of the same seller: its own number, ETTN and date.
const tarihli = (xml, no, tarih) => xml.replace(/<cbc:ID>TDR2025000000101<\/cbc:ID>/, `<cbc:ID>${no}</cbc:ID>`)
  .replace(/<cbc:UUID>[^<]*<\/cbc:UUID>/, `<cbc:UUID>${no}</cbc:UUID>`)
  .replace(/<cbc:IssueDate>[^<]*<\/cbc:IssueDate>/, `<cbc:IssueDate>${tarih}</cbc:IssueDate>`);

let o, sayfa, kok, firma;

before(async () => {
  o = await ortamKur();
  kok = path.join(o.ev, 'Belgeler');
  const f = path.join(kok, 'Firma');
  firma = {
    id: 'karacam-makine', unvan: 'KARAÇAM MAKİNE', vkn: '4810273659', alis_dir: f + '/1_Alis', satis_dir: f + '/2_Satis',
    edefter_dir: f + '/3_eDefter', pdf_dir: f + '/4_KDV2', kdv1_dir: f + '/5_KDV1',
  };
  const k = path.join(o.veri, 'firmalar', firma.id);
  mkdirSync(k, { recursive: true });
  writeFileSync(path.join(k, 'firma.json'), JSON.stringify(firma));
  const karisik = path.join(kok, 'karisik');
  mkdirSync(karisik, { recursive: true });
  writeFileSync(path.join(karisik, 'TDR2025000000101.xml'), ALIS);
  writeFileSync(path.join(karisik, 'SAT2025000000011.xml'), SATIS);
  writeFileSync(path.join(karisik, '4810273659-202503-Y-000001.xml'), '<xbrli:xbrl><gl-cor:entryHeader/></xbrli:xbrl>');
  writeFileSync(path.join(karisik, 'notlar.txt'), 'not');
  writeFileSync(path.join(karisik, 'bozuk.xml'), '<Invoice><cbc:ID>');
  const onlu = path.join(kok, 'onlu');
  mkdirSync(onlu, { recursive: true });
  for (let i = 0; i < 10; i++) {
    writeFileSync(path.join(onlu, `k${i}.xml`), tarihli(ALIS, 'TDR' + (BU_YIL - 1) + '00000000' + i, `${BU_YIL - 1}-03-05`));
  }
  sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_belgeler.js', firma, { yil: BU_YIL - 1, ay: 3 });
  await sayfa.locator('#deneme-ekrani h2', { hasText: 'belge durumu' }).waitFor();
});
sonundaKapat(() => o);

const ekran = () => sayfa.locator('#deneme-ekrani');
const onizlemeKarti = () => ekran().locator('.kart', { hasText: 'Eklenecek belgeler' });

test('a picked mixed folder is previewed with its badges; choosing a type selects an item', async () => {
  await o.sahte('secim', [path.join(kok, 'karisik')]);
  await ekran().getByRole('button', { name: 'Klasör seç' }).click();
  await onizlemeKarti().waitFor();
  assert.equal(await onizlemeKarti().locator('h2').innerText(), 'Eklenecek belgeler (5)');
  assert.deepEqual(await onizlemeKarti().locator('.belge-rozetler .rozet').allInnerTexts(),
    ['1 Alış faturası', '1 Satış faturası', '1 e-Defter', '2 tanınmadı']);
  const kutu = (ad) => onizlemeKarti().getByRole('checkbox', { name: ad + ' eklensin' });
  assert.equal(await kutu('notlar.txt').isChecked(), false);
  assert.equal(await kutu('bozuk.xml').isChecked(), false);
  assert.equal(await kutu('SAT2025000000011.xml').isChecked(), true);
  const ekle = onizlemeKarti().getByRole('button', { name: /^Seçilen \d+ belgeyi ekle$/ });
  assert.equal(await ekle.innerText(), 'Seçilen 3 belgeyi ekle');
  const satir = onizlemeKarti().locator('tr', { hasText: 'notlar.txt' });
  assert.equal(await satir.getByRole('combobox', { name: 'Belge türü' }).locator('option').first().innerText(),
    'Tanınmadı — atla');
  await satir.getByRole('combobox', { name: 'Belge türü' }).selectOption('ALIS');
  assert.equal(await kutu('notlar.txt').isChecked(), true);
  assert.equal(await ekle.innerText(), 'Seçilen 4 belgeyi ekle');
  // File names are text, and the ledger file shows its period.
  assert.match(await onizlemeKarti().locator('tr', { hasText: '4810273659-202503' }).innerText(), /2025-03/);
  // An invoice's detail gives its date and total as the office reads them.
  assert.match(await onizlemeKarti().locator('tr', { hasText: 'SAT2025000000011.xml' }).innerText(),
    /SAT2025000000011 · 05\.03\.2025 · .* · 53\.000,00 TL/);
  assert.deepEqual(duzBicimler(await onizlemeKarti().innerText(), await tutarHucreleri(sayfa, '.belge-onizleme')), []);
  await onizlemeKarti().getByRole('button', { name: 'Vazgeç' }).click();
  assert.equal(await onizlemeKarti().count(), 0);
});

test('ten invoices confirmed, two gone meanwhile: the notice, both messages, and the status by year', async () => {
  await o.sahte('secim', [path.join(kok, 'onlu')]);
  await ekran().getByRole('button', { name: 'Klasör seç' }).click();
  await onizlemeKarti().waitFor();
  for (const i of [3, 7]) rmSync(path.join(kok, 'onlu', `k${i}.xml`));
  await onizlemeKarti().getByRole('button', { name: 'Seçilen 10 belgeyi ekle' }).click();
  const not = sayfa.locator('#toast-alani .toast.hata');
  await not.waitFor();
  assert.equal(await not.innerText(), '8 Alış faturası eklendi, 2 hata.');
  const kutu = ekran().locator('.belge-onizleme .hata-kutu');
  // One line each, in the folder's listing order.
  assert.deepEqual((await kutu.innerText()).split('\n').sort(), [3, 7].map((i) =>
    path.join(kok, 'onlu', `k${i}.xml`) + ': Böyle bir dosya ya da dizin yok (os error 2)'));

  // An earlier year: March has invoices and none of the three documents; its
  // purchases withheld nothing, so no KDV-2 is owed.
  const mart = ekran().locator('table.belge-durum tr', { hasText: 'Mart' });
  await sayfa.waitForFunction(() => /8/.test(document.querySelector('#deneme-ekrani table.belge-durum tbody tr:nth-child(3)')?.textContent));
  assert.deepEqual(await mart.locator('td').allInnerTexts(), ['Mart', '8', '—', 'eksik', 'eksik', 'gerekmez']);
  assert.equal(await ekran().locator('.kart', { hasText: 'belge durumu' }).locator('.rozet').innerText(), '2 eksik belge');
  const alisKarti = ekran().locator('.belge-kart[data-tur="ALIS"]');
  assert.match(await alisKarti.innerText(), /8 dosya/);
  assert.equal(await ekran().locator('.belge-kart[data-tur="KDV1"]').getByRole('button', { name: 'Klasörü aç' }).isDisabled(), true);

  // A later year with an invoice in January: nothing is due yet.
  writeFileSync(path.join(firma.alis_dir, 'gelecek.xml'), tarihli(ALIS, 'TDR' + (BU_YIL + 1) + '000000001', `${BU_YIL + 1}-01-10`));
  await sayfa.evaluate(async (y) => {
    (await import('/js/durum.js')).S.yil = y;
    await window.__ciz();
  }, BU_YIL + 1);
  await ekran().locator('h2', { hasText: (BU_YIL + 1) + ' belge durumu' }).waitFor();
  const ocak = ekran().locator('table.belge-durum tr', { hasText: 'Ocak' });
  assert.deepEqual(await ocak.locator('td').allInnerTexts(), ['Ocak', '1', '—', '—', '—', 'gerekmez']);
  assert.equal(await ekran().locator('table.belge-durum td.belge-eksik').count(), 0);
  assert.match(await ekran().locator('.kart', { hasText: 'belge durumu' }).innerText(),
    /Faturası olan geçmiş aylar için eksik belge yok/);
});

test('the folder list filters as the user types and opens an invoice from its menu', async () => {
  await ekran().locator('.belge-kart[data-tur="ALIS"]').getByRole('button', { name: 'Dosyalar' }).click();
  const liste = ekran().locator('.belge-liste .kart');
  await liste.locator('tbody tr').first().waitFor();
  assert.equal(await liste.locator('h2').innerText(), 'Alış faturası klasörü (9)');
  assert.equal(await ekran().locator('.belge-kart.acik').getAttribute('data-tur'), 'ALIS');
  const ara = liste.getByRole('searchbox', { name: 'Dosya ara' });
  await ara.pressSequentially('K5');
  await sayfa.waitForFunction(() => document.querySelectorAll('#deneme-ekrani .belge-liste tbody tr').length === 1);
  assert.equal(await liste.locator('tbody td').first().innerText(), 'k5.xml');
  await ara.fill('yok-boyle');
  await liste.locator('.bos', { hasText: 'Dosya yok' }).waitFor();
  await ara.fill('gelecek');
  await liste.locator('tbody tr').first().click({ button: 'right' });
  const menu = sayfa.locator('.baglam-menu');
  assert.deepEqual(await menu.locator('.bm-oge').allInnerTexts(), ['Aç', 'Klasörde göster', 'Faturayı görüntüle']);
  await menu.getByRole('menuitem', { name: 'Faturayı görüntüle' }).click();
  const pencereler = await durumBekle(async () => { const p = await o.sahte('pencereler'); return p.length && p; },
    'fatura penceresi istenmedi');
  assert.equal(pencereler.length, 1);
  assert.match(pencereler[0].sayfa, /gelecek\.xml&no=&t=&n=$/);
  assert.match(await liste.innerText(), /Çift tıklayın ya da sağ tıklayın: aç, klasörde göster, faturayı görüntüle\./);
  // Double click opens the file with the system's program.
  await liste.locator('tbody tr').first().dblclick();
  const acilanlar = await durumBekle(async () => { const a = await o.sahte('acilanlar'); return a.length && a; },
    'dosya sistemin programıyla açılmadı');
  assert.deepEqual(acilanlar, ['ac:' + path.join(firma.alis_dir, 'gelecek.xml')]);
  await liste.getByRole('button', { name: 'Kapat' }).click();
  assert.equal(await ekran().locator('.belge-liste .kart').count(), 0);
  assert.equal(await ekran().locator('.belge-kart.acik').count(), 0);
  assert.deepEqual(o.hatalar, []);
});

test('a folder over 5,000 files says how many were left; an intake that copied nothing says so', async () => {
  const cok = path.join(kok, 'cok');
  mkdirSync(cok, { recursive: true });
  for (let i = 0; i < 6001; i++) writeFileSync(path.join(cok, `n${i}.txt`), '');
  await o.sahte('secim', [cok]);
  await ekran().getByRole('button', { name: 'Klasör seç' }).click();
  await onizlemeKarti().waitFor();
  assert.equal(await onizlemeKarti().locator('h2').innerText(), 'Eklenecek belgeler (5.000)');
  assert.equal(await onizlemeKarti().locator('.belge-uyarilar').innerText(),
    '1.001 dosya bu seferde alınmadı: bir seferde en fazla 5.000 dosya işlenir; kalanlar için klasörü yeniden seçin.');
  assert.equal(await onizlemeKarti().locator('tbody tr').count(), 1500);
  assert.doesNotMatch(await onizlemeKarti().innerText(), /hepsi işlenir/);
  await onizlemeKarti().getByRole('button', { name: 'Vazgeç' }).click();

  const giden = path.join(kok, 'giden');
  mkdirSync(giden, { recursive: true });
  for (let i = 0; i < 5; i++) writeFileSync(path.join(giden, `g${i}.xml`), tarihli(ALIS, 'TDR20250000009' + i, '2025-04-01'));
  await o.sahte('secim', [giden]);
  await ekran().getByRole('button', { name: 'Klasör seç' }).click();
  await onizlemeKarti().waitFor();
  rmSync(giden, { recursive: true });
  await onizlemeKarti().getByRole('button', { name: 'Seçilen 5 belgeyi ekle' }).click();
  const not = sayfa.locator('#toast-alani .toast.hata', { hasText: 'Hiçbir belge' });
  await not.waitFor();
  assert.equal(await not.innerText(), 'Hiçbir belge eklenmedi, 5 hata.');
  assert.deepEqual(o.hatalar, []);
});

// ---- What the preview keeps from being filed twice or into the wrong company ----

const ciz = (f, yil) => sayfa.evaluate(async ({ f, yil }) => {
  const { S } = await import('/js/durum.js');
  S.firma = f;
  S.yil = yil;
  await window.__ciz();
}, { f, yil });
const durumlar = () => onizlemeKarti().locator('tbody tr').evaluateAll((tr) => tr.map((r) => [
  r.cells[1].textContent, r.querySelector('input[type=checkbox]').checked, r.cells[6].textContent]));
const sec = async (yollar) => {
  await o.sahte('secim', yollar);
  await ekran().getByRole('button', { name: 'Dosya seç' }).click();
  await onizlemeKarti().waitFor();
};

test('the company root chosen again ticks nothing; a second download and another company\'s invoice, KDV-1 and journal are marked', async () => {
  await ciz(firma, BU_YIL - 1);
  const f = path.join(kok, 'Firma');
  // A journal standing directly in the ledger folder, not in its month folder.
  mkdirSync(firma.edefter_dir, { recursive: true });
  writeFileSync(path.join(firma.edefter_dir, '4810273659-202503-Y-000001.xml'), '<xbrli:xbrl><gl-cor:entryHeader/></xbrli:xbrl>');
  await o.sahte('secim', [f]);
  await ekran().getByRole('button', { name: 'Klasör seç' }).click();
  await onizlemeKarti().waitFor();
  const kok1 = await durumlar();
  assert.ok(kok1.length >= 10, JSON.stringify(kok1));
  assert.deepEqual(kok1.filter(([, secili]) => secili), []);
  assert.deepEqual(kok1.find(([ad]) => ad.startsWith('4810273659')), ['4810273659-202503-Y-000001.xml', false, 'Zaten var']);
  assert.equal(await onizlemeKarti().getByRole('button', { name: 'Seçilen 0 belgeyi ekle' }).isDisabled(), true);
  await onizlemeKarti().getByRole('button', { name: 'Vazgeç' }).click();

  const g = path.join(kok, 'indirilen');
  mkdirSync(g, { recursive: true });
  const alf = tarihli(ALIS, 'ALF2025000000001', '2025-03-05');
  writeFileSync(path.join(g, 'ALF2025000000001.xml'), alf);
  writeFileSync(path.join(g, 'ALF2025000000001 (1).xml'), alf);
  writeFileSync(path.join(g, 'baska_firmanin.xml'), tarihli(ALIS, 'ALF2025000000002', '2025-03-05').replace('>4810273659<', '>9998887776<'));
  formPdfYaz(path.join(g, 'kdv1_baska.pdf'), [['KATMA DEĞER VERGİSİ BEYANNAMESİ', '(Gerçek Usulde Vergilendirilen Mükellefler İçin)',
    'Yıl Ay 2025 Ocak', 'Vergi Dairesi\tOSTİM', 'Vergi Kimlik Numarası\t9998887776', 'Matrah Toplamı\t10.000,00']]);
  formPdfYaz(path.join(g, 'kira_sozlesmesi.pdf'), [['KİRA SÖZLEŞMESİ', 'Aylık kira bedeli 12.000,00 TL']]);
  writeFileSync(path.join(g, 'faturalar.zip'), 'PK\x03\x04');
  writeFileSync(path.join(g, 'yevmiye.xml'), '<edefter:defter xmlns:edefter="http://www.edefter.gov.tr" ' +
    'xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:gl-cor="http://www.xbrl.org/int/gl/cor/2006-10-25"><xbrli:xbrl>' +
    '<xbrli:context id="c"><xbrli:entity><xbrli:identifier scheme="http://www.gib.gov.tr">9998887776</xbrli:identifier>' +
    '</xbrli:entity></xbrli:context><gl-cor:entryHeader/></xbrli:xbrl></edefter:defter>');
  await sec(['ALF2025000000001.xml', 'ALF2025000000001 (1).xml', 'baska_firmanin.xml', 'kdv1_baska.pdf', 'yevmiye.xml',
    'kira_sozlesmesi.pdf', 'faturalar.zip'].map((ad) => path.join(g, ad)));
  // By kind, then period, then name.
  assert.deepEqual(await durumlar(), [
    ['ALF2025000000001 (1).xml', false, 'Aynı belge: ALF2025000000001.xml'],
    ['ALF2025000000001.xml', true, 'Yeni'],
    ['baska_firmanin.xml', false, 'Başka firmaya ait: VKN 9998887776'],
    ['yevmiye.xml', false, 'Başka firmaya ait: VKN 9998887776'],
    ['kdv1_baska.pdf', false, 'Başka firmaya ait: VKN 9998887776'],
    ['faturalar.zip', false, 'Tanınmadı'],
    ['kira_sozlesmesi.pdf', false, 'Tanınmadı'],
  ]);
  assert.deepEqual(await onizlemeKarti().locator('.belge-rozetler .rozet').allInnerTexts(),
    ['3 Alış faturası', '1 e-Defter', '1 KDV-1 beyanname', '2 tanınmadı', '1 aynı belge', '3 başka firmaya ait']);
  assert.equal(await onizlemeKarti().locator('tr', { hasText: 'faturalar.zip' }).locator('td').nth(4).innerText(),
    'Arşiv dosyası: içindekileri çıkarıp yeniden seçin.');
  // The user may still take another company's document.
  await onizlemeKarti().getByRole('checkbox', { name: 'baska_firmanin.xml eklensin' }).check();
  assert.equal(await onizlemeKarti().getByRole('button', { name: /^Seçilen \d+ belgeyi ekle$/ }).innerText(),
    'Seçilen 2 belgeyi ekle');
  await onizlemeKarti().getByRole('button', { name: 'Vazgeç' }).click();
  assert.deepEqual(o.hatalar, []);
});

test('of a download and its copies the one without a copy mark is kept, whichever comes first', async () => {
  await ciz(firma, BU_YIL - 1);
  const g = path.join(kok, 'indirilen2');
  mkdirSync(g, { recursive: true });
  const yzl = tarihli(ALIS, 'YZL2025000000458', '2025-06-12');
  const kopyalar = ['YZL2025000000458 (1).xml', 'YZL2025000000458 - Kopya.xml', 'Copy of YZL2025000000458.xml'];
  for (const ad of [...kopyalar, 'YZL2025000000458.xml']) writeFileSync(path.join(g, ad), yzl);
  // The copies picked first, the original last; and the folder as the system lists it.
  for (const yollar of [[...kopyalar, 'YZL2025000000458.xml'].map((ad) => path.join(g, ad)), [g]]) {
    await sec(yollar);
    const d = await durumlar();
    assert.deepEqual(d.find(([ad]) => ad === 'YZL2025000000458.xml'), ['YZL2025000000458.xml', true, 'Yeni']);
    for (const ad of kopyalar) {
      assert.deepEqual(d.find(([x]) => x === ad), [ad, false, 'Aynı belge: YZL2025000000458.xml'], ad);
    }
    // Names in Turkish order within the month's purchases.
    assert.deepEqual(d.map(([ad]) => ad), ['Copy of YZL2025000000458.xml', 'YZL2025000000458 - Kopya.xml',
      'YZL2025000000458 (1).xml', 'YZL2025000000458.xml']);
    await onizlemeKarti().getByRole('button', { name: 'Vazgeç' }).click();
  }
  assert.deepEqual(o.hatalar, []);
});

test('a company without folders: the preview marks what has nowhere to go, the screen names the folders', async () => {
  const klasorsuz = { id: 'klasorsuz', unvan: 'KLASÖRSÜZ TİCARET', vkn: '4810273659' };
  mkdirSync(path.join(o.veri, 'firmalar', klasorsuz.id), { recursive: true });
  writeFileSync(path.join(o.veri, 'firmalar', klasorsuz.id, 'firma.json'), JSON.stringify(klasorsuz));
  await ciz(klasorsuz, BU_YIL - 1);
  await ekran().locator('h2', { hasText: 'belge durumu' }).waitFor();
  assert.deepEqual(await ekran().locator('.eksik-klasorler li').allInnerTexts(), ['Alış faturaları', 'Satış faturaları',
    'e-Defter', 'KDV-2 beyanname ve tahakkuk', 'KDV-1 beyannameleri'].map((b) => '[KLASÖR SEÇİLMEMİŞ] ' + b));
  assert.deepEqual((await ekran().locator('.belge-kart .soluk').allInnerTexts()), Array(5).fill('Klasör tanımlı değil'));

  const g = path.join(kok, 'indirilen');
  formPdfYaz(path.join(g, 'kdv1_bizim.pdf'), [['KATMA DEĞER VERGİSİ BEYANNAMESİ', '(Gerçek Usulde Vergilendirilen Mükellefler İçin)',
    'Yıl Ay 2025 Ocak', 'Vergi Dairesi\tOSTİM', 'Vergi Kimlik Numarası\t4810273659', 'Matrah Toplamı\t10.000,00']]);
  await sec([path.join(g, 'ALF2025000000001.xml'), path.join(g, 'kdv1_bizim.pdf')]);
  const yok = 'Bu tür için firma klasörü tanımlı değil';
  assert.deepEqual(await durumlar(), [['ALF2025000000001.xml', false, yok], ['kdv1_bizim.pdf', false, yok]]);
  assert.equal(await onizlemeKarti().locator('.belge-uyarilar').innerText(), [
    'Alış faturaları klasörü tanımlı değil: bu türden 1 belge eklenemez. Klasörü Firmalar > Ayarlar’dan seçin.',
    'KDV-1 beyannameleri klasörü tanımlı değil: bu türden 1 belge eklenemez. Klasörü Firmalar > Ayarlar’dan seçin.',
  ].join('\n'));
  assert.equal(await onizlemeKarti().getByRole('button', { name: 'Seçilen 0 belgeyi ekle' }).isDisabled(), true);
  await onizlemeKarti().getByRole('button', { name: 'Vazgeç' }).click();
  // Set but never made on disk: named as missing.
  await ciz(firma, BU_YIL - 1);
  await ekran().locator('h2', { hasText: 'belge durumu' }).waitFor();
  assert.deepEqual(await ekran().locator('.eksik-klasorler li').allInnerTexts(), [
    `[KLASÖR BULUNAMADI] Satış faturaları: ${firma.satis_dir}`,
    `[KLASÖR BULUNAMADI] KDV-2 beyanname ve tahakkuk: ${firma.pdf_dir}`,
    `[KLASÖR BULUNAMADI] KDV-1 beyannameleri: ${firma.kdv1_dir}`]);
  assert.equal(await ekran().locator('.belge-kart[data-tur="SATIS"] .soluk').innerText(), 'Klasör bulunamadı');
});

test('a KDV-2 is due only in a month with a withheld purchase', async () => {
  const nak = readFileSync(path.join(VERI, '1_Alis_Faturalari', 'NAK2025000000045.xml'), 'utf8')
    .replace(/<cbc:IssueDate>[^<]*<\/cbc:IssueDate>/, `<cbc:IssueDate>${BU_YIL - 1}-04-08</cbc:IssueDate>`);
  writeFileSync(path.join(firma.alis_dir, 'NAK2025000000045.xml'), nak);
  await ciz(firma, BU_YIL - 1);
  const satir = (ay) => ekran().locator('table.belge-durum tr', { hasText: ay }).locator('td').allInnerTexts();
  await sayfa.waitForFunction(() => /Nisan1/.test(document.querySelector('#deneme-ekrani table.belge-durum tbody tr:nth-child(4)')?.textContent));
  assert.deepEqual(await satir('Nisan'), ['Nisan', '1', '—', 'eksik', 'eksik', 'eksik']);
  assert.deepEqual(await satir('Mart'), ['Mart', '8', '—', '1', 'eksik', 'gerekmez']);
  assert.equal(await ekran().locator('table.belge-durum td.belge-bos[title]').first().getAttribute('title'),
    'Bu ay tevkifatlı alış yok; KDV-2 verilmez.');
});

test('the screen has its own year: the chosen period\'s at first, then that of the documents just added', async () => {
  await ciz(firma, BU_YIL);
  const baslik = () => ekran().locator('.kart h2', { hasText: 'belge durumu' });
  const yil = ekran().getByRole('combobox', { name: 'Belge durumu yılı' });
  await baslik().waitFor();
  assert.equal(await baslik().innerText(), BU_YIL + ' belge durumu');
  assert.equal(await yil.inputValue(), String(BU_YIL));
  const haziran = path.join(kok, 'haziran');
  mkdirSync(haziran, { recursive: true });
  for (let i = 0; i < 2; i++) {
    writeFileSync(path.join(haziran, `h${i}.xml`), tarihli(ALIS, 'HZR' + (BU_YIL - 2) + '00000000' + i, `${BU_YIL - 2}-06-1${i}`));
  }
  await o.sahte('secim', [haziran]);
  await ekran().getByRole('button', { name: 'Klasör seç' }).click();
  await onizlemeKarti().getByRole('button', { name: 'Seçilen 2 belgeyi ekle' }).click();
  await sayfa.locator('#toast-alani .toast.tamam', { hasText: '2 Alış faturası eklendi.' }).waitFor();
  await ekran().locator('.kart h2', { hasText: (BU_YIL - 2) + ' belge durumu' }).waitFor();
  assert.equal(await yil.inputValue(), String(BU_YIL - 2));
  assert.deepEqual(await ekran().locator('table.belge-durum tr', { hasText: 'Haziran' }).locator('td').allInnerTexts(),
    ['Haziran', '2', '—', 'eksik', 'eksik', 'gerekmez']);
  // Another year from the selector; the shell's period stays as it was.
  await yil.selectOption(String(BU_YIL - 1));
  await ekran().locator('.kart h2', { hasText: (BU_YIL - 1) + ' belge durumu' }).waitFor();
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.yil), BU_YIL);
  assert.deepEqual(o.hatalar, []);
});

test('the receipts card says that saved receipts stay in the records and are not in the refund lists', async () => {
  const kart = ekran().locator('.fis-bolumu');
  await kart.waitFor();
  assert.equal(await kart.locator('.fis-iade-notu').innerText(), 'Kaydedilen fişler fotoğraflarıyla birlikte ' +
    'kayıtlarınız için saklanır; iade listelerine aktarılmaz (listeler faturalardan hazırlanır).');
  assert.equal(await kart.locator('.fis-iade-notu').isVisible(), true);
});
