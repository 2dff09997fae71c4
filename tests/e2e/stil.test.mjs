// The style sheet and the font on the real page: the embedded font carries the
// Turkish letters, the themes follow the system unless forced, error toasts
// stay readable, and a gallery of every building block is photographed in
// both themes (ORVANTA_EKRAN_KLASORU keeps the pictures).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ortamKur, sonundaKapat } from './ortak.mjs';

let o;
before(async () => { o = await ortamKur(); });
sonundaKapat(() => o);

test('the embedded font: both files load and carry the Turkish letters', async () => {
  const sayfa = await o.sayfaAc();
  const r = await sayfa.evaluate(async () => {
    const olcu = document.createElement('span');
    olcu.textContent = 'İĞŞıçö ğş';
    document.body.append(olcu);
    await document.fonts.load('13px "Public Sans"', 'İĞŞıçöğşÜ');
    await document.fonts.ready;
    const yuklu = [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Public Sans' && f.status === 'loaded');
    return {
      check: document.fonts.check('13px "Public Sans"', 'İĞŞıçö'),
      yuklu: yuklu.length,
      govde: getComputedStyle(document.body).fontFamily,
      boyut: getComputedStyle(document.body).fontSize,
    };
  });
  assert.equal(r.check, true);
  assert.equal(r.yuklu, 2);
  assert.match(r.govde, /^"Public Sans"/);
  assert.equal(r.boyut, '13px');
  // Both files are served by the program with their licence.
  for (const d of ['font/public-sans-latin-wght-normal.woff2', 'font/public-sans-latin-ext-wght-normal.woff2', 'font/LICENSE.txt']) {
    const c = await sayfa.request.get(o.kok + '/' + d);
    assert.equal(c.status(), 200, d);
  }
  // A glyph from each file renders with the font, not a fallback: widths differ from a plain sans.
  const genislik = await sayfa.evaluate(() => {
    const c = document.createElement('canvas').getContext('2d');
    const olc = (aile, t) => { c.font = '40px ' + aile; return c.measureText(t).width; };
    return ['İĞŞ', 'ıçö'].map((t) => [olc('"Public Sans"', t), olc('monospace', t)]);
  });
  for (const [ps, mono] of genislik) assert.notEqual(Math.round(ps), Math.round(mono));
  await sayfa.close();
});

async function tema(renkSemasi, veriTema) {
  const b = await o.baglam.browser().newContext({ colorScheme: renkSemasi, viewport: { width: 800, height: 600 } });
  const sayfa = await b.newPage();
  await sayfa.goto(o.adres);
  await sayfa.waitForFunction(() => document.readyState === 'complete');
  const r = await sayfa.evaluate(async (t) => {
    if (t) document.documentElement.setAttribute('data-tema', t);
    const { bildir } = await import('/js/yardimci.js');
    const hata = bildir('Dönem geçersiz.', 'hata');
    const s = getComputedStyle(hata);
    return {
      zemin: getComputedStyle(document.body).backgroundColor,
      metin: getComputedStyle(document.body).color,
      toast: [s.backgroundColor, s.color],
    };
  }, veriTema);
  await b.close();
  return r;
}

test('themes: the system decides unless data-tema forces one; error toasts readable in both', async () => {
  const acik = { zemin: 'rgb(238, 241, 244)', metin: 'rgb(21, 33, 43)', toast: ['rgb(179, 38, 30)', 'rgb(255, 255, 255)'] };
  const koyu = { zemin: 'rgb(13, 19, 26)', metin: 'rgb(230, 235, 241)', toast: ['rgb(255, 143, 134)', 'rgb(42, 9, 7)'] };
  assert.deepEqual(await tema('light', null), acik);
  assert.deepEqual(await tema('dark', null), koyu);
  assert.deepEqual(await tema('dark', 'acik'), acik);
  assert.deepEqual(await tema('light', 'koyu'), koyu);
  assert.deepEqual(await tema('dark', 'koyu'), koyu);
});

// Every building block on one page.
async function galeriCiz(sayfa) {
  await sayfa.evaluate(async () => {
    const y = await import('/js/yardimci.js');
    const { h } = y;
    const kok = document.getElementById('kok');
    y.bosalt(kok);
    const tablo = h('div.tablo-kutu', h('table',
      h('thead', h('tr', h('th.sirali', 'Fatura no'), h('th', 'Ünvan'), h('th.sag', 'KDV'), h('th', 'Durum'))),
      h('tbody', [
        ['GİB2025000000001', 'ÇAĞLAR İNŞAAT ŞİRKETİ', '1234.5', 'UYGUN'],
        ['GİB2025000000002', 'Işık Gıda Ürünleri Ticaret ve Sanayi Limited Şirketi', '-12.345', 'UYARI'],
        ['GİB2025000000003', 'Öz Ülkü Taşımacılık', '0.125', 'HATA'],
        ['GİB2025000000004', 'Ğüşiöç Deneme', '9.995', 'GEREKMİYOR'],
      ].map(([no, unvan, kdv, sev], i) => h('tr', { sinif: i === 1 ? 'secili' : null },
        h('td', h('span.fatura-baglanti', no)), h('td.kisa', unvan), h('td.sag.num', y.tl(kdv)),
        h('td', y.rozet(y.SEVIYE_ADI[sev] || sev, y.seviyeSinifi(sev))))))));
    const mut = h('div.tablo-kutu', h('table', h('tbody',
      ['tamam', 'dikkat', 'hata', 'bilgi', 'soluk'].map((m) => h('tr', { sinif: 'ton-' + m },
        h('td', m), h('td.sag.num', y.tl('1000')))))));
    kok.append(h('div.uygulama',
      h('aside.yan',
        h('div.marka', y.logo(24), 'Orvanta'),
        h('button.firma-sec', h('span.etiket', 'Firma'), h('span.unvan', 'ÇAĞLAR İNŞAAT SANAYİ VE TİCARET A.Ş.')),
        h('nav.menu',
          [['iade', 'İade çalışması'], ['klasor', 'Belgeler'], ['fatura', 'Faturalar'], ['defter', 'e-Defter mutabakatı'],
            ['beyanname', 'Beyannameler'], ['kit', 'Karşıt inceleme'], ['plan', 'Yıllık iade planı'], ['firma', 'Firmalar']]
            .map(([i, ad], k) => h('a', { href: '#', sinif: k === 0 ? 'aktif' : null }, y.ikon(i), ad)),
          h('div.ayrac'), h('a', { href: '#' }, y.ikon('ayar'), 'Ayarlar ve hesap')),
        h('div.yan-alt',
          h('div', { style: 'display:flex;gap:8px;align-items:center' }, h('span.avatar', 'ÖŞ'),
            h('div', h('b', 'Hesabım'), h('div.soluk', 'ofis@ornek.com.tr'))),
          h('button.btn.kucuk.hayalet', '✎ Geri bildirim'),
          h('div.yan-araclar', h('button.btn.kucuk', 'Tema'), h('button.btn.kucuk', y.ikon('cikis', 16), 'Çıkış')))),
      h('main.ana-alan',
        h('div.banner', y.ikon('guncelle'), 'Yeni sürüm hazır: 1.2.0', h('button.btn.kucuk.ana', 'Şimdi kur')),
        h('div.banner.uyari', 'Uyarı bandı'), h('div.banner.hata', 'Hata bandı'),
        h('div.icerik',
          h('div.baslik-satiri', h('h1', 'İade çalışması'), h('span.alt', y.donemAdi(2025, 3) + ' · ' + y.tarihTr('2025-03-14'))),
          h('div.band', [['Satışlar', '1234567.891'], ['Tevkif edilen', '250000'], ['İade edilecek', '187654.32']]
            .map(([e, d]) => h('div', h('span.etiket', e), h('span.deger', y.tl(d))))),
          h('div.arac-cubugu', h('input.arama', { placeholder: 'Ara…' }),
            h('button.filtre', { 'aria-pressed': 'true' }, 'Tümü'), h('button.filtre', 'Alış'), h('button.filtre', 'Satış'),
            h('button.btn.ana', y.ikon('iade', 16), 'Çalıştır'), h('button.btn', y.ikon('indir', 16), 'İndir'),
            h('button.btn.tehlike', 'Sil'), h('button.btn.hayalet', 'Hayalet'), h('button.btn', { disabled: true }, 'Pasif'),
            h('button.btn.ana', h('span.donen'), ' Çalışıyor…'), h('button.btn.kucuk', 'Küçük'), h('button.baglanti', 'bağlantı')),
          y.sekmeler([['a', 'Özet'], ['b', 'Satışlar'], ['c', 'Alışlar']], 'a'),
          h('div.izgara',
            h('div.kart', h('div.kart-baslik', h('h3', 'Durumlar'), h('span.alt', 'her sınıf')),
              h('div.eylemler', ['tamam', 'dikkat', 'hata', 'bekliyor', 'bilgi'].map((s) => y.durum('Durum ' + s, s))),
              h('div.eylemler', { style: 'margin-top:8px' }, ['tamam', 'dikkat', 'hata', 'bekliyor', 'bilgi'].map((s) => y.rozet(s.toUpperCase(), s))),
              h('div.eylemler', { style: 'margin-top:8px' }, Object.keys(y.IKON).map((i) => y.ikon(i)))),
            h('div.kart', h('div.kart-baslik', h('h3', 'Form')),
              h('div.form-izgara', y.alan('Ünvan', h('input', { deger: 'ÇAĞLAR İNŞAAT' }), 'Vergi levhasındaki gibi'),
                y.alan('Dönem', h('select', h('option', 'Mart 2025'))), y.alan('Not', h('textarea', { rows: 2 }))),
              h('label.onay-kutu', h('input', { type: 'checkbox', checked: true }), 'Onay kutusu'),
              h('div.hata-kutu', 'Dönem geçersiz.'), h('div.bilgi-kutu', 'Bilgi kutusu'), h('div.dikkat-kutu', 'Dikkat kutusu'))),
          tablo, mut,
          h('div.izgara',
            h('div.kart', h('ol.adimlar', h('li', 'Belgeleri ekleyin'), h('li', 'Dönemi seçin'), h('li', 'Çalıştırın')),
              h('div.yigin', { style: 'margin-top:10px' }, h('span', { style: 'flex:3;background:var(--tamam)' }),
                h('span', { style: 'flex:1;background:var(--dikkat-nokta)' }), h('span', { style: 'flex:1;background:var(--hata)' })),
              h('div.gosterge', h('span', h('span.kare', { style: 'background:var(--tamam)' }), 'Uygun'),
                h('span', h('span.kare', { style: 'background:var(--hata)' }), 'Hatalı')),
              h('dl.ozet', h('dt', 'Sürüm'), h('dd', '1.0.0'), h('dt', 'Boyut'), h('dd', y.boyutYaz(1572864)))),
            h('div.kart', h('pre.gunluk', '2026-12-15 10:00:00 BILGI Uygulama açıldı\n2026-12-15 10:00:01 UYARI komut x: Dönem geçersiz.'),
              h('div.donem-izgara', { style: 'margin-top:8px' }, h('button.donem-kart', 'Ocak 2025'),
                h('button.donem-kart', { 'aria-pressed': 'true' }, 'Şubat 2025')),
              y.bosEkran('Henüz fatura yok', 'Belgeler ekranından XML dosyalarını ekleyin.', h('button.btn.ana', 'Belge ekle')))),
        ))));
    y.bildir('Kaydedildi.', 'tamam');
    y.bildir('Dönem geçersiz.', 'hata');
    y.bildir('Bilgi iletisi');
    y.baglamMenusu(700, 420, [{ baslik: 'Seçili 2 fatura' }, { ad: 'Faturayı aç' }, { ayrac: true }, { ad: 'Yok say', pasif: true }]);
    await document.fonts.ready;
  });
}

test('gallery of the building blocks in both themes', async () => {
  const klasor = process.env.ORVANTA_EKRAN_KLASORU || mkdtempSync(path.join(tmpdir(), 'orvanta-galeri-'));
  mkdirSync(klasor, { recursive: true });
  const sayfa = await o.sayfaAc();
  await sayfa.setViewportSize({ width: 1280, height: 1000 });
  await galeriCiz(sayfa);
  for (const t of ['acik', 'koyu']) {
    await sayfa.evaluate((x) => document.documentElement.setAttribute('data-tema', x), t);
    const y = path.join(klasor, 'galeri-' + t + '.png');
    await sayfa.screenshot({ path: y, fullPage: true });
    const zemin = await sayfa.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(zemin, t === 'acik' ? 'rgb(238, 241, 244)' : 'rgb(13, 19, 26)');
  }
  // A dialog and a drawer over the page.
  await sayfa.evaluate(async () => {
    const y = await import('/js/yardimci.js');
    y.baglamKapat();
    y.modal({ baslik: 'Firmayı sil', govde: y.h('p', 'ÇAĞLAR İNŞAAT silinsin mi?'),
      dugmeler: [{ ad: 'Vazgeç' }, { ad: 'Sil', tehlike: true }] });
  });
  await sayfa.screenshot({ path: path.join(klasor, 'galeri-modal-koyu.png') });
  const kutu = await sayfa.locator('.modal').boundingBox();
  assert.equal(Math.round(kutu.width), 560);
  assert.deepEqual(o.hatalar, []);
  await sayfa.close();
});
