// The building blocks on the real page: formatting, the element builder,
// dialogs, rows, tabs and the CSV download.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { sonundaKapat, sayfaliOrtam } from './ortak.mjs';

let o, sayfa;
before(async () => ({ o, sayfa } = await sayfaliOrtam()));
sonundaKapat(() => o);

test('Turkish money, dates, sizes and short texts', async () => {
  const tlOrnekleri = [
    [['-1234.5'], '-1.234,50'], [[-1234.5], '-1.234,50'], [['1234567.891'], '1.234.567,89'],
    [['0.125'], '0,12'], [['0.135'], '0,14'], [['9.995'], '10,00'], [['-0.001'], '0,00'], [[5, true], '+5,00'],
    [['12a'], '12a'], [[''], '—'], [[null], '—'], [[undefined], '—'], [['abc'], 'abc'], [['0.005'], '0,00'],
    [['0.015'], '0,02'], [['0', true], '+0,00'], [['-0.001', true], '+0,00'], [['0.1251'], '0,13'],
    [['0.1250000'], '0,12'], [['+7'], '7,00'], [[' 1000 '], '1.000,00'], [['000123.4'], '123,40'], [['.5'], '0,50'],
    [['5.'], '5,00'], [['.'], '.'], [['-'], '-'], [['1.2.3'], '1.2.3'], [['1e5'], '1e5'],
    [['99999999999999999999.995'], '100.000.000.000.000.000.000,00'], [['-12.34', true], '-12,34'],
    [['0.994'], '0,99'], [['0.996'], '1,00'],
  ];
  const r = await sayfa.evaluate(async (ornekler) => {
    const y = await import('/js/yardimci.js');
    return {
      tl: ornekler.map(([a]) => y.tl(...a)),
      tarih: ['2025-03-14', '2025-03-14T10:00:00', '14.03.2025', '', null, undefined, '2025-3-14'].map(y.tarihTr),
      boyut: [0, 1023, 1024, 1536, 1048575, 1572864, 10 * 1048576].map(y.boyutYaz),
      kisalt: [y.kisalt('abcdefghijkl', 10), y.kisalt('kısa', 10), y.kisalt('tam10harf!', 10), y.kisalt(undefined, 5),
        y.kisalt('İĞŞÜÇÖığşüçö', 6)],
      donem: [y.donemAdi(2025, 3), y.donemAdi('2025', '01'), y.donemAdi(2026, 12)],
      sayi: [y.sayi(''), y.sayi(null), y.sayi(undefined), y.sayi('12.5'), y.sayi(3)],
      seviye: ['UYGUN', 'BILGI', 'UYARI', 'HATA', 'HATALI', 'DOSYA YOK', 'GEREKMİYOR', '—', 'başka'].map(y.seviyeSinifi),
      aylar: y.AYLAR.join(','),
    };
  }, tlOrnekleri);
  tlOrnekleri.forEach(([a, beklenen], i) => assert.equal(r.tl[i], beklenen, `tl(${JSON.stringify(a)})`));
  assert.deepEqual(r.tarih, ['14.03.2025', '14.03.2025', '14.03.2025', '', '', '', '2025-3-14']);
  assert.deepEqual(r.boyut, ['0 B', '1023 B', '1 KB', '2 KB', '1024 KB', '1.5 MB', '10.0 MB']);
  assert.deepEqual(r.kisalt, ['abcdefghi…', 'kısa', 'tam10harf!', '', 'İĞŞÜÇ…']);
  assert.deepEqual(r.donem, ['Mart 2025', 'Ocak 2025', 'Aralık 2026']);
  assert.deepEqual(r.sayi, [0, 0, 0, 12.5, 3]);
  assert.deepEqual(r.seviye, ['tamam', 'bilgi', 'dikkat', 'hata', 'hata', 'hata', 'bekliyor', 'bekliyor', 'bekliyor']);
  assert.equal(r.aylar, 'Ocak,Şubat,Mart,Nisan,Mayıs,Haziran,Temmuz,Ağustos,Eylül,Ekim,Kasım,Aralık');
});

