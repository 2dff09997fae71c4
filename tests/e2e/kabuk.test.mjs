// The shell on the real page: routing, menu, pickers, update banner and lock,
// coalesced settings writes, drops; the companies and settings screens.
// Commands that a test pins (the account, say) are answered inside the page
// before they reach the program; every other call goes to the real program.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { ortamKur, durumBekle, saatiDurdur, sonundaKapat } from './ortak.mjs';

const HESAP = { giris: true, profil_var: true, eposta: 'ali.veli@ornek.com.tr', kullanici: 'k1', cevrimici: true, mesaj: '' };

// Wraps the page's WebSocket so pinned commands are answered locally and every
// call is recorded (window.__cagrilar). The answers come in a microtask, not
// a timer, so they arrive also while a test holds the page's clock.
function sahteBetik(sabit) {
  window.__sabit = sabit;
  window.__cagrilar = [];
  const Asil = window.WebSocket;
  window.WebSocket = class extends Asil {
    send(veri) {
      let m = null;
      try { m = JSON.parse(veri); } catch (_) { /* not a call */ }
      if (m && m.ad) window.__cagrilar.push({ ad: m.ad, arg: m.arg });
      const c = m && Object.hasOwn(window.__sabit, m.ad) ? window.__sabit[m.ad] : undefined;
      if (c === undefined) return super.send(veri);
      queueMicrotask(() => this.onmessage({ data: JSON.stringify({ id: m.id, ...c }) }));
    }
  };
}

async function sayfaKur(o, sabit = {}) {
  await o.baglam.addInitScript(sahteBetik, { hesap_baslat: { ok: true, v: HESAP }, hesap_durumu: { ok: true, v: HESAP },
    ...sabit });
  const sayfa = await o.sayfaAc();
  await sayfa.waitForSelector('nav.menu a');
  return sayfa;
}

const cagrilar = (sayfa, ad) => sayfa.evaluate((a) => window.__cagrilar.filter((c) => c.ad === a), ad);
const ayarGecikmesi = (sayfa) => sayfa.evaluate(async () => (await import('/js/durum.js')).AYAR_GECIKMESI);
const ayarDosyasi = () => {
  try { return JSON.parse(readFileSync(path.join(o.veri, 'ayarlar.json'), 'utf8')); } catch (_) { return null; }
};
// The settings file once the program has written what `kosul` expects.
const ayarDosyasiBekle = (kosul) => durumBekle(() => { const a = ayarDosyasi(); return a && kosul(a) ? a : null; },
  'ayarlar.json beklenen içerikle yazılmadı');

let o, sayfa;
before(async () => {
  o = await ortamKur({ saat: true });
  sayfa = await sayfaKur(o);
});
sonundaKapat(() => o);

test('empty data folder: nine menu entries, no company, the start screen and a screen switch', async () => {
  const r = await sayfa.evaluate(() => ({
    menu: [...document.querySelectorAll('nav.menu a')].map((a) => a.textContent),
    aktif: document.querySelector('nav.menu a.aktif')?.dataset.ekran,
    firma: document.getElementById('firma-dugme').textContent,
    avatar: document.querySelector('.avatar').textContent,
    ayrac: !!document.querySelector('nav.menu .ayrac'),
  }));
  assert.deepEqual(r.menu, ['İade çalışması', 'Belgeler', 'Faturalar', 'e-Defter mutabakatı', 'Beyannameler',
    'Karşıt inceleme', 'Yıllık iade planı', 'Firmalar', 'Ayarlar ve hesap']);
  assert.equal(r.aktif, 'iade');
  assert.equal(r.firma, 'Firma seçin');
  assert.equal(r.avatar, 'AV');
  assert.ok(r.ayrac);
  await sayfa.waitForSelector('#icerik .bos');
  assert.match(await sayfa.textContent('#icerik'), /Önce bir firma ekleyin/);
  // A screen not in this version yet says so.
  const yok = await sayfa.evaluate(async () => (await import('/js/main.js')).EKRANLAR.find((e) => !e.yukle));
  if (yok) {
    await sayfa.click(`nav.menu a[data-ekran="${yok.id}"]`);
    await sayfa.waitForSelector(`nav.menu a.aktif[data-ekran="${yok.id}"][aria-current="page"]`);
    assert.equal(await sayfa.textContent('#icerik .bos-baslik'), yok.ad);
    assert.match(await sayfa.textContent('#icerik'), /bu sürümde henüz kullanılamıyor/);
  }
  // The page itself is a screen that cannot be reloaded or given its own menu.
  const engel = await sayfa.evaluate(() => {
    const k = new KeyboardEvent('keydown', { key: 'F5', cancelable: true, bubbles: true });
    document.body.dispatchEvent(k);
    const m = new MouseEvent('contextmenu', { cancelable: true, bubbles: true });
    document.body.dispatchEvent(m);
    return [k.defaultPrevented, m.defaultPrevented];
  });
  assert.deepEqual(engel, [true, true]);
});

