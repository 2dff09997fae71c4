// The receipts card of the documents screen against the real program and the
// stand-in backend, the photo picker answered by the test transport's
// stand-in dialogs: photos read one after the other and made smaller, the
// check card with its confidence badge, amounts typed the Turkish way, the
// saved list with its photos and deletion, and the phone upload with its QR
// code, its poll and its end, on Playwright's clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  ARKA_UC_ANAHTARI, arkaUcBaslat, durumBekle, duzBicimler, ortamKur, saatiDurdur, tarayiciKapat, tutarHucreleri,
} from './ortak.mjs';
import { ekranKur } from './iade_firma.mjs';

let arka, o, sayfa, firma;
const FOTO = path.join('/tmp', 'fis-' + process.pid);

// Width and height from a JPEG's frame header.
function jpegBoyutu(base64) {
  const b = Buffer.from(base64, 'base64');
  for (let i = 2; i + 9 < b.length;) {
    if (b[i] !== 0xFF) return null;
    const m = b[i + 1];
    if (m >= 0xC0 && m <= 0xCF && m !== 0xC4 && m !== 0xC8 && m !== 0xCC) {
      return [b.readUInt16BE(i + 7), b.readUInt16BE(i + 5)];
    }
    i += 2 + b.readUInt16BE(i + 2);
  }
  return null;
}

const okumalar = async () => (await arka.kontrol('/_test/istekler')).filter((i) => i.yol === '/functions/v1/fis-oku');
const yoklamalar = async () => (await arka.kontrol('/_test/istekler'))
  .filter((i) => i.yol === '/rest/v1/rpc/telefon_fisleri_al').length;

before(async () => {
  arka = await arkaUcBaslat();
  await arka.kontrol('/_test/kullanici', { email: 'ali.veli@ornek.com.tr', password: 'gizli-parola-1', buro: 'Ak Mali' });
  // The browser's language as C.UTF-8 gives it: dates must not follow it.
  o = await ortamKur({ ortam: { ORVANTA_ARKA_UC_ADRESI: arka.adres, ORVANTA_ARKA_UC_ANAHTARI: ARKA_UC_ANAHTARI },
    dil: 'en-US' });
  const kok = path.join(o.ev, 'Belgeler', 'Firma');
  firma = { id: 'karacam-makine', unvan: 'KARAÇAM MAKİNE', vkn: '4810273659', alis_dir: kok + '/1_Alis' };
  const k = path.join(o.veri, 'firmalar', firma.id);
  mkdirSync(k, { recursive: true });
  writeFileSync(path.join(k, 'firma.json'), JSON.stringify(firma));
  sayfa = await o.sayfaAc();
  const giris = await sayfa.evaluate(async () => {
    const { cagri } = await import('/js/api.js');
    return cagri('giris_yap', { eposta: 'ali.veli@ornek.com.tr', parola: 'gizli-parola-1' });
  });
  assert.equal(giris.giris, true);
  // Photos drawn in the page: 1200 x 900 and 4000 x 3000, and one that is no image.
  mkdirSync(FOTO, { recursive: true });
  const resimler = await sayfa.evaluate(() => [[1200, 900], [4000, 3000]].map(([g, y]) => {
    const t = document.createElement('canvas');
    t.width = g;
    t.height = y;
    const c = t.getContext('2d');
    c.fillStyle = '#d0d8e0';
    c.fillRect(0, 0, g, y);
    c.fillStyle = '#203040';
    c.fillRect(g / 4, y / 4, g / 2, y / 8);
    return t.toDataURL('image/jpeg', 0.9).split(',')[1];
  }));
  writeFileSync(path.join(FOTO, 'kucuk.jpg'), Buffer.from(resimler[0], 'base64'));
  writeFileSync(path.join(FOTO, 'bozuk.jpg'), 'bu bir resim değil');
  writeFileSync(path.join(FOTO, 'buyuk.jpg'), Buffer.from(resimler[1], 'base64'));
  await ekranKur(sayfa, '/js/ekran_belgeler.js', firma);
  await sayfa.locator('.fis-liste p.soluk').waitFor();
});
after(async () => {
  await o?.kapat();
  arka?.cocuk.kill();
  await tarayiciKapat();
});

