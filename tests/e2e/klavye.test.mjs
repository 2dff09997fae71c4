// Dialogs, drawers and the sign-in form from the keyboard: a layer takes the
// focus when it opens, keeps Tab inside, gives the focus back when it closes
// and never lets a key reach the screen behind it; Enter in a one-line field
// of a dialog presses its main button; the sign-in form goes e-mail,
// password, "Giriş yap", then "Parolamı unuttum".
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { KOK, durumBekle, ortamKur, sonundaKapat } from './ortak.mjs';
import { ekranKur, faturaFirmasiKur, firmaKur } from './iade_firma.mjs';

let o;
before(async () => { o = await ortamKur(); });
sonundaKapat(() => o);

// What has the focus, in words: the field's name, else the element's text,
// else its class; and whether it lies inside the open layer.
const odak = (sayfa) => sayfa.evaluate(() => {
  const a = document.activeElement;
  const katman = document.querySelector('.ortu:last-of-type .modal, .cekmece-ortu .cekmece');
  return { ad: a.name || a.textContent.trim() || a.className, icinde: !!katman && katman.contains(a),
    kutu: a === katman };
});
const katmanSayisi = (sayfa) => sayfa.locator('.ortu, .cekmece-ortu').count();

test('every dialog and drawer takes the focus, keeps Tab inside and gives it back on closing', async () => {
  const sayfa = await o.sayfaAc();
  await sayfa.waitForSelector('form.giris-form');
  const vakalar = [
    { ad: 'one-field dialog', ilk: 'neden', adaylar: 4 },
    { ad: 'dialog without fields', ilk: 'Tamam', adaylar: 3 },
    { ad: 'danger confirmation', ilk: 'kutu', adaylar: 3 },
    { ad: 'drawer', ilk: 'kutu', adaylar: 3 },
  ];
  for (const v of vakalar) {
    await sayfa.evaluate(async (ad) => {
      const y = await import('/js/yardimci.js');
      const acan = y.h('button#acan', { type: 'button' }, 'Aç');
      document.body.append(acan);
      acan.focus();
      window.__sonuc = undefined;
      const ac = {
        'one-field dialog': () => y.modal({ baslik: 'Görmezden gel', govde: y.alan('Neden', y.h('input', { name: 'neden' })),
          dugmeler: [{ ad: 'Vazgeç' }, { ad: 'Tamam', ana: true }] }),
        'dialog without fields': () => y.modal({ baslik: 'Bilgi', govde: y.h('p', 'Metin'),
          dugmeler: [{ ad: 'Vazgeç' }, { ad: 'Tamam', ana: true }] }),
        'danger confirmation': () => y.onay('Firmayı kaldır', 'Kaldırılacak.', { ad: 'Kaldır', tehlike: true }),
        drawer: () => y.cekmece({ baslik: 'Ayrıntı', govde: y.h('div', y.h('button', 'Bir'), y.h('button', 'İki')) }),
      }[ad];
      Promise.resolve(ac()).then((r) => { window.__sonuc = r; });
    }, v.ad);
    const ilk = await odak(sayfa);
    assert.ok(ilk.icinde, `${v.ad}: ${JSON.stringify(ilk)}`);
    assert.equal(ilk.kutu ? 'kutu' : ilk.ad, v.ilk, v.ad);
    // Round the layer's focusable elements both ways: the sign-in form behind it is never reached.
    const gorulen = new Set();
    for (const tus of ['Tab', 'Shift+Tab']) {
      for (let i = 0; i < v.adaylar + 2; i++) {
        await sayfa.keyboard.press(tus);
        const f = await odak(sayfa);
        assert.ok(f.icinde && !f.kutu, `${v.ad}, ${tus} ${i + 1}: ${JSON.stringify(f)}`);
        gorulen.add(f.ad);
      }
    }
    assert.equal(gorulen.size, v.adaylar, `${v.ad}: ${[...gorulen]}`);
    await sayfa.keyboard.press('Escape');
    assert.equal(await katmanSayisi(sayfa), 0, v.ad);
    assert.equal(await sayfa.evaluate(() => document.activeElement.id), 'acan', v.ad);
    await sayfa.evaluate(() => document.getElementById('acan').remove());
  }
  assert.deepEqual(o.hatalar, []);
  await sayfa.close();
});

