// The invoice and reconciliation tables at real window sizes (1024×768 and
// 1920×1080, light and dark), in the real shell: no cell lies under another
// one, an invoice number, a date and a tax number are never cut, the entry
// text takes what is left with its whole text in the hint, and the empty
// notice shows only when the table has no row.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { girisliSayfaAc, ortamKur, sonundaKapat } from './ortak.mjs';
import { faturaFirmasiKur } from './iade_firma.mjs';

const BOYUTLAR = [{ width: 1024, height: 768 }, { width: 1920, height: 1080 }];
const TEMALAR = ['light', 'dark'];
const RESIMLER = process.env.ORVANTA_E2E_RESIM;  // a folder for the screenshots, when one is wanted

// A month of reconciliation as the command answers it: the invoice numbers
// and dates of real ledgers, the widest letters of the number series, and a
// long entry text.
function mutabakatCevabi(n) {
  const durumlar = ['DEFTERDE_YOK', 'TUTAR_FARKI', 'XML_YOK', 'TAM_ESLESTI'];
  const satirlar = Array.from({ length: n }, (_, i) => ({
    durum: durumlar[i % 4], durum_etiketi: '', fatura_no: (i % 2 ? 'WMW' : 'HZK') + '20250900000' + String(10 + i),
    fatura_tarihi: '28.09.2025', cari_unvan: 'KARADENİZ İNŞAAT TAAHHÜT SANAYİ VE TİCARET LİMİTED ŞİRKETİ',
    cari_vkn: '4810273659', xml_matrah: '1250000.00', xml_kdv: '250000.00', defter_kdv: '240000.00', fark: '10000.00',
    yevmiye_no: String(1000 + i), hesap_kodu: '191.01.001', yok_sayildi: false, dosya_yolu: '',
    aciklama: 'Eylül ayı şantiye malzeme alımı, nakliye ve işçilik bedeli dahil; 191 İndirilecek KDV kaydı ' + i,
  }));
  return { toplam_xml_adet: n, toplam_xml_kdv: String(250000 * n), toplam_defter_adet: n,
    toplam_defter_borc: String(240000 * n), satirlar };
}

let o, sayfa;
before(async () => {
  o = await ortamKur({ boyut: BOYUTLAR[0] });
  const f = faturaFirmasiKur(o.veri, o.ev, 'genislik');
  // The widest letters a number series can have.
  const x = readFileSync(path.join(f.alis_dir, 'TDR2025000000130.xml'), 'utf8');
  writeFileSync(path.join(f.alis_dir, 'MWM2025000000888.xml'), x.replaceAll('TDR2025000000130', 'MWM2025000000888')
    .replace(/<cbc:UUID>[^<]*<\/cbc:UUID>/, '<cbc:UUID>6f1e2d3c-0000-4000-8000-00000000e888</cbc:UUID>'));
  sayfa = await girisliSayfaAc(o, { ayar_oku: { ay: 3, yil: 2025, son_firma: f.id },
    mutabakat_getir: mutabakatCevabi(30) });
});
sonundaKapat(() => o);

// Every size and theme in turn, the screen's table laid out again for each.
async function herGorunumde(tablo, denetle) {
  for (const boyut of BOYUTLAR) {
    for (const tema of TEMALAR) {
      await sayfa.setViewportSize(boyut);
      await sayfa.emulateMedia({ colorScheme: tema });
      await sayfa.waitForFunction(({ t, w }) => {
        const k = document.querySelector(t)?.closest('.tablo-kutu');
        return k && innerWidth === w && k.getBoundingClientRect().right <= w;
      }, { t: tablo, w: boyut.width });
      const ad = `${boyut.width}×${boyut.height} ${tema}`;
      if (RESIMLER) await sayfa.screenshot({ path: `${RESIMLER}/${tablo.replace(/\W+/g, '_')}_${boyut.width}_${tema}.png` });
      await denetle(ad, boyut);
    }
  }
}

// The cells of the rows in view, each: whether another element lies over the
// middle of its visible part, whether it shows its content at all, and
// whether its text is cut by its width.
const hucreler = (tablo) => sayfa.evaluate((t) => {
  const kutu = document.querySelector(t).closest('.tablo-kutu').getBoundingClientRect();
  const basliklar = [...document.querySelectorAll(t + ' thead th')].map((th) => th.textContent.replace(/ [▲▼]$/, ''));
  const sonuc = [];
  for (const tr of document.querySelectorAll(t + ' tbody tr')) {
    const rs = tr.getBoundingClientRect();
    if (rs.top < kutu.top + 24 || rs.bottom > Math.min(kutu.bottom - 12, innerHeight)) continue;
    [...tr.cells].forEach((td, i) => {
      const r = td.getBoundingClientRect();
      const sol = Math.max(r.left, kutu.left + 1);
      const sag = Math.min(r.right, kutu.right - 12);
      if (sag - sol < 4) return;
      const ustteki = document.elementFromPoint((sol + sag) / 2, (r.top + r.bottom) / 2);
      sonuc.push({ sutun: basliklar[i], metin: td.textContent, ortulu: !td.contains(ustteki),
        gizli: getComputedStyle(td).color === 'rgba(0, 0, 0, 0)', kesik: td.scrollWidth > td.clientWidth + 1 });
    });
  }
  return sonuc;
}, tablo);