const bolum = () => sayfa.locator('.fis-bolumu');
const kartlar = () => bolum().locator('.fis-kart');

test('totals typed the Turkish way: with a comma the points group thousands, without one only before three digits', async () => {
  const durumlar = [['1.234,56', 1234.56], ['12.50', 12.5], ['1.500', 1500], ['1.234.567', 1234567], ['1,5', 1.5],
    ['1.2345', 1.2345], [' 12 TL ', 12], ['1,234.56', 1.23456], ['abc', 0], ['', 0], ['1,2,3', 0], ['-5', -5]];
  const gelen = await sayfa.evaluate(async (d) => {
    const { tlSayisi } = await import('/js/fis_arayuz.js');
    return d.map(([m]) => tlSayisi(m));
  }, durumlar);
  assert.deepEqual(gelen, durumlar.map(([, n]) => n));
});

test('amounts read by the engine\'s own rule: several points only as three-digit groups; the engine refuses the same texts', async () => {
  const G = (m) => ({ hata: 'Geçersiz tutar: ' + m });
  const durumlar = [
    ['1.2.3', G('1.2.3')], ['1.234.567', 1234567], ['1.234.56', G('1.234.56')], ['1..234', G('1..234')],
    ['1.234.', G('1.234.')], ['.123.456', 123456], ['12.345.678,9', 12345678.9], ['1,2,3', G('1.2.3')],
    ['1.234,56 TL', 1234.56], ['12.50', 12.5], ['1.500', 1500], ['1.2345', 1.2345], ['5.', 5], ['+,5', 0.5],
    ['-5', -5], ['-', G('-')], ['1 234,5', 1234.5], ['1_000', G('1_000')], ['abc', G('abc')], ['TTLL', G('TL')],
    // One point before three characters groups thousands whatever they are; counted in bytes as the engine does.
    ['1.abc', G('1abc')], ['1.2e3', 12000], ['1.5ş', G('15ş')], ['2e-3', 0.002], ['1e-29', G('1e-29')],
    ['0e-29', G('0e-29')], ['1e28', 1e28], ['1e29', G('1e29')], ['1e5e3', G('1e5e3')],
    // The engine's decimals hold 96 bits; a half rounds to even at the edge.
    ['79228162514264337593543950335', 79228162514264337593543950335],
    ['79228162514264337593543950336', G('79228162514264337593543950336')],
    ['79228162514264337593543950334,5', 79228162514264337593543950334.5],
    ['79228162514264337593543950335,5', G('79228162514264337593543950335.5')],
    ['', null], ['  TL ', null], ['\t', null], ['\u00A012\u00A0', 12], ['12\tTL', 12], ['\uFEFF12', G('\uFEFF12')],
  ];
  const gelen = await sayfa.evaluate(async (d) => {
    const { tlTutarOku } = await import('/js/yardimci.js');
    const { cagri } = await import('/js/api.js');
    const sonuc = [];
    for (const [m] of d) {
      let bizim;
      try { bizim = tlTutarOku(m); } catch (e) { bizim = { hata: e.message }; }
      sonuc.push([bizim, await cagri('tutar_gecerli_mi', { metin: m })]);
    }
    return sonuc;
  }, durumlar);
  for (const [i, [m, beklenen]] of durumlar.entries()) {
    assert.deepEqual(gelen[i][0], beklenen, JSON.stringify(m));
    assert.equal(gelen[i][1], !(beklenen && beklenen.hata), 'motor: ' + JSON.stringify(m));
  }
});

