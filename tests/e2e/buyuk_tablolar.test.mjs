// The tables of a busy month in the real shell at 1024×768, in both themes,
// with the commands' answers generated in the page (a few thousand rows:
// enough to show that only a window of them is drawn): the invoices and the
// reconciliation draw only the rows in view, sort and filter the whole list,
// and are worked from the keyboard (the arrows, Home, End, Enter) with the
// focus kept by row while it scrolls out and back; the refund lists take the
// focus and Enter opens an invoice; amounts stand at the right; the key
// columns stay in view and long texts keep one line with their whole text
// in the hint; the edge shade shows in both themes; a run's burst of
// progress lines is written in a few batches, every line before the answer.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { durumBekle, girisliSayfaAc, ortamKur, sonundaKapat } from './ortak.mjs';
import { faturaFirmasiKur } from './iade_firma.mjs';

const N = 3000;
const UZUN = 'KARADENİZ MAKİNE YEDEK PARÇA İMALAT İTHALAT İHRACAT SANAYİ VE TİCARET LİMİTED ŞİRKETİ';
const no = (i) => 'ABC2025' + String(i).padStart(9, '0');
const para = (i) => `${(i * 7919) % 900000}.${String(i % 100).padStart(2, '0')}`;

let o, firma, dosya, sayfa;
before(async () => {
  o = await ortamKur({ boyut: { width: 1024, height: 768 } });
  firma = faturaFirmasiKur(o.veri, o.ev, 'buyuk-ay');
  // The refund screen runs only with every folder set.
  const kayit = path.join(o.veri, 'firmalar', firma.id, 'firma.json');
  writeFileSync(kayit, JSON.stringify({ ...JSON.parse(readFileSync(kayit, 'utf8')), cikti_dir: path.join(o.ev, 'Ciktilar') }));
  // A real file of the company's: the invoice window accepts only those.
  dosya = path.join(firma.alis_dir, 'TDR2025000000101.xml');
  sayfa = await girisliSayfaAc(o, { ayar_oku: { ay: 3, yil: 2025, son_firma: firma.id }, fatura_listesi: faturaListesi(),
    mutabakat_getir: mutabakat(), iade_calistir: iadeSonucu(), fatura_yolu_bul: '',
    iade_talep_tablosu_komutu: talepTablosu(), kit_hesapla_komutu: kitSonucu() });
});
sonundaKapat(() => o);

// The listing's compact form, as the screen asks for it, in an order of its own.
function faturaListesi() {
  const alanlar = ['fatura_no', 'tarih_iso', 'tarih_gib', 'karsi_unvan', 'karsi_vkn', 'toplam_matrah', 'matrah',
    'toplam_kdv', 'indirilen_kdv', 'tevkif_edilen_kdv', 'dosya_yolu', 'uyari', 'durum', 'portal_durum'];
  const faturalar = Array.from({ length: N }, (_, i) => [no(i), '2025-03-14', '14.03.2025',
    i === 1234 ? 'TEK BİR SATICI' : `${UZUN} ${i % 97}`, String(1000000000 + (i % 300)), para(i), para(i), '20.00',
    '20.00', '0.00', dosya, '', 'GECERLI', null]);
  return { alanlar, faturalar, iptal: [], haric: [], uyarilar: [] };
}

function mutabakat() {
  const durumlar = ['DEFTERDE_YOK', 'TUTAR_FARKI', 'XML_YOK', 'TAM_ESLESTI'];
  const alanlar = ['fatura_no', 'fatura_tarihi', 'cari_unvan', 'durum', 'xml_matrah', 'xml_kdv', 'defter_kdv', 'fark',
    'aciklama', 'yevmiye_no', 'hesap_kodu', 'dosya_yolu', 'yok_sayildi', 'yok_neden',
    { defter_detaylari: ['yevmiye_no', 'satir_no', 'hesap_kodu', 'tutar'] }];
  const satirlar = Array.from({ length: N }, (_, i) => [no(i), '14.03.2025', `${UZUN} ${i}`, durumlar[i % 4], para(i),
    '20.00', '19.00', '1.00', 'Mart ayı malzeme alımı ' + i, String(100 + i), '191.01.001', '', false, '',
    [[String(100 + i), '2', '191.01.001', '19.00']]]);
  return { alanlar, yil: '2025', ay: '03', toplam_xml_adet: N, toplam_xml_kdv: '60000.00', toplam_defter_adet: N,
    toplam_defter_borc: '57000.00', satirlar };
}

