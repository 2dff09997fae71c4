// The invoices screen on a test company (tests/e2e/veri/fatura_firma): list,
// filter, sort, mark as cancelled, open the window; then the window's page
// with a hostile embedded template and the ledger's voucher.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, cpSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { durumBekle, ortamKur, KOK, girisliSayfaAc, sonundaKapat } from './ortak.mjs';

let o, sayfa, firmaId, kok;
const disIstekler = [];

before(async () => {
  o = await ortamKur();
  kok = path.join(o.ev, 'Belgeler', 'Firma');
  mkdirSync(kok, { recursive: true });
  cpSync(path.join(KOK, 'tests/e2e/veri/fatura_firma'), kok, { recursive: true });
  o.baglam.on('request', (r) => { if (!r.url().startsWith(o.kok) && !r.url().startsWith('data:') && !r.url().startsWith('blob:') && !r.url().startsWith('about:')) disIstekler.push(r.url()); });
  sayfa = await o.sayfaAc();
  firmaId = await sayfa.evaluate(async (k) => {
    const { cagri } = await import('/js/api.js');
    const f = await cagri('firma_kaydet', { firma: { unvan: 'KARAÇAM MAKİNE', vkn: '4810273659',
      alis_dir: k + '/1_Alis', satis_dir: k + '/2_Satis', edefter_dir: k + '/3_eDefter' } });
    return f.id;
  }, kok);
});
sonundaKapat(() => o);

const satirlar = () => sayfa.locator('#deneme-ekran table tbody tr');
const ilkSutun = () => sayfa.locator('#deneme-ekran table tbody tr td:first-child').allInnerTexts();