test('element builder: spec, attributes, events, data as text, skipped children', async () => {
  const r = await sayfa.evaluate(async () => {
    const { h, ekle, bosalt, ikon, logo } = await import('/js/yardimci.js');
    let tik = 0;
    const b = h('button.btn.ana#kaydet', { type: 'button', onclick: () => tik++, sinif: 'kucuk ek', disabled: false,
      'data-x': 5, hidden: null, 'aria-pressed': true }, 'Kaydet', null, [false, [undefined, ' ', 2]]);
    b.click();
    const veri = h('td', '<img src=x onerror="window.__kotu=1">');
    const ilkCocuk = h('p', h('b', 'kalın'), 'metin');
    const girdi = h('input', { deger: 'değer' });
    const d = h('', 'düz');
    // Children built conditionally or by `map` go in through `ekle`; the
    // page's own `append` stays the browser's.
    const ekli = [
      [[null, 'a', false, ['b', [undefined, 'c']], 0], 'abc0'],
      [[true, 1.5, '', [[[]]]], 'true1.5'],
      [[h('b', 'x'), ['y', null, h('i', 'z')]], '<b>x</b>y<i>z</i>'],
    ].map(([cocuklar, beklenen]) => {
      const kap = h('div');
      return [ekle(kap, ...cocuklar) === kap, kap.innerHTML, beklenen];
    });
    const yerli = /\[native code\]/.test(Function.prototype.toString.call(Element.prototype.append));
    const dolu = h('ul', h('li', '1'), h('li', '2'));
    bosalt(dolu);
    const i = ikon('tik', 16);
    const i2 = ikon('yok-boyle');
    const l = logo(40, true);
    document.body.append(l);
    const kareDolgusu = getComputedStyle(l.querySelector('rect')).fill;
    l.remove();
    return {
      b: b.outerHTML, tik, veriHtml: veri.innerHTML, kotu: window.__kotu === 1, ilk: ilkCocuk.outerHTML,
      girdi: girdi.value, d: d.outerHTML, ekli, yerli, bos: dolu.childNodes.length,
      ikon: [i.getAttribute('viewBox'), i.getAttribute('width'), i.querySelector('path').getAttribute('d'),
        i.getAttribute('aria-hidden'), i.getAttribute('stroke-width')],
      ikon2: [i2.getAttribute('viewBox'), i2.querySelector('path').getAttribute('d')],
      logo: [l.getAttribute('viewBox'), l.getAttribute('width'), kareDolgusu],
    };
  });
  assert.equal(r.b, '<button class="btn ana kucuk ek" id="kaydet" type="button" data-x="5" aria-pressed="">Kaydet 2</button>');
  assert.equal(r.tik, 1);
  assert.equal(r.veriHtml, '&lt;img src=x onerror="window.__kotu=1"&gt;');
  assert.equal(r.kotu, false);
  assert.equal(r.ilk, '<p><b>kalın</b>metin</p>');
  assert.equal(r.girdi, 'değer');
  assert.equal(r.d, '<div>düz</div>');
  for (const [ayni, html, beklenen] of r.ekli) assert.deepEqual([ayni, html], [true, beklenen]);
  assert.equal(r.yerli, true);
  assert.equal(r.bos, 0);
  assert.deepEqual(r.ikon, ['0 0 16 16', '16', 'M3 8.5l3.5 3.5L13 4.5', 'true', '1.6']);
  assert.deepEqual(r.ikon2, ['0 0 18 18', '']);
  assert.deepEqual(r.logo, ['0 0 28 28', '40', 'rgb(255, 255, 255)']);
});

test('the element builder writes no markup: an "html" key is a plain attribute', async () => {
  const r = await sayfa.evaluate(async () => {
    const { h } = await import('/js/yardimci.js');
    const el = h('div', { html: '<img src=x>' }, 'metin');
    return { ic: el.innerHTML, img: el.querySelector('img') !== null, oz: el.getAttribute('html') };
  });
  assert.deepEqual(r, { ic: 'metin', img: false, oz: '<img src=x>' });
});

