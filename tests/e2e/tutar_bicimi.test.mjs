// Every amount a user reads is money text and every date day.month.year: on
// the engine's test company the refund run (its progress lines, figures,
// tabs and warnings), the reconciliation screen with a row's detail and the
// invoice window (its summary, its voucher and its notes) are scanned for
// plain decimals and year-month-day dates, whatever text they stand in.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { ortamKur, sonundaKapat, duzBicimler, tutarHucreleri } from './ortak.mjs';
import { firmaKur, ekranKur, VERI } from './iade_firma.mjs';

let o, firma;
before(async () => {
  o = await ortamKur();
  firma = firmaKur(o.veri, o.ev);
});
sonundaKapat(() => o);

// What a page part shows, and its amount cells and fields.
const gorunen = async (sayfa, secici) => ({ metin: await sayfa.$eval(secici, (e) => e.innerText),
  hucreler: await tutarHucreleri(sayfa, secici) });
const taranan = (parcalar) => duzBicimler(parcalar.map((p) => p.metin).join('\n'), parcalar.flatMap((p) => p.hucreler));
const metni = (parcalar) => parcalar.map((p) => p.metin).join('\n');

test('the scan finds plain decimals and ISO dates, and nothing of the Turkish forms', () => {
  const bulunan = [
    ['Fatura satırına 2728.00 TL yazıldı', ['2728.00']], ['Motorin 30.5 LT', ['30.5']], ['pay %100.0: x', ['%100.0']],
    ['fark -12.5 TL', ['-12.5']], ['29580.00 TRY · 2025-03-14', ['29580.00', '2025-03-14']],
    ['191.01.001 B 2.728,00', []], ['191.01 Hesap', []], ['14.03.2025 10:00', []], ['1.234.567,80 TL', []],
    ['KDV GUT IV/A3-1.7', []], ['(5.000 TL → 10.000 TL)', []], ['Tebliğ 2.1.5.2.2', []], ['dönem 2025-03, sürüm 0.1.7', []], ['TDR2025000000101', []],
  ];
  for (const [metin, beklenen] of bulunan) assert.deepEqual(duzBicimler(metin), beklenen, metin);
  assert.deepEqual(duzBicimler('', ['29580.00', '8000.00 / 1.600,00', '1.234,56', '—', '12', '%20',
    'Yev. 12 (05/03/2025): 191.01.001 B 2728.00; 320 A 1.200,00']), ['29580.00', '8000.00', '2728.00']);
});

test('the refund run: progress lines, figures, every tab and every warning', async () => {
  const sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_iade.js', firma);
  await sayfa.click('button:has-text("Listeleri hazırla")');
  await sayfa.waitForSelector('.toast:has-text("Listeler hazırlandı.")', { timeout: 120000 });
  const parcalar = [await gorunen(sayfa, '#deneme-ekrani')];
  for (const sekme of await sayfa.locator('#deneme-ekrani button.sekme').all()) {
    await sekme.click();
    parcalar.push(await gorunen(sayfa, '#deneme-ekrani .sekme-alani'));
  }
  const hepsi = metni(parcalar);
  // The scan saw the run: its slip line, its lists and its procedure.
  assert.match(hepsi, /\[2 NOLU KDV\] tahakkuk 2025042698765: 400,00 TL/);
  assert.match(hepsi, /pay %100,0: /);
  assert.match(hepsi, /TDR2025000000130/);
  assert.deepEqual(taranan(parcalar), []);
  await sayfa.close();
});

test('the reconciliation screen and a row in its drawer', async () => {
  const sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_mutabakat.js', firma);
  await sayfa.waitForSelector('table.mutabakat');
  const parcalar = [await gorunen(sayfa, '#deneme-ekrani')];
  const satir = sayfa.locator('table.mutabakat tbody tr', { hasText: 'TUTAR' }).first();
  await satir.click({ button: 'right' });
  await sayfa.getByText('Ayrıntı', { exact: true }).click();
  await sayfa.locator('.cekmece').waitFor();
  parcalar.push(await gorunen(sayfa, '.cekmece'));
  assert.match(metni(parcalar), /Defter 191 kayıtları/);
  assert.deepEqual(taranan(parcalar), []);
  await sayfa.close();
});

test('the invoice window: summary, voucher and notes with the ledger entry', async () => {
  const yol = path.join(VERI, '1_Alis_Faturalari', 'TDR2025000000101.xml');
  const w = await o.sayfaAc('/fatura.html?f=' + encodeURIComponent(firma.id) + '&y=' + encodeURIComponent(yol) +
    '&no=TDR2025000000101&t=2025-03-05&n=&__pencere=fatura-1');
  await w.waitForFunction(() => window.__faturaSayfasi);
  await w.evaluate(() => window.__faturaSayfasi.hazir);
  const parcalar = [await gorunen(w, 'body')];
  // The XML tab is the sender's own text; every other one is the program's.
  const sekmeler = (await w.getByRole('tab').allInnerTexts()).filter((ad) => ad !== 'XML');
  assert.ok(sekmeler.includes('e-Defter kayıtları') && sekmeler.includes('Bilgi ve uyarılar'), sekmeler.join(' | '));
  for (const ad of sekmeler) {
    await w.getByRole('tab', { name: ad, exact: true }).click();
    parcalar.push(await gorunen(w, 'body'));
  }
  assert.match(metni(parcalar), /Yev\. \d+ \(\d{2}\/\d{2}\/\d{4}\): .*191[.\d]* B \d{1,3}(\.\d{3})*,\d{2}/);
  assert.deepEqual(taranan(parcalar), []);
  await w.close();
});
