// The companies form keeps what was typed: leaving it with unsaved edits by
// the menu, another company, another period or closing the window asks
// "Kaydet / Kaydetme / Vazgeç" (Enter saves, Escape stays); leaving it
// unchanged asks nothing. And one masked form of a tax number everywhere.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { girisliSayfaAc, ortamKur, sonundaKapat } from './ortak.mjs';

const SORU = 'Kaydedilmemiş değişiklikler var. Kaydetmeden çıkılsın mı?';
const MIMAR = { id: 'mimar', unvan: 'Mimar Ofisi', vkn: '3690011407', iade_turu: 'NAKDEN' };
const NAKLIYE = { id: 'nakliye', unvan: 'Yol Nakliyat', vkn: '48102736591', iade_turu: 'MAHSUBEN' };

let o, sayfa;
before(async () => {
  o = await ortamKur();
  for (const f of [MIMAR, NAKLIYE]) {
    mkdirSync(path.join(o.veri, 'firmalar', f.id), { recursive: true });
    writeFileSync(path.join(o.veri, 'firmalar', f.id, 'firma.json'), JSON.stringify(f));
  }
  sayfa = await girisliSayfaAc(o, { ayar_oku: { ay: 6, yil: 2025, son_firma: MIMAR.id, ekran: 'firmalar' } });
});
sonundaKapat(() => o);

const kayit = (id) => JSON.parse(readFileSync(path.join(o.veri, 'firmalar', id, 'firma.json'), 'utf8'));
const soru = () => sayfa.getByRole('dialog', { name: 'Kaydedilmemiş değişiklikler' });
const ekran = () => sayfa.evaluate(async () => (await import('/js/durum.js')).S.ekran);
const alanlar = () => sayfa.evaluate(() => [document.querySelector('textarea[name="riskli_vkn_str"]')?.value ?? null,
  document.querySelector('input[name="mahsup_tutari"]')?.value ?? null]);

// The company's form from the list, with the two settings typed in.
async function formuDoldur(f) {
  await sayfa.click('nav.menu a[data-ekran="firmalar"]');
  await sayfa.click(`#icerik tr[data-firma="${f.id}"] button:has-text("Ayarlar")`);
  await sayfa.locator('textarea[name="riskli_vkn_str"]').fill('1112223334, 5556667778');
  await sayfa.locator('input[name="mahsup_tutari"]').fill('12500');
}

test('the menu asks before the edits go: Escape stays with them, "Kaydetme" drops them; an unchanged form asks nothing', async () => {
  await sayfa.click('nav.menu a[data-ekran="firmalar"]');
  await sayfa.click(`#icerik tr[data-firma="${MIMAR.id}"] button:has-text("Ayarlar")`);
  await sayfa.locator('textarea[name="riskli_vkn_str"]').waitFor();
  await sayfa.click('nav.menu a[data-ekran="faturalar"]');
  await sayfa.locator('#icerik h1', { hasText: 'Faturalar' }).waitFor();
  assert.equal(await soru().count(), 0);

  await formuDoldur(MIMAR);
  await sayfa.click('nav.menu a[data-ekran="faturalar"]');
  await soru().waitFor();
  assert.equal(await soru().locator('.modal-govde').innerText(), SORU);
  assert.deepEqual(await soru().locator('.modal-alt button').allInnerTexts(), ['Vazgeç', 'Kaydetme', 'Kaydet']);
  assert.equal(await sayfa.evaluate(() => document.activeElement.textContent), 'Kaydet');
  await sayfa.keyboard.press('Escape');
  await soru().waitFor({ state: 'detached' });
  assert.equal(await ekran(), 'firmalar');
  assert.deepEqual(await alanlar(), ['1112223334, 5556667778', '12500']);

  await sayfa.click('nav.menu a[data-ekran="faturalar"]');
  await soru().getByRole('button', { name: 'Kaydetme', exact: true }).click();
  await sayfa.locator('#icerik h1', { hasText: 'Faturalar' }).waitFor();
  assert.equal(await ekran(), 'faturalar');
  assert.equal(kayit(MIMAR.id).riskli_vkn_str ?? '', '');
  assert.deepEqual(o.hatalar, []);
});

test('another company from the picker asks; Enter saves the form, then the other company is chosen', async () => {
  await formuDoldur(MIMAR);
  await sayfa.click('#firma-dugme');
  await sayfa.click(`.modal [data-firma="${NAKLIYE.id}"]`);
  await soru().waitFor();
  await sayfa.keyboard.press('Enter');
  await sayfa.waitForFunction(() => document.getElementById('firma-dugme').textContent.includes('Yol Nakliyat'));
  const k = kayit(MIMAR.id);
  assert.equal(k.riskli_vkn_str, '1112223334, 5556667778');
  assert.equal(k.mahsup_tutari, '12500');
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.firma.id), NAKLIYE.id);
  assert.equal(await soru().count(), 0);
  assert.deepEqual(o.hatalar, []);
});