test('pictographs are drawn as SVG and stay characters in the text; Turkish order', async () => {
  const r = await sayfa.evaluate(async () => {
    const y = await import('/js/yardimci.js');
    const td = y.h('td', '🙈 GÖRMEZDEN GELİNDİ ⚠️ x');
    const th = y.h('th', 'Fatura no', ' ▼');
    const secenek = y.h('option', '▲ artan');
    const duz = y.h('span', 'Satır 1', 2);
    document.body.append(y.h('table', y.h('thead', y.h('tr', th)), y.h('tbody', y.h('tr', td))));
    const secim = window.getSelection();
    const aralik = document.createRange();
    aralik.selectNodeContents(td);
    secim.removeAllRanges();
    secim.addRange(aralik);
    const kopya = secim.toString();
    secim.removeAllRanges();
    // Every pictograph has a drawing with a path and is one em wide, not a box.
    const hepsi = y.h('p', Object.keys(y.SIMGELER).join(' '));
    document.body.append(hepsi);
    const cizimler = [...hepsi.querySelectorAll('.simge')].map((e) => [e.textContent,
      e.querySelectorAll('svg.simge-cizim path').length > 0, Math.round(e.getBoundingClientRect().width)]);
    const p = document.createElement('p');
    y.metinYaz(p, '☀ Açık');
    return {
      metin: td.textContent, gorunen: td.innerText, kopya, basliklar: th.innerText, svg: td.querySelectorAll('svg').length,
      secenek: [secenek.textContent, secenek.children.length], duz: [duz.textContent, duz.children.length],
      cizimler, boyut: Math.round(parseFloat(getComputedStyle(td).fontSize)), yaz: [p.textContent, p.querySelectorAll('svg').length],
      sira: ['Dere', 'Çelik', 'Cam', 'ırmak', 'Işık', 'İnci', 'abc', 'Zeytin', 'çam'].sort(y.siraKarsilastir),
      karisik: [10, 9, 'b', 'a', 100].sort(y.siraKarsilastir),
    };
  });
  assert.equal(r.metin, '🙈 GÖRMEZDEN GELİNDİ ⚠️ x');
  assert.equal(r.gorunen, '🙈 GÖRMEZDEN GELİNDİ ⚠️ x');
  assert.equal(r.kopya, '🙈 GÖRMEZDEN GELİNDİ ⚠️ x');
  assert.equal(r.basliklar, 'Fatura no ▼');
  assert.equal(r.svg, 2);
  assert.deepEqual(r.secenek, ['▲ artan', 0]);
  assert.deepEqual(r.duz, ['Satır 12', 0]);
  assert.ok(r.cizimler.length >= 14);
  for (const [k, yol, en] of r.cizimler) assert.ok(yol && Math.abs(en - r.boyut) <= 1, k + ' ' + en);
  assert.deepEqual(r.yaz, ['☀ Açık', 1]);
  assert.deepEqual(r.sira, ['abc', 'Cam', 'çam', 'Çelik', 'Dere', 'ırmak', 'Işık', 'İnci', 'Zeytin']);
  assert.deepEqual(r.karisik, [9, 10, 100, 'a', 'b']);
});

