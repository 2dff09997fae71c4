// The sign-in screens and the office set-up on the real page, through the real
// program, against the loopback stand-in of the office backend: sign-up with a
// pending confirmation, sign-in, a new office, joining it with an invitation.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { ortamKur, tarayiciKapat, ARKA_UC_ANAHTARI, arkaUcBaslat } from './ortak.mjs';

const ANAHTAR = ARKA_UC_ANAHTARI;
// ORVANTA_EKRAN_GORUNTULERI=<folder> keeps a picture of every view.
const GORUNTU = process.env.ORVANTA_EKRAN_GORUNTULERI;

let arka, o, sayfa;
const kontrol = async (yol, govde) => {
  const c = await fetch(arka.adres + '/_test/' + yol, govde === undefined ? {} : {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(govde),
  });
  return c.json();
};
const istekler = async (yol) => (await kontrol('istekler')).filter((i) => i.yol === yol);

before(async () => {
  arka = await arkaUcBaslat();
  await kontrol('ayar', { otomatik_onay: false });
  o = await ortamKur({ ortam: { ORVANTA_ARKA_UC_ADRESI: arka.adres, ORVANTA_ARKA_UC_ANAHTARI: ANAHTAR } });
  sayfa = await o.sayfaAc();
  sayfa.setDefaultTimeout(8000);
  if (GORUNTU) mkdirSync(GORUNTU, { recursive: true });
});
after(async () => {
  await o?.kapat();
  await tarayiciKapat();
  arka?.cocuk.kill();
});

const gorunum = async (ad) => {
  await sayfa.waitForSelector(`form.giris-form[data-gorunum="${ad}"]`);
  if (GORUNTU) await sayfa.screenshot({ path: path.join(GORUNTU, ad + '.png') });
};
const form = () => sayfa.locator('form.giris-form');
const doldur = async (alanlar) => {
  for (const [ad, deger] of Object.entries(alanlar)) await form().locator(`[name="${ad}"]`).fill(deger);
};
const gonder = () => form().locator('button[type="submit"]').click();
const hataKutusu = async () => (await form().locator('.hata-kutu').waitFor(), form().locator('.hata-kutu').textContent());
const odak = () => sayfa.evaluate(() => document.activeElement?.getAttribute('name'));

test('sign-up with a pending confirmation, sign-in, a new office and the menu', async () => {
  await gorunum('giris');
  const sol = await sayfa.textContent('.giris-sol');
  assert.match(sol, /Tevkifat iadesini e-Defterle mutabık hazırlayın\./);
  const surum = await sayfa.evaluate(() => window.__ORVANTA__.invoke('guncelleme_durumu', {})
    .then((g) => g.mevcut_surum, () => ''));
  assert.ok(sol.endsWith('Sürüm ' + surum), sol);
  assert.equal(await sayfa.getAttribute('.giris-sol', 'aria-label'), 'Orvanta hakkında');
  assert.equal(await odak(), 'eposta');
  // Empty fields stop the form with a reason in Turkish, whatever the web view's own language.
  await gonder();
  assert.equal(await form().locator('[name="eposta"]').evaluate((g) => g.validationMessage), 'Bu alanı doldurun.');
  await doldur({ eposta: 'ayse' });
  await gonder();
  assert.equal(await form().locator('[name="eposta"]').evaluate((g) => g.validationMessage), 'Geçerli bir e-posta girin.');
  assert.deepEqual(await istekler('/auth/v1/token'), []);

  await doldur({ eposta: 'ayse@ornek.com.tr' });
  await sayfa.getByRole('button', { name: 'Hesap oluşturun' }).click();
  await gorunum('kayit');
  assert.equal(await form().locator('[name="eposta"]').inputValue(), 'ayse@ornek.com.tr');

  // Two different passwords never reach the program.
  await doldur({ parola: 'gizli-parola-1', parola2: 'gizli-parola-2' });
  await gonder();
  assert.equal(await hataKutusu(), 'Parolalar aynı değil.');
  assert.equal(await form().locator('.hata-kutu').getAttribute('role'), 'alert');
  assert.deepEqual(await istekler('/auth/v1/signup'), []);

  await doldur({ parola2: 'gizli-parola-1' });
  await gonder();
  await gorunum('onay');
  assert.match(await form().textContent(), /ayse@ornek\.com\.tr adresine bir doğrulama bağlantısı gönderdik\./);
  assert.equal((await istekler('/auth/v1/signup')).length, 1);

  await sayfa.getByRole('button', { name: 'Bağlantıyı yeniden gönder' }).click();
  await sayfa.getByText('Doğrulama e-postası yeniden gönderildi.').waitFor();
  assert.equal((await istekler('/auth/v1/resend'))[0]?.govde?.email, 'ayse@ornek.com.tr');

  await form().getByRole('button', { name: 'Giriş yap' }).click();
  await gorunum('giris');
  assert.equal(await form().locator('[name="eposta"]').inputValue(), 'ayse@ornek.com.tr');

  // Before the link is opened, then with a wrong password: the mapped texts.
  await doldur({ parola: 'gizli-parola-1' });
  await gonder();
  assert.match(await hataKutusu(), /^E-posta adresiniz henüz doğrulanmadı\./);
  await kontrol('onayla', { email: 'ayse@ornek.com.tr' });
  await doldur({ parola: 'yanlis-parola' });
  await gonder();
  await sayfa.waitForFunction(() => document.querySelector('.hata-kutu')?.textContent === 'E-posta ya da parola hatalı.');
  assert.equal(await form().locator('.hata-kutu').count(), 1);
  assert.doesNotMatch(await sayfa.content(), /yanlis-parola|gizli-parola/);

  await doldur({ parola: 'gizli-parola-1' });
  await gonder();
  await gorunum('yeni');
  assert.match(await form().textContent(), /ayse@ornek\.com\.tr hesabıyla devam ediyorsunuz\./);
  assert.equal(await odak(), 'buroUnvan');
  await doldur({ buroUnvan: 'Ak Mali Müşavirlik', ad: 'Ayşe Ak' });
  await gonder();
  await sayfa.waitForSelector('nav.menu a');
  const d = await kontrol('durum');
  assert.deepEqual(Object.values(d.uyelikler).map((u) => [u.ad, u.rol]), [['Ayşe Ak', 'buro_yoneticisi']]);
});

