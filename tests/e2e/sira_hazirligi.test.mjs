// Column orders made ahead, while the page is idle: a sort asked for before
// a column's order is ready, while it is half made, and after, gives the
// same rows in the same order, Turkish letters in their Turkish places
// (c ç g ğ ı i o ö s ş u ü), equal keys in list order in both directions;
// and the screens' heads sort so before and after their orders are ready.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { girisliSayfaAc, ortamKur, sonundaKapat } from './ortak.mjs';

let o, sayfa;
before(async () => {
  o = await ortamKur();
  sayfa = await girisliSayfaAc(o, { fatura_listesi: faturaListesi(), mutabakat_getir: mutabakat() });
});
sonundaKapat(() => o);

// [name, amount, code]: ties in every column, upper and lower case of one name.
const SATIRLAR = [['Şahin', '10.50', 'B7'], ['sait', '-2', 'A10'], ['Çelik', '10.5', 'A2'], ['cem', '0', 'B7'],
  ['İnci', '3', 'A1'], ['ilker', '-2', 'C3'], ['Irmak', '100', 'A10'], ['ılgın', '7.25', 'B10'], ['Öztürk', '0', 'A2'],
  ['ozan', '3', 'C1'], ['Üzüm', '', 'B1'], ['uğur', '-0.5', 'A3'], ['Ğ', '2', 'C2'], ['gül', '10.5', 'B2'],
  ['Sait', '-2', 'A1'], ['ÇELİK', '1', 'B3']];

// Column, descending, the names in the order expected.
const SIRALAR = [
  ['ünvan', false, ['cem', 'Çelik', 'ÇELİK', 'gül', 'Ğ', 'ılgın', 'Irmak', 'ilker', 'İnci', 'ozan', 'Öztürk', 'sait',
    'Sait', 'Şahin', 'uğur', 'Üzüm']],
  ['ünvan', true, ['Üzüm', 'uğur', 'Şahin', 'sait', 'Sait', 'Öztürk', 'ozan', 'İnci', 'ilker', 'Irmak', 'ılgın', 'Ğ',
    'gül', 'Çelik', 'ÇELİK', 'cem']],
  ['tutar', false, ['sait', 'ilker', 'Sait', 'uğur', 'cem', 'Öztürk', 'Üzüm', 'ÇELİK', 'Ğ', 'İnci', 'ozan', 'ılgın',
    'Şahin', 'Çelik', 'gül', 'Irmak']],
  ['tutar', true, ['Irmak', 'Şahin', 'Çelik', 'gül', 'ılgın', 'İnci', 'ozan', 'Ğ', 'ÇELİK', 'cem', 'Öztürk', 'Üzüm',
    'uğur', 'sait', 'ilker', 'Sait']],
  // Codes of capitals and digits go by their characters: A10 before A2.
  ['kod', false, ['İnci', 'Sait', 'sait', 'Irmak', 'Çelik', 'Öztürk', 'uğur', 'Üzüm', 'ılgın', 'gül', 'ÇELİK', 'Şahin',
    'cem', 'ozan', 'Ğ', 'ilker']],
];