test('dialogs: actions, failures kept in the dialog, Escape, overlay, focus, question', async () => {
  const r = await sayfa.evaluate(async () => {
    const { h, modal, onay } = await import('/js/yardimci.js');
    const kosul = async (f) => { while (!f()) await new Promise((c) => setTimeout(c, 5)); };
    const sonuc = {};
    // An action that fails once: the text shows, the dialog stays, the button comes back.
    let deneme = 0;
    const girdi = h('input', { name: 'ad' });
    const p1 = modal({
      baslik: 'Başlık', govde: h('div', girdi),
      dugmeler: [{ ad: 'Vazgeç' }, { ad: 'Kaydet', ana: true, deger: 'kaydedildi',
        calistir: async () => { if (deneme++ === 0) throw new Error('Dönem geçersiz.'); } }],
    });
    sonuc.odak = document.activeElement === girdi;
    sonuc.etiket = document.querySelector('.modal').getAttribute('aria-labelledby') ===
      document.querySelector('.modal-bas h2').id;
    const kaydet = [...document.querySelectorAll('.modal-alt .btn')].find((b) => b.textContent === 'Kaydet');
    kaydet.click();
    await kosul(() => document.querySelector('.modal-govde > .hata-kutu') && !kaydet.disabled);
    sonuc.hata = document.querySelector('.modal-govde > .hata-kutu')?.textContent;
    sonuc.rol = document.querySelector('.modal-govde > .hata-kutu')?.getAttribute('role');
    sonuc.acik = !!document.querySelector('.ortu');
    sonuc.etkin = !kaydet.disabled;
    kaydet.click();
    sonuc.p1 = await p1;
    sonuc.kapandi = !document.querySelector('.ortu');
    // Escape and the overlay close with null; the close button too.
    const p2 = modal({ baslik: 'x', govde: h('p', 'y'), dugmeler: [{ ad: 'Tamam', ana: true }] });
    sonuc.odakAna = document.activeElement?.textContent === 'Tamam';
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    sonuc.p2 = await p2;
    const p3 = modal({ baslik: 'x', govde: (kapat) => h('button#ic', { onclick: () => kapat('içeriden') }, 'iç') });
    document.querySelector('#ic').click();
    sonuc.p3 = await p3;
    const p4 = modal({ baslik: 'x', govde: h('p', 'y') });
    document.querySelector('.ortu').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    sonuc.p4 = await p4;
    // Not closable: Escape does nothing.
    const p5 = modal({ baslik: 'x', govde: h('p', 'y'), kapatilabilir: false, dugmeler: [{ ad: 'Bitti', deger: 7 }] });
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    sonuc.kapatDugmesiYok = !document.querySelector('.modal-bas [aria-label="Kapat"]');
    sonuc.hala = !!document.querySelector('.ortu');
    document.querySelector('.modal-alt .btn').click();
    sonuc.p5 = await p5;
    // The question dialog.
    const q1 = onay('Sil', 'Silinsin mi?', { ad: 'Sil', tehlike: true });
    sonuc.tehlike = document.querySelector('.modal-alt .btn.tehlike')?.textContent;
    document.querySelector('.modal-alt .btn.tehlike').click();
    sonuc.q1 = await q1;
    const q2 = onay('Sor', 'Emin misiniz?');
    sonuc.evet = document.querySelector('.modal-alt .btn.ana')?.textContent;
    [...document.querySelectorAll('.modal-alt .btn')].find((b) => b.textContent === 'Vazgeç').click();
    sonuc.q2 = await q2;
    return sonuc;
  });
  assert.deepEqual(r, {
    odak: true, etiket: true, hata: 'Dönem geçersiz.', rol: 'alert', acik: true, etkin: true, p1: 'kaydedildi',
    kapandi: true, odakAna: true, p2: null, p3: 'içeriden', p4: null, kapatDugmesiYok: true, hala: true, p5: 7,
    tehlike: 'Sil', q1: true, evet: 'Evet', q2: false,
  });
});

test('waiting button, toasts, error box, tabs and drawer', async () => {
  const r = await sayfa.evaluate(async () => {
    const y = await import('/js/yardimci.js');
    const s = {};
    const b = y.h('button.btn', 'Çalıştır');
    document.body.append(b);
    let icinde;
    const r1 = await y.calistir(b, async () => { icinde = [b.disabled, b.textContent, !!b.querySelector('.donen')]; return 42; });
    s.r1 = [r1, icinde, b.disabled, b.textContent];
    const r2 = await y.calistir(b, async () => { throw new Error('Olmadı.'); });
    s.r2 = [r2 === undefined, b.textContent, b.disabled];
    s.toast = [...document.querySelectorAll('#toast-alani .toast')].map((t) => [t.className, t.textContent]);
    const kap = y.h('div', y.h('p', 'içerik'));
    y.hataGoster(kap, new Error('Birinci'));
    y.hataGoster(kap, 'İkinci');
    s.kutu = [...kap.children].map((c) => c.className + ':' + c.textContent);
    const secimler = [];
    const sek = y.sekmeler([['a', 'Bir'], ['b', 'İki']], 'a', (k) => secimler.push(k));
    sek.children[1].click();
    s.sekme = [secimler, [...sek.children].map((c) => c.getAttribute('aria-selected'))];
    const c = y.cekmece({ baslik: 'Ayrıntı', alt: 'alt yazı', govde: y.h('p', 'gövde') });
    s.cekmece = [document.querySelector('.cekmece h2').textContent, c.govde.textContent];
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    s.cekmeceKapandi = !document.querySelector('.cekmece');
    s.bos = y.bosEkran('Kayıt yok', 'Açıklama', y.h('button', 'Ekle')).textContent;
    s.alan = y.alan('Ad', y.h('input'), 'not').querySelector('.not').textContent;
    return s;
  });
  assert.deepEqual(r.r1, [42, [true, ' Çalışıyor…', true], false, 'Çalıştır']);
  assert.deepEqual(r.r2, [true, 'Çalıştır', false]);
  assert.deepEqual(r.toast, [['toast hata', 'Olmadı.']]);
  assert.deepEqual(r.kutu, ['hata-kutu:İkinci', ':içerik']);
  assert.deepEqual(r.sekme, [['b'], ['false', 'true']]);
  assert.deepEqual(r.cekmece, ['Ayrıntı', 'gövde']);
  assert.equal(r.cekmeceKapandi, true);
  assert.equal(r.bos, 'Kayıt yokAçıklamaEkle');
  assert.equal(r.alan, 'not');
});

