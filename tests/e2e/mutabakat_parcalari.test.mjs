// The reconciliation screen against the real dispatcher with its rows coming
// in pieces (the window and pieces made small for the engine's test company):
// the first rows and the header's figures before any piece, sorting and the
// CSV held with a note until the last piece, then the whole list, its header
// and a column's sort exactly as when the month comes in one answer.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { durumBekle, ortamKur, sonundaKapat } from './ortak.mjs';
import { firmaKur, ekranKur } from './iade_firma.mjs';

let o, firma;
before(async () => {
  o = await ortamKur();
  firma = firmaKur(o.veri, o.ev, { cikti_dir: '' });
});
sonundaKapat(() => o);

// A page whose calls for pieces wait until the test lets them go.
async function sayfaKur(pencere) {
  const sayfa = await o.sayfaAc();
  await sayfa.evaluate(async (pencere) => {
    window.__bekleyen = [];
    window.__tut = true;
    const gonder = WebSocket.prototype.send;
    WebSocket.prototype.send = function (veri) {
      let m = null;
      try { m = JSON.parse(veri); } catch (_) { /* not a call */ }
      if (m && m.ad === 'mutabakat_parcasi' && window.__tut) {
        window.__bekleyen.push(() => gonder.call(this, veri));
        return undefined;
      }
      return gonder.call(this, veri);
    };
    window.__birak = () => { window.__tut = false; for (const g of window.__bekleyen.splice(0)) g(); };
    const m = await import('/js/ekran_mutabakat.js');
    Object.assign(m.PARCALI, pencere);
  }, pencere);
  await ekranKur(sayfa, '/js/ekran_mutabakat.js', firma);
  return sayfa;
}

const satirlar = (sayfa) => sayfa.$$eval('table.mutabakat tbody tr',
  (t) => t.map((tr) => [...tr.cells].map((c) => c.textContent)));
const ustBilgi = (sayfa) => sayfa.evaluate(() => ['.mut-ozet', '.mut-kartlar', '.filtreler']
  .map((s) => document.querySelector(s).textContent));
const durumu = (sayfa) => sayfa.$eval('.mut-govde', (g) => g.dataset.satirlar);

test('the first rows at once, the rest in pieces, then the whole list and its sort', async () => {
  // Rows past any window of this month: one answer, as before.
  const butun = await sayfaKur({ ilk: 20000, parca: 4000 });
  await butun.waitForSelector('.mut-govde[data-satirlar="tamam"] table.mutabakat tbody tr');
  assert.equal(await butun.evaluate(() => window.__bekleyen.length), 0);
  const tumSatirlar = await satirlar(butun);
  assert.ok(tumSatirlar.length >= 5, JSON.stringify(tumSatirlar));
  const tumUst = await ustBilgi(butun);

  const sayfa = await sayfaKur({ ilk: 2, parca: 2 });
  await durumBekle(async () => (await sayfa.$$('table.mutabakat tbody tr')).length === 2 &&
    (await sayfa.evaluate(() => window.__bekleyen.length)) === 1, 'ilk satırlar ve ilk parça isteği');
  assert.equal(await durumu(sayfa), 'geliyor');
  assert.deepEqual(await satirlar(sayfa), tumSatirlar.slice(0, 2));
  // Counts and sums of every row before the rows themselves.
  assert.deepEqual(await ustBilgi(sayfa), tumUst);
  assert.equal(await sayfa.textContent('.parca-notu'),
    `Satırlar geliyor: 2 / ${tumSatirlar.length} — sıralama tüm satırlar gelince uygulanır.`);
  assert.equal(await sayfa.isDisabled('button:has-text("CSV")'), true);
  // A sort asked for meanwhile keeps the rows as they came, and is applied at the end.
  await sayfa.click('th:has-text("Fark (TL)")');
  assert.deepEqual(await satirlar(sayfa), tumSatirlar.slice(0, 2));

  await sayfa.evaluate(() => window.__birak());
  await sayfa.waitForSelector('.mut-govde[data-satirlar="tamam"]');
  assert.equal(await sayfa.isHidden('.parca-notu'), true);
  assert.equal(await sayfa.isDisabled('button:has-text("CSV")'), false);
  assert.deepEqual(await ustBilgi(sayfa), tumUst);
  await butun.click('th:has-text("Fark (TL)")');
  const siraliBeklenen = await satirlar(butun);
  assert.notDeepEqual(siraliBeklenen, tumSatirlar, 'the sort must change the order to show anything');
  assert.deepEqual(await satirlar(sayfa), siraliBeklenen);
  // The other way of the column too.
  await sayfa.click('th:has-text("Fark (TL)")');
  await butun.click('th:has-text("Fark (TL)")');
  assert.deepEqual(await satirlar(sayfa), await satirlar(butun));
  assert.deepEqual(o.hatalar, []);
});

test('pieces no longer kept give the whole answer instead', async () => {
  const sayfa = await sayfaKur({ ilk: 1, parca: 1 });
  await durumBekle(async () => (await sayfa.evaluate(() => window.__bekleyen.length)) === 1, 'ilk parça isteği');
  // Another opening of the month takes the pieces' place on the program's side.
  await sayfa.evaluate(async (id) => {
    const { Api } = await import('/js/api.js');
    await Api.mutabakat(id, 2025, 3, ['fatura_no'], null, { ilk: 1, parca: 1 });
  }, firma.id);
  await sayfa.evaluate(() => window.__birak());
  await sayfa.waitForSelector('.mut-govde[data-satirlar="tamam"] table.mutabakat tbody tr');
  const butun = await sayfaKur({ ilk: 20000, parca: 4000 });
  await butun.waitForSelector('.mut-govde[data-satirlar="tamam"] table.mutabakat tbody tr');
  assert.deepEqual(await satirlar(sayfa), await satirlar(butun));
  assert.deepEqual(o.hatalar, []);
});