test('three photos read in turn, the second failing; reduced sizes; confidence badges; Turkish amounts saved', async () => {
  assert.equal(await bolum().locator('h2').innerText(), 'Fiş ve makbuzlar (OCR)');
  assert.equal(await bolum().locator('.fis-liste').innerText(), 'Henüz kayıtlı fiş yok. Fotoğraf seçin ya da telefondan çekin.');
  const sonuc = (guven) => ({ tarih: '2025-03-14', belge_turu: 'YEMEK', satici_unvan: '<b>Deniz</b> Lokantası',
    toplam: 480.5, kdv_ozeti: [{ kdv: 40 }, { kdv: 'x' }, { kdv: 0.04 }], guven, uyarilar: ['Tarih soluk'],
    kalemler: [{ ad: 'Menü', miktar: 2, birim: 'AD', tutar: 480.5, kdv_orani: 10 },
      { ad: 'Motorin', miktar: 30.5, birim: 'LT', tutar: 1500.5, kdv_orani: 20 }] });
  await arka.kontrol('/_test/fis', { yanitlar: [{ durum: 200, govde: { sonuc: sonuc(0.79) } },
    { durum: 200, govde: { sonuc: sonuc(0.8) } }] });
  await o.sahte('secim', ['kucuk.jpg', 'bozuk.jpg', 'buyuk.jpg'].map((a) => path.join(FOTO, a)));
  await bolum().getByRole('button', { name: 'Fotoğraf seç' }).click();
  await sayfa.waitForFunction(() => document.querySelectorAll('.fis-kart').length === 2);
  // Newest on top: the large photo's card, the failed one, the small photo's card.
  const kuyruk = await bolum().locator('.fis-kuyruk > *').evaluateAll((l) => l.map((e) => e.className));
  assert.deepEqual(kuyruk, ['kart fis-kart', 'hata-kutu', 'kart fis-kart']);
  assert.equal(await bolum().locator('.fis-kuyruk .hata-kutu').innerText(), 'bozuk.jpg okunamadı; fotoğrafı yeniden seçin.');
  const giden = await okumalar();
  assert.deepEqual(giden.map((i) => jpegBoyutu(i.govde.goruntu)), [[1200, 900], [1800, 1350]]);
  assert.deepEqual(giden.map((i) => i.govde.tip), ['image/jpeg', 'image/jpeg']);

  const kucuk = kartlar().nth(1);
  const buyuk = kartlar().nth(0);
  assert.equal(await kucuk.locator('.rozet').innerText(), 'Okuma güveni %79');
  assert.match(await kucuk.locator('.rozet').getAttribute('class'), /r-dikkat/);
  assert.equal(await buyuk.locator('.rozet').innerText(), 'Okuma güveni %80');
  assert.match(await buyuk.locator('.rozet').getAttribute('class'), /r-tamam/);
  assert.equal(await kucuk.getByLabel('Satıcı', { exact: true }).inputValue(), '<b>Deniz</b> Lokantası');
  assert.equal(await kucuk.getByLabel('Tarih', { exact: true }).inputValue(), '14.03.2025');
  assert.equal(await kucuk.getByLabel('Belge türü').inputValue(), 'YEMEK');
  assert.equal(await kucuk.getByLabel('Toplam', { exact: true }).inputValue(), '480,50');
  assert.equal(await kucuk.getByLabel('KDV', { exact: true }).inputValue(), '40,04');
  assert.equal(await kucuk.locator('.dikkat-kutu').innerText(), 'Tarih soluk');
  assert.equal(await kucuk.locator('small.soluk').innerText(),
    'Kalemler: Menü 2 AD (480,50 TL, %10) · Motorin 30,5 LT (1.500,50 TL, %20)');
  // Every amount and quantity of the card in the form the office reads and types.
  assert.deepEqual(duzBicimler(await kucuk.innerText(), await tutarHucreleri(sayfa, '.fis-kart')), []);
  assert.equal(await kucuk.locator('b').filter({ hasText: 'Deniz' }).count(), 0);

  await kucuk.getByLabel('Toplam', { exact: true }).fill('1.234,56');
  await kucuk.getByRole('button', { name: 'Onayla ve kaydet' }).click();
  await sayfa.locator('#toast-alani .toast.tamam', { hasText: 'Fiş kaydedildi.' }).waitFor();
  await bolum().locator('.fis-liste b', { hasText: 'Kayıtlı fişler (1)' }).waitFor();
  assert.match(await bolum().locator('.fis-liste').innerText(), /Toplam 1\.234,56 TL/);
  await buyuk.getByLabel('Toplam', { exact: true }).fill('12.50');
  await buyuk.getByRole('button', { name: 'Onayla ve kaydet' }).click();
  await bolum().locator('.fis-liste b', { hasText: 'Kayıtlı fişler (2)' }).waitFor();
  assert.match(await bolum().locator('.fis-liste').innerText(), /Toplam 1\.247,06 TL/);
  assert.equal(await kartlar().count(), 0);
  const kayitli = await sayfa.evaluate(async (id) => (await (await import('/js/api.js')).Api.fisListesi(id)).fisler, firma.id);
  assert.deepEqual(kayitli.map((f) => [f.kayit.toplam, f.kayit.kdv_toplam, f.kayit.belge_turu, f.kayit.guven]).sort(),
    [[12.5, 40.04, 'YEMEK', 0.8], [1234.56, 40.04, 'YEMEK', 0.79]]);
  assert.ok(kayitli.every((f) => typeof f.resim === 'string' && f.resim.endsWith('.jpg')));

  // A row opens its photo; both rows deleted in table order.
  const satirlar = bolum().locator('.fis-liste tbody tr');
  assert.match(await satirlar.first().innerText(), /<b>Deniz<\/b> Lokantası/);
  await satirlar.first().dblclick();
  await durumBekle(async () => (await o.sahte('acilanlar')).length > 0, 'fotoğraf açılmadı');
  const acilan = await o.sahte('acilanlar');
  assert.equal(acilan.length, 1);
  assert.match(acilan[0], /^ac:.*7_Fisler\/2025-03\/2025-03-14_.*\.jpg$/);
  await satirlar.first().click();
  await satirlar.nth(1).click({ modifiers: ['Control'] });
  await satirlar.nth(1).click({ button: 'right' });
  await sayfa.getByRole('menuitem', { name: 'Sil (2 fiş)' }).click();
  await sayfa.locator('#toast-alani .toast.tamam', { hasText: 'Silindi.' }).waitFor();
  await bolum().locator('.fis-liste p.soluk', { hasText: 'Henüz kayıtlı fiş yok.' }).waitFor();
  assert.deepEqual(o.hatalar, []);
});