test('an invitation code joins a second user to the office; a wrong code shows the text', async () => {
  const kod = await sayfa.evaluate(() => window.__ORVANTA__.invoke('sunucu_cagri',
    { fonksiyon: 'davet_olustur', arglar: { p_eposta: 'mehmet@ornek.com.tr', p_rol: 'uzman' } }));
  assert.match(kod, /^[A-Z0-9]{10}$/);
  await kontrol('kullanici', { email: 'mehmet@ornek.com.tr', password: 'mehmet-parola' });

  await sayfa.getByRole('button', { name: /Çıkış/ }).click();
  await gorunum('giris');
  await doldur({ eposta: 'mehmet@ornek.com.tr', parola: 'mehmet-parola' });
  await gonder();
  await gorunum('yeni');

  await sayfa.getByRole('button', { name: 'Kodu girin' }).click();
  await gorunum('davet');
  assert.equal(await odak(), 'kod');
  await doldur({ kod: 'YANLISKOD1', ad: 'Mehmet Kara' });
  await gonder();
  assert.equal(await hataKutusu(), 'Davet kodu geçersiz, kullanılmış ya da süresi dolmuş.');

  // Typed in small letters with blanks: the command tidies the code.
  await doldur({ kod: ' ' + kod.toLowerCase() + ' ' });
  await gonder();
  await sayfa.waitForSelector('nav.menu a');
  const uyeler = Object.values((await kontrol('durum')).uyelikler);
  assert.deepEqual(uyeler.map((u) => [u.ad, u.rol]), [['Ayşe Ak', 'buro_yoneticisi'], ['Mehmet Kara', 'uzman']]);
  assert.equal(uyeler[0].buro, uyeler[1].buro);
});

test('password reset carries the typed address; another account from the office set-up', async () => {
  await sayfa.getByRole('button', { name: /Çıkış/ }).click();
  await gorunum('giris');
  await doldur({ eposta: 'zeynep@ornek.com.tr' });
  await sayfa.getByRole('button', { name: 'Parolamı unuttum' }).click();
  await gorunum('sifirla');
  assert.equal(await form().locator('[name="eposta"]').inputValue(), 'zeynep@ornek.com.tr');
  await gonder();
  await form().locator('.bilgi-kutu').waitFor();
  assert.equal(await form().locator('.bilgi-kutu').textContent(),
    'Bu e-posta kayıtlıysa parola sıfırlama bağlantısı gönderildi. Gelen kutunuzu kontrol edin.');
  assert.equal((await istekler('/auth/v1/recover'))[0]?.govde?.email, 'zeynep@ornek.com.tr');

  await sayfa.getByRole('button', { name: 'Girişe dön' }).click();
  await gorunum('giris');
  await kontrol('kullanici', { email: 'zeynep@ornek.com.tr', password: 'zeynep-parola' });
  await doldur({ parola: 'zeynep-parola' });
  await gonder();
  await gorunum('yeni');
  await sayfa.getByRole('button', { name: 'Başka hesapla giriş yap' }).click();
  await gorunum('giris');
  assert.ok((await istekler('/auth/v1/logout')).length >= 2);
});
