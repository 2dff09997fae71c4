// The refund screen against the real dispatcher: the engine's test company
// registered in the temporary HOME, its March 2025 run with the progress
// lines, the figures and the six documents, and the stored result.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ortamKur, durumBekle, sonundaKapat } from './ortak.mjs';
import { firmaKur, ekranKur } from './iade_firma.mjs';

let o, sayfa, firma;

before(async () => {
  o = await ortamKur();
  firma = firmaKur(o.veri, o.ev);
  sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_iade.js', firma);
});
sonundaKapat(() => o);

test('the run shows its progress lines, the figures and the six documents', async () => {
  assert.match(await sayfa.textContent('#deneme-ekrani'), /Bu dönem henüz hazırlanmadı/);
  assert.match(await sayfa.textContent('#deneme-ekrani'), /Mart 2025 için alış\/satış faturaları/);
  await sayfa.click('button:has-text("Listeleri hazırla")');
  await sayfa.waitForSelector('.toast:has-text("Listeler hazırlandı.")', { timeout: 120000 });
  const gunluk = await sayfa.textContent('pre.gunluk');
  assert.match(gunluk, /^\[İŞLEM BAŞLADI\] Dönem: 2025 \/ 03/);
  // Each line once, in the order the run reported them, all before the answer.
  const sonuc = await sayfa.evaluate(async () => (await import('/js/ekran_iade.js')).sonuclar.get('karacam-makine|2025|3'));
  assert.deepEqual(gunluk.trimEnd().split('\n'), sonuc.gunluk);
  assert.ok(sonuc.gunluk.length >= 10);
  const metin = await sayfa.textContent('#deneme-ekrani');
  assert.match(metin, /Talep edilecek iade9\.750,00 TL/);
  assert.match(metin, /Hazırlık adımları/);
  assert.match(metin, /Kontrol edin|Fark var|Tamam/);
  assert.doesNotMatch(metin, /Bu dönemde fatura bulunamadı/);
  // A notice that does not apply leaves nothing in its place.
  assert.deepEqual(await sayfa.$eval('.sonuc-alani', (k) => [...k.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
    .map((n) => n.data)), []);
  // The test company names a KDV-1 folder that is not there: an attention item.
  const dikkat = await sayfa.$$eval('section.kart:has(h2:text("Dikkat isteyenler")) li.uyari',
    (l) => l.map((li) => [li.querySelector('.rozet').className, li.textContent]));
  const eksik = dikkat.find(([, t]) => t.startsWith('KLASÖR BULUNAMADI'));
  assert.ok(eksik, JSON.stringify(dikkat));
  assert.match(eksik[0], /r-dikkat/);
  assert.equal(eksik[1], 'KLASÖR BULUNAMADI KDV-1 beyannameleri: ' + firma.kdv1_dir);
  const belgeler = await sayfa.$$eval('section.kart:has(h2:text("Hazırlanan belgeler")) tbody tr',
    (s) => s.map((tr) => tr.cells[0].textContent + '|' + tr.cells[2].textContent));
  assert.deepEqual(belgeler, [
    'İndirilecek KDV listesi|İnternet Vergi Dairesi', 'Yüklenilen KDV listesi|Dosyanız',
    'Tevkifatlı satış faturaları listesi|İnternet Vergi Dairesi', 'İade talep dilekçesi|Vergi dairesi',
    'ZAZEVA çözüm raporu|Dosyanız', 'e-Defter 191 mutabakat raporu|Dosyanız',
  ]);
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.ilerleme), null);
  // ORVANTA_GORUNTU=dir keeps a picture of the result for a person to look at.
  if (process.env.ORVANTA_GORUNTU) await sayfa.screenshot({ path: path.join(process.env.ORVANTA_GORUNTU, 'iade.png'), fullPage: true });

  // The deductible list as a tab.
  await sayfa.click('button.sekme:has-text("İndirilecek KDV listesi")');
  assert.ok((await sayfa.$$('.sekme-alani tbody tr')).length > 0);
  // It came as rows of the keys the screen reads, and shows as those rows.
  assert.deepEqual(sonuc.alanlar, ['fatura_no', 'tarih', 'unvan', 'vkn', 'matrah', 'kdv', 'k', 'l', 'm']);
  const [no, tarih, unvan, vkn, , , , , m] = sonuc.ind_satirlar[0];
  const hucreler = await sayfa.$$eval('.sekme-alani tbody tr:first-child td', (l) => l.map((td) => td.textContent));
  const mTl = await sayfa.evaluate(async (m) => (await import('/js/yardimci.js')).tl(m), m);
  assert.deepEqual([hucreler[0], hucreler[1], hucreler[2], hucreler[3], hucreler[8]], [no, tarih, unvan, vkn, mTl]);
  assert.match(await sayfa.textContent('button.sekme:has-text("İndirilecek KDV listesi")'),
    new RegExp(`\\(${sonuc.ind_satirlar.length}\\)`));

  // Another period and back: the stored result, without a new run.
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.ay = 4;
    await window.__ciz();
  });
  assert.match(await sayfa.textContent('#deneme-ekrani'), /Bu dönem henüz hazırlanmadı/);
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.ay = 3;
    await window.__ciz();
  });
  assert.match(await sayfa.textContent('#deneme-ekrani'), /Talep edilecek iade9\.750,00 TL/);
  assert.equal(await sayfa.isHidden('pre.gunluk'), true);
});

