// The wide tables in small windows, in the real shell with its side panel:
// reconciliation rows stay one line high (ten or more on screen at
// 1024×768), every amount column of the invoices and the plan can be
// brought into view, and a table that scrolls sideways shows it at its edge.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { girisliSayfaAc, ortamKur, tarayiciKapat } from './ortak.mjs';
import { faturaFirmasiKur, firmaKur } from './iade_firma.mjs';

const tarayicilar = [];
after(async () => {
  for (const o of tarayicilar) await o.kapat();
  await tarayiciKapat();
});
async function ortam(boyut) {
  const o = await ortamKur({ boyut });
  tarayicilar.push(o);
  return o;
}

// A month of reconciliation as the command answers it, with the long
// counterparty titles and entry texts of real ledgers.
function mutabakatCevabi(n) {
  const durumlar = ['DEFTERDE_YOK', 'TUTAR_FARKI', 'XML_YOK', 'TAM_ESLESTI'];
  const satirlar = Array.from({ length: n }, (_, i) => ({
    durum: durumlar[i % 4], durum_etiketi: '', fatura_no: 'KRT20250000' + String(1000 + i),
    fatura_tarihi: '14.03.2025', cari_unvan: 'KARADENİZ İNŞAAT TAAHHÜT SANAYİ VE TİCARET LİMİTED ŞİRKETİ ' + i,
    cari_vkn: '4810273659', xml_matrah: '125000.00', xml_kdv: '25000.00', defter_kdv: '24000.00', fark: '1000.00',
    yevmiye_no: String(100 + i), hesap_kodu: '191.01.001', yok_sayildi: false, dosya_yolu: '',
    aciklama: 'Mart ayı şantiye malzeme alımı, nakliye ve işçilik bedeli dahil; fatura KRT20250000' + (1000 + i) +
      ' karşılığı 191 İndirilecek KDV kaydı, ödeme 320 Satıcılar hesabından yapılmıştır',
  }));
  return { toplam_xml_adet: n, toplam_xml_kdv: String(25000 * n), toplam_defter_adet: n,
    toplam_defter_borc: String(24000 * n), satirlar };
}

// The rows wholly visible both in the window and in the table's box.
const gorunenSatirlar = (sayfa, tablo) => sayfa.evaluate((t) => {
  const kutu = document.querySelector(t).closest('.tablo-kutu').getBoundingClientRect();
  const ust = Math.max(kutu.top, 0) + document.querySelector(t + ' thead').getBoundingClientRect().height;
  const alt = Math.min(kutu.bottom, window.innerHeight);
  const yukseklikler = [];
  let n = 0;
  for (const tr of document.querySelectorAll(t + ' tbody tr')) {
    const r = tr.getBoundingClientRect();
    yukseklikler.push(Math.round(r.height));
    if (r.top >= ust - 1 && r.bottom <= alt + 1) n++;
  }
  return { n, enYuksek: Math.max(...yukseklikler) };
}, tablo);

// The shade at the table's edges: which edges show it.
const golgeler = (sayfa, tablo) => sayfa.evaluate((t) => {
  const c = document.querySelector(t).closest('.tablo-cerceve');
  const gorunur = (yer) => Number(getComputedStyle(c, yer).opacity) > 0 && getComputedStyle(c, yer).display !== 'none';
  const sabit = c.querySelector('th.yapiskan-sag');
  return { sol: gorunur('::before'), sag: gorunur('::after'),
    sabit: sabit ? getComputedStyle(sabit, '::before').content !== 'none' : null };
}, tablo);

// The frame knows that columns lie beyond its right edge: it learns it from
// a resize observer, a frame or more after the table is in the page.
const sagdaSutunVar = (sayfa, tablo) => sayfa.waitForFunction(
  (t) => document.querySelector(t).closest('.tablo-cerceve').classList.contains('sag-var'), tablo);

