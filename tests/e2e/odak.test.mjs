// A day's work from the keyboard at 1024×768, in both themes: after a menu
// entry, a month of the period picker, a finished run or a saved company the
// focus stands at the start of the new screen, not on the page; a dialog
// gives it back to what opened it; a row's context menu is entered and left
// with the keys; Enter saves the company form, whose tax number takes the
// groups it is typed in and whose folder fields show the end of their
// paths; the invitation checks its address in Turkish; the sign-in heading
// keeps "e-Defterle" whole.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { durumBekle, girisliSayfaAc, ortamKur, sonundaKapat } from './ortak.mjs';
import { firmaKur } from './iade_firma.mjs';

let o, firma;
before(async () => {
  o = await ortamKur({ boyut: { width: 1024, height: 768 } });
  firma = firmaKur(o.veri, o.ev);
});
sonundaKapat(() => o);

const TEMALAR = ['light', 'dark'];

// Where the focus is: the element's tag and its text or name, and whether it
// lies in the screen's content.
const odak = (sayfa) => sayfa.evaluate(() => {
  const a = document.activeElement;
  return { etiket: a.tagName, ad: a.getAttribute('name') || a.getAttribute('aria-label') || a.textContent.trim().slice(0, 40),
    icerikte: !!document.getElementById('icerik')?.contains(a), id: a.id };
});
const basliktaMi = async (sayfa, baslik, neden) => {
  await durumBekle(async () => {
    const f = await odak(sayfa);
    return f.etiket === 'H1' && f.icerikte && f.ad === baslik;
  }, neden + ': ' + JSON.stringify(await odak(sayfa)), 15000);
};

test('the keyboard starts at the new screen after a menu entry, a month, a run, a saved company; dialogs give it back', async () => {
  for (const tema of TEMALAR) {
    const sayfa = await girisliSayfaAc(o);
    await sayfa.emulateMedia({ colorScheme: tema });
    await sayfa.evaluate(async (id) => {
      const { S, firmaSec } = await import('/js/durum.js');
      firmaSec(S.firmalar.find((f) => f.id === id));
      Object.assign(S, { yil: 2025, ay: 3 });
      (await import('/js/main.js')).git('iade');
    }, firma.id);
    await sayfa.locator('#icerik h1', { hasText: 'KDV tevkifat iadesi' }).waitFor();

    // A menu entry taken with Enter: the side menu is redrawn, the focus goes to the screen's heading.
    await sayfa.locator('nav.menu a[data-ekran="beyanname"]').focus();
    await sayfa.keyboard.press('Enter');
    await sayfa.locator('#icerik h1').first().waitFor();
    const beyanname = await sayfa.locator('#icerik h1').first().innerText();
    await basliktaMi(sayfa, beyanname, `${tema}: menu entry`);
    // One Tab from the heading reaches a control of the screen, not the side menu.
    await sayfa.keyboard.press('Tab');
    assert.ok((await odak(sayfa)).icerikte, `${tema}: Tab after the heading`);

    // The company picker closed with Escape: back to its button.
    await sayfa.locator('#firma-dugme').focus();
    await sayfa.keyboard.press('Enter');
    await sayfa.locator('.modal').waitFor();
    await sayfa.keyboard.press('Escape');
    assert.equal((await odak(sayfa)).id, 'firma-dugme', `${tema}: picker closed`);

    // A month of the period picker: the screen is redrawn without its button.
    await sayfa.locator('nav.menu a[data-ekran="iade"]').click();
    await sayfa.locator('#icerik h1', { hasText: 'KDV tevkifat iadesi' }).waitFor();
    await sayfa.locator('#icerik .donem-dugme').focus();
    await sayfa.keyboard.press('Enter');
    await sayfa.locator('.modal .ay-izgarasi').waitFor();
    await sayfa.locator('.modal .ay-izgarasi button', { hasText: 'Şubat' }).focus();
    await sayfa.keyboard.press('Enter');
    await sayfa.locator('#icerik .donem-dugme', { hasText: 'Şubat 2025' }).waitFor();
    await basliktaMi(sayfa, 'KDV tevkifat iadesi', `${tema}: month chosen`);

    if (tema === 'light') {
      // "Listeleri hazırla": disabled while it runs, the button has the focus again when the lists are there.
      await sayfa.locator('#icerik .donem-dugme').click();
      await sayfa.locator('.modal .ay-izgarasi button', { hasText: 'Mart' }).click();
      const dugme = sayfa.getByRole('button', { name: 'Listeleri hazırla' });
      await dugme.focus();
      await sayfa.keyboard.press('Enter');
      await sayfa.locator('.toast', { hasText: 'Listeler hazırlandı.' }).waitFor({ timeout: 60000 });
      await durumBekle(() => dugme.evaluate((b) => b === document.activeElement), 'the run button lost the focus');
    }
    assert.deepEqual(o.hatalar, []);
    await sayfa.close();
  }
});

