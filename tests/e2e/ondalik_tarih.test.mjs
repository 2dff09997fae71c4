// Amounts and dates on the real page against the engine's own answers: the
// sums and comparisons of decimal texts the screens make, the Turkish money
// text of what they add, and the dates they read and show.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { sonundaKapat, sayfaliOrtam } from './ortak.mjs';

let o, sayfa;
before(async () => ({ o, sayfa } = await sayfaliOrtam()));
sonundaKapat(() => o);

test('decimal texts add and compare as the engine does, and their money text is the engine\'s', async () => {
  // Terms that do not read (blanks, groups, exponents, two points) count as zero on both sides.
  const toplamlar = [
    [['0.1', '0.2'], '0.3'], [['1.50', '2'], '3.50'], [['1.005', '-0.5', '12'], '12.505'], [[], '0'],
    [['-0.1', '0.1'], '0.0'], [['.5', '5.'], '5.5'], [['+7', '-2.25'], '4.75'], [['-0.005', '-0.005'], '-0.010'],
    [['99999999999999999999.99', '0.01'], '100000000000000000000.00'], [['12345678901234567.89', '0.01'], '12345678901234567.90'],
    [['abc', '1.2.3', '', '1_000', null, '1e3', ' 1', '.', '-', '+'], '0'], [['0.125', '0.010'], '0.135'],
    [['-1234.5', '0'], '-1234.5'], [['0.994', '0.001'], '0.995'],
    // Around the last whole number doubles hold exactly (2^53 kuruş), where the quick sum gives way.
    [['90071992547409.91', '0.01'], '90071992547409.92'], [['999999999999999.99', '0.01', '-0.5'], '999999999999999.50'],
    [['-90071992547409.91', '-90071992547409.91'], '-180143985094819.82'], [['12.5', '', null, '0.125'], '12.625'],
    // A longer fraction after shorter ones scales the sum so far; past six places or fifteen whole digits, or
    // scaled past 2^53, the quick sum gives way; digits of other scripts do not read.
    [['1', '2.5', '0.000001'], '3.500001'], [['0.1234567', '1'], '1.1234567'], [['1234567890123456', '1'], '1234567890123457'],
    [['90071992547409', '0.000001'], '90071992547409.000001'], [['00012.30', '-5.', '٣'], '7.30'],
  ];
  const karsilastirmalar = [
    [['2.50', '2.5'], 0], [['-0.01', '0'], -1], [['10000', '9999.999'], 1], [['9999.999999999999999999', '10000'], -1],
    [['abc', '0'], 0], [['0.1', '0.10'], 0], [['-5', '-4.99'], -1],
  ];
  const r = await sayfa.evaluate(async ([toplamlar, karsilastirmalar]) => {
    const od = await import('/js/ondalik_tarih.js');
    const { cagri } = await import('/js/api.js');
    const motor = (arg) => cagri('__deneme_ondalik', arg);
    const sonuc = { topla: [], fark: [], karsilastir: [] };
    for (const [terimler] of toplamlar) {
      const bizim = od.topla(terimler);
      sonuc.topla.push([bizim, (await motor({ topla: terimler })).toplam, od.tl(bizim), await cagri('tutar_yaz', { deger: bizim })]);
    }
    for (const [[a, b]] of karsilastirmalar) {
      const eksi = b.startsWith('-') ? b.slice(1) : '-' + b;
      sonuc.fark.push([od.fark(a, b), (await motor({ topla: [a, eksi] })).toplam]);
      sonuc.karsilastir.push([od.karsilastir(a, b), (await motor({ karsilastir: [a, b] })).karsilastir]);
    }
    return sonuc;
  }, [toplamlar, karsilastirmalar]);
  toplamlar.forEach(([terimler, beklenen], i) => {
    const [bizim, motorun, tl, tutarYaz] = r.topla[i];
    assert.equal(bizim, beklenen, 'topla ' + JSON.stringify(terimler));
    assert.equal(motorun, beklenen, 'motor ' + JSON.stringify(terimler));
    assert.equal(tl, tutarYaz, 'tl ' + bizim);
  });
  karsilastirmalar.forEach(([[a, b], beklenen], i) => {
    assert.equal(r.fark[i][0], r.fark[i][1], `fark ${a} ${b}`);
    assert.deepEqual(r.karsilastir[i], [beklenen, beklenen], `karsilastir ${a} ${b}`);
  });
});