// Scrolls the header `ad` of `tablo` wholly into the part of its box that no
// pinned column covers, and answers whether it is then the element seen there.
const sutunuGoster = (sayfa, tablo, ad) => sayfa.evaluate(({ t, ad }) => {
  const kutu = document.querySelector(t).closest('.tablo-kutu');
  const th = [...document.querySelectorAll(t + ' thead th')].find((x) => x.textContent.replace(/ [▲▼]$/, '') === ad);
  if (!th) return 'yok';
  const sabit = document.querySelector(t + ' th.yapiskan-sag');
  const sinir = () => (sabit ? sabit.getBoundingClientRect().left : kutu.getBoundingClientRect().right);
  const r = th.getBoundingClientRect();
  if (r.right > sinir()) kutu.scrollLeft += r.right - sinir() + 1;
  const k = th.getBoundingClientRect();
  if (k.left < kutu.getBoundingClientRect().left) kutu.scrollLeft -= kutu.getBoundingClientRect().left - k.left + 1;
  const s = th.getBoundingClientRect();
  const gorulen = document.elementFromPoint(s.left + s.width / 2, s.top + s.height / 2);
  return s.left >= kutu.getBoundingClientRect().left - 1 && s.right <= sinir() + 1 && th.contains(gorulen)
    ? 'gorunur' : `ortulu (${Math.round(s.left)}–${Math.round(s.right)}, sınır ${Math.round(sinir())})`;
}, { t: tablo, ad });

for (const boyut of [{ width: 1024, height: 768 }, { width: 1180, height: 760 }]) {
  test(`reconciliation rows stay one line high at ${boyut.width}×${boyut.height}`, async () => {
    const o = await ortam(boyut);
    firmaKur(o.veri, o.ev);
    const sayfa = await girisliSayfaAc(o, { mutabakat_getir: mutabakatCevabi(40) });
    await sayfa.click('nav.menu a:has-text("e-Defter mutabakatı")');
    await sayfa.waitForSelector('table.mutabakat tbody tr');
    const g = await gorunenSatirlar(sayfa, 'table.mutabakat');
    assert.ok(g.n >= 10, `${g.n} satır görünüyor`);
    assert.ok(g.enYuksek <= 24, `en yüksek satır ${g.enYuksek} px`);
    const aciklama = await sayfa.locator('table.mutabakat thead th:has-text("Açıklama")').boundingBox();
    assert.ok(aciklama.width >= 250, `Açıklama ${aciklama.width} px`);
    // The table scrolls sideways and shows it; at the far end only the left edge is shaded.
    await sagdaSutunVar(sayfa, 'table.mutabakat');
    assert.deepEqual(await golgeler(sayfa, 'table.mutabakat'), { sol: false, sag: true, sabit: null });
    assert.equal(await sutunuGoster(sayfa, 'table.mutabakat', 'Açıklama'), 'gorunur');
    await sayfa.evaluate(() => { const k = document.querySelector('.tablo-kutu'); k.scrollLeft = k.scrollWidth; });
    await sayfa.waitForFunction(() => !document.querySelector('.tablo-cerceve').classList.contains('sag-var'));
    assert.deepEqual(await golgeler(sayfa, 'table.mutabakat'), { sol: true, sag: false, sabit: null });
    // The whole text stays at hand in the hint.
    assert.match(await sayfa.getAttribute('table.mutabakat tbody tr >> nth=0 >> td.aciklama', 'title'),
      /ödeme 320 Satıcılar hesabından yapılmıştır$/);
    assert.deepEqual(o.hatalar, []);
  });
}