function iadeSonucu() {
  const ind = Array.from({ length: 400 }, (_, i) => ({ fatura_no: no(i), tarih: '14.03.2025', unvan: `${UZUN} ${i}`,
    vkn: '1000000001', belge_kodu: 'F', matrah: para(i), kdv: '20.00', k: null, l: i % 2 ? '14.00' : null, m: '20.00' }));
  return {
    ozet: { satis_matrah: '1000.00', tevkifat: '140.00', iade: '140.00', yuk_kdv: '8000.00', alis_adet: 400, satis_adet: 1,
      tum_satis_adet: 1, kdv2_toplam: null },
    mutabakat: { tam_eslesen: 400, tutar_farki: 0, defterde_yok: 0, xml_yok: 0, toplam_defter_adet: 400,
      toplam_defter_borc: '8000.00' },
    ind_satirlar: ind,
    tevkifatli_satislar: [{ fatura_no: 'SAT2025000000001', tarih_gib: '14.03.2025', tarih_iso: '2025-03-14',
      karsi_unvan: UZUN, toplam_matrah: '1000.00', toplam_kdv: '200.00', tevkif_edilen_kdv: '140.00',
      tevkifat_kodu: '603', tevkifat_orani: '7/10', dosya_yolu: '' }],
    dosyalar: [], uyarilar: [], iade_usulu: [], gunluk: [],
  };
}

function talepTablosu() {
  const satirlar = Array.from({ length: 12 }, (_, i) => ({
    donem: `2025-${String(i + 1).padStart(2, '0')}`, iade_hesap: String(1000 * (i + 1)), asgari: '2000.00', veri: i !== 4,
    hesaplanan: '5000.00', indirim_yeni: '3000.00', odenecek: '0.00', out_oncesi: '1000.00', talep: String(900 + i),
    mahsup: '400.00', nakden: '500.00', out_sonrasi: '100.00',
    aciklama: ['Devreden KDV bir önceki dönemin beyanından alındı; talep devreden ile sınırlandı,', 'indirimler ' +
      'reddedilen faturalar düşülerek yeniden hesaplandı ve mahsup ile nakden bölümleri ayrıldı.'],
  }));
  return { yil: 2025, satirlar, gruplar: [], metin: [], talepler: [], dosyalar: [], klasor: '', eksik_klasorler: [] };
}

function kitSonucu() {
  const firmalar = Array.from({ length: 60 }, (_, i) => ({ vkn: String(1000000000 + i), unvan: `${UZUN} ${i}`,
    sinif: i % 3 ? 'ALTI' : 'BELGE', sinif_aciklama: '', elle: '', yapilacak: i % 3 === 0, matrah: '70000.00',
    en_buyuk: '70000.00', kdv: '14000.00', indirilen: '14000.00', belgeler: [{ fatura_no: no(i), tarih: '14.03.2025',
      matrah: '70000.00', kdv: '14000.00', indirilen: '14000.00' }],
    neden: 'En büyük belge 70.000,00 TL > 65.000,00 TL (KDV hariç); aynı satıcıdan ay içinde birden fazla belge alındı ve ' +
      'toplamları aylık haddi aştı' }));
  return { ozet: { zorunlu_adet: 20, onerilen_adet: 0, muaf_adet: 0, alti_adet: 40, zorunlu_tutar: '280000.00' },
    firmalar, notlar: [], belge_hadi: '65000.00', aylik_hadi: '300000.00', inceleme_orani: '50.00',
    kapsam_orani: '50.00', ucte_bir_aktif: false, ucte_bir_tutari: '0.00', eksik_klasorler: [] };
}