test('the invoices screen lists, filters, sorts, marks as cancelled and opens a window', async () => {
  await sayfa.evaluate(async (id) => {
    document.getElementById('kok').style.display = 'none';
    const kap = document.createElement('div');
    kap.id = 'deneme-ekran';
    document.body.append(kap);
    const { S } = await import('/js/durum.js');
    const { ciz } = await import('/js/ekran_faturalar.js');
    S.firma = { id, unvan: 'KARAÇAM MAKİNE' };
    S.yil = 2025;
    S.ay = 3;
    window.__git = [];
    ciz(kap, { S, git: (e) => window.__git.push(e), donemSecici: () => {} });
  }, firmaId);
  await sayfa.locator('#deneme-ekran table').waitFor();
  assert.deepEqual(await ilkSutun(), ['TDR2025000000101', 'ENR2025000000777', 'TDR2025000000130', 'bozuk.xml']);
  const ozet = await sayfa.locator('.fatura-ozet').innerText();
  assert.match(ozet, /^4 \/ 4 fatura · 3 geçerli fatura · matrah /);
  assert.match(await satirlar().nth(3).innerText(), /Hariç/);
  assert.equal(await sayfa.locator('#deneme-ekran th').nth(2).innerText(), 'Satıcı');

  await sayfa.getByRole('button', { name: 'Hariç tutulan (1)' }).click();
  assert.equal(await satirlar().count(), 1);
  await sayfa.getByRole('button', { name: 'Tümü (4)' }).click();
  await sayfa.getByRole('searchbox', { name: 'Ara' }).fill('tdr2025000000130');
  await sayfa.waitForFunction(() => document.querySelectorAll('#deneme-ekran table tbody tr').length === 1);
  assert.equal(await sayfa.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Ara');
  await sayfa.getByRole('searchbox', { name: 'Ara' }).fill('');
  await sayfa.waitForFunction(() => document.querySelectorAll('#deneme-ekran table tbody tr').length === 4);

  await sayfa.locator('#deneme-ekran th', { hasText: 'Fatura no' }).click();
  await sayfa.locator('#deneme-ekran th', { hasText: 'Fatura no' }).click();
  assert.equal(await sayfa.locator('#deneme-ekran th').first().innerText(), 'Fatura no ▼');
  // Turkish order, not code units: the lower-case "bozuk.xml" comes before "E" and "T".
  assert.deepEqual(await ilkSutun(), ['TDR2025000000130', 'TDR2025000000101', 'ENR2025000000777', 'bozuk.xml']);

  // Cancelled after confirmation: it moves to the cancelled list.
  await sayfa.locator('#deneme-ekran tr', { hasText: 'TDR2025000000130' }).getByRole('combobox', { name: 'Portal durumu' }).selectOption('IPTAL');
  const pencere = sayfa.getByRole('dialog');
  await pencere.waitFor();
  assert.match(await pencere.innerText(), /İptal olarak işaretle/);
  await pencere.getByPlaceholder('İsteğe bağlı not').fill('portalda iptal');
  await pencere.getByRole('button', { name: 'İşaretle' }).click();
  await sayfa.getByRole('button', { name: 'İptal/red (1)' }).waitFor();
  await sayfa.getByRole('button', { name: 'İptal/red (1)' }).click();
  assert.equal(await satirlar().count(), 1);
  assert.match(await satirlar().first().innerText(), /TDR2025000000130[\s\S]*İptal/);
  await sayfa.getByRole('button', { name: 'Tümü (4)' }).click();

  // The sales tab has its own folder and its own column title.
  await sayfa.getByRole('tab', { name: 'Satış faturaları' }).click();
  await sayfa.waitForFunction(() => document.querySelector('#deneme-ekran th:nth-child(3)')?.textContent === 'Alıcı');
  assert.deepEqual(await ilkSutun(), ['SAT2025000000011']);
  await sayfa.getByRole('tab', { name: 'Alış faturaları' }).click();
  await sayfa.waitForFunction(() => document.querySelector('#deneme-ekran th:nth-child(3)')?.textContent === 'Satıcı');

  await sayfa.locator('#deneme-ekran tr', { hasText: 'TDR2025000000101' }).dblclick();
  const acilan = await durumBekle(async () => { const p = await o.sahte('pencereler'); return p.length && p; },
    'fatura penceresi istenmedi');
  assert.equal(acilan.length, 1);
  assert.match(acilan[0].etiket, /^fatura-\d+$/);
  assert.equal(acilan[0].baslik, 'Fatura TDR2025000000101');
  assert.match(acilan[0].sayfa, /^fatura\.html\?f=[^&]+&y=[^&]*TDR2025000000101\.xml&no=TDR2025000000101&t=2025-03-03&n=$/);
});

test('a portal list with a quote left open is imported with a warning naming its line', async () => {
  const liste = path.join(kok, 'portal.csv');
  writeFileSync(liste, 'Fatura No;Durum;Not\nTDR2025000000101;Onaylandı;"15 inç\nENR2025000000777;İptal;x\n');
  await o.sahte('secim', [liste]);
  await sayfa.getByRole('button', { name: 'Portal listesinden iptalleri al' }).click();
  const uyari = sayfa.locator('.toast.hata', { hasText: 'kapanmayan tırnak' });
  await uyari.waitFor();
  assert.equal(await uyari.innerText(),
    'portal.csv: 2. satırda kapanmayan tırnak; sonraki satırlar tek hücre olarak okundu, dosyayı kontrol edin.');
  assert.match(await sayfa.locator('.toast.tamam', { hasText: 'fatura okundu' }).innerText(), /^1 fatura okundu: 0 iptal/);
});

test('the invoice window renders a hostile template inert and shows the ledger voucher', async () => {
  const [p] = await o.sahte('pencereler');
  const w = await o.baglam.newPage();
  const hatalar = [];
  w.on('pageerror', (e) => hatalar.push(String(e)));
  w.on('console', (m) => { if (m.type() === 'error') hatalar.push(m.text()); });
  await w.goto(o.kok + '/' + p.sayfa + '&__pencere=' + encodeURIComponent(p.etiket));
  const cerceve = w.locator('iframe.fp-cerceve');
  await cerceve.waitFor();
  assert.equal(await cerceve.getAttribute('sandbox'), '');
  assert.equal(await cerceve.getAttribute('title'), 'Fatura (resmî şablon)');
  const srcdoc = await cerceve.getAttribute('srcdoc');
  assert.match(srcdoc, /^<!DOCTYPE html><html[^>]*><head><meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src data:">/);
  assert.doesNotMatch(srcdoc, /<script|<iframe|onerror|onclick|127\.0\.0\.1:9/i);
  assert.match(srcdoc, /<img id="dis" src=""/);
  const ic = w.frameLocator('iframe.fp-cerceve');
  assert.equal(await ic.locator('#baslik').innerText(), 'Sablon Fatura TDR2025000000101');
  await ic.locator('#tik').click();
  // Whatever the template could start has had its chance once its frame has loaded.
  await w.frames().find((f) => f.parentFrame() === w.mainFrame())?.waitForLoadState('load');
  const izler = await w.evaluate(() => [window.__SABLON_BETIGI, window.__SABLON_OLAY, window.__SABLON_TIK, document.title]);
  assert.deepEqual(izler, [null, null, null, 'Fatura'].map((x) => x ?? undefined));
  assert.deepEqual(disIstekler, []);
  assert.match(await w.locator('.fp-ust').innerText(), /Fatura TDR2025000000101/);
  const sekmeAdlari = await w.getByRole('tab').allInnerTexts();
  assert.deepEqual(sekmeAdlari, ['Fatura', 'Özet görünüm', 'e-Defter kayıtları', 'XML', 'Bilgi ve uyarılar']);

  // At the window's default size an amount and its currency stay on one line.
  await w.setViewportSize({ width: 1100, height: 780 });
  await w.getByRole('tab', { name: 'Özet görünüm' }).click();
  await w.locator('.fp-kagit .fp-toplamlar td.sag').first().waitFor();
  const satirSayilari = await w.evaluate(() => [...document.querySelectorAll('.fp-kagit td.sag, .fp-ust .fp-tutar')]
    .filter((e) => /TL$/.test(e.textContent.trim())).map((e) => {
      const r = document.createRange();
      r.selectNodeContents(e);
      const satirlar = new Set([...r.getClientRects()].map((k) => Math.round(k.top)));
      return [e.textContent.trim(), satirlar.size];
    }));
  assert.ok(satirSayilari.length >= 3, JSON.stringify(satirSayilari));
  for (const [metin, n] of satirSayilari) assert.equal(n, 1, metin);

  await w.getByRole('tab', { name: 'e-Defter kayıtları' }).click();
  const bu = w.locator('.fp-fis-tablo tr.fp-bu').first();
  await bu.waitFor();
  assert.match(await bu.innerText(), /◄ bu fatura\s+.*TDR2025000000101/);
  assert.match(await w.locator('.fp-fis-tablo').first().innerText(), /HESAP KODU/);

  await w.getByRole('tab', { name: 'XML' }).click();
  await w.getByRole('searchbox', { name: 'XML içinde ara…' }).fill('tdr2025000000101');
  assert.match(await w.locator('.fp-xml-arac').innerText(), /\d+ eşleşme/);

  // The saved file carries the same policy and nothing that runs.
  await w.getByRole('tab', { name: 'Fatura' }).click();
  const [indirme] = await Promise.all([w.waitForEvent('download'), w.getByRole('button', { name: 'HTML olarak kaydet' }).click()]);
  assert.equal(indirme.suggestedFilename(), 'TDR2025000000101.html');
  const { readFileSync } = await import('node:fs');
  const kayit = readFileSync(await indirme.path(), 'utf8');
  assert.equal(kayit, srcdoc);
  assert.deepEqual(hatalar, []);
  await w.close();
});

test('a window without a file shows only the ledger and the notes, with the missing-file note', async () => {
  const w = await o.baglam.newPage();
  const adres = 'fatura.html?f=' + encodeURIComponent(firmaId) + '&y=&no=TDR2025000000101&t=&n=' + encodeURIComponent('<b>not</b>');
  await w.goto(o.kok + '/' + adres + '&__pencere=fatura-999');
  await w.locator('.fp-fis-tablo').first().waitFor();
  assert.deepEqual(await w.getByRole('tab').allInnerTexts(), ['e-Defter kayıtları', 'Bilgi ve uyarılar']);
  assert.match(await w.locator('.bilgi-kutu').innerText(), /^Bu belge için XML fatura dosyası bulunamadı\./);
  assert.equal(await w.locator('.fp-not').innerText(), '<b>not</b>');
  assert.equal(await w.locator('.fp-not b').count(), 0);
  await w.close();
});

test('a repeated purchase file is listed but counted once, as the refund run counts it', async () => {
  const ozet = () => sayfa.locator('.fatura-ozet').innerText();
  const ciz = () => sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    const { ciz } = await import('/js/ekran_faturalar.js');
    const kap = document.getElementById('deneme-ekran');
    kap.replaceChildren();
    ciz(kap, { S, git: () => {}, donemSecici: () => {} });
  });
  await ciz();
  await sayfa.locator('#deneme-ekran table').waitFor();
  const once = await ozet();
  const kopya = path.join(kok, '1_Alis', 'ZZ_kopya.xml');
  copyFileSync(path.join(kok, '1_Alis', 'TDR2025000000101.xml'), kopya);
  try {
    await ciz();
    await sayfa.waitForFunction((o) => {
      const t = document.querySelector('.fatura-ozet')?.innerText;
      return t && t !== o;
    }, once);
    const sonra = await ozet();
    const [n1, t1] = /^(\d+) \/ \d+ fatura · (.*)$/.exec(once).slice(1);
    const [n2, t2] = /^(\d+) \/ \d+ fatura · (.*)$/.exec(sonra).slice(1);
    assert.equal(Number(n2), Number(n1) + 1, sonra);
    assert.equal(t2, t1, 'the copy must not change the totals');
    assert.equal(await sayfa.locator('#deneme-ekran table tbody tr', { hasText: 'TDR2025000000101' }).count(), 2);
    assert.match(await sayfa.locator('#deneme-ekran details').innerText(), /okuma uyarısı/);
    await sayfa.locator('#deneme-ekran details summary').click();
    assert.match(await sayfa.locator('#deneme-ekran details').innerText(), /\[GEK11 - MÜKERRER\] TDR2025000000101 atlandı\./);
  } finally {
    rmSync(kopya);
  }
});