test('the offset field: labelled, checked as typed, kept off the record and the run while invalid', async () => {
  await sayfa.evaluate(() => window.__ciz());
  const alan = sayfa.getByLabel('Mahsup tutarı (TL)');
  assert.equal(await alan.inputValue(), '2.500,00');
  const dugme = sayfa.locator('#deneme-ekrani button:text-is("Listeleri hazırla")');
  assert.equal(await dugme.isDisabled(), false);
  const kayitli = () => sayfa.evaluate(async (id) => (await (await import('/js/api.js')).Api.firmalar())
    .find((f) => f.id === id).mahsup_tutari, firma.id);
  for (const yanlis of ['ikibin', '2.500,00x', 'iki bin']) {
    await alan.fill(yanlis);
    // The check asks the engine, so the mark of the previous wrong text may
    // still stand: wait for this text's own note.
    await sayfa.waitForFunction((beklenen) => document.querySelector('#mahsup-notu').textContent === beklenen,
      `Mahsup tutarı geçersiz: '${yanlis}'. Tutarı 2.500,00 biçiminde yazın.`);
    assert.equal(await sayfa.getAttribute('input[name="mahsup_tutari"]', 'aria-invalid'), 'true', yanlis);
    assert.equal(await dugme.isDisabled(), true, yanlis);
    await alan.press('Tab');
  }
  assert.equal(await kayitli(), '2.500,00');
  await alan.fill('3.000,50');
  await sayfa.waitForSelector('input[name="mahsup_tutari"]:not([aria-invalid])');
  await alan.press('Tab');
  await durumBekle(async () => (await kayitli()) === '3.000,50', 'geçerli tutar kaydedilmedi');
  assert.equal(await dugme.isDisabled(), false);
  assert.equal(await sayfa.textContent('#mahsup-notu'), '');
  await alan.fill('2.500,00');
  await alan.press('Tab');
  await durumBekle(async () => (await kayitli()) === '2.500,00', 'tutar geri yazılmadı');
});

test('a month without any invoice writes nothing and says so in place of a result', async () => {
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.ay = 7;
    await window.__ciz();
  });
  await sayfa.click('#deneme-ekrani button:text-is("Listeleri hazırla")');
  await sayfa.waitForSelector('#deneme-ekrani .sonuc-alani .hata-kutu', { timeout: 120000 });
  assert.equal(await sayfa.textContent('#deneme-ekrani .sonuc-alani .hata-kutu'),
    'Bu dönemde fatura bulunamadı; liste ve dilekçe yazılmadı.');
  assert.equal(await sayfa.$('#deneme-ekrani .band'), null);
  assert.equal(existsSync(path.join(firma.cikti_dir, '2025_07')), false);
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.ay = 3;
    await window.__ciz();
  });
});

test('missing settings disable both actions; warnings keep their tags and styles', async () => {
  const r = await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    const onceki = S.firma;
    S.firma = { ...onceki, cikti_dir: '' };
    await window.__ciz();
    const dugme = (ad) => [...document.querySelectorAll('#deneme-ekrani button')].find((b) => b.textContent === ad);
    const sonuc = {
      kutu: document.querySelector('#deneme-ekrani .dikkat-kutu')?.textContent,
      calistir: dugme('Listeleri hazırla').disabled,
      klasor: dugme('Çıktı klasörünü aç').disabled,
    };
    S.firma = onceki;
    const m = await import('/js/ekran_iade.js');
    sonuc.uyarilar = ['[GEK03 - RİSKLİ VKN] 999 satıcısı', '[E-FATURA REDDEDİLDİ]\n  X', 'düz uyarı']
      .map((u) => m.uyariBol(u)).map((u) => [u.etiket, u.mesaj, u.dikkat]);
    sonuc.bilinmeyen = m.BELGELER['7_'];
    return sonuc;
  });
  assert.equal(r.kutu, 'Eksik ayar: çıktı klasörü. Firma ayarlarını aç');
  // The link asks the companies screen for this company's form and writes no setting.
  const ac = await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    const onceki = S.firma;
    S.firma = { ...onceki, cikti_dir: '' };
    await window.__ciz();
    window.__git.length = 0;
    document.querySelector('#deneme-ekrani .dikkat-kutu a').click();
    const sonuc = { git: [...window.__git], acilacak: S.acilacakFirma, ayar: Object.hasOwn(S.ayar, 'firma_ekle_ac') };
    delete S.acilacakFirma;
    window.__git.length = 0;
    S.firma = onceki;
    return sonuc;
  });
  assert.deepEqual(ac, { git: ['firmalar'], acilacak: firma.id, ayar: false });
  assert.equal(r.calistir, true);
  assert.equal(r.klasor, true);
  assert.deepEqual(r.uyarilar, [
    ['GEK03 - RİSKLİ VKN', '999 satıcısı', false],
    ['E-FATURA REDDEDİLDİ', 'X', true],
    ['Uyarı', 'düz uyarı', false],
  ]);
  assert.equal((await sayfa.evaluate(async () => (await import('/js/ekran_iade.js'))
    .uyariBol('[KLASÖR BULUNAMADI] e-Defter: /x'))).dikkat, true);
  assert.equal(r.bilinmeyen, undefined);
});

test('without a company the screen offers to add one', async () => {
  const r = await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    const onceki = S.firma;
    S.firma = null;
    await window.__ciz();
    const metin = document.getElementById('deneme-ekrani').textContent;
    [...document.querySelectorAll('#deneme-ekrani button')].find((b) => b.textContent === 'Firma ekle').click();
    S.firma = onceki;
    return { metin, git: window.__git, ayar: S.ayar.firma_ekle_ac };
  });
  assert.match(r.metin, /Önce bir firma ekleyin/);
  assert.deepEqual(r.git, ['firmalar']);
  assert.equal(r.ayar, true);
  assert.deepEqual(o.hatalar, []);
});