const git = (ekran) => sayfa.evaluate(async ({ ekran, id }) => {
  const { S } = await import('/js/durum.js');
  S.firma = S.firmalar.find((f) => f.id === id);
  Object.assign(S, { yil: 2025, ay: 3 });
  (await import('/js/main.js')).git(ekran);
}, { ekran, id: firma.id });

// The focused element, in words: the `hucre`th cell of its row, or its class.
const odak = (hucre = 0) => sayfa.evaluate((hucre) => {
  const a = document.activeElement;
  return a instanceof HTMLTableRowElement ? a.cells[hucre].textContent : a.className;
}, hucre);

// The rows in the page, their heights, and where the focused one stands in its box.
const tabloDurumu = (tablo) => sayfa.evaluate((t) => {
  const trler = [...document.querySelectorAll(t + ' tbody tr')];
  const kutu = document.querySelector(t).closest('.tablo-kutu').getBoundingClientRect();
  const a = document.activeElement;
  const r = a instanceof HTMLTableRowElement ? a.getBoundingClientRect() : null;
  return { satir: trler.length, yukseklik: [...new Set(trler.map((tr) => Math.round(tr.getBoundingClientRect().height)))],
    gorunur: !!r && r.top >= kutu.top - 1 && r.bottom <= kutu.bottom + 1 && r.bottom <= window.innerHeight + 1,
    secili: [...document.querySelectorAll(t + ' tbody tr.secili')].map((tr) => tr.cells[0].textContent) };
}, tablo);

const pencereler = async () => (await o.sahte('pencereler')).map((p) => p.baslik);

