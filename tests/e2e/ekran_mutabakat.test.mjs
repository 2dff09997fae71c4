// The reconciliation screen against the real dispatcher on the engine's test
// company: the rows and counts, ignoring a row and undoing it, the guard
// against ignoring matched rows, sorting, and the CSV of every row.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ortamKur, csvKaydedildi, sonundaKapat } from './ortak.mjs';
import { firmaKur, ekranKur } from './iade_firma.mjs';

let o, sayfa, firma;

// The saved CSV opened by LibreOffice as a Turkish user opens it (";" between
// cells, UTF-8, the Turkish language for numbers and dates), then read back:
// how many data rows, how many of them hold numbers in the three amount
// columns (XML KDV, Defter KDV, Fark), how many a date in "Tarih".
function turkceTablo(metin) {
  const k = mkdtempSync(path.join(tmpdir(), 'mutabakat-csv-'));
  try {
    writeFileSync(path.join(k, 'm.csv'), metin);
    const lo = spawnSync('soffice', ['--headless', `-env:UserInstallation=file://${k}/lo`,
      '--infilter=CSV:59,34,76,1,,1055', '--convert-to', 'xlsx', '--outdir', k, path.join(k, 'm.csv')],
    { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    assert.equal(lo.status, 0, lo.stderr);
    const py = spawnSync('/usr/bin/python3', ['-c', `
import datetime, json, sys, openpyxl
s = openpyxl.load_workbook(sys.argv[1]).active
r = list(s.iter_rows(min_row=2, values_only=True))
say = lambda c: sum(isinstance(x[c], (int, float)) for x in r)
print(json.dumps({"satirlar": len(r), "sayisal": [say(5), say(6), say(7)],
                  "tarih": sum(isinstance(x[2], datetime.datetime) for x in r)}))`, path.join(k, 'm.xlsx')],
    { encoding: 'utf8' });
    assert.equal(py.status, 0, py.stderr);
    return JSON.parse(py.stdout);
  } finally {
    rmSync(k, { recursive: true, force: true });
  }
}
before(async () => {
  o = await ortamKur();
  firma = firmaKur(o.veri, o.ev, { cikti_dir: '' });
  sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_mutabakat.js', firma);
  await sayfa.waitForSelector('table.mutabakat');
});
sonundaKapat(() => o);

const filtreler = () => sayfa.$$eval('.filtreler button', (b) => b.map((x) => x.textContent));
const satirlar = () => sayfa.$$eval('table.mutabakat tbody tr', (t) => t.map((tr) => [...tr.cells].map((c) => c.textContent)));
const filtre = (bas) => sayfa.click(`.filtreler button:text-matches("^${bas}")`);

test('the rows, the summary and ignoring a row from the table', async () => {
  const once = await satirlar();
  assert.ok(once.length >= 4, JSON.stringify(once));
  const f = await filtreler();
  assert.equal(f[0], `Tümü (${once.length})`);
  assert.ok(f.includes('Görmezden Gelinenler (1)'), f.join(' | '));
  // The ignored entry of the company's list is marked in "Tümü" with its reason.
  const yok = once.find((s) => s[0] === '🙈 GÖRMEZDEN GELİNDİ');
  assert.ok(yok && yok[1] === 'KRT2025000000050' && yok[9].startsWith('[Neden: Ortağın şahsi gideri'), JSON.stringify(yok));
  assert.match(await sayfa.textContent('.mut-ozet'), /2025\/03 • XML: \d+ fatura, .* TL • Defter 191 borç: 5 kayıt, 9\.190,00 TL • 🙈 1 belge görmezden gelindi/);

  // The problems filter never shows the ignored row.
  await filtre('Sorunlular');
  const sorunlu = await satirlar();
  assert.ok(sorunlu.length > 0 && sorunlu.every((s) => s[0] !== '🙈 GÖRMEZDEN GELİNDİ' && s[0] !== 'Tam eşleşti'));
  const sorunluSayisi = sorunlu.length;

  // Ignore the first problem row with a typed reason.
  await sayfa.click('table.mutabakat tbody tr >> nth=0');
  await sayfa.click('button:has-text("🙈 Görmezden Gel")');
  await sayfa.fill('.modal input', 'Şahsi gider');
  await sayfa.click('.modal button:has-text("Görmezden gel")');
  await sayfa.waitForSelector('.toast:has-text("1 belge görmezden gelindi.")');
  await sayfa.waitForFunction(() => [...document.querySelectorAll('.filtreler button')]
    .some((b) => b.textContent === 'Görmezden Gelinenler (2)'));
  // The filter stays in force after the reload.
  assert.equal(await sayfa.getAttribute('.filtreler button[aria-pressed="true"]', 'aria-pressed'), 'true');
  assert.match(await sayfa.textContent('.filtreler button[aria-pressed="true"]'), /^Sorunlular/);
  assert.equal((await satirlar()).length, sorunluSayisi - 1);

  // Undo it from the ignored filter.
  await filtre('Görmezden Gelinenler');
  const ignored = await satirlar();
  assert.equal(ignored.length, 2);
  const i = ignored.findIndex((s) => !s[9].includes('Ortağın'));
  await sayfa.click(`table.mutabakat tbody tr >> nth=${i}`);
  await sayfa.click('button:has-text("↩ Geri Al")');
  await sayfa.waitForSelector('.toast:has-text("Görmezden gelme kaldırıldı.")');
  await sayfa.waitForFunction(() => [...document.querySelectorAll('.filtreler button')]
    .some((b) => b.textContent === 'Görmezden Gelinenler (1)'));
});

test('matched rows cannot be ignored; sorting and the CSV of every row', async () => {
  await filtre('Tam Eşleşenler');
  const tam = await satirlar();
  assert.ok(tam.length > 0);
  await sayfa.click('table.mutabakat tbody tr >> nth=0');
  await sayfa.click('button:has-text("🙈 Görmezden Gel")');
  await sayfa.waitForSelector('.toast:has-text("Görmezden gelmek için uyarı veren (eşleşmeyen) bir veya birkaç satır seçin.")');
  assert.equal(await sayfa.$('.modal'), null);

  await filtre('Tümü');
  await sayfa.click('th:has-text("Fatura No")');
  await sayfa.click('th:has-text("Fatura No")');
  assert.match(await sayfa.textContent('th:has-text("Fatura No")'), /▼$/);
  const nolar = (await satirlar()).map((s) => s[1]);
  assert.deepEqual(nolar, [...nolar].sort(new Intl.Collator('tr').compare).reverse());

  // A search narrows the table once the typing pauses; the CSV still holds every row.
  await sayfa.fill('input.arama', 'krt2025');
  await sayfa.waitForFunction(() => /^1 \//.test(document.querySelector('.sayac').textContent));
  assert.equal((await satirlar()).length, 1);
  assert.match(await sayfa.textContent('.sayac'), /^1 \/ \d+ satır$/);
  const metin = await csvKaydedildi(o, sayfa, sayfa.locator('button:text-is("CSV")'), 'mutabakat_2025_03.csv');
  assert.ok(metin.startsWith('\uFEFF"Durum";"Fatura no";"Tarih";"Cari";"VKN";"XML KDV";"Defter KDV";"Fark";"Yevmiye";"Açıklama"\r\n'));
  assert.equal(metin.split('\r\n').length, nolar.length + 1);
  // Amounts and dates in the Turkish spreadsheet's forms: LibreOffice, told
  // the file is Turkish, reads the amount columns as numbers it can sum and
  // the dates as dates.
  assert.doesNotMatch(metin, /";"-?\d+\.\d+";"/);
  const okunan = turkceTablo(metin);
  assert.ok(okunan.satirlar > 0, JSON.stringify(okunan));
  assert.deepEqual(okunan.sayisal, [okunan.satirlar, okunan.satirlar, okunan.satirlar], JSON.stringify(okunan));
  assert.equal(okunan.tarih, okunan.satirlar, JSON.stringify(okunan));
  assert.doesNotMatch(await sayfa.textContent('.tablo-alani'), /false|undefined|null/);

  // The row menu's detail drawer: the row's figures and its ledger lines.
  await sayfa.fill('input.arama', '');
  await sayfa.waitForFunction((n) => document.querySelector('.sayac').textContent.startsWith(n + ' /'), nolar.length);
  await sayfa.click('table.mutabakat tbody tr.ton-tamam >> nth=0', { button: 'right' });
  await sayfa.click('.baglam-menu button:text-is("Ayrıntı")');
  await sayfa.waitForSelector('aside.cekmece');
  const cekmece = await sayfa.textContent('aside.cekmece');
  assert.match(cekmece, /TAM UYUMLU/);  // the row's own label
  assert.match(cekmece, /Defter 191 kayıtları \(\d+\)/);
  assert.match(cekmece, /Fark\+0,00 TL/);
  // The journal entry of the row, found in the company's e-ledger.
  await sayfa.click('aside.cekmece button:text-is("Yevmiye maddesini ara")');
  await sayfa.waitForSelector('aside.cekmece .yevmiye-alani h3:text-is("Yevmiye maddeleri")');
  assert.match(await sayfa.textContent('aside.cekmece .yevmiye-alani'), /Yevmiye 105 · .*Borç/);
  await sayfa.keyboard.press('Escape');
  assert.deepEqual(o.hatalar, []);
});

// An ignored row leaves the net difference too, its amount said beside it.
// Drawn again with nothing changed, the screen shows the rows it kept from
// the answer before, sorts them and opens their details as before.
test('the month drawn again shows the same rows, which sort and open as before', async () => {
  await sayfa.evaluate(() => window.__ciz());
  await sayfa.waitForSelector('table.mutabakat tbody tr');
  const once = await satirlar();
  await sayfa.evaluate(() => window.__ciz());
  await sayfa.waitForSelector('table.mutabakat tbody tr');
  assert.deepEqual(await satirlar(), once);
  await sayfa.click('th:has-text("Fatura No")');
  const sirali = await satirlar();
  const nolar = sirali.map((s) => s[1]);
  assert.deepEqual(nolar, [...nolar].sort((a, b) => a.localeCompare(b, 'tr')));
  assert.equal(sirali.length, once.length);
  // Each row still carries its ledger lines.
  await sayfa.dblclick(`table.mutabakat tbody tr:has-text("GNY2025000000007")`);
  await sayfa.waitForFunction(() => document.body.innerText.includes('104'));
  await sayfa.keyboard.press('Escape');
  await sayfa.evaluate(() => window.__ciz());
  await sayfa.waitForSelector('table.mutabakat tbody tr');
});

test('the summary sums exactly and agrees only without open problems', async () => {
  const r = await sayfa.evaluate(async () => {
    const m = await import('/js/ekran_mutabakat.js');
    const od = await import('/js/ondalik_tarih.js');
    const satir = (durum, xml, defter, fark, yok = false) =>
      ({ durum, xml_kdv: xml, defter_kdv: defter, fark, yok_sayildi: yok });
    const c = { toplam_xml_kdv: '0.3', toplam_defter_borc: '0.1', satirlar: [
      satir('TAM_ESLESTI', '0.1', '0.1', '0'), satir('TAM_ESLESTI', '0.2', '0.2', '0'),
      satir('DEFTERDE_YOK', '0.2', '0', '0.2', true)] };
    const o = m.ozet(c);
    const o2 = m.ozet({ ...c, toplam_defter_borc: '0.296' });
    const o3 = m.ozet({ ...c, satirlar: c.satirlar.map((x) => ({ ...x, yok_sayildi: false })) });
    return { tam: o.tamKdv, net: o.net, yokFark: o.yokSayilanFark, uyumlu: o.uyumlu, yok: o.yok, uyumlu2: o2.uyumlu,
      net2: o2.net, net3: o3.net, uyumlu3: o3.uyumlu, iso: od.isoTarih('05.03.2025'), toplam: od.topla(['1.005', '-0.5', '12']) };
  });
  assert.deepEqual(r, { tam: '0.3', net: '0.0', yokFark: '0.2', uyumlu: true, yok: 1, uyumlu2: false, net2: '-0.196',
    net3: '0.2', uyumlu3: false, iso: '2025-03-05', toplam: '12.505' });
});

test('an ignore list that cannot be read is said above the figures, and no row is ignored', async () => {
  const liste = path.join(o.veri, 'firmalar', firma.id, 'yok_sayilanlar.json');
  const yedek = path.join(o.veri, 'firmalar', firma.id, 'yok_sayilanlar.bak');  // left by the changes above
  const iyi = readFileSync(liste);
  writeFileSync(liste, '{"kayitlar": [');
  rmSync(yedek, { force: true });
  try {
    await sayfa.evaluate(() => window.__ciz());
    const uyari = await sayfa.waitForSelector('#deneme-ekrani .dikkat-kutu[role="alert"]');
    assert.equal(await uyari.textContent(), `[YOK SAYILANLAR OKUNAMADI] Yok sayılanlar dosyası okunamıyor (${liste}): ` +
      'dosya yarıda kesilmiş (14 bayt); hiçbir satır yok sayılmadı.');
    await sayfa.waitForSelector('table.mutabakat');
    assert.ok((await filtreler()).includes('Görmezden Gelinenler (0)'), (await filtreler()).join(' | '));
  } finally {
    writeFileSync(liste, iyi);
  }
  await sayfa.evaluate(() => window.__ciz());
  await sayfa.waitForFunction(() => [...document.querySelectorAll('.filtreler button')]
    .some((b) => b.textContent === 'Görmezden Gelinenler (1)'));
  assert.equal(await sayfa.$('#deneme-ekrani .dikkat-kutu'), null);
});

// Text nodes on screen that carry a pictograph outside the unseen character
// of its drawing: those would show as empty boxes without an emoji font.
function ciplakSimgeler(kokSecici) {
  return import('/js/yardimci.js').then(({ SIMGELER }) => {
    const kok = document.querySelector(kokSecici);
    const bul = [];
    const yuru = document.createTreeWalker(kok, NodeFilter.SHOW_TEXT);
    for (let n = yuru.nextNode(); n; n = yuru.nextNode()) {
      if (n.parentElement.closest('.simge-k, option, title')) continue;
      if (Object.keys(SIMGELER).some((k) => n.data.includes(k))) bul.push(n.data);
    }
    return { bul, cizim: kok.querySelectorAll('svg.simge-cizim').length };
  });
}

test('status rows keep their tint over the stripe in both themes; the icons are drawings', async () => {
  await sayfa.mouse.move(0, 0);
  await filtre('Tümü');
  for (const tema of ['acik', 'koyu']) {
    const r = await sayfa.evaluate((t) => {
      document.documentElement.setAttribute('data-tema', t);
      // A row of each status alone (odd, so never striped) gives its tint.
      const ornek = {};
      const tablo = document.createElement('table');
      const govde = tablo.appendChild(document.createElement('tbody'));
      document.querySelector('.tablo-alani').append(tablo);
      for (const s of ['ton-tamam', 'ton-dikkat', 'ton-hata', 'ton-bilgi', 'ton-soluk']) {
        govde.replaceChildren();
        const tr = govde.appendChild(document.createElement('tr'));
        tr.className = s;
        ornek[s] = getComputedStyle(tr.appendChild(document.createElement('td'))).backgroundColor;
      }
      tablo.remove();
      const satirlar = [...document.querySelectorAll('table.mutabakat tbody tr')].map((tr, i) => ({
        sinif: [...tr.classList].find((c) => c.startsWith('ton-')), cift: i % 2 === 1,
        zemin: getComputedStyle(tr.cells[0]).backgroundColor, son: getComputedStyle(tr.cells[tr.cells.length - 1]).backgroundColor,
      }));
      return { ornek, satirlar };
    }, tema);
    assert.ok(r.satirlar.some((s) => s.cift), 'no even row');
    assert.equal(new Set(Object.values(r.ornek)).size, 5, JSON.stringify(r.ornek));
    for (const s of r.satirlar) {
      assert.equal(s.zemin, r.ornek[s.sinif], `${tema} ${s.sinif} ${s.cift ? 'çift' : 'tek'}`);
      assert.equal(s.son, r.ornek[s.sinif]);
    }
  }
  await sayfa.evaluate(() => document.documentElement.removeAttribute('data-tema'));

  const simge = await sayfa.evaluate(ciplakSimgeler, '#deneme-ekrani');
  assert.deepEqual(simge.bul, []);
  assert.ok(simge.cizim >= 8, String(simge.cizim));
  // The characters are still what the text says.
  assert.match(await sayfa.textContent('.mut-kartlar'), /⛔ Defterde yok/);
});

test('a period without invoices and ledger lines has nothing to agree on', async () => {
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.ay = 7;
    await window.__ciz();
  });
  await sayfa.waitForSelector('.mut-kartlar');
  const metin = await sayfa.textContent('#deneme-ekrani');
  assert.match(metin, /Karşılaştırılacak veri yok: bu dönemde fatura da defter kaydı da bulunamadı\./);
  assert.doesNotMatch(metin, /TAM UYUMLU|Fark yok/);
  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.ay = 3;
    await window.__ciz();
  });
  await sayfa.waitForSelector('table.mutabakat');
  assert.doesNotMatch(await sayfa.textContent('#deneme-ekrani'), /Karşılaştırılacak veri yok/);
  // and leaves nothing in its place.
  assert.deepEqual(await sayfa.$eval('.mut-govde', (k) => [...k.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
    .map((n) => n.data)), []);
});

test('a company without its folders is told which ones the comparison came without', async () => {
  const yok = path.join(o.ev, 'yok', '3_eDefter');
  const klasorsuz = firmaKur(o.veri, o.ev, { id: 'klasorsuz', alis_dir: '  ', edefter_dir: yok, cikti_dir: '' });
  const ciz = (f) => sayfa.evaluate(async (f) => {
    const { S } = await import('/js/durum.js');
    S.firma = f;
    await window.__ciz();
  }, f);
  await ciz(klasorsuz);
  await sayfa.waitForSelector('.mut-kartlar');
  assert.deepEqual(await sayfa.$$eval('#deneme-ekrani .eksik-klasorler li', (x) => x.map((e) => e.textContent)),
    ['[KLASÖR SEÇİLMEMİŞ] Alış faturaları', `[KLASÖR BULUNAMADI] e-Defter: ${yok}`]);
  await ciz(firma);
  await sayfa.waitForSelector('table.mutabakat');
  assert.equal(await sayfa.$('#deneme-ekrani .eksik-klasorler'), null);
});