// The month drawn again with its folder unchanged shows the rows it showed
// (the program answers the screen's kept number with a few bytes); a file
// taken away since then is gone from it. The keeping itself: a plain answer
// is taken as it is, a numbered one kept, "the same" gives back what was
// kept, and "the same" for a number the screen does not hold is refused.
test('the same month drawn again shows the kept rows, and what changed in its folder', async () => {
  const ciz = () => sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    const { ciz } = await import('/js/ekran_faturalar.js');
    const kap = document.getElementById('deneme-ekran');
    kap.replaceChildren();
    ciz(kap, { S, git: () => {}, donemSecici: () => {} });
  });
  const ozetli = () => sayfa.locator('#deneme-ekran .fatura-ozet').waitFor();
  await ciz();
  await ozetli();
  const once = await ilkSutun();
  const ozetOnce = await sayfa.locator('#deneme-ekran .fatura-ozet').innerText();
  const satirKaynagi = () => sayfa.locator('#deneme-ekran .fatura-sonuc').getAttribute('data-satir-kaynagi');
  await ciz();
  await ozetli();
  assert.deepEqual(await ilkSutun(), once);
  // The rows and sums of the answer before, not made again, and sorted as ever.
  assert.equal(await satirKaynagi(), 'sakli');
  assert.equal(await sayfa.locator('#deneme-ekran .fatura-ozet').innerText(), ozetOnce);
  await sayfa.locator('#deneme-ekran th', { hasText: 'Fatura no' }).click();
  const sirali = await ilkSutun();
  assert.deepEqual(sirali, [...once].sort((a, b) => a.localeCompare(b, 'tr')));
  await ciz();
  await ozetli();
  assert.deepEqual(await ilkSutun(), once);
  const yol = path.join(kok, '1_Alis', 'TDR2025000000101.xml');
  const yedek = yol + '.yedek';
  copyFileSync(yol, yedek);
  rmSync(yol);
  try {
    await ciz();
    await sayfa.waitForFunction((n) => document.querySelectorAll('#deneme-ekran table tbody tr').length === n,
      once.length - 1);
    assert.deepEqual(await ilkSutun(), once.filter((n) => n !== 'TDR2025000000101'));
    assert.equal(await satirKaynagi(), 'yeni');
  } finally {
    copyFileSync(yedek, yol);
    rmSync(yedek);
  }
  const sonuc = await sayfa.evaluate(async () => {
    const { surumluListe } = await import('/js/tablo_verisi.js');
    const l = surumluListe();
    const r = [];
    const duz = { faturalar: [] };
    r.push(l.onceki('a'), l.al('a', duz).veri === duz, l.onceki('a'));
    const v = { faturalar: [1] };
    r.push(l.al('a', { cevap: v, surum: '7' }).veri === v, l.onceki('a'), l.onceki('b'));
    r.push(l.al('a', { ayni: true, surum: '7' }).veri === v);
    try { l.al('b', { ayni: true, surum: '7' }); r.push('kabul'); } catch (e) { r.push(e.message); }
    r.push(l.al('a', { cevap: duz, surum: null }).veri === duz, l.onceki('a'));
    return r;
  });
  assert.deepEqual(sonuc, ['', true, '', true, '7', '', true, 'Liste yeniden okunamadı; yeniden deneyin.', true, '']);
});