test('the invoices: a window of 3000 rows, the whole list sorted and searched, worked from the keyboard', async () => {
  await git('faturalar');
  const t = '.fatura-sonuc table';
  await sayfa.waitForSelector(t + ' tbody tr');
  assert.match(await sayfa.textContent('.fatura-ozet'), /^3\.000 \/ 3\.000 fatura · 3\.000 geçerli fatura/);
  let d = await tabloDurumu(t);
  assert.ok(d.satir > 10 && d.satir < 100, `${d.satir} satır çizili`);
  assert.deepEqual(d.yukseklik, [26], 'every row one line, the status control included');

  // The arrows move the focus and the selection; End and Home reach the ends of the whole list.
  await sayfa.locator(t + ' tbody tr').first().focus();
  await sayfa.keyboard.press('ArrowDown');
  await sayfa.keyboard.press('ArrowDown');
  assert.equal(await odak(), no(2));
  assert.deepEqual((await tabloDurumu(t)).secili, [no(2)]);
  await sayfa.keyboard.press('Shift+ArrowDown');
  assert.deepEqual((await tabloDurumu(t)).secili, [no(2), no(3)]);
  await sayfa.keyboard.press('End');
  assert.equal(await odak(), no(N - 1));
  d = await tabloDurumu(t);
  assert.ok(d.gorunur && d.satir < 100, JSON.stringify(d));
  await sayfa.keyboard.press('Home');
  assert.equal(await odak(), no(0));

  // Scrolled away from its row, the table keeps the focus and goes on from that row.
  await sayfa.keyboard.press('ArrowDown');
  await sayfa.evaluate((t) => { document.querySelector(t).closest('.tablo-kutu').scrollTop = 40000; }, t);
  await sayfa.waitForFunction((t) => !document.querySelector(t + ' tbody tr[data-i="1"]'), t);
  assert.equal(await odak(), 'tablo-kutu');
  await sayfa.keyboard.press('ArrowDown');
  assert.equal(await odak(), no(2));
  assert.ok((await tabloDurumu(t)).gorunur);
  // Enter opens the focused row's invoice.
  await sayfa.keyboard.press('Enter');
  await durumBekle(async () => (await pencereler()).includes('Fatura ' + no(2)), 'fatura penceresi açılmadı');

  // A column head sorts the whole list: the least amount first, then the greatest.
  const ilkMatrah = () => sayfa.textContent(t + ' tbody tr:first-child td:nth-child(5)');
  const matrahlar = Array.from({ length: N }, (_, i) => Number(para(i)));
  const tl = (x) => new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(x);
  const siralar = () => sayfa.$$eval(t + ' thead th[aria-sort]', (l) => l.map((th) => th.getAttribute('aria-sort')));
  assert.ok((await siralar()).every((x) => x === 'none'));
  await sayfa.click(t + ' th:text-is("Matrah")');
  assert.equal(await ilkMatrah(), tl(Math.min(...matrahlar)));
  assert.equal(await sayfa.getAttribute(t + ' th:text-is("Matrah ▲")', 'aria-sort'), 'ascending');
  assert.deepEqual((await siralar()).filter((x) => x !== 'none'), ['ascending']);
  await sayfa.click(t + ' th:text-is("Matrah ▲")');
  assert.equal(await ilkMatrah(), tl(Math.max(...matrahlar)));
  assert.equal(await sayfa.getAttribute(t + ' th:text-is("Matrah ▼")', 'aria-sort'), 'descending');
  // The search, after its pause, over every row; the focus stays in the field.
  await sayfa.getByRole('searchbox', { name: 'Ara' }).fill('tek bir');
  await sayfa.waitForFunction(() => document.querySelector('.fatura-ozet').textContent.startsWith('1 / 3.000'));
  assert.equal(await sayfa.textContent(t + ' tbody tr td:first-child'), no(1234));
  assert.equal(await sayfa.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Ara');
  await sayfa.getByRole('searchbox', { name: 'Ara' }).fill('');
  await sayfa.waitForFunction(() => document.querySelector('.fatura-ozet').textContent.startsWith('3.000 / 3.000'));
  // Amounts at the right; the pinned status column inside the window.
  const hizalar = await sayfa.$$eval(t + ' tbody tr:first-child td', (l) => l.slice(4, 8).map((td) => getComputedStyle(td).textAlign));
  assert.deepEqual(hizalar, ['right', 'right', 'right', 'right']);
  assert.deepEqual(o.hatalar, []);
});

test('the reconciliation: a window of 3000 rows, the search after a pause, arrows and Enter', async () => {
  await git('mutabakat');
  const t = 'table.mutabakat';
  await sayfa.waitForSelector(t + ' tbody tr');
  assert.equal(await sayfa.textContent('.sayac'), '3.000 / 3.000 satır');
  const d = await tabloDurumu(t);
  assert.ok(d.satir > 10 && d.satir < 100, `${d.satir} satır çizili`);
  assert.deepEqual(d.yukseklik, [22]);
  // Every amount of a row at the right.
  const hizalar = await sayfa.$$eval(t + ' tbody tr:first-child td.num', (l) => l.map((td) => getComputedStyle(td).textAlign));
  assert.deepEqual(hizalar, ['right', 'right', 'right']);
  assert.deepEqual(await sayfa.$$eval(t + ' thead th.num', (l) => l.map((th) => getComputedStyle(th).textAlign)),
    ['right', 'right', 'right']);
  // A sort that leaves the first row where it was still says that it was
  // drawn: the head's order and the table's draw count, which waits go by.
  const surum = () => sayfa.getAttribute(t, 'data-surum');
  const ilkNo = () => sayfa.textContent(t + ' tbody tr:first-child td:nth-child(2)');
  const siralanan = () => sayfa.$$eval(t + ' thead th', (l) => l.filter((th) => th.getAttribute('aria-sort') !== 'none')
    .map((th) => [th.textContent.trim(), th.getAttribute('aria-sort')]));
  const ilkSatir = await ilkNo();
  const once = Number(await surum());
  const basi = sayfa.locator(t + ' thead th', { hasText: 'Fatura No' });
  await basi.click();
  assert.equal(Number(await surum()), once + 1);
  assert.deepEqual(await siralanan(), [['Fatura No ▲', 'ascending']]);
  assert.equal(await ilkNo(), ilkSatir);
  await basi.click();
  assert.deepEqual(await siralanan(), [['Fatura No ▼', 'descending']]);
  assert.equal(await ilkNo(), no(N - 1));
  await basi.click();
  // Typing does not redraw at every key: the table follows once the typing pauses.
  const arama = sayfa.getByRole('searchbox', { name: 'Ara' });
  await arama.pressSequentially('abc2025000002999', { delay: 5 });
  await sayfa.waitForFunction(() => document.querySelector('.sayac').textContent === '1 / 3.000 satır');
  await arama.fill('');
  await sayfa.waitForFunction(() => document.querySelector('.sayac').textContent === '3.000 / 3.000 satır');
  await sayfa.locator(t + ' tbody tr').first().focus();
  await sayfa.keyboard.press('PageDown');
  const sonra = await odak(1);
  assert.ok(Number(sonra.slice(7)) > 5, sonra);
  await sayfa.keyboard.press('ArrowUp');
  const hedef = no(Number(sonra.slice(7)) - 1);
  assert.equal(await odak(1), hedef);
  await sayfa.keyboard.press('Enter');
  await durumBekle(async () => (await pencereler()).includes('Fatura ' + hedef), 'fatura penceresi açılmadı');
  assert.deepEqual(o.hatalar, []);
});

// The shade's colour at an edge of `tablo` against its rows' background: the
// difference of their brightness (negative: the shade is darker).
const golgeFarki = (tablo) => sayfa.evaluate((t) => {
  const parlaklik = (renk) => {
    const [r, g, b] = renk.match(/[\d.]+/g).map(Number);
    return 0.299 * r + 0.587 * g + 0.114 * b;
  };
  const kutu = document.querySelector(t).closest('.tablo-kutu');
  const cerceve = kutu.parentElement;
  const sabit = cerceve.querySelector('th.yapiskan-sag');
  const golge = getComputedStyle(sabit || cerceve, sabit ? '::before' : '::after');
  const renk = golge.backgroundImage.match(/rgba?\([^)]*\)/)[0];
  // What shows behind the row: the first background that is not transparent.
  let el = document.querySelector(t + ' tbody tr:first-child td');
  while (el && /^rgba\(0, 0, 0, 0\)$|^transparent$/.test(getComputedStyle(el).backgroundColor)) el = el.parentElement;
  const zemin = getComputedStyle(el).backgroundColor;
  return { fark: parlaklik(renk) - parlaklik(zemin), gorunur: Number(golge.opacity) > 0 && golge.display !== 'none',
    cerceve: cerceve.className };
}, tablo);