test('multi-selectable rows: click, Ctrl, Shift, open, context menu', async () => {
  await sayfa.evaluate(async () => {
    const y = await import('/js/yardimci.js');
    const govde = y.h('tbody');
    const satirlar = [0, 1, 2, 3, 4].map((i) => ({ tr: y.h('tr', y.h('td', 'satır ' + i)), veri: i }));
    y.ekle(govde, satirlar.map((s) => s.tr));
    document.body.append(y.h('table#secim', govde));
    window.__acilan = [];
    window.__menu = [];
    window.__sec = y.secimliSatirlar(satirlar, {
      ac: (v) => window.__acilan.push(v),
      menu: (sec) => [{ baslik: 'Seçili ' + sec.length }, { ad: 'Göster', islev: () => window.__menu.push(sec) },
        { ayrac: true }, { ad: 'Pasif', pasif: true }],
    });
  });
  const satir = (i) => sayfa.locator('#secim tr').nth(i);
  const secili = () => sayfa.evaluate(() => window.__sec.secili());
  await satir(1).click();
  assert.deepEqual(await secili(), [1]);
  await satir(3).click({ modifiers: ['Control'] });
  assert.deepEqual(await secili(), [1, 3]);
  await satir(0).click({ modifiers: ['Shift'] });
  assert.deepEqual(await secili(), [0, 1, 2, 3]);
  await satir(4).click({ modifiers: ['Shift', 'Control'] });
  assert.deepEqual(await secili(), [0, 1, 2, 3, 4]);
  await satir(3).click({ modifiers: ['Control'] });
  assert.deepEqual(await secili(), [0, 1, 2, 4]);
  assert.equal(await sayfa.evaluate(() => document.querySelectorAll('#secim tr.secili').length), 4);
  assert.equal(await sayfa.evaluate(() => String(window.getSelection())), '');
  await satir(2).dblclick();
  await satir(4).focus();
  await sayfa.keyboard.press('Enter');
  assert.deepEqual(await sayfa.evaluate(() => window.__acilan), [2, 4]);
  // A right click on a selected row keeps the selection; on another, selects only it.
  await satir(1).click({ button: 'right' });
  assert.equal(await sayfa.locator('.baglam-menu .bm-baslik').textContent(), 'Seçili 1');
  assert.equal(await sayfa.locator('.baglam-menu .bm-oge:disabled').count(), 1);
  await sayfa.keyboard.press('Escape');
  assert.equal(await sayfa.locator('.baglam-menu').count(), 0);
  await satir(0).click({ modifiers: ['Shift'] });
  await satir(0).click({ button: 'right', position: { x: 5, y: 5 } });
  await sayfa.locator('.baglam-menu .bm-oge', { hasText: 'Göster' }).click();
  assert.deepEqual(await sayfa.evaluate(() => window.__menu), [[0, 1]]);
  assert.equal(await sayfa.locator('.baglam-menu').count(), 0);
  // Placed inside the window, 4 pixels from its edges.
  const yer = await sayfa.evaluate(async () => {
    const y = await import('/js/yardimci.js');
    const m = y.baglamMenusu(window.innerWidth - 2, window.innerHeight - 2, [{ ad: 'a' }, { ad: 'b' }]);
    const r = m.getBoundingClientRect();
    const sonuc = [Math.round(window.innerWidth - r.right), Math.round(window.innerHeight - r.bottom)];
    y.baglamKapat();
    return sonuc;
  });
  assert.deepEqual(yer, [4, 4]);
});