test('the portal-status control stays inside the window from 1024 pixels wide', async () => {
  const s = await girisliSayfaAc(o);
  try {
    await s.evaluate(async (id) => {
      const { S } = await import('/js/durum.js');
      S.firma = S.firmalar.find((f) => f.id === id);
      S.yil = 2025;
      S.ay = 3;
      (await import('/js/main.js')).git('faturalar');
    }, firmaId);
    for (const genislik of [1024, 1180, 1280, 1440]) {
      await s.setViewportSize({ width: genislik, height: 760 });
      await s.locator('#icerik select[aria-label="Portal durumu"]').first().waitFor();
      const r = await s.evaluate(() => {
        const kutu = (e) => e.getBoundingClientRect();
        return {
          secici: [...document.querySelectorAll('#icerik select[aria-label="Portal durumu"]')].map((e) => [kutu(e).left, kutu(e).right]),
          baslik: kutu([...document.querySelectorAll('#icerik th')].find((t) => t.textContent === 'Portal durumu')),
          aktar: kutu([...document.querySelectorAll('#icerik button')].find((b) => b.textContent.includes('Portal listesinden'))),
          pencere: window.innerWidth, sayfa: document.documentElement.scrollWidth,
        };
      });
      assert.ok(r.secici.length > 0);
      for (const [sol, sag] of r.secici) assert.ok(sol >= 216 && sag <= r.pencere, `${genislik}: ${sol}-${sag}`);
      assert.ok(r.baslik.right <= r.pencere && r.baslik.left >= 216, `${genislik}: başlık ${r.baslik.left}-${r.baslik.right}`);
      assert.ok(r.aktar.right <= r.pencere, `${genislik}: ${r.aktar.right}`);
      assert.equal(r.sayfa, r.pencere, 'the page itself does not scroll sideways');
      // The control on top is the one a click reaches.
      const ilk = s.locator('#icerik select[aria-label="Portal durumu"]').first();
      const k = await ilk.boundingBox();
      const ustteki = await s.evaluate(([x, y]) => document.elementFromPoint(x, y)?.getAttribute('aria-label'),
        [k.x + k.width / 2, k.y + k.height / 2]);
      assert.equal(ustteki, 'Portal durumu');
    }
  } finally {
    await s.close();
  }
});