const temalar = [['acik', (f) => f < -40], ['koyu', (f) => f > 40]];
const temaKoy = (tema) => sayfa.evaluate((t) => document.documentElement.setAttribute('data-tema', t), tema);

test('the refund lists at 1024×768 in both themes: the key column in view, one line a row, the keyboard, the shade', async () => {
  await git('iade');
  await sayfa.click('button:text-is("Listeleri hazırla")');
  await sayfa.click('button.sekme:has-text("İndirilecek KDV listesi (400)")');
  const t = '.sekme-alani table';
  await sayfa.waitForSelector(t + ' tbody tr');
  for (const [tema, uygun] of temalar) {
    await temaKoy(tema);
    // The column the user came for, seen where it stands inside the window.
    const m = await sayfa.evaluate((t) => {
      const th = [...document.querySelectorAll(t + ' th')].find((x) => x.textContent === 'M (indirilecek)');
      const r = th.getBoundingClientRect();
      const td = document.querySelector(t + ' tbody tr td:last-child');
      const satici = document.querySelector(t + ' tbody tr td:nth-child(3)');
      return { sol: r.left, sag: r.right, pencere: innerWidth, gorulen: document.elementFromPoint(r.left + r.width / 2,
        r.top + r.height / 2)?.textContent, hiza: getComputedStyle(td).textAlign, ipucu: satici.title,
      kesik: satici.scrollWidth > satici.clientWidth, satirBicimi: getComputedStyle(satici).whiteSpace };
    }, t);
    assert.ok(m.sol >= 216 && m.sag <= m.pencere, `${tema}: ${JSON.stringify(m)}`);
    assert.equal(m.gorulen, 'M (indirilecek)', tema);
    assert.equal(m.hiza, 'right');
    assert.ok(m.ipucu.startsWith(UZUN) && m.kesik && m.satirBicimi === 'nowrap', JSON.stringify(m));
    assert.deepEqual((await tabloDurumu(t)).yukseklik, [22], tema);
    // The frame learns from a resize observer that columns lie beyond its edge.
    await sayfa.waitForFunction((t) => document.querySelector(t).closest('.tablo-cerceve').classList.contains('sag-var'), t);
    const g = await golgeFarki(t);
    assert.ok(g.gorunur && uygun(g.fark), `${tema}: ${JSON.stringify(g)}`);
  }
  await temaKoy('acik');
  // The rows take the focus: arrows move between them, Enter opens the invoice.
  await sayfa.locator(t + ' tbody tr').first().focus();
  await sayfa.keyboard.press('ArrowDown');
  assert.equal(await odak(), no(1));
  await sayfa.keyboard.press('Enter');
  await durumBekle(async () => (await pencereler()).includes('Fatura ' + no(1)), 'fatura penceresi açılmadı');
  // The withheld sales too.
  await sayfa.click('button.sekme:has-text("Tevkifatlı satışlar (1)")');
  await sayfa.locator(t + ' tbody tr').first().focus();
  await sayfa.keyboard.press('Enter');
  await durumBekle(async () => (await pencereler()).includes('Fatura SAT2025000000001'), 'fatura penceresi açılmadı');
  assert.deepEqual(o.hatalar, []);
});