test('a cancelled picker, an unknown kind, the store refusing a card, a receipt without a photo, a delete that stops', async () => {
  const once = (await okumalar()).length;
  await arka.kontrol('/_test/fis', { yanitlar: [{ durum: 200, govde: { sonuc: { belge_turu: 'BILINMEZ', toplam: 250,
    satici_unvan: 'Kırtasiye Dünyası', guven: 'yüksek' } } }] });
  await o.sahte('secim', null);
  await bolum().getByRole('button', { name: 'Fotoğraf seç' }).click();
  await o.sahte('secim', [path.join(FOTO, 'kucuk.jpg')]);
  await bolum().getByRole('button', { name: 'Fotoğraf seç' }).click();
  await kartlar().first().waitFor();
  // The earlier photo's error box stays until the section is left.
  const kuyruk = await bolum().locator('.fis-kuyruk > *').evaluateAll((l) => l.map((e) => e.className));
  assert.deepEqual(kuyruk, ['kart fis-kart', 'hata-kutu']);
  assert.equal((await okumalar()).length, once + 1);

  const kart = kartlar().first();
  assert.equal(await kart.getByLabel('Belge türü').inputValue(), 'AKARYAKIT');
  assert.equal(await kart.getByLabel('Tarih', { exact: true }).inputValue(), '');
  assert.equal(await kart.locator('.rozet').innerText(), 'Okuma güveni %0');
  const kaydet = kart.getByRole('button', { name: 'Onayla ve kaydet' });
  const reddedildi = async (mesaj) => {
    await kaydet.click();
    await sayfa.locator('#toast-alani .toast.hata', { hasText: mesaj }).waitFor();
    await durumBekle(async () => kaydet.isEnabled(), 'düğme yeniden açılmadı');
    assert.equal(await kartlar().count(), 1);
  };
  await reddedildi('Fiş tarihi gerekli (GG.AA.YYYY).');
  await kart.getByLabel('Tarih', { exact: true }).fill('02.05.2025');
  // A total that does not read is named under its field and never saved; zero goes to the store, which refuses it.
  await kart.getByLabel('Toplam', { exact: true }).fill('abc');
  await reddedildi('Geçersiz tutar: abc. Tutarı 1.234,56 biçiminde yazın.');
  await kart.getByLabel('Toplam', { exact: true }).fill('0');
  await reddedildi('Fiş toplamı sıfırdan büyük olmalı.');
  await kart.getByLabel('Toplam', { exact: true }).fill('250');
  // "1.2.3" is no amount: marked and named under the field as typed, refused on saving; a good text clears it.
  const kdv = kart.getByLabel('KDV', { exact: true });
  const kdvNotu = kart.locator('#' + await kdv.getAttribute('aria-describedby'));
  await kdv.fill('1.2.3');
  assert.equal(await kdv.getAttribute('aria-invalid'), 'true');
  assert.equal(await kdvNotu.innerText(), 'Geçersiz tutar: 1.2.3. Tutarı 1.234,56 biçiminde yazın.');
  await reddedildi('Geçersiz tutar: 1.2.3. Tutarı 1.234,56 biçiminde yazın.');
  await kdv.fill('1.234.56');
  assert.equal(await kdvNotu.innerText(), 'Geçersiz tutar: 1.234.56. Tutarı 1.234,56 biçiminde yazın.');
  await kdv.fill('37.50');
  assert.equal(await kdv.getAttribute('aria-invalid'), null);
  assert.equal(await kdvNotu.innerText(), '');

  // A receipt put in the folder by hand, without a photo, lists after the save.
  const elle = path.join(o.ev, 'Belgeler', 'Firma', '7_Fisler', '2025-01', 'elle.json');
  mkdirSync(path.dirname(elle), { recursive: true });
  writeFileSync(elle, JSON.stringify({ tarih: '2025-01-10', toplam: 10, belge_turu: 'NOTER' }));
  await kaydet.click();
  await bolum().locator('.fis-liste b', { hasText: 'Kayıtlı fişler (2)' }).waitFor();
  const satirlar = bolum().locator('.fis-liste tbody tr');
  assert.match(await satirlar.first().innerText(), /^02\.05\.2025\tAkaryakıt\tKırtasiye Dünyası/);
  assert.match(await satirlar.nth(1).innerText(), /^10\.01\.2025\tNoter \/ harç/);
  await satirlar.nth(1).click({ button: 'right' });
  assert.equal(await sayfa.getByRole('menuitem', { name: 'Fotoğrafı aç' }).isDisabled(), true);
  await sayfa.keyboard.press('Escape');
  const kayitli = (await sayfa.evaluate(async (id) => (await import('/js/api.js')).Api.fisListesi(id), firma.id)).fisler;
  assert.equal(kayitli[0].kayit.belge_turu, 'AKARYAKIT');
  assert.deepEqual([kayitli[0].kayit.toplam, kayitli[0].kayit.kdv_toplam], [250, 37.5]);

  // The second of two cannot be deleted: the first is gone, the list stays as it was.
  rmSync(elle);
  await satirlar.first().click();
  await satirlar.nth(1).click({ modifiers: ['Shift'] });
  await satirlar.nth(1).click({ button: 'right' });
  await sayfa.getByRole('menuitem', { name: 'Sil (2 fiş)' }).click();
  await sayfa.locator('#toast-alani .toast.hata', { hasText: 'Dosya bulunamadı.' }).waitFor();
  assert.equal(existsSync(kayitli[0].yol), false);
  assert.equal(existsSync(kayitli[0].resim), false);
  assert.equal(await satirlar.count(), 2);

  // The bridge logged the refusals, but neither a photo nor the session's token.
  const gunluk = o.gunluk().join('\n');
  assert.match(gunluk, /komut fis_kaydet: Fiş tarihi gerekli/);
  const istekler = await okumalar();
  const belirtec = istekler.at(-1).basliklar.authorization.slice('Bearer '.length);
  assert.ok(belirtec.length > 10);
  assert.equal(gunluk.includes(belirtec), false);
  assert.equal(istekler.some((i) => gunluk.includes(i.govde.goruntu.slice(100, 160))), false);
  assert.deepEqual(o.hatalar, []);
});