// The status column stays pinned at the right: a column that reaches beneath
// it shows nothing rather than its first digits, until it is scrolled out whole.
test('Faturalar: the pinned status column shows no cut cell beneath it; numbers, dates and amounts stay whole', async () => {
  await sayfa.click('nav.menu a:has-text("Faturalar")');
  await sayfa.waitForSelector('.fatura-sonuc table tbody tr');
  const t = '.fatura-sonuc table';
  await herGorunumde(t, async (ad) => {
    // At the start and scrolled half way, as the user sees it.
    for (const oran of [0, 0.37, 0.5, 1]) {
      await sayfa.evaluate(({ t, oran }) => {
        const k = document.querySelector(t).closest('.tablo-kutu');
        k.scrollLeft = Math.round((k.scrollWidth - k.clientWidth) * oran);
      }, { t, oran });
      // The marks follow the scroll on the next frame.
      await sayfa.evaluate(() => new Promise((c) => requestAnimationFrame(() => requestAnimationFrame(c))));
      const l = await hucreler(t);
      assert.ok(l.length >= 8, `${ad}: ${l.length} hücre`);
      assert.deepEqual(l.filter((c) => c.ortulu && !c.gizli).map((c) => c.sutun + ': ' + c.metin), [],
        `${ad} %${oran * 100}`);
      // What is shown of the status column is the control itself.
      assert.ok(l.some((c) => c.sutun === 'Portal durumu' && !c.ortulu), `${ad} %${oran * 100}`);
      const butunOlmali = ['Fatura no', 'Tarih', 'VKN', 'Matrah', 'KDV', 'İndirilen KDV', 'Tevkifat'];
      assert.deepEqual(l.filter((c) => c.kesik && butunOlmali.includes(c.sutun)).map((c) => c.sutun + ': ' + c.metin), [],
        `${ad} %${oran * 100}`);
    }
  });
  assert.deepEqual(o.hatalar, []);
});

test('Faturalar: the empty notice stands only under a table without rows', async () => {
  const bos = sayfa.locator('.fatura-sonuc .bos', { hasText: 'Gösterilecek fatura yok' });
  await herGorunumde('.fatura-sonuc table', async (ad) => {
    await sayfa.getByRole('button', { name: /^Tümü \(/ }).click();
    await sayfa.waitForFunction(() => document.querySelectorAll('.fatura-sonuc table tbody tr').length === 5);
    assert.equal(await bos.isVisible(), false, ad);
    assert.equal(await sayfa.locator('.fatura-sonuc table').isVisible(), true, ad);
    await sayfa.getByRole('button', { name: 'İptal/red (0)' }).click();
    await bos.waitFor({ state: 'visible' });
    assert.equal(await sayfa.locator('.fatura-sonuc table').isVisible(), false, ad);
    await sayfa.getByRole('button', { name: /^Tümü \(/ }).click();
    await bos.waitFor({ state: 'hidden' });
  });
  assert.deepEqual(o.hatalar, []);
});

test('e-Defter mutabakatı: invoice numbers and dates whole from 1280 px on, the entry text takes the rest', async () => {
  await sayfa.setViewportSize(BOYUTLAR[0]);
  await sayfa.click('nav.menu a:has-text("e-Defter mutabakatı")');
  await sayfa.waitForSelector('table.mutabakat tbody tr');
  const t = 'table.mutabakat';
  const sinama = async (ad, boyut) => {
    const l = await hucreler(t);
    assert.ok(l.length >= 10, `${ad}: ${l.length} hücre`);
    assert.deepEqual(l.filter((c) => c.ortulu).map((c) => c.sutun), [], ad);
    if (boyut.width >= 1280) {
      assert.deepEqual(l.filter((c) => c.kesik && ['Fatura No', 'Tarih'].includes(c.sutun)).map((c) => c.metin), [], ad);
    }
    // The table fills the box; what the fixed columns leave is the entry text's.
    const g = await sayfa.evaluate((t) => {
      const kutu = document.querySelector(t).closest('.tablo-kutu');
      const th = [...document.querySelectorAll(t + ' thead th')];
      const aciklama = th.find((x) => x.textContent.startsWith('Açıklama'));
      return { kutu: kutu.clientWidth, tablo: document.querySelector(t).getBoundingClientRect().width,
        digerleri: th.filter((x) => x !== aciklama).reduce((s, x) => s + x.getBoundingClientRect().width, 0),
        aciklama: aciklama.getBoundingClientRect().width,
        ipucu: document.querySelector(t + ' tbody td.aciklama').title };
    }, t);
    assert.ok(g.aciklama >= 258, `${ad}: Açıklama ${g.aciklama} px`);
    if (g.tablo <= g.kutu + 1) assert.ok(Math.abs(g.digerleri + g.aciklama - g.kutu) <= 2, `${ad}: ${JSON.stringify(g)}`);
    assert.match(g.ipucu, /^Eylül ayı şantiye malzeme alımı, nakliye ve işçilik bedeli dahil; 191 İndirilecek KDV kaydı \d+$/);
  };
  await herGorunumde(t, sinama);
  for (const tema of TEMALAR) {
    await sayfa.setViewportSize({ width: 1280, height: 800 });
    await sayfa.emulateMedia({ colorScheme: tema });
    await sayfa.waitForFunction(() => innerWidth === 1280);
    await sinama(`1280×800 ${tema}`, { width: 1280 });
  }
  // At full width the entry text takes more than its least, no column is cut but it.
  await sayfa.setViewportSize(BOYUTLAR[1]);
  await sayfa.waitForFunction(() => innerWidth === 1920);
  const aciklama = await sayfa.locator(t + ' thead th', { hasText: 'Açıklama' }).boundingBox();
  assert.ok(aciklama.width > 300, `Açıklama ${aciklama.width} px`);
  assert.deepEqual(o.hatalar, []);
});