test('the plan and the counter-examination at 1024×768 in both themes: one line a row, the key columns in view', async () => {
  await git('plan');
  await sayfa.click('button:has-text("Tabloyu ve GİB listelerini hazırla")');
  const t = 'table.plan-tablosu';
  await sayfa.waitForSelector(t + ' th:text-is("Nakden")');
  await sayfa.evaluate((t) => document.querySelector(t).scrollIntoView({ block: 'start' }), t);
  for (const [tema, uygun] of temalar) {
    await temaKoy(tema);
    const p = await sayfa.evaluate((t) => {
      const ths = [...document.querySelectorAll(t + ' th')];
      const gorunur = (ad) => {
        const th = ths.find((x) => x.textContent === ad);
        const r = th.getBoundingClientRect();
        return r.left >= 216 && r.right <= innerWidth && th.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
      };
      const aciklama = document.querySelector(t + ' tbody td.plan-aciklama');
      return { anahtar: ['Dönem', 'İade talebi', 'Mahsuben', 'Nakden'].filter((a) => !gorunur(a)),
        yukseklik: [...document.querySelectorAll(t + ' tbody tr')].map((tr) => Math.round(tr.getBoundingClientRect().height)),
        ipucu: aciklama.title, kesik: aciklama.scrollWidth > aciklama.clientWidth };
    }, t);
    assert.deepEqual(p.anahtar, [], tema);
    assert.equal(p.yukseklik.length, 13);
    assert.ok(Math.max(...p.yukseklik) <= 24, `${tema}: ${p.yukseklik}`);
    assert.ok(p.ipucu.endsWith('bölümleri ayrıldı.') && p.kesik, JSON.stringify(p));
    // The frame learns from a resize observer that columns lie beyond its edge.
    await sayfa.waitForFunction((t) => document.querySelector(t).closest('.tablo-cerceve').classList.contains('sag-var'), t);
    const g = await golgeFarki(t);
    assert.ok(g.gorunur && uygun(g.fark), `${tema}: ${JSON.stringify(g)}`);
  }
  await temaKoy('acik');

  await git('kit');
  const k = 'table.kit-tablo';
  await sayfa.waitForSelector(k + ' tbody tr');
  for (const [tema] of temalar) {
    await temaKoy(tema);
    const r = await sayfa.evaluate((k) => {
      const neden = document.querySelector(k + ' tbody td.kit-neden');
      const satir = document.querySelector(k + ' tbody tr').getBoundingClientRect();
      const th = [...document.querySelectorAll(k + ' th')].find((x) => x.textContent === 'Neden').getBoundingClientRect();
      return { ipucu: neden.title, kesik: neden.scrollWidth > neden.clientWidth, yukseklik: satir.height,
        nedenSag: th.right, pencere: innerWidth,
        hiza: [...document.querySelectorAll(k + ' tbody tr:first-child td.sag')].map((td) => getComputedStyle(td).textAlign) };
    }, k);
    assert.ok(r.ipucu.endsWith('aylık haddi aştı') && r.kesik, JSON.stringify(r));
    // Two lines (the title and its tax number), never five.
    assert.ok(r.yukseklik <= 40, `${tema}: ${r.yukseklik}`);
    assert.ok(r.hiza.length === 4 && r.hiza.every((x) => x === 'right'), JSON.stringify(r.hiza));
  }
  await temaKoy('acik');
  // The suppliers' rows: the arrows move, Enter opens the supplier's documents.
  await sayfa.locator(k + ' tbody tr').first().focus();
  await sayfa.keyboard.press('ArrowDown');
  await sayfa.keyboard.press('ArrowDown');
  assert.equal(await sayfa.evaluate(() => document.activeElement.querySelector('strong')?.textContent), `${UZUN} 2`);
  await sayfa.keyboard.press('Enter');
  await sayfa.waitForSelector('.modal h2:text-is("' + UZUN + ' 2")');
  await sayfa.keyboard.press('Escape');
  assert.deepEqual(o.hatalar, []);
});