test('a reply that is no reading names the file in Turkish; the date is read and typed day.month.year', async () => {
  await arka.kontrol('/_test/fis', { yanitlar: [{ durum: 200, ham: '<html>bakımda</html>' },
    { durum: 500, govde: { hata: 'Internal Server Error' } },
    { durum: 200, govde: { sonuc: { tarih: '2024-02-29', toplam: 100, belge_turu: 'NOTER', satici_unvan: 'Noter' } } }] });
  const kartlarOnce = await kartlar().count();
  await o.sahte('secim', [path.join(FOTO, 'kucuk.jpg'), path.join(FOTO, 'kucuk.jpg'), path.join(FOTO, 'buyuk.jpg')]);
  await bolum().getByRole('button', { name: 'Fotoğraf seç' }).click();
  await bolum().locator('.fis-kuyruk .hata-kutu', { hasText: 'kucuk.jpg: fiş okunamadı; fotoğrafı yeniden deneyin.' })
    .waitFor();
  // A failing server's own words never reach the card: ours do, with the status.
  await bolum().locator('.fis-kuyruk .hata-kutu',
    { hasText: 'kucuk.jpg: Sunucu şu an yanıt veremiyor (500); biraz sonra yeniden deneyin.' }).waitFor();
  assert.equal(await bolum().locator('.fis-kuyruk .hata-kutu', { hasText: 'Internal' }).count(), 0);
  await durumBekle(async () => (await kartlar().count()) === kartlarOnce + 1, 'ikinci fotoğrafın kartı gelmedi');
  const kart = kartlar().first();
  const tarih = kart.getByLabel('Tarih', { exact: true });
  assert.deepEqual([await tarih.inputValue(), await tarih.getAttribute('type'), await tarih.getAttribute('placeholder')],
    ['29.02.2024', 'text', 'GG.AA.YYYY']);
  const not = kart.locator('#' + await tarih.getAttribute('aria-describedby'));
  const yanlis = (t) => `Geçersiz tarih: ${t}. Tarihi GG.AA.YYYY biçiminde yazın.`;
  // Typed as on the receipt: one-digit days and months, "/" or "-" between the parts.
  const durumlar = [
    ['14.03.2025', ''], [' 01.01.2026 ', ''], ['29.02.2024', ''], ['', ''], ['14.3.2025', ''], ['14/03/2025', ''],
    ['5-3-2025', ''], ['1/2/2024', ''],
    ['03/14/2025', yanlis('03/14/2025')], ['2025-03-14', yanlis('2025-03-14')], ['31.04.2025', yanlis('31.04.2025')],
    ['29.02.2025', yanlis('29.02.2025')], ['14.03/2025', yanlis('14.03/2025')], ['14.03.25', yanlis('14.03.25')],
    ['14.13.2025', yanlis('14.13.2025')],
  ];
  for (const [yazilan, beklenen] of durumlar) {
    await tarih.fill(yazilan);
    assert.equal(await not.innerText(), beklenen, JSON.stringify(yazilan));
    assert.equal(await tarih.getAttribute('aria-invalid'), beklenen ? 'true' : null, JSON.stringify(yazilan));
  }
  // A date that does not read is never sent; a good one is stored year-month-day and listed day.month.year.
  const kayitlar = () => o.gunluk().filter((s) => s.includes('komut fis_kaydet')).length;
  const once = kayitlar();
  const kaydet = kart.getByRole('button', { name: 'Onayla ve kaydet' });
  await kaydet.click();
  await sayfa.locator('#toast-alani .toast.hata', { hasText: yanlis('14.13.2025') }).waitFor();
  assert.equal(await kaydet.isEnabled(), true);
  await tarih.fill('29/2/2024');
  const bekleyenKart = await kartlar().count() > 1;
  await kaydet.click();
  await bolum().locator('.fis-liste tbody tr', { hasText: '29.02.2024' }).waitFor();
  // The saved card took the focus with it: it goes to the next card waiting, else to the photo button.
  assert.equal(await sayfa.evaluate(() => {
    const a = document.activeElement;
    return a.matches('.fis-kart input') ? 'kart' : a.textContent.trim() === 'Fotoğraf seç' ? 'dugme' : a.tagName;
  }), bekleyenKart ? 'kart' : 'dugme');
  const kayitli = (await sayfa.evaluate(async (id) => (await import('/js/api.js')).Api.fisListesi(id), firma.id)).fisler;
  assert.ok(kayitli.some((f) => f.kayit.tarih === '2024-02-29' && f.kayit.satici_unvan === 'Noter'));
  assert.equal(kayitlar(), once);
  assert.deepEqual(o.hatalar, []);
});