test('the company form: Enter saves, the tax number takes blanks and dashes, folder fields show their ends', async () => {
  for (const [i, tema] of TEMALAR.entries()) {
    const sayfa = await girisliSayfaAc(o);
    await sayfa.emulateMedia({ colorScheme: tema });
    await sayfa.evaluate(() => import('/js/main.js').then((m) => m.git('firmalar')));
    await sayfa.getByRole('button', { name: 'Firma ekle' }).first().click();
    const unvan = sayfa.locator('input[name="unvan"]');
    await unvan.waitFor();
    assert.equal(await unvan.evaluate((g) => g === document.activeElement), true);
    const ad = `Klavye Ticaret ${i} Anonim Şirketi`;
    await sayfa.keyboard.type(ad);
    await sayfa.keyboard.press('Tab');
    // Typed in groups, as on paper: nothing is cut, the digits are kept.
    const vkn = ['302 145 7896', '302-145-78-97'][i];
    await sayfa.keyboard.type(vkn);
    assert.equal(await sayfa.locator('input[name="vkn"]').inputValue(), vkn);
    await durumBekle(async () => (await sayfa.locator('input[name="alis_dir"]').inputValue()) !== '',
      'no folders were proposed');
    // The six fields share their beginning: each shows the end of its path, the whole path on hover.
    const alanlar = await sayfa.evaluate(() => ['alis_dir', 'satis_dir', 'edefter_dir', 'pdf_dir', 'kdv1_dir', 'cikti_dir']
      .map((ad) => {
        const g = document.querySelector(`input[name="${ad}"]`);
        return { ad, tasar: g.scrollWidth > g.clientWidth + 1, sonda: g.scrollLeft + g.clientWidth >= g.scrollWidth - 1,
          baslik: g.title === g.value };
      }));
    assert.ok(alanlar.some((a) => a.tasar), `${tema}: the paths should not fit at 1024 px: ${JSON.stringify(alanlar)}`);
    for (const a of alanlar) assert.ok(a.sonda && a.baslik, `${tema}: ${JSON.stringify(a)}`);

    // Enter in a field saves; the list is drawn with the focus on its heading.
    await sayfa.locator('input[name="vergi_dairesi"]').focus();
    await sayfa.keyboard.type('Kozyatağı');
    await sayfa.keyboard.press('Enter');
    await sayfa.locator('.toast', { hasText: 'Firma kaydedildi.' }).waitFor();
    await basliktaMi(sayfa, 'Firmalar', `${tema}: company saved`);
    const kayitli = await sayfa.evaluate(async (ad) => (await (await import('/js/api.js')).Api.firmalar())
      .find((f) => f.unvan === ad), ad);
    assert.equal(kayitli.vkn, vkn.replace(/\D/g, ''));
    assert.equal(kayitli.vergi_dairesi, 'Kozyatağı');
    assert.match(kayitli.alis_dir, /1_Alis_Faturalari$/);

    // The picker of a folder field starts in that field's folder.
    await sayfa.locator('tr', { hasText: ad }).getByRole('button', { name: 'Ayarlar' }).click();
    await sayfa.locator('input[name="satis_dir"]').waitFor();
    const once = (await o.sahte('klasorler')).length;
    await sayfa.locator('tr', { hasText: 'Satış faturaları' }).getByRole('button', { name: 'Seç' }).click();
    const istenen = await durumBekle(async () => { const l = await o.sahte('klasorler'); return l.length > once && l; },
      'no folder picker was asked for');
    assert.equal(istenen[once], 'Satış faturaları|' + kayitli.satis_dir);
    assert.deepEqual(o.hatalar, []);
    await sayfa.close();
  }
});