test('an invoice inside its sender envelope is drawn with its own template, as one at the root', async () => {
  const r = await sayfa.evaluate(async () => {
    const { sablonuIsle } = await import('/js/pencere_fatura.js');
    const fatura = '<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" '
      + 'xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">'
      + '<cbc:ID>ZRF2025000000001</cbc:ID></Invoice>';
    const zarf = '<sh:StandardBusinessDocument xmlns:sh="http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader">'
      + '<sh:StandardBusinessDocumentHeader/><package><Elements><ElementList>' + fatura
      + '</ElementList></Elements></package></sh:StandardBusinessDocument>';
    const xslt = '<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" '
      + 'xmlns:n1="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" '
      + 'xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">'
      + '<xsl:template match="/"><html><body><h1 id="no"><xsl:value-of select="/n1:Invoice/cbc:ID"/></h1>'
      + '<p>' + 'Faturanın kendi şablonuyla çizilen görünümü. '.repeat(6) + '</p></body></html></xsl:template>'
      + '</xsl:stylesheet>';
    const no = (html) => html && new DOMParser().parseFromString(html, 'text/html').getElementById('no')?.textContent;
    return [no(sablonuIsle({ xml: fatura, xslt })), no(sablonuIsle({ xml: zarf, xslt }))];
  });
  assert.deepEqual(r, ['ZRF2025000000001', 'ZRF2025000000001']);
});