test('a column sorted before its order is made, half way and after gives the same order, in Turkish', async () => {
  const hemen = await sayfa.evaluate(async ({ satirlar, siralar }) => {
    const t = await import('/js/tablo_verisi.js');
    const sutunlar = [['ünvan', (s) => s.ad.toLocaleLowerCase('tr')], ['tutar', (s) => Number(s.tutar) || 0],
      ['kod', (s) => s.kod]];
    const nesneler = (l) => l.map(([ad, tutar, kod], i) => ({ ad, tutar, kod, i }));
    const adlar = (l) => l.map((s) => s.ad);
    window.__sira = { sutunlar, adlar, bitti: false, dilim: 0 };
    // Before: nothing made yet, each asked for at once.
    const once = t.siraHazirligi(nesneler(satirlar), sutunlar);
    // After: made in the idle slices, until every column is ready.
    window.__sira.sonra = t.siraHazirligi(nesneler(satirlar), sutunlar, { bitince: () => { window.__sira.bitti = true; } });
    window.__sira.sonra.baslat();
    // Half way: 3,000 copies of the rows, the work stopped after its first
    // two slices; every thirteenth name written decomposed (S and a cedilla
    // for Ş), which Turkish order holds equal to the composed one.
    window.__sira.buyuk = nesneler(Array.from({ length: 3000 * satirlar.length }, (_, i) => {
      const [ad, tutar, kod] = satirlar[i % satirlar.length];
      return [(i % 13 ? ad : ad.normalize('NFD')) + ' ' + (i % 7), tutar, kod + (i % 11)];
    }));
    window.__sira.yarim = t.siraHazirligi(window.__sira.buyuk, sutunlar, { surdur: () => ++window.__sira.dilim <= 2 });
    window.__sira.yarim.baslat();
    return siralar.map(([s, azalan]) => adlar(once.sirali(s, azalan)));
  }, { satirlar: SATIRLAR, siralar: SIRALAR });
  await sayfa.waitForFunction(() => window.__sira.bitti && window.__sira.dilim > 2);
  const r = await sayfa.evaluate((siralar) => {
    const { sutunlar, adlar, sonra, yarim, buyuk } = window.__sira;
    const hazirken = sutunlar.map(([s]) => sonra.hazir(s));
    const hazirdan = siralar.map(([s, azalan]) => adlar(sonra.sirali(s, azalan)));
    // The half-made orders finished at once, against the array's own stable
    // sort: distinct texts in the order they first come, sorted, give the
    // ranks (texts held equal keep that order, in both directions).
    const yarimdaHazir = sutunlar.map(([s]) => yarim.hazir(s));
    const tr = new Intl.Collator('tr');
    const farklar = [];
    for (const [s, anahtar] of sutunlar) {
      let k = buyuk.map(anahtar);
      if (typeof k[0] === 'string') {
        const duz = k.every((x) => /^[0-9A-Z]*$/.test(x));
        const tekil = [...new Set(k)].sort(duz ? (a, b) => (a < b ? -1 : a > b ? 1 : 0) : tr.compare);
        const sira = new Map(tekil.map((x, i) => [x, i]));
        k = k.map((x) => sira.get(x));
      }
      for (const azalan of [false, true]) {
        const beklenen = [...buyuk.keys()].sort((a, b) => (azalan ? -1 : 1) * (k[a] - k[b]) || a - b);
        const bulunan = yarim.sirali(s, azalan).map((x) => x.i);
        if (bulunan.length !== beklenen.length || bulunan.some((x, j) => x !== beklenen[j])) farklar.push(s + ' ' + azalan);
      }
    }
    return { hazirken, hazirdan, yarimdaHazir, farklar };
  }, SIRALAR);
  SIRALAR.forEach(([sutun, azalan, beklenen], i) => {
    const ad = `${sutun} ${azalan ? 'azalan' : 'artan'}`;
    assert.deepEqual(hemen[i], beklenen, 'hazırlanmadan: ' + ad);
    assert.deepEqual(r.hazirdan[i], beklenen, 'hazırlandıktan sonra: ' + ad);
  });
  assert.deepEqual(r.hazirken, [true, true, true]);
  // Two slices of a few milliseconds do not make three orders of 48,000 rows.
  assert.ok(r.yarimdaHazir.includes(false), JSON.stringify(r.yarimdaHazir));
  assert.deepEqual(r.farklar, []);
});