test('every amount column of the invoices can be reached at 1024×768, beside the pinned status column', async () => {
  const o = await ortam({ width: 1024, height: 768 });
  const f = faturaFirmasiKur(o.veri, o.ev, 'dar-fatura');
  const sayfa = await girisliSayfaAc(o, { ayar_oku: { ay: 3, yil: 2025, son_firma: f.id } });
  await sayfa.click('nav.menu a:has-text("Faturalar")');
  await sayfa.waitForSelector('.fatura-sonuc table tbody tr');
  const t = '.fatura-sonuc table';
  // Columns lie beneath the pinned one: its edge is shaded until the far end
  // (once the frame has measured the table, after its first layout).
  await sagdaSutunVar(sayfa, t);
  assert.deepEqual(await golgeler(sayfa, t), { sol: false, sag: false, sabit: true });
  for (const ad of ['Matrah', 'KDV', 'İndirilen KDV', 'Tevkifat']) {
    assert.equal(await sutunuGoster(sayfa, t, ad), 'gorunur', ad);
  }
  await sayfa.evaluate((t) => { const k = document.querySelector(t).closest('.tablo-kutu'); k.scrollLeft = k.scrollWidth; }, t);
  await sayfa.waitForFunction((t) => !document.querySelector(t).closest('.tablo-cerceve').classList.contains('sag-var'), t);
  assert.deepEqual(await golgeler(sayfa, t), { sol: true, sag: false, sabit: false });
  assert.deepEqual(o.hatalar, []);
});

test('the plan\'s claim, offset and cash columns stay in view at 1024×768, the chain reached beside them', async () => {
  const o = await ortam({ width: 1024, height: 768 });
  const f = firmaKur(o.veri, o.ev);
  const sayfa = await girisliSayfaAc(o, { ayar_oku: { ay: 3, yil: 2025, son_firma: f.id } });
  await sayfa.click('nav.menu a:has-text("Yıllık iade planı")');
  await sayfa.click('button:has-text("Tabloyu ve GİB listelerini hazırla")');
  await sayfa.waitForSelector('table.plan-tablosu th:text-is("Nakden")', { timeout: 120000 });
  const t = 'table.plan-tablosu';
  // The claim columns are pinned at the right: their edge is shaded while columns lie beneath.
  await sagdaSutunVar(sayfa, t);
  assert.deepEqual(await golgeler(sayfa, t), { sol: false, sag: false, sabit: true });
  const gorunen = () => sayfa.evaluate((t) => ['Dönem', 'İade talebi', 'Mahsuben', 'Nakden'].filter((ad) => {
    const th = [...document.querySelectorAll(t + ' thead th')].find((x) => x.textContent === ad);
    const r = th.getBoundingClientRect();
    return r.left >= 216 && r.right <= innerWidth && th.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
  }), t);
  assert.deepEqual(await gorunen(), ['Dönem', 'İade talebi', 'Mahsuben', 'Nakden']);
  // A column's cell reaching beneath the pinned columns shows nothing of
  // itself (the marks follow the scroll on the next frame); a note spanning
  // the row passes beneath them.
  const yarimGorunen = () => sayfa.evaluate(async (t) => {
    await new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c)));
    const sinir = Math.min(...[...document.querySelectorAll(t + ' thead th.yapiskan-sag')].map((x) => x.getBoundingClientRect().left));
    return [...document.querySelectorAll(t + ' tbody td:not(.yapiskan-sag)')].filter((td) => {
      const r = td.getBoundingClientRect();
      return td.colSpan === 1 && r.left < sinir - 1 && r.right > sinir + 1 && td.textContent.trim() &&
        getComputedStyle(td).color !== 'rgba(0, 0, 0, 0)';
    }).map((td) => td.textContent);
  }, t);
  for (const ad of ['Hesaplanan KDV', 'İndirimler', 'Ödenecek', 'Devreden öncesi']) {
    assert.equal(await sutunuGoster(sayfa, t, ad), 'gorunur', ad);
    assert.deepEqual(await gorunen(), ['Dönem', 'İade talebi', 'Mahsuben', 'Nakden'], ad);
    assert.deepEqual(await yarimGorunen(), [], ad);
  }
  assert.deepEqual(o.hatalar, []);
});