test('dates read as the engine reads day.month.year and year-month-day; typed ones as the lists read them', async () => {
  // [text, stored form of a date in either form ('' for none), stored form of the typed text (null for none)]
  const durumlar = [
    ['14.03.2025', '2025-03-14', '2025-03-14'], ['2025-03-14', '2025-03-14', null], ['29.02.2024', '2024-02-29', '2024-02-29'],
    ['29.02.2025', '', null], ['31.04.2025', '', null], ['00.01.2025', '', null], ['14.13.2025', '', null],
    ['29.02.1900', '', null], ['29.02.2000', '2000-02-29', '2000-02-29'], ['5.3.2025', '', '2025-03-05'], ['14.03.25', '', null],
    ['2025-3-14', '', null], ['2025-03-14T10:00', '', null], ['14.03.2025 10:00', '', null], ['', '', null],
    [' 14.03.2025 ', '', '2025-03-14'], ['14/03/2025', '', '2025-03-14'], ['03/14/2025', '', null], ['2025-02-30', '', null],
    // Typed by hand: one-digit days and months, "/" or "-" as on a receipt, one separator throughout.
    ['14.3.2025', '', '2025-03-14'], ['1/2/2024', '', '2024-02-01'], ['14-03-2025', '', '2025-03-14'],
    ['31-4-2025', '', null], ['14.03/2025', '', null], ['14 03 2025', '', null], ['014.03.2025', '', null],
    ['14..2025', '', null], ['٤.٣.٢٠٢٥', '', null],
  ];
  const r = await sayfa.evaluate(async (durumlar) => {
    const od = await import('/js/ondalik_tarih.js');
    const { cagri } = await import('/js/api.js');
    const sonuc = [];
    for (const [t] of durumlar) {
      const m = await cagri('__deneme_ondalik', { tarih: t });
      sonuc.push({ iso: od.isoTarih(t), yazilan: od.tarihOku(t), motor: m.gun_ay_yil ?? m.yil_ay_gun ?? '',
        geri: od.tarihTr(od.tarihOku(t)) });
    }
    return sonuc;
  }, durumlar);
  durumlar.forEach(([t, iso, yazilan], i) => {
    const x = r[i];
    assert.deepEqual([x.iso, x.motor], [iso, iso], 'isoTarih ' + JSON.stringify(t));
    assert.equal(x.yazilan, yazilan, 'tarihOku ' + JSON.stringify(t));
    // What was read is shown back in the one form of the screens.
    const gosterilen = yazilan ? yazilan.split('-').reverse().join('.') : '';
    assert.equal(x.geri, gosterilen, 'tarihTr ' + JSON.stringify(t));
  });
});

test('the screens add and compare through the same rules, past what floating point holds', async () => {
  const r = await sayfa.evaluate(async () => {
    const kit = await import('/js/ekran_kit.js');
    const plan = await import('/js/ekran_plan.js');
    const m = await import('/js/ekran_mutabakat.js');
    const f = (sinif, indirilen) => ({ sinif, indirilen });
    return {
      kit: [kit.sinifToplami([f('MUAF', '0.1'), f('MUAF', '0.2'), f('YUZDE80', '5')], 'MUAF'),
        kit.sinifToplami([f('MUAF', '12345678901234567.89'), f('MUAF', '0.01')], 'MUAF'), kit.sinifToplami([], 'MUAF')],
      plan: [plan.ayDurumu('9999.999999999999999999', 10000)[0], plan.ayDurumu('10000.00', 10000)[0],
        plan.ayDurumu('0.00', 10000)[0], plan.ayDurumu('-0.01', 2000)[0]],
      mutabakat: m.ozet({ toplam_xml_kdv: '12345678901234567.89', toplam_defter_borc: '12345678901234567.88', satirlar: [] }).net,
    };
  });
  assert.deepEqual(r, {
    kit: ['0,30', '12.345.678.901.234.567,90', '0,00'],
    plan: ['Asgari altı', 'Tek başına yeterli', 'İade yok', 'İade yok'],
    mutabakat: '0.01',
  });
});