// The listing's and the reconciliation's compact answers of the rows above.
function faturaListesi() {
  const alanlar = ['fatura_no', 'tarih_iso', 'tarih_gib', 'karsi_unvan', 'karsi_vkn', 'toplam_matrah', 'toplam_kdv',
    'tevkif_edilen_kdv', 'uyari', 'durum'];
  return { alanlar, iptal: [], haric: [], uyarilar: [], faturalar: SATIRLAR.map(([ad, tutar], i) => [
    'ABC2025' + String(i).padStart(9, '0'), '2025-03-14', '14.03.2025', ad + ' LTD. ŞTİ.', '1000000001', tutar || '0',
    '1.00', '0.00', '', 'GECERLI']) };
}
function mutabakat() {
  const alanlar = ['fatura_no', 'fatura_tarihi', 'cari_unvan', 'durum', 'xml_matrah', 'xml_kdv', 'defter_kdv', 'fark',
    'aciklama', 'yevmiye_no', 'hesap_kodu', 'dosya_yolu', 'yok_sayildi', 'yok_neden'];
  return { alanlar, yil: '2025', ay: '03', toplam_xml_adet: SATIRLAR.length, toplam_xml_kdv: '16.00',
    toplam_defter_adet: SATIRLAR.length, toplam_defter_borc: '16.00', satirlar: SATIRLAR.map(([ad], i) => [
      'ABC2025' + String(i).padStart(9, '0'), '14.03.2025', ad + ' A.Ş.', 'TAM_ESLESTI', '5.00', '1.00', '1.00', '0.00',
      'Mart alımı', String(100 + i), '191.01', '', false, ''])  };
}

test('the screens\' heads sort Turkish titles alike before and after their orders are made', async () => {
  const ekranlar = [
    // Screen, its result area, the head, the title's column.
    ['/js/ekran_faturalar.js', '.fatura-sonuc', 'Satıcı', 3],
    ['/js/ekran_mutabakat.js', '.mut-govde', 'Cari Ünvan', 4],
  ];
  for (const [modul, alan, baslik, hucre] of ekranlar) {
    await sayfa.evaluate(async ({ modul, alan, baslik, hucre }) => {
      const { S } = await import('/js/durum.js');
      const { ciz } = await import(modul);
      Object.assign(S, { firma: { id: 'f1', unvan: 'DENEME' }, yil: 2025, ay: 3 });
      document.getElementById('kok').style.display = 'none';
      document.querySelector('main.sira-deneme')?.remove();
      const kap = document.body.appendChild(document.createElement('main'));
      kap.className = 'sira-deneme';
      const unvanlar = () => [...kap.querySelectorAll('tbody tr')].map((tr) => tr.cells[hucre - 1].textContent.split(' ')[0]);
      const tikla = () => [...kap.querySelectorAll('thead th')].find((th) => th.textContent.startsWith(baslik)).click();
      const iki = () => {
        tikla();
        const artan = unvanlar();
        tikla();
        return [artan, unvanlar()];
      };
      window.__ekran = { ciz: () => ciz(kap, { S, git: () => {}, donemSecici: () => {} }), iki, once: null };
      // Before: the heads clicked in the same task that drew the first rows,
      // so no idle slice has run yet.
      const gozcu = new MutationObserver(() => {
        if (!kap.querySelector('tbody tr')) return;
        gozcu.disconnect();
        window.__ekran.once = { hazirdi: kap.querySelector(alan).dataset.siralar === 'hazir', sira: iki() };
      });
      gozcu.observe(kap, { childList: true, subtree: true });
      window.__ekran.ciz();
    }, { modul, alan, baslik, hucre });
    await sayfa.waitForFunction(() => window.__ekran.once);
    // After: drawn anew, and clicked once every order is made.
    await sayfa.evaluate(() => window.__ekran.ciz());
    await sayfa.waitForFunction((alan) => document.querySelector('main.sira-deneme ' + alan)?.dataset.siralar === 'hazir', alan);
    const r = await sayfa.evaluate(() => ({ once: window.__ekran.once, sonra: window.__ekran.iki() }));
    assert.equal(r.once.hazirdi, false, modul);
    for (const [ad, [artan, azalan]] of [['önce', r.once.sira], ['sonra', r.sonra]]) {
      assert.deepEqual(artan, SIRALAR[0][2], `${modul} ${ad} artan`);
      assert.deepEqual(azalan, SIRALAR[1][2], `${modul} ${ad} azalan`);
    }
  }
  assert.deepEqual(o.hatalar, []);
});