test('another period asks; "Vazgeç" keeps the period and the edits', async () => {
  await formuDoldur(NAKLIYE);
  const once = await sayfa.evaluate(async () => { const { S } = await import('/js/durum.js'); return [S.yil, S.ay]; });
  await sayfa.evaluate(async () => { (await import('/js/main.js')).donemSecici(); });
  await sayfa.getByRole('dialog', { name: 'Dönem seçin' }).getByRole('button', { name: 'Ocak' }).click();
  await soru().waitFor();
  await soru().getByRole('button', { name: 'Vazgeç' }).click();
  await soru().waitFor({ state: 'detached' });
  assert.deepEqual(await sayfa.evaluate(async () => { const { S } = await import('/js/durum.js'); return [S.yil, S.ay]; }), once);
  assert.deepEqual(await alanlar(), ['1112223334, 5556667778', '12500']);
  assert.equal(kayit(NAKLIYE.id).riskli_vkn_str ?? '', '');
  // They still ask on the way out.
  await sayfa.click('nav.menu a[data-ekran="firmalar"]');
  await soru().getByRole('button', { name: 'Kaydetme', exact: true }).click();
  await soru().waitFor({ state: 'detached' });
  assert.deepEqual(o.hatalar, []);
});

test('closing the window asks; "Kaydetme" closes it, and an unchanged form lets it close at once', async () => {
  await formuDoldur(NAKLIYE);
  await sayfa.evaluate(() => { window.__kapatildi = 0; window.close = () => { window.__kapatildi++; }; });
  assert.equal(await sayfa.evaluate(() => window.__kapatmadanOnce()), false);
  await soru().waitFor();
  // A second close request while it asks is the same question.
  assert.equal(await sayfa.evaluate(() => window.__kapatmadanOnce()), false);
  assert.equal(await sayfa.locator('.modal').count(), 1);
  await soru().getByRole('button', { name: 'Kaydetme', exact: true }).click();
  await sayfa.waitForFunction(() => window.__kapatildi === 1);
  assert.equal(kayit(NAKLIYE.id).riskli_vkn_str ?? '', '');

  // The dropped edits ask no more; neither does a form opened afresh.
  assert.equal(await sayfa.evaluate(() => window.__kapatmadanOnce()), true);
  await sayfa.click('nav.menu a[data-ekran="firmalar"]');
  await sayfa.click(`#icerik tr[data-firma="${NAKLIYE.id}"] button:has-text("Ayarlar")`);
  await sayfa.locator('textarea[name="riskli_vkn_str"]').waitFor();
  assert.equal(await sayfa.evaluate(() => window.__kapatmadanOnce()), true);
  assert.equal(await soru().count(), 0);
  assert.deepEqual(o.hatalar, []);
});

test('the folder set-up of a company saves the whole form: leaving afterwards asks nothing', async () => {
  await formuDoldur(MIMAR);
  await sayfa.getByRole('button', { name: 'Klasörleri otomatik kur' }).click();
  await sayfa.locator('.toast.tamam', { hasText: 'Klasörler kuruldu ve kaydedildi' }).waitFor();
  assert.equal(kayit(MIMAR.id).mahsup_tutari, '12500');
  await sayfa.click('nav.menu a[data-ekran="faturalar"]');
  await sayfa.locator('#icerik h1', { hasText: 'Faturalar' }).waitFor();
  assert.equal(await soru().count(), 0);
  assert.deepEqual(o.hatalar, []);
});

test('the picker and the companies list mask a tax number the same way', async () => {
  await sayfa.click('nav.menu a[data-ekran="firmalar"]');
  await sayfa.waitForSelector('#icerik tr[data-firma]');
  const liste = await sayfa.$$eval('#icerik tr[data-firma]', (t) => Object.fromEntries(t.map((r) => [r.dataset.firma,
    r.cells[1].textContent])));
  assert.deepEqual(liste, { [MIMAR.id]: '369 *** 1407', [NAKLIYE.id]: '481 *** 6591' });
  await sayfa.click('#firma-dugme');
  const secici = await sayfa.$$eval('.modal [data-firma]', (b) => Object.fromEntries(b.map((x) => [x.dataset.firma,
    x.querySelector('small').textContent])));
  assert.deepEqual(secici, { [MIMAR.id]: 'VKN 369 *** 1407', [NAKLIYE.id]: 'VKN 481 *** 6591' });
  await sayfa.keyboard.press('Escape');
  assert.deepEqual(o.hatalar, []);
});