test('CSV download: quoting, BOM, line ends and cells that would run as formulas', async () => {
  const [indirme] = await Promise.all([
    sayfa.waitForEvent('download'),
    sayfa.evaluate(async () => {
      const y = await import('/js/yardimci.js');
      y.csvIndir('liste.csv', [
        ['Ünvan', 'Tutar', 'Not'],
        ['=HYPERLINK("http://x")', '-1.234,50', '+90 212'],
        ['@SUM(A1)', '-5', '-Ahmet'],
        ['\tsekme', '\rsatır', '-'],
        ['a"b', null, undefined],
        ['ÇĞİÖŞÜ çğıöşü', 12.5, '-12+A1'],
      ]);
    }),
  ]);
  assert.equal(indirme.suggestedFilename(), 'liste.csv');
  const metin = readFileSync(await indirme.path(), 'utf8');
  assert.equal(metin, '\uFEFF"Ünvan";"Tutar";"Not"\r\n' +
    '"\'=HYPERLINK(""http://x"")";"-1.234,50";"\'+90 212"\r\n' +
    '"\'@SUM(A1)";"-5";"\'-Ahmet"\r\n' +
    '"\'\tsekme";"\'\rsatır";"\'-"\r\n' +
    '"a""b";"";""\r\n' +
    '"ÇĞİÖŞÜ çğıöşü";"12.5";"\'-12+A1"');
});

test('rows of the compact form read, write and sort as the objects they stand for', async () => {
  const r = await sayfa.evaluate(async () => {
    const t = await import('/js/tablo_verisi.js');
    const alanlar = ['fatura_no', 'tutar', 'not'];
    // A short row, a row whose value is null, and one with every value.
    const satirlar = t.satirNesneleri([['B2', '10.50'], ['A1', null, 'x'], ['C3', '2', '']], alanlar, { _tur: 'gecerli' });
    const ilk = satirlar[0];
    const okunan = satirlar.map((s) => [s.fatura_no, s.tutar, s.not, s._tur]);
    ilk.not = 'yeni';
    const yazilan = [ilk.not, 'not' in ilk, ilk.yok];
    const anahtarlar = Object.keys(satirlar[1]).filter((k) => !k.startsWith('_')).concat(
      Object.keys(Object.getPrototypeOf(satirlar[1])));
    const sirali = t.anahtarlaSirala(satirlar, t.siraAnahtarlari(satirlar, (s) => Number(s.tutar) || 0), false)
      .map((s) => s.fatura_no);
    const yazi = t.anahtarlaSirala(satirlar, t.siraAnahtarlari(satirlar, (s) => s.fatura_no), true).map((s) => s.fatura_no);
    // Objects stay objects, copied, with the extra keys.
    const nesne = { fatura_no: 'Z9', tutar: '1' };
    const nesneler = t.satirNesneleri([nesne], null, { _tur: 'haric' });
    return { okunan, yazilan, anahtarlar, sirali, yazi, nesne: nesneler[0], ayni: nesneler[0] === nesne,
      bos: t.satirNesneleri(null, alanlar).length };
  });
  assert.deepEqual(r.okunan, [['B2', '10.50', null, 'gecerli'], ['A1', null, 'x', 'gecerli'], ['C3', '2', '', 'gecerli']]);
  assert.deepEqual(r.yazilan, ['yeni', true, undefined]);
  assert.deepEqual(r.anahtarlar.sort(), ['fatura_no', 'not', 'tutar']);
  assert.deepEqual(r.sirali, ['A1', 'C3', 'B2']);
  assert.deepEqual(r.yazi, ['C3', 'B2', 'A1']);
  assert.deepEqual(r.nesne, { fatura_no: 'Z9', tutar: '1', _tur: 'haric' });
  assert.equal(r.ayni, false);
  assert.equal(r.bos, 0);
});