test('a photo of real detail crosses the bridge both ways, a FIFO among the photos answers at once, a huge stored total reads as money', async () => {
  // Noise at 2400 x 1800 does not shrink in JPEG: its reduced form is
  // several hundred kilobytes, far past what the bridge used to let through.
  const ayrintili = await sayfa.evaluate(() => {
    const t = document.createElement('canvas');
    t.width = 2400;
    t.height = 1800;
    const c = t.getContext('2d');
    const v = c.createImageData(2400, 1800);
    let x = 12345;
    for (let i = 0; i < v.data.length; i++) {
      x = (x * 1103515245 + 12345) >>> 0;
      v.data[i] = (i & 3) === 3 ? 255 : x >>> 24;
    }
    c.putImageData(v, 0, 0);
    return t.toDataURL('image/jpeg', 0.9).split(',')[1];
  });
  writeFileSync(path.join(FOTO, 'ayrintili.jpg'), Buffer.from(ayrintili, 'base64'));
  const boru = path.join(FOTO, 'boru.jpg');
  rmSync(boru, { force: true });
  assert.equal(spawnSync('mkfifo', [boru]).status, 0);
  const once = (await okumalar()).length;
  await arka.kontrol('/_test/fis', { yanitlar: [{ durum: 200, govde: { sonuc: { tarih: '2025-06-03', toplam: 75,
    satici_unvan: 'Ayrıntı Kırtasiye', guven: 0.9 } } }] });
  await o.sahte('secim', [boru, path.join(FOTO, 'ayrintili.jpg')]);
  await bolum().getByRole('button', { name: 'Fotoğraf seç' }).click();
  assert.equal(await kartlar().count(), 0);
  const kart = kartlar().first();
  await kart.waitFor();
  assert.equal(await kart.getByLabel('Satıcı', { exact: true }).inputValue(), 'Ayrıntı Kırtasiye');
  await bolum().locator('.fis-kuyruk .hata-kutu', { hasText: 'boru.jpg' }).waitFor();
  assert.equal(await bolum().locator('.fis-kuyruk .hata-kutu', { hasText: 'boru.jpg' }).innerText(),
    'boru.jpg: normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı.');
  const giden = (await okumalar()).slice(once);
  assert.equal(giden.length, 1);
  assert.deepEqual(jpegBoyutu(giden[0].govde.goruntu), [1800, 1350]);
  assert.ok(giden[0].govde.goruntu.length > 300 * 1024, 'küçültülmüş fotoğraf: ' + giden[0].govde.goruntu.length);
  await kart.getByRole('button', { name: 'Onayla ve kaydet' }).click();
  // The card goes once the store has the receipt with its photo.
  await durumBekle(async () => (await kartlar().count()) === 0, 'fiş kaydedilmedi');
  const kayitli = (await sayfa.evaluate(async (id) => (await import('/js/api.js')).Api.fisListesi(id), firma.id)).fisler;
  const bu = kayitli.find((f) => f.kayit.satici_unvan === 'Ayrıntı Kırtasiye');
  assert.ok(bu, JSON.stringify(kayitli.map((f) => f.kayit)));
  assert.equal(Buffer.from(giden[0].govde.goruntu, 'base64').equals(readFileSync(bu.resim)), true);

  // A total stored by another hand, far beyond any receipt, in Turkish money form.
  const elle = path.join(o.ev, 'Belgeler', 'Firma', '7_Fisler', '2025-02', 'dev.json');
  mkdirSync(path.dirname(elle), { recursive: true });
  writeFileSync(elle, '{"tarih": "2025-02-01", "toplam": 1e22, "kdv_toplam": 1.5e21}');
  await sayfa.evaluate(async () => { await window.__ciz(); });
  const satir = bolum().locator('.fis-liste tbody tr', { hasText: '01.02.2025' });
  await satir.waitFor();
  const hucreler = await satir.locator('td').allInnerTexts();
  assert.ok(hucreler.includes('10.000.000.000.000.000.000.000,00'), hucreler.join(' | '));
  assert.ok(hucreler.includes('1.500.000.000.000.000.000.000,00'), hucreler.join(' | '));
  assert.doesNotMatch(await bolum().locator('.fis-liste').innerText(), /e\+/);
  rmSync(elle);
  rmSync(boru);
  assert.deepEqual(o.hatalar, []);
});