test('a row\'s context menu from the keyboard: arrows and Tab among its items, Escape and a choice go back to the row', async () => {
  for (const tema of TEMALAR) {
    const sayfa = await o.sayfaAc();
    await sayfa.emulateMedia({ colorScheme: tema });
    await sayfa.evaluate(async () => {
      const y = await import('/js/yardimci.js');
      window.__secilen = [];
      const satirlar = ['A-1', 'A-2', 'A-3'].map((no) => ({ veri: no, tr: y.h('tr', y.h('td', no)) }));
      y.secimliSatirlar(satirlar, { menu: (secili) => [
        { baslik: secili.join(', ') },
        { ad: 'İptal edildi olarak işaretle', islev: () => window.__secilen.push('iptal ' + secili) },
        { ad: 'Pasif seçenek', pasif: true },
        { ayrac: true },
        { ad: 'Görmezden gel', islev: () => window.__secilen.push('yok say ' + secili) },
      ] });
      document.body.append(y.h('table#menu-tablosu', y.h('tbody', satirlar.map((s) => s.tr))));
    });
    const satir = sayfa.locator('#menu-tablosu tr').nth(1);
    const menudeki = () => sayfa.evaluate(() => (document.activeElement.closest('.baglam-menu')
      ? document.activeElement.textContent : null));
    const satirda = () => satir.evaluate((tr) => tr === document.activeElement);
    await satir.focus();
    await sayfa.keyboard.press('Shift+F10');
    await sayfa.locator('.baglam-menu').waitFor();
    assert.equal(await menudeki(), 'İptal edildi olarak işaretle', `${tema}: the first item has the focus`);
    // The disabled item and the separator are stepped over, both ways round.
    const gidis = [];
    for (const tus of ['ArrowDown', 'ArrowDown', 'ArrowUp', 'End', 'Home', 'Tab', 'Shift+Tab']) {
      await sayfa.keyboard.press(tus);
      gidis.push(await menudeki());
    }
    assert.deepEqual(gidis, ['Görmezden gel', 'İptal edildi olarak işaretle', 'Görmezden gel', 'Görmezden gel',
      'İptal edildi olarak işaretle', 'Görmezden gel', 'İptal edildi olarak işaretle'], tema);
    await sayfa.keyboard.press('Escape');
    assert.equal(await sayfa.locator('.baglam-menu').count(), 0);
    assert.ok(await satirda(), `${tema}: Escape goes back to the row`);
    await sayfa.keyboard.press('ContextMenu');
    await sayfa.locator('.baglam-menu').waitFor();
    await sayfa.keyboard.press('ArrowDown');
    await sayfa.keyboard.press('Enter');
    assert.deepEqual(await sayfa.evaluate(() => window.__secilen), ['yok say A-2']);
    assert.ok(await satirda(), `${tema}: a choice goes back to the row`);
    assert.deepEqual(o.hatalar, []);
    await sayfa.close();
  }
});

test('the invitation checks its address itself, in Turkish; the sign-in heading keeps "e-Defterle" whole', async () => {
  for (const tema of TEMALAR) {
    const sayfa = await girisliSayfaAc(o, {
      sunucu_cagri: [{ id: 'k1', ad: 'Ali Veli', rol: 'buro_yoneticisi', aktif: true, olusturma: '2025-01-02' }],
    });
    await sayfa.emulateMedia({ colorScheme: tema });
    await sayfa.evaluate(() => import('/js/main.js').then((m) => m.git('ayarlar')));
    await sayfa.getByRole('button', { name: 'Kullanıcı davet et' }).click();
    const eposta = sayfa.locator('.modal input[name="eposta"]');
    await eposta.waitFor();
    // No field of the web view's own check: its bubble and hover text speak the system's language.
    assert.deepEqual(await eposta.evaluate((g) => [g.type, g.required, g.validationMessage, g.willValidate && g.checkValidity()]),
      ['text', false, '', true]);
    for (const [yazilan, mesaj] of [['', 'E-posta adresini yazın.'], ['ayse', 'Geçerli bir e-posta girin.'],
      ['ayse@ornek', 'Geçerli bir e-posta girin.'], ['ay se@ornek.com', 'Geçerli bir e-posta girin.']]) {
      await eposta.fill(yazilan);
      await sayfa.keyboard.press('Enter');
      await sayfa.locator('.modal .hata-kutu', { hasText: mesaj }).waitFor();
      assert.equal(await eposta.getAttribute('aria-invalid'), 'true', yazilan);
      assert.equal(await sayfa.locator('.modal').count(), 1, yazilan);
    }
    await sayfa.keyboard.press('Escape');
    await sayfa.close();

    // Signed out at 1024 px: the heading breaks between words, never inside "e-Defterle".
    const giris = await o.sayfaAc();
    await giris.emulateMedia({ colorScheme: tema });
    await giris.locator('.giris-sol h1').waitFor();
    const satirlar = await giris.evaluate(() => {
      const b = document.querySelector('.giris-sol h1 .bolunmez');
      return [b.textContent, b.getClientRects().length, document.querySelector('.giris-sol h1').textContent];
    });
    assert.deepEqual(satirlar, ['e-Defterle', 1, 'Tevkifat iadesini e-Defterle mutabık hazırlayın.'], tema);
    await giris.close();
  }
  assert.deepEqual(o.hatalar, []);
});