test('a burst of progress lines is written in a few batches, every line before the answer', async () => {
  const r = await sayfa.evaluate(async () => {
    const { ilerlemeyle, h } = await import('/js/yardimci.js');
    const S = { ilerleme: null };
    const pre = document.body.appendChild(h('pre.gunluk', { hidden: true }));
    const satirlar = Array.from({ length: 3000 }, (_, i) => `[E-ARŞİV İPTAL] ABC2025${String(i).padStart(9, '0')}: iptal`);
    const cevap = await ilerlemeyle(S, pre, () => new Promise((coz) => {
      // Half before a frame, half after, then the answer.
      satirlar.slice(0, 1500).forEach((s) => S.ilerleme(s));
      requestAnimationFrame(() => requestAnimationFrame(() => {
        satirlar.slice(1500).forEach((s) => S.ilerleme(s));
        coz('tamam');
      }));
    }));
    const sonuc = { cevap, metin: pre.textContent === satirlar.join('\n') + '\n', parca: pre.childElementCount,
      alici: S.ilerleme, gorunur: !pre.hidden };
    pre.remove();
    return sonuc;
  });
  assert.equal(r.cevap, 'tamam');
  assert.equal(r.metin, true);
  assert.ok(r.parca >= 2 && r.parca <= 4, String(r.parca));
  assert.equal(r.alici, null);
  assert.equal(r.gorunur, true);
});