test('the phone upload: a QR code of the page address and the code, a reading within one poll, the end', async () => {
  // The page's time stands still from here; the test moves it.
  await sayfa.clock.install();
  await saatiDurdur(sayfa);
  await bolum().getByRole('button', { name: 'Telefondan çek (QR)' }).click();
  const pencere = sayfa.getByRole('dialog', { name: 'Telefondan fiş yükle' });
  await pencere.waitFor();
  const qr = pencere.getByRole('img', { name: 'Telefonla okutulacak QR kod' });
  await sayfa.waitForFunction(() => document.querySelector('img.fis-qr')?.complete);
  const resim = path.join(FOTO, 'qr.png');
  await qr.screenshot({ path: resim });
  const z = spawnSync('zbarimg', ['--raw', '-q', resim], { encoding: 'utf8' });
  assert.equal(z.status, 0, 'zbarimg: ' + z.stderr);
  const adres = z.stdout.trim();
  const sayfaAdresi = await sayfa.evaluate(async () => (await import('/js/yapi.js')).TELEFON_SAYFASI);
  assert.ok(adres.startsWith(sayfaAdresi + '#'), adres);
  const kod = adres.slice(sayfaAdresi.length + 1);
  assert.match(kod, /^[A-Z0-9]{8}$/);

  const foto = await sayfa.evaluate(() => {
    const t = document.createElement('canvas');
    t.width = 60;
    t.height = 80;
    return t.toDataURL('image/jpeg').split(',')[1];
  });
  await arka.kontrol('/_test/telefon/' + kod, [
    { sonuc: { satici_unvan: 'Yol Petrol', toplam: 900, guven: 0.95 }, goruntu: foto },
    { hata: 'OKUNAMADI_X: Fiş bulanık çıktı.' },
  ]);
  assert.equal(await yoklamalar(), 0);
  await sayfa.clock.runFor(2500);
  await sayfa.locator('#toast-alani .toast.tamam', { hasText: 'Telefondan fiş geldi: Yol Petrol' }).waitFor();
  await sayfa.locator('#toast-alani .toast.hata', { hasText: 'Telefondan gelen fiş okunamadı: Fiş bulanık çıktı.' }).waitFor();
  // The page's clock stands still while the stand-in's runs on: a slow start may round up a minute.
  assert.match(await pencere.locator('.fis-geri-sayim').innerText(), /^Bağlantı 2[01] dakika daha geçerli\.$/);
  assert.equal(await kartlar().count(), 1);
  assert.equal(await kartlar().first().getByLabel('Satıcı', { exact: true }).inputValue(), 'Yol Petrol');
  assert.equal(await yoklamalar(), 1);

  // Past the end: the line says so and no poll goes out any more.
  await sayfa.clock.fastForward('21:00');
  await pencere.locator('.fis-geri-sayim', { hasText: 'Süre doldu — yeni QR açın.' }).waitFor();
  const sonra = await yoklamalar();
  await sayfa.clock.runFor(10000);
  assert.equal(await yoklamalar(), sonra);
  await pencere.getByRole('button', { name: 'Kapat (bağlantı açık kalır)' }).click();
  assert.equal(await sayfa.locator('#toast-alani .toast', { hasText: 'Telefon bağlantısı açık' }).count(), 0);
  assert.deepEqual(o.hatalar, []);
});