test('a dialog opened from a row holds the keys: Enter on it never opens a second one', async () => {
  const f = firmaKur(o.veri, o.ev);
  const kitVeri = path.join(KOK, 'tests', 'e2e', 'veri', 'kit_firma');
  const kit = JSON.parse(readFileSync(path.join(kitVeri, 'firma.json'), 'utf8'));
  kit.alis_dir = path.join(kitVeri, kit.alis_dir);
  mkdirSync(path.join(o.veri, 'firmalar', kit.id), { recursive: true });
  writeFileSync(path.join(o.veri, 'firmalar', kit.id, 'firma.json'), JSON.stringify(kit, null, 2));
  const vakalar = [
    { ad: 'remove company', modul: '/js/ekran_firmalar.js', firma: f, acan: `tr:has-text("${f.unvan}") button:text-is("Kaldır")` },
    { ad: 'counter-examination supplier', modul: '/js/ekran_kit.js', firma: kit, acan: 'table.kit-tablo tbody tr >> nth=0' },
  ];
  for (const v of vakalar) {
    const sayfa = await o.sayfaAc();
    await ekranKur(sayfa, v.modul, v.firma);
    const acan = sayfa.locator(v.acan);
    await acan.waitFor();
    await acan.focus();
    await sayfa.keyboard.press('Enter');
    await sayfa.waitForSelector('.modal');
    assert.ok((await odak(sayfa)).icinde, v.ad);
    await sayfa.keyboard.press('Enter');
    await sayfa.keyboard.press('Enter');
    assert.equal(await sayfa.locator('.modal').count(), 1, v.ad);
    await sayfa.keyboard.press('Escape');
    assert.equal(await katmanSayisi(sayfa), 0, v.ad);
    assert.ok(await acan.evaluate((el) => el === document.activeElement), `${v.ad}: the focus went back to the opener`);
    await sayfa.close();
  }
  assert.deepEqual(o.hatalar, []);
});

test('Enter in the one field of a dialog presses its main button', async () => {
  const iade = firmaKur(o.veri, o.ev, { id: 'enter-iade' });
  const fatura = faturaFirmasiKur(o.veri, o.ev, 'enter-fatura');
  const vakalar = [
    {
      ad: 'ignore with a reason', modul: '/js/ekran_mutabakat.js', firma: iade, hazir: 'table.mutabakat',
      ac: async (s) => {
        await s.click('table.mutabakat tbody tr:is(.ton-hata, .ton-dikkat, .ton-bilgi) >> nth=0');
        await s.click('button:has-text("🙈 Görmezden Gel")');
      },
      bildiri: '1 belge görmezden gelindi.', kayit: { komut: 'yok_say_listesi', id: iade.id },
    },
    {
      ad: 'invoice status note', modul: '/js/ekran_faturalar.js', firma: fatura, hazir: 'select[aria-label="Portal durumu"]',
      ac: (s) => s.selectOption('select[aria-label="Portal durumu"] >> nth=0', 'ITIRAZ'),
      bildiri: 'Fatura durumu kaydedildi.', kayit: { komut: 'fatura_durum_kayitlari', id: fatura.id },
    },
  ];
  for (const v of vakalar) {
    const sayfa = await o.sayfaAc();
    await ekranKur(sayfa, v.modul, v.firma);
    await sayfa.waitForSelector(v.hazir);
    await v.ac(sayfa);
    await sayfa.waitForSelector('.modal input');
    // No click: the field has the focus on opening.
    await sayfa.keyboard.type('Şahsi gider');
    await sayfa.keyboard.press('Enter');
    await sayfa.waitForSelector(`.toast:has-text("${v.bildiri}")`);
    assert.equal(await katmanSayisi(sayfa), 0, v.ad);
    // The typed text is what was stored.
    const kayit = await sayfa.evaluate(async (k) => JSON.stringify(await (await import('/js/api.js')).cagri(k.komut,
      { firmaId: k.id })), v.kayit);
    assert.match(kayit, /Şahsi gider/, v.ad);
    await sayfa.close();
  }
  assert.deepEqual(o.hatalar, []);
});

test('the sign-in form: e-mail, Tab, password, Enter signs in; the reset link comes after the button', async () => {
  const sayfa = await o.sayfaAc();
  await sayfa.waitForSelector('form.giris-form[data-gorunum="giris"]');
  assert.equal((await odak(sayfa)).ad, 'eposta');
  const sira = [];
  for (let i = 0; i < 3; i++) {
    await sayfa.keyboard.press('Tab');
    sira.push((await odak(sayfa)).ad);
  }
  assert.deepEqual(sira, ['parola', 'Giriş yap', 'Parolamı unuttum']);
  // The link stands on the password label's line, at its right.
  const [etiket, parola, baglanti] = await Promise.all(['label[for="giris-parola"]', 'input[name="parola"]',
    'button:text-is("Parolamı unuttum")'].map((s) => sayfa.locator(s).boundingBox()));
  assert.ok(baglanti.y < parola.y && baglanti.y + baglanti.height <= parola.y + 1 &&
    Math.abs(baglanti.y - etiket.y) < etiket.height, JSON.stringify({ etiket, parola, baglanti }));
  assert.ok(baglanti.x + baglanti.width > parola.x + parola.width - 2, JSON.stringify({ parola, baglanti }));

  await sayfa.locator('input[name="eposta"]').focus();
  await sayfa.keyboard.type('ali@ornek.com');
  await sayfa.keyboard.press('Tab');
  await sayfa.keyboard.type('gizli-parola');
  await sayfa.keyboard.press('Enter');
  // Without a backend the sign-in fails, and says so in the same view.
  await durumBekle(() => o.gunluk().some((s) => s.includes('komut giris_yap')), 'giriş denenmedi');
  assert.equal(await sayfa.getAttribute('form.giris-form', 'data-gorunum'), 'giris');
  await sayfa.close();
});
