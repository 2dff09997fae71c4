// Users who must stay out of the application, on the real page through the
// real program: a member the office manager deactivated, and a member whose
// office the backend never confirmed while the backend is unreachable. A
// sign-in stored by an earlier version, offline, gets in once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ortamKur, tarayiciKapat, ARKA_UC_ANAHTARI, arkaUcBaslat } from './ortak.mjs';

const ANAHTAR = ARKA_UC_ANAHTARI;
const DEVRE_DISI = 'Hesabınız büro yöneticisi tarafından devre dışı bırakıldı.';

let arka;
const kontrol = async (yol, govde) => {
  const c = await fetch(arka.adres + '/_test/' + yol, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(govde),
  });
  return c.json();
};
// A refresh token of the stand-in for a user, as a stored sign-in holds it.
async function yenilemeAl(eposta, parola) {
  const c = await fetch(arka.adres + '/auth/v1/token?grant_type=password', {
    method: 'POST', headers: { 'Content-Type': 'application/json', apikey: ANAHTAR },
    body: JSON.stringify({ email: eposta, password: parola }),
  });
  return c.json();
}
// Nobody listens at the first port of the range: the backend is "down".
const KAPALI = 'http://127.0.0.1:9';

// A program with the given backend and stored sign-in, and its first page.
async function ac(adres, saklanan) {
  const o = await ortamKur({ ortam: { ORVANTA_ARKA_UC_ADRESI: adres, ORVANTA_ARKA_UC_ANAHTARI: ANAHTAR } });
  if (saklanan !== undefined) await o.sahte('sir', { metin: saklanan });
  const sayfa = await o.sayfaAc();
  sayfa.setDefaultTimeout(10000);
  return { o, sayfa };
}
const gorunum = (sayfa, ad) => sayfa.waitForSelector(`form.giris-form[data-gorunum="${ad}"]`);

before(async () => { arka = await arkaUcBaslat(); });
after(async () => {
  await tarayiciKapat();
  arka?.cocuk.kill();
});

test('devre dışı bırakılan üye giriş ekranında kalır ve nedenini görür', async () => {
  await kontrol('kullanici', { email: 'pasif@ornek.com', password: 'parola-123', buro: 'Pasif Büro', aktif: false });
  const t = await yenilemeAl('pasif@ornek.com', 'parola-123');
  const saklanan = JSON.stringify({ yenileme: t.refresh_token, kullanici: t.user.id, eposta: 'pasif@ornek.com',
    uyelik: 'aktif' });
  const { o, sayfa } = await ac(arka.adres, saklanan);
  try {
    // At start, with a stored sign-in: out, with the reason.
    await gorunum(sayfa, 'giris');
    assert.equal(await sayfa.locator('form.giris-form .hata-kutu').textContent(), DEVRE_DISI);
    assert.equal(await sayfa.locator('div.uygulama nav.menu').count(), 0);
    assert.equal(await o.sahte('sir', {}), null, 'pasif üyenin saklanan oturumu silinir');
    // Signing in again gives the same answer, in the form's message box.
    await sayfa.locator('[name="eposta"]').fill('pasif@ornek.com');
    await sayfa.locator('[name="parola"]').fill('parola-123');
    await sayfa.locator('button[type="submit"]').click();
    await sayfa.waitForFunction(() => document.querySelectorAll('form.giris-form .hata-kutu').length === 1 &&
      !document.querySelector('button[type="submit"]').disabled);
    assert.equal(await sayfa.locator('form.giris-form .hata-kutu').textContent(), DEVRE_DISI);
    await gorunum(sayfa, 'giris');
  } finally {
    await o.kapat();
  }
});

test('sunucu yokken büroyu doğrulanmamış üye büro kurulumunda bekler', async () => {
  const saklanan = JSON.stringify({ yenileme: 'y', kullanici: 'k', eposta: 'yeni@ornek.com', uyelik: 'yok' });
  const { o, sayfa } = await ac(KAPALI, saklanan);
  try {
    await gorunum(sayfa, 'yeni');
    // Creating the office needs the backend: the set-up says so and stays.
    await sayfa.locator('[name="buroUnvan"]').fill('Yeni Büro');
    await sayfa.locator('[name="ad"]').fill('Ayşe');
    await sayfa.locator('button[type="submit"]').click();
    await sayfa.waitForSelector('form.giris-form .hata-kutu');
    assert.match(await sayfa.locator('form.giris-form .hata-kutu').textContent(), /^Sunucuya /);
    await gorunum(sayfa, 'yeni');
  } finally {
    await o.kapat();
  }
});

test('önceki sürümün sakladığı giriş sunucu yokken bir kez uygulamayı açar', async () => {
  const eski = JSON.stringify({ yenileme: 'y', kullanici: 'k', eposta: 'eski@ornek.com' });
  const ilk = await ac(KAPALI, eski);
  let sonraki;
  try {
    await ilk.sayfa.waitForSelector('div.uygulama nav.menu');
    assert.equal(await ilk.sayfa.locator('form.giris-form').count(), 0);
    sonraki = await ilk.o.sahte('sir', {});
    assert.equal(JSON.parse(sonraki).uyelik, 'bilinmiyor');
  } finally {
    await ilk.o.kapat();
  }
  // The next start without the backend: no longer confirmed.
  const ikinci = await ac(KAPALI, sonraki);
  try {
    await gorunum(ikinci.sayfa, 'yeni');
  } finally {
    await ikinci.o.kapat();
  }
});