test('a screen whose script fails says what to do, and its own words go to the log', async () => {
  const s = await o.baglam.newPage();
  await s.route('**/js/ekran_plan.js', (r) => r.fulfill({ contentType: 'text/javascript',
    body: 'export function ciz() { const yanit = null; return yanit.sonuc; }' }));
  await s.goto(o.adres);
  await s.waitForSelector('nav.menu a');
  await s.click('nav.menu a[data-ekran="plan"]');
  await s.locator('#icerik .bos-baslik', { hasText: 'Ekran açılamadı' }).waitFor();
  assert.equal(await s.textContent('#icerik .bos'),
    'Ekran açılamadıBaşka bir ekrana geçip yeniden açmayı deneyin; sürerse programı kapatıp açın.');
  await durumBekle(() => o.gunluk().some((g) => g.includes("komut: Ekran açılamadı (plan): Cannot read properties of null")),
    'ekranın hatası günlükte yok');
  await s.close();
});

test('account initials, theme cycle and the pickers', async () => {
  const r = await sayfa.evaluate(async () => {
    const m = await import('/js/main.js');
    return ['ali.veli@x.tr', 'ali@x.tr', '', 'ayşe-nur_k@x', 'x_@y'].map(m.basHarfler);
  });
  assert.deepEqual(r, ['AV', 'A', '?', 'AN', 'X']);
  const tema = sayfa.locator('button[title="Tema: sistem / açık / koyu"]');
  const gorulen = [];
  for (let i = 0; i < 3; i++) {
    await tema.click();
    gorulen.push([await tema.textContent(), await sayfa.evaluate(() => document.documentElement.getAttribute('data-tema'))]);
  }
  assert.deepEqual(gorulen, [['☀ Açık', 'acik'], ['☾ Koyu', 'koyu'], ['◐ Sistem', null]]);

  await sayfa.click('#firma-dugme');
  await sayfa.waitForSelector('.modal h2:text("Firma seçin")');
  assert.match(await sayfa.textContent('.modal'), /Henüz firma eklenmemiş\./);
  await sayfa.keyboard.press('Escape');

  const p = await sayfa.evaluate(async () => {
    const m = await import('/js/main.js');
    const d = await import('/js/durum.js');
    m.donemSecici();
    const yil = document.querySelector('.modal select[aria-label="Yıl"]');
    const yillar = [...yil.options].map((x) => Number(x.value));
    const ana = document.querySelector('.modal .btn.ana')?.textContent;
    yil.value = String(yillar[0]);
    yil.dispatchEvent(new Event('change'));
    const anaBaskaYil = document.querySelectorAll('.modal .btn.ana').length;
    [...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Mart').click();
    return { yillar, ana, anaBaskaYil, yil: d.S.yil, ay: d.S.ay, acik: !!document.querySelector('.modal') };
  });
  const buYil = new Date().getFullYear();
  assert.equal(p.yillar.length, 8);
  assert.equal(p.yillar[0], buYil - 5);
  assert.equal(p.yillar[7], buYil + 2);
  assert.equal(p.anaBaskaYil, 0);
  assert.equal(p.yil, buYil - 5);
  assert.equal(p.ay, 3);
  assert.equal(p.acik, false);
});

test('a theme change followed by a screen change writes the settings once with both', async () => {
  const gecikme = await ayarGecikmesi(sayfa);
  // Time stands still from here: only the test moves the coalescing timer.
  await saatiDurdur(sayfa);
  try {
    const once = (await cagrilar(sayfa, 'ayar_yaz')).length;
    await sayfa.click('button[title="Tema: sistem / açık / koyu"]');
    await sayfa.click('nav.menu a[data-ekran="kit"]');
    await sayfa.clock.runFor(gecikme - 1);
    assert.equal((await cagrilar(sayfa, 'ayar_yaz')).length, once, 'nothing written within the quiet time');
    await sayfa.clock.runFor(1);
    const yazilan = (await cagrilar(sayfa, 'ayar_yaz')).slice(once);
    assert.equal(yazilan.length, 1);
    assert.equal(yazilan[0].arg.deger.tema, 'acik');
    assert.equal(yazilan[0].arg.deger.ekran, 'kit');
    // A change made after the write waits its own quiet time again.
    await sayfa.click('button[title="Tema: sistem / açık / koyu"]');
    await sayfa.clock.runFor(gecikme - 1);
    assert.equal((await cagrilar(sayfa, 'ayar_yaz')).length, once + 1);
    await sayfa.click('button[title="Tema: sistem / açık / koyu"]');
    await sayfa.clock.runFor(gecikme - 1);
    assert.equal((await cagrilar(sayfa, 'ayar_yaz')).length, once + 1, 'the second change restarts the quiet time');
    await sayfa.clock.runFor(1);
    const ikinci = (await cagrilar(sayfa, 'ayar_yaz')).slice(once + 1);
    assert.equal(ikinci.length, 1);
    // Back to following the system for the tests that follow.
    assert.equal(ikinci[0].arg.deger.tema, null);
    const dosya = await ayarDosyasiBekle((a) => a.tema === null && a.ekran === 'kit');
    assert.equal(dosya.ekran, 'kit');
  } finally {
    await sayfa.clock.resume();
  }
});

test('the update banner, its buttons and the mandatory lock counting down', async () => {
  const durum = {
    asama: 'hazir', mevcut_surum: '1.4.0', hedef_surum: '1.5.0', notlar: 'Hata düzeltmeleri.', zorunlu: true,
    engelle: false, son_tarih: '31.12.2026', hata: null, son_denetim: null, kapanista_kur: false, ertelendi: false,
    kalan_saniye: null,
  };
  await o.sahte('olay', { ad: 'guncelleme-durumu', yuk: durum });
  await sayfa.waitForSelector('#banner-yeri .banner');
  assert.equal(await sayfa.textContent('#banner-yeri .banner > span'),
    'Yeni sürüm 1.5.0 hazır. Bu güncelleme zorunludur (son tarih: 31.12.2026). Hata düzeltmeleri.');
  assert.equal(await sayfa.getAttribute('#banner-yeri .banner', 'role'), 'status');
  await sayfa.click('#banner-yeri button:text("Kapatırken kur")');
  await sayfa.waitForSelector('.toast:text("Uygulamayı kapatırken kurulacak.")');
  const kapanis = await cagrilar(sayfa, 'guncelleme_kapanista_kur');
  assert.deepEqual(kapanis.at(-1).arg, { ac: true });

  await o.sahte('olay', { ad: 'guncelleme-durumu', yuk: { ...durum, zorunlu: false, son_tarih: null, notlar: null } });
  await sayfa.waitForFunction(() => document.querySelector('#banner-yeri .banner > span')?.textContent ===
    'Yeni sürüm 1.5.0 hazır.');
  await o.sahte('olay', { ad: 'guncelleme-durumu', yuk: { ...durum, ertelendi: true } });
  await sayfa.waitForFunction(() => !document.querySelector('#banner-yeri .banner'));

  await o.sahte('olay', { ad: 'guncelleme-durumu', yuk: { ...durum, engelle: true, kalan_saniye: 15 } });
  await sayfa.waitForSelector('#kilit[role="alertdialog"]');
  const ilk = await sayfa.textContent('#kilit .modal-govde');
  assert.equal(ilk, 'Sürüm 1.5.0 15 saniye içinde kurulacak. Çalışmanız ve oturumunuz korunacak.');
  assert.equal(await sayfa.locator('#kilit button').count(), 0);
  // It holds the keyboard: Tab never reaches the screen behind it.
  for (let i = 0; i < 3; i++) {
    assert.ok(await sayfa.evaluate(() => document.getElementById('kilit').contains(document.activeElement)), `Tab ${i}`);
    await sayfa.keyboard.press('Tab');
  }
  // The seconds go down with the page's clock, stepped here.
  await saatiDurdur(sayfa);
  try {
    const kalan = () => /Sürüm 1\.5\.0 (\d+) saniye/.exec(document.querySelector('#kilit').textContent)?.[1];
    const ilkSaniye = Number(await sayfa.evaluate(kalan));
    await sayfa.clock.runFor(3000);
    // Three seconds later on the page's clock; the text is redrawn four times a second.
    const dusen = ilkSaniye - Number(await sayfa.evaluate(kalan));
    assert.ok(dusen >= 2 && dusen <= 4, String(dusen));
  } finally {
    await sayfa.clock.resume();
  }
  await sayfa.keyboard.press('Escape');
  assert.ok(await sayfa.$('#kilit'), 'the lock cannot be closed');
  await o.sahte('olay', { ad: 'guncelleme-durumu', yuk: { ...durum, asama: 'kuruluyor', engelle: true, kalan_saniye: 0 } });
  await sayfa.waitForFunction(() => /^Güncelleme kuruluyor; uygulama yeniden başlayacak\./
    .test(document.querySelector('#kilit .modal-govde')?.textContent || ''));
  await o.sahte('olay', { ad: 'guncelleme-durumu', yuk: { ...durum, asama: 'bos', engelle: false } });
  await sayfa.waitForFunction(() => !document.querySelector('#kilit') && !document.querySelector('#banner-yeri .banner'));
});

test('a window opened again while the work of a closed one runs says so until the work ends', async () => {
  const ikinci = await o.baglam.newPage();
  try {
    await ikinci.goto(o.kok + '/?is=suruyor');
    await ikinci.waitForSelector('#banner-yeri .banner.uyari');
    assert.equal(await ikinci.textContent('#banner-yeri .banner.uyari > span'),
      'Pencere kapatılırken süren iş devam ediyor; bitince bu uyarı kalkar.');
    assert.equal(await sayfa.$('#banner-yeri .banner.uyari'), null, 'a window opened as usual shows nothing');
    await o.sahte('olay', { ad: 'is-bitti', yuk: null });
    await ikinci.waitForFunction(() => !document.querySelector('#banner-yeri .banner'));
  } finally {
    await ikinci.close();
  }
});

test('settings screen: theme tab writes tema, update tab, data folder and the office users', async () => {
  await sayfa.click('nav.menu a[data-ekran="ayarlar"]');
  await sayfa.waitForSelector('h1:text("Ayarlar ve hesap")');
  // Without the backend the users cannot be listed: the error box takes their place.
  await sayfa.waitForSelector('#icerik .hata-kutu');
  await sayfa.click('.sekme:text("Görünüm")');
  assert.ok(await sayfa.isChecked('input[name="tema"][value="sistem"]'));
  assert.match(await sayfa.textContent('#icerik'), /Sistem koyu moddayken koyu, açıkken açık/);
  const gecikme = await ayarGecikmesi(sayfa);
  await saatiDurdur(sayfa);
  try {
    const once = (await cagrilar(sayfa, 'ayar_yaz')).length;
    const yanDugme = sayfa.locator('button[title="Tema: sistem / açık / koyu"]');
    await sayfa.check('input[name="tema"][value="koyu"]');
    assert.equal(await sayfa.evaluate(() => document.documentElement.getAttribute('data-tema')), 'koyu');
    // The side panel's button shows the theme chosen here.
    assert.equal(await yanDugme.textContent(), '☾ Koyu');
    await sayfa.check('input[name="tema"][value="sistem"]');
    assert.equal(await yanDugme.textContent(), '◐ Sistem');
    await sayfa.clock.runFor(gecikme);
    const yaz = (await cagrilar(sayfa, 'ayar_yaz')).slice(once);
    assert.equal(yaz.length, 1);
    assert.equal(yaz[0].arg.deger.tema, null);
    assert.equal(await sayfa.evaluate(() => document.documentElement.getAttribute('data-tema')), null);
  } finally {
    await sayfa.clock.resume();
  }
  // Chosen here, the next press of the side button goes on from it.
  await sayfa.check('input[name="tema"][value="acik"]');
  assert.equal(await sayfa.locator('#tema-dugme').textContent(), '☀ Açık');
  await sayfa.click('#tema-dugme');
  assert.equal(await sayfa.locator('#tema-dugme').textContent(), '☾ Koyu');
  assert.equal(await sayfa.evaluate(() => document.documentElement.getAttribute('data-tema')), 'koyu');
  await sayfa.click('#tema-dugme');
  assert.equal(await sayfa.evaluate(() => document.documentElement.getAttribute('data-tema')), null);
  assert.equal(await sayfa.locator('#tema-dugme svg.simge-cizim').count(), 1);

  await sayfa.click('.sekme:text("Güncelleme")');
  await sayfa.waitForSelector('dl');
  assert.deepEqual(await sayfa.$$eval('#icerik dd', (d) => d.map((x) => x.textContent)), ['1.4.0', 'Uygulama güncel.']);
  await sayfa.click('.sekme:text("Veri ve gizlilik")');
  await sayfa.waitForFunction((v) => document.querySelector('#icerik').textContent.includes(v), o.veri);
  assert.doesNotMatch(await sayfa.textContent('#icerik'), /APPDATA/);

  const r = await sayfa.evaluate(async () => {
    const a = await import('/js/ekran_ayarlar.js');
    return {
      tarih: ['2025-03-14T10:00:00Z', 'dün', '', null, undefined].map(a.katilimTarihi),
      asama: [null, { asama: 'hazir', hedef_surum: '2.0' }, { asama: 'hata' }, { asama: 'hata', hata: 'Ağ yok.' },
        { asama: 'garip' }].map(a.asamaMetni),
    };
  });
  assert.deepEqual(r.tarih, ['14.03.2025', 'dün', '', '', '']);
  assert.deepEqual(r.asama, ['—', 'Sürüm 2.0 kuruluma hazır.', 'Hata: ', 'Hata: Ağ yok.', '—']);
});

test('office tab: a manager sees invite and edit; others see the table only', async () => {
  const yeni = await ortamKur();
  try {
    const kullanicilar = [
      { id: 'k1', ad: 'Ali Veli', rol: 'buro_yoneticisi', aktif: true, olusturma: '2026-01-05T09:00:00Z' },
      { id: 'k2', ad: 'Ayşe', rol: 'stajyer', aktif: false },
    ];
    const s = await sayfaKur(yeni, { sunucu_cagri: { ok: true, v: kullanicilar } });
    await s.click('nav.menu a[data-ekran="ayarlar"]');
    await s.waitForSelector('#icerik table');
    const satirlar = await s.$$eval('#icerik tbody tr', (t) => t.map((r) => [...r.cells].map((c) => c.textContent)));
    assert.deepEqual(satirlar, [['Ali Veli', 'Büro yöneticisi', 'Aktif', '05.01.2026', 'Düzenle'],
      ['Ayşe', 'stajyer', 'Kapalı', '', 'Düzenle']]);
    assert.ok(await s.$('button:text("Kullanıcı davet et")'));
    await s.click('button:text("Kullanıcı davet et")');
    await s.fill('.modal input[name="eposta"]', 'yeni@ornek.com');
    await s.evaluate(() => { window.__sabit.sunucu_cagri = { ok: false, e: 'Davet oluşturulamadı.' }; });
    await s.click('.modal button:text("Davet kodu üret")');
    await s.waitForSelector('.modal .hata-kutu:text("Davet oluşturulamadı.")');
    assert.equal(await s.inputValue('.modal input[name="eposta"]'), 'yeni@ornek.com');
    await s.evaluate(() => { window.__sabit.sunucu_cagri = { ok: true, v: 'ABCD123456' }; });
    await s.click('.modal button:text("Davet kodu üret")');
    await s.waitForSelector('.modal h2:text("Davet kodu hazır")');
    assert.match(await s.textContent('.modal'), /yeni@ornek\.com adresine bu kodu iletin\..*ABCD123456/);
    const son = (await cagrilar(s, 'sunucu_cagri')).at(-1).arg;
    assert.deepEqual(son, { fonksiyon: 'davet_olustur', arglar: { p_eposta: 'yeni@ornek.com', p_rol: 'uzman' } });
    await s.click('.modal button:text("Tamam")');

    await s.evaluate((l) => { window.__sabit.sunucu_cagri = { ok: true, v: l }; }, kullanicilar);
    await s.click('#icerik tbody tr:nth-child(2) button:text("Düzenle")');
    await s.selectOption('.modal select[name="rol"]', 'uzman');
    await s.check('.modal input[name="aktif"]');
    await s.click('.modal button:text("Kaydet")');
    await s.waitForSelector('.toast:text("Kullanıcı güncellendi.")');
    const g = (await cagrilar(s, 'sunucu_cagri')).find((c) => c.arg.fonksiyon === 'kullanici_guncelle');
    assert.deepEqual(g.arg.arglar, { p_profil: 'k2', p_rol: 'uzman', p_aktif: true });

    // Not a manager: no invite, no edit.
    await s.evaluate((l) => { window.__sabit.sunucu_cagri = { ok: true, v: l }; },
      kullanicilar.map((k) => ({ ...k, rol: k.id === 'k1' ? 'uzman' : k.rol })));
    await s.click('.sekme:text("Büro")');
    await s.waitForSelector('#icerik table');
    assert.equal(await s.$('button:text("Kullanıcı davet et")'), null);
    assert.equal(await s.$('button:text("Düzenle")'), null);
  } finally {
    await yeni.kapat();
  }
});

test('signed out: no layout, the update lock waits for the application', async () => {
  const yeni = await ortamKur();
  try {
    const disarida = { giris: false, profil_var: false, eposta: '', kullanici: '', cevrimici: false, mesaj: '' };
    await yeni.baglam.addInitScript(sahteBetik, { hesap_baslat: { ok: true, v: disarida } });
    const s = await yeni.sayfaAc();
    await s.waitForFunction(() => !document.querySelector('#kok .acilis .donen'));
    await s.evaluate(async () => { window.__S = (await import('/js/durum.js')).S; });
    await yeni.sahte('olay', { ad: 'guncelleme-durumu', yuk: { asama: 'indiriliyor', engelle: true, kalan_saniye: null } });
    // The shell has taken the event in (it keeps the status) and drawn nothing.
    await s.waitForFunction(() => window.__S.guncelleme?.asama === 'indiriliyor');
    assert.equal(await s.$('#kilit'), null);
    assert.equal(await s.$('nav.menu'), null);
  } finally {
    await yeni.kapat();
  }
});

// Whatever the page sent before this has been answered once a later command is.
const sonrakiCevap = (s) => s.evaluate(async () => (await import('/js/api.js')).Api.klasorlerVarMi([]));
const toastlar = (s) => s.$$eval('#toast-alani .toast', (t) => t.map((x) => x.textContent));

test('companies: folders proposed until the company is added, masked VKN selected, duplicate VKN refused', async () => {
  const firmalarKoku = path.join(o.ev, 'Documents', 'Orvanta', 'Firmalar');
  await sayfa.click('nav.menu a[data-ekran="firmalar"]');
  await sayfa.waitForSelector('.bos-baslik:text("İlk firmanızı ekleyin")');
  await sayfa.click('#icerik .bos button:text("Firma ekle")');
  await sayfa.waitForSelector('h1:text("Yeni firma")');
  assert.equal(await sayfa.evaluate(() => document.activeElement.name), 'unvan');
  await sayfa.fill('input[name="unvan"]', 'ABC Ltd. Şti.');
  await sayfa.press('input[name="unvan"]', 'Tab');
  const kok = path.join(firmalarKoku, 'ABC Ltd. Şti');
  await sayfa.waitForSelector(`.toast:text("Klasörler önerildi: ${kok}. Firmayı eklediğinizde oluşturulur.")`);
  assert.equal(await sayfa.inputValue('input[name="alis_dir"]'), path.join(kok, '1_Alis_Faturalari'));
  // Proposed only: nothing on disk, no mark, and the root cannot be opened yet.
  assert.equal(existsSync(path.join(o.ev, 'Documents', 'Orvanta')), false);
  assert.equal(await sayfa.locator('.klasor-yok:visible').count(), 0);
  await sayfa.click('button:text("Ana klasörü aç")');
  await sayfa.waitForSelector('.toast:text("Klasörler firma eklenince oluşturulur.")');
  await sayfa.fill('input[name="vkn"]', '1234567890');
  await sayfa.click('button:text("Firmayı ekle")');
  await sayfa.waitForSelector('#icerik tr[data-firma]');
  assert.deepEqual(readdirSync(firmalarKoku), ['ABC Ltd. Şti']);
  for (const alt of ['1_Alis_Faturalari', '3_eDefter', '6_Ciktilar']) assert.ok(existsSync(path.join(kok, alt)), alt);
  const satir = await sayfa.$$eval('#icerik tr[data-firma]', (t) => t.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.equal(satir.length, 1);
  assert.equal(satir[0][0], 'ABC Ltd. Şti.');
  assert.equal(satir[0][1], '123 *** 7890');
  assert.equal(satir[0][5], 'Seçili');
  assert.match(await sayfa.textContent('#firma-dugme'), /ABC Ltd\. Şti\./);

  // Refused for its tax number: nothing on disk, and the proposal goes with the form.
  await sayfa.click('#icerik .baslik-satiri button:text("Firma ekle")');
  await sayfa.fill('input[name="unvan"]', 'Başka A.Ş.');
  await sayfa.press('input[name="unvan"]', 'Tab');
  await sayfa.waitForSelector('.toast:text("Klasörler önerildi:")');
  await sayfa.fill('input[name="vkn"]', '12345 67890');
  await sayfa.click('button:text("Firmayı ekle")');
  await sayfa.waitForSelector('.hata-kutu[role="alert"]');
  assert.match(await sayfa.textContent('.hata-kutu'), /Bu vergi kimlik numarasıyla kayıtlı bir firma bu bilgisayarda zaten var/);
  assert.equal(await sayfa.inputValue('input[name="unvan"]'), 'Başka A.Ş.');
  await sayfa.click('button:text("Vazgeç")');
  await sayfa.waitForSelector('#icerik tr[data-firma]');
  assert.equal(await sayfa.locator('#icerik tr[data-firma]').count(), 1);
  assert.deepEqual(readdirSync(firmalarKoku), ['ABC Ltd. Şti']);
  assert.ok(!(await toastlar(sayfa)).some((t) => t.startsWith('Klasörler önerildi')));

  // Cancelled straight from the title field: no folder, no toast.
  await sayfa.click('#icerik .baslik-satiri button:text("Firma ekle")');
  await sayfa.fill('input[name="unvan"]', 'Vazgeçilen Ltd.');
  await sayfa.click('button:text("Vazgeç")');
  await sayfa.waitForSelector('#icerik tr[data-firma]');
  await sonrakiCevap(sayfa);
  assert.deepEqual(readdirSync(firmalarKoku), ['ABC Ltd. Şti']);
  assert.ok(!(await toastlar(sayfa)).some((t) => /^Klasörler (önerildi|kuruldu)/.test(t)), (await toastlar(sayfa)).join(' | '));

  // A title of dots and spaces names no folder.
  await sayfa.click('#icerik .baslik-satiri button:text("Firma ekle")');
  await sayfa.fill('input[name="unvan"]', '. .. .');
  await sayfa.press('input[name="unvan"]', 'Tab');
  await sayfa.waitForSelector('.toast.hata:text("Önce firma unvanını girin.")');
  assert.equal(await sayfa.inputValue('input[name="alis_dir"]'), '');
  await sayfa.click('button:text("Vazgeç")');
  await sayfa.waitForSelector('#icerik tr[data-firma]');
  assert.deepEqual(readdirSync(path.dirname(firmalarKoku)), ['Firmalar']);
});

test('companies: one title, two tax numbers, two folder trees; missing folders are marked', async () => {
  const firmalarKoku = path.join(o.ev, 'Documents', 'Orvanta', 'Firmalar');
  await sayfa.click('#icerik .baslik-satiri button:text("Firma ekle")');
  await sayfa.fill('input[name="unvan"]', 'ABC Ltd. Şti.');
  await sayfa.press('input[name="unvan"]', 'Tab');
  // Before the tax number is known the proposal is the first company's tree ...
  await sayfa.waitForSelector('.toast:text("Klasörler önerildi:")');
  assert.equal(await sayfa.inputValue('input[name="alis_dir"]'), path.join(firmalarKoku, 'ABC Ltd. Şti', '1_Alis_Faturalari'));
  // ... a folder the user picked is kept, the rest get a tree of their own.
  const secilen = path.join(o.ev, 'Ortak satış');
  mkdirSync(secilen);
  await sayfa.fill('input[name="satis_dir"]', secilen);
  await sayfa.fill('input[name="vkn"]', '9876543210');
  await sayfa.click('button:text("Firmayı ekle")');
  await sayfa.waitForFunction(() => document.querySelectorAll('#icerik tr[data-firma]').length === 2);
  const ikinci = path.join(firmalarKoku, 'ABC Ltd. Şti (9876543210)');
  assert.deepEqual(readdirSync(firmalarKoku).sort(), ['ABC Ltd. Şti', 'ABC Ltd. Şti (9876543210)']);
  assert.ok(existsSync(path.join(ikinci, '1_Alis_Faturalari')));
  const kayitlar = await sayfa.evaluate(async () => (await import('/js/api.js')).Api.firmalar());
  const b = kayitlar.find((f) => f.vkn === '9876543210');
  assert.equal(b.alis_dir, path.join(ikinci, '1_Alis_Faturalari'));
  assert.equal(b.cikti_dir, path.join(ikinci, '6_Ciktilar'));
  assert.equal(b.satis_dir, secilen);

  // Its form marks a folder that is not there; saving is still allowed.
  await sayfa.click(`#icerik tr[data-firma="${b.id}"] button:text("Ayarlar")`);
  await sayfa.waitForSelector('h1:text("ABC Ltd. Şti.")');
  assert.equal(await sayfa.locator('.klasor-yok:visible').count(), 0);
  await sayfa.fill('input[name="edefter_dir"]', path.join(ikinci, 'yok'));
  await sayfa.press('input[name="edefter_dir"]', 'Tab');
  await sayfa.waitForSelector('input[name="edefter_dir"][aria-invalid="true"]');
  const isaret = sayfa.locator('tr:has(input[name="edefter_dir"]) .klasor-yok');
  assert.equal(await isaret.textContent(), 'Klasör bulunamadı');
  assert.ok(await isaret.isVisible());
  await sayfa.fill('input[name="edefter_dir"]', path.join(ikinci, '3_eDefter'));
  await sayfa.press('input[name="edefter_dir"]', 'Tab');
  await sayfa.waitForSelector('input[name="edefter_dir"]:not([aria-invalid])');
  assert.equal(await isaret.isVisible(), false);
  await sayfa.fill('input[name="kdv1_dir"]', path.join(ikinci, 'başka yok'));
  await sayfa.press('input[name="kdv1_dir"]', 'Tab');
  await sayfa.waitForSelector('input[name="kdv1_dir"][aria-invalid="true"]');
  await sayfa.click('button:text("Kaydet")');
  await sayfa.waitForSelector('.toast:text("Firma kaydedildi.")');
  await sayfa.waitForFunction(() => document.querySelectorAll('#icerik tr[data-firma]').length === 2);
  const sonra = (await sayfa.evaluate(async () => (await import('/js/api.js')).Api.firmalar())).find((f) => f.id === b.id);
  assert.equal(sonra.kdv1_dir, path.join(ikinci, 'başka yok'));

  // Back to one company for the tests that follow.
  await sayfa.click(`#icerik tr[data-firma="${b.id}"] button:text("Kaldır")`);
  await sayfa.click('.modal button:text("Kaldır")');
  await sayfa.waitForFunction(() => document.querySelectorAll('#icerik tr[data-firma]').length === 1);
});

test('"Firma ayarlarını aç" on the refund screen opens the form of that company and writes no firma_ekle_ac', async () => {
  const api = (ad, ...arg) => sayfa.evaluate(async ([a, g]) => (await import('/js/api.js')).Api[a](...g), [ad, arg]);
  const [abc] = await api('firmalar');
  await api('firmaKaydet', { ...abc, cikti_dir: '' });
  await sayfa.evaluate(async () => (await import('/js/main.js')).yenileDurum());
  const gecikme = await ayarGecikmesi(sayfa);
  await saatiDurdur(sayfa);
  try {
    await sayfa.click('nav.menu a[data-ekran="iade"]');
    const baglanti = sayfa.locator('#icerik .dikkat-kutu a:text("Firma ayarlarını aç")');
    await baglanti.waitFor();
    await sayfa.clock.runFor(gecikme);
    const once = (await cagrilar(sayfa, 'ayar_yaz')).length;
    await baglanti.click();
    await sayfa.waitForSelector('h1:text("ABC Ltd. Şti.")');
    assert.ok(await sayfa.isDisabled('input[name="vkn"]'));
    assert.equal(await sayfa.inputValue('input[name="cikti_dir"]'), '');
    await sayfa.clock.runFor(gecikme);
    const yazilan = (await cagrilar(sayfa, 'ayar_yaz')).slice(once);
    assert.equal(yazilan.length, 1);
    assert.equal(yazilan[0].arg.deger.ekran, 'firmalar');
    assert.equal(Object.hasOwn(yazilan[0].arg.deger, 'firma_ekle_ac'), false);
  } finally {
    await sayfa.clock.resume();
  }
  await sayfa.click('button:text("Vazgeç")');
  await sayfa.waitForSelector('#icerik tr[data-firma]');
  await api('firmaKaydet', abc);
  await sayfa.evaluate(async () => (await import('/js/main.js')).yenileDurum());
  await sayfa.waitForSelector('#icerik tr[data-firma]');
});

test('stored settings pick the screen, period and company; drops; a later switch wins; sign-out by event', async () => {
  const yeni = await ortamKur();
  try {
    const firmalar = [
      { id: 'f1', unvan: 'Birinci A.Ş.', vkn: '1111111111', iade_turu: 'NAKDEN', cikti_dir: '' },
      { id: 'f2', unvan: 'İkinci Ltd.', vkn: '22222222222', iade_turu: 'MAHSUBEN', cikti_dir: '/tmp/c' },
    ];
    const s = await sayfaKur(yeni, {
      ayar_oku: { ok: true, v: { ekran: 'plan', yil: 2023, son_firma: 'silinmis' } },
      firma_listesi: { ok: true, v: firmalar },
    });
    await s.waitForSelector('nav.menu a.aktif[data-ekran="plan"]');
    const r = await s.evaluate(async () => {
      const { S } = await import('/js/durum.js');
      return { yil: S.yil, ay: S.ay, firma: S.firma?.id, dugme: document.getElementById('firma-dugme').textContent };
    });
    assert.deepEqual(r, { yil: 2023, ay: new Date().getMonth() + 1, firma: 'f1', dugme: 'Çalışılan firmaBirinci A.Ş.' });

    // The picker masks the number and marks the selected company; a choice redraws.
    await s.click('#firma-dugme');
    assert.deepEqual(await s.$$eval('.modal [data-firma] small', (x) => x.map((e) => e.textContent)),
      ['VKN 111 *** 1111', 'VKN 222 *** 2222']);
    assert.equal(await s.locator('.modal [data-firma="f1"] svg.ikon').count(), 1);
    await s.click('.modal [data-firma="f2"]');
    await s.waitForFunction(() => document.getElementById('firma-dugme').textContent.includes('İkinci Ltd.'));

    // Drops: a hint while over, the documents screen after a drop.
    await s.evaluate(() => window.__ORVANTA__._surukle({ type: 'enter', paths: [] }));
    assert.match(await s.textContent('#birak-ipucu'), /Bırakın: belgeler sınıflandırılıp önizlenecek \(İkinci Ltd\.\)/);
    await s.evaluate(() => window.__ORVANTA__._surukle({ type: 'drop', paths: ['/tmp/a.xml'] }));
    await s.waitForSelector('nav.menu a.aktif[data-ekran="belgeler"]');
    assert.equal(await s.$('#birak-ipucu'), null);
    // The documents screen takes the waiting paths at once and previews them.
    await s.waitForFunction(() => window.__cagrilar.some((c) => c.ad === 'belge_onizle'));
    assert.deepEqual((await cagrilar(s, 'belge_onizle'))[0].arg, { firmaId: 'f2', yollar: ['/tmp/a.xml'] });
    assert.equal(await s.evaluate(async () => (await import('/js/durum.js')).S.bekleyenBelge), null);

    // The companies module is still loading when the next switch starts.
    await s.evaluate(async () => {
      const m = await import('/js/main.js');
      await Promise.all([m.git('firmalar'), m.git('kit')]);
    });
    assert.equal(await s.textContent('#icerik h1'), 'Karşıt inceleme');
    assert.equal(await s.locator('#icerik h1').count(), 1);

    // Without a company a drop is refused.
    await s.evaluate(async () => { (await import('/js/durum.js')).S.firma = null; });
    await s.evaluate(() => window.__ORVANTA__._surukle({ type: 'drop', paths: ['/tmp/a.xml'] }));
    await s.waitForSelector('.toast:text("Önce bir firma seçin.")');

    await yeni.sahte('olay', { ad: 'hesap-degisti', yuk: { giris: false, profil_var: false, eposta: '', cevrimici: true } });
    await s.waitForFunction(() => !document.querySelector('nav.menu'));
  } finally {
    await yeni.kapat();
  }
});

test('companies: picker opens a new form, the root folder, removal of the selected company', async () => {
  const ust = await sayfa.evaluate(async () => {
    const { ustKlasor } = await import('/js/ekran_firmalar.js');
    return ['/a/b/c', '/a/b/c/', 'C:\\x\\y', 'C:\\x\\y\\', 'tek', '/kok', ''].map(ustKlasor);
  });
  assert.deepEqual(ust, ['/a/b', '/a/b', 'C:\\x', 'C:\\x', 'tek', '/kok', '']);

  await sayfa.click('#firma-dugme');
  await sayfa.click('.modal button:text("Yeni firma")');
  await sayfa.waitForSelector('h1:text("Yeni firma")');
  await sayfa.click('button:text("Ana klasörü aç")');
  await sayfa.waitForSelector('.toast:text("Önce klasörleri otomatik kurun ya da bir klasör seçin.")');
  await sayfa.click('button:text("Vazgeç")');

  await sayfa.click('#icerik tr[data-firma] button:text("Ayarlar")');
  await sayfa.waitForSelector('h1:text("ABC Ltd. Şti.")');
  assert.ok(await sayfa.isDisabled('input[name="vkn"]'));
  const alis = await sayfa.inputValue('input[name="alis_dir"]');
  await sayfa.click('button:text("Ana klasörü aç")');
  const aranan = JSON.stringify(path.dirname(alis)).slice(1, -1);
  await durumBekle(async () => JSON.stringify(await o.sahte('acilanlar')).includes(aranan),
    'ana klasör açılmadı: ' + aranan);
  await sayfa.click('button:text("Vazgeç")');

  await sayfa.click('#icerik tr[data-firma] button:text("Kaldır")');
  await sayfa.waitForSelector('.modal h2:text("Firmayı kaldır")');
  await sayfa.click('.modal button:text("Kaldır")');
  await sayfa.waitForSelector('.bos-baslik:text("İlk firmanızı ekleyin")');
  assert.equal(await sayfa.textContent('#firma-dugme'), 'Firma seçin');
  const ayar = await ayarDosyasiBekle((a) => Object.hasOwn(a, 'son_firma') && a.son_firma === null);
  assert.equal(ayar.son_firma, null);
  assert.equal(ayar.firma_ekle_ac, undefined);
  // Document folders stay where they were.
  assert.ok(existsSync(alis));
});

test('companies: a company whose record cannot be read gets an attention line, the list keeps the rest', async () => {
  const klasor = path.join(o.veri, 'firmalar', 'bozuk-firma');
  mkdirSync(klasor, { recursive: true });
  const kesik = '{"id":"bozuk-firma","unvan":"Yarım';
  writeFileSync(path.join(klasor, 'firma.json'), kesik);
  try {
    await sayfa.click('nav.menu a[data-ekran="iade"]');
    await sayfa.click('nav.menu a[data-ekran="firmalar"]');
    const satir = await sayfa.waitForSelector('#icerik .okunamayan-firmalar .dikkat-kutu[role="alert"]');
    assert.equal(await satir.textContent(), `Bu firma kaydı okunamadığı için listede yok: ${klasor} (firma.json: dosya ` +
      `yarıda kesilmiş (${Buffer.byteLength(kesik)} bayt)). Dosyayı onarın ya da firma.bak yedeğinden geri alın; ` +
      'firmanın diğer dosyalarına dokunulmadı.');
    // The list itself keeps its shape: still no company to show.
    await sayfa.waitForSelector('.bos-baslik:text("İlk firmanızı ekleyin")');
    assert.equal(await sayfa.locator('#icerik .okunamayan-firmalar .dikkat-kutu').count(), 1);
    await durumBekle(() => o.gunluk().some((l) => l.includes(`UYARI ${klasor}: firma kaydı okunamadı (firma.json:`)),
      'günlükte okunamayan firma satırı yok');
  } finally {
    rmSync(klasor, { recursive: true, force: true });
  }
  await sayfa.click('nav.menu a[data-ekran="iade"]');
  await sayfa.click('nav.menu a[data-ekran="firmalar"]');
  await sayfa.waitForSelector('.bos-baslik:text("İlk firmanızı ekleyin")');
  assert.equal(await sayfa.locator('#icerik .okunamayan-firmalar .dikkat-kutu').count(), 0);
});
