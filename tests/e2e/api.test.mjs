// The call bridge and the user log against the real dispatcher: failures as
// Turkish errors with their log lines, automatic error reports (once per
// fingerprint, limited, only when signed in with an office profile) and the
// feedback window. The backend calls are recorded by the test server.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { sonundaKapat, sayfaliOrtam } from './ortak.mjs';

let o, sayfa;
before(async () => ({ o, sayfa } = await sayfaliOrtam({ ortam: { ORVANTA_DENEME_SUNUCU_CAGRI: '1' } })));
sonundaKapat(() => o);

const kayitlar = () => sayfa.evaluate(() => window.__ORVANTA__.invoke('__deneme_sunucu_kayitlari', {}));
const bekle = (ms) => new Promise((c) => setTimeout(c, ms));
// The bounds only catch a hang: a loaded machine just takes longer.
async function kayitlariBekle(adet, sure = 30000) {
  const son = Date.now() + sure;
  let k = await kayitlar();
  while (k.length < adet && Date.now() < son) {
    await bekle(50);
    k = await kayitlar();
  }
  return k;
}
async function gunlukteBekle(parca, sure = 30000) {
  const son = Date.now() + sure;
  for (;;) {
    const satir = o.gunluk().find((s) => s.includes(parca));
    if (satir) return satir;
    if (Date.now() > son) assert.fail('günlükte yok: ' + parca + '\n' + o.gunluk().join('\n'));
    await bekle(50);
  }
}

test('a command answers; a failure rejects with its Turkish text and is logged at its level', async () => {
  const r = await sayfa.evaluate(async () => {
    const { cagri, dinle } = await import('/js/api.js');
    const yakala = async (p) => { try { await p; return 'başarılı'; } catch (e) { return [e instanceof Error, e.message]; } };
    const olaylar = [];
    const hepsi = [];
    const gelene = async (n) => { while (hepsi.length < n) await new Promise((c) => setTimeout(c, 10)); };
    dinle('__deneme', (yuk) => hepsi.push(yuk));
    const birak = dinle('__deneme', (yuk) => olaylar.push(yuk));
    const cevap = await cagri('__deneme_yanki', { metin: 'İĞŞ ığş' });
    await gelene(1);
    birak();
    await cagri('__deneme_yanki', { metin: 'ikinci' });
    // The second event has reached the page, but not the listener let go of.
    await gelene(2);
    return {
      cevap, olaylar,
      donem: await yakala(cagri('__deneme_hata', { metin: 'Dönem geçersiz.' })),
      panik: await yakala(cagri('__deneme_hata', { metin: "thread 'main' PANICKED at x" })),
      webview: await yakala(cagri('__deneme_hata', { metin: 'webview2 kayboldu' })),
      metinsiz: await yakala(cagri('__deneme_hata', {})),
      bilinmeyen: await yakala(cagri('boyle_komut_yok')),
      gunlukHatasi: await yakala(cagri('gunluk_yaz', { duzey: 'BILGI' })),
    };
  });
  assert.deepEqual(r.cevap, { metin: 'İĞŞ ığş' });
  assert.deepEqual(r.olaylar, [{ metin: 'İĞŞ ığş' }]);
  assert.deepEqual(r.donem, [true, 'Dönem geçersiz.']);
  assert.deepEqual(r.panik, [true, "thread 'main' PANICKED at x"]);
  assert.deepEqual(r.webview, [true, 'webview2 kayboldu']);
  assert.deepEqual(r.metinsiz, [true, 'İşlem tamamlanamadı.']);
  assert.deepEqual(r.bilinmeyen, [true, 'Bilinmeyen komut: boyle_komut_yok']);
  assert.equal(r.gunlukHatasi[0], true);
  assert.match(await gunlukteBekle('komut __deneme_hata: Dönem geçersiz.'), /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UYARI komut __deneme_hata: Dönem geçersiz\.$/);
  assert.match(await gunlukteBekle('PANICKED'), / HATA  komut __deneme_hata: thread 'main' PANICKED at x$/);
  assert.match(await gunlukteBekle('webview2'), / HATA  komut __deneme_hata: webview2 kayboldu$/);
  assert.match(await gunlukteBekle('komut boyle_komut_yok'), / UYARI komut boyle_komut_yok: Bilinmeyen komut: boyle_komut_yok$/);
  // A later failure's line is written after anything the failed log call could have caused.
  await sayfa.evaluate(async () => {
    const { cagri } = await import('/js/api.js');
    await cagri('__deneme_hata', { metin: 'son işaret' }).catch(() => {});
  });
  await gunlukteBekle('komut __deneme_hata: son işaret');
  assert.equal(o.gunluk().filter((s) => s.includes('komut gunluk_yaz')).length, 0);
});

test('a fault of a script never shows its English words: on the bridge, in a waiting button, in an error box', async () => {
  const r = await sayfa.evaluate(async () => {
    const { cagri, KOPRU_HATASI } = await import('/js/api.js');
    const y = await import('/js/yardimci.js');
    const yakala = async (p) => { try { await p; return null; } catch (e) { return e.message; } };
    const olaylar = [];
    const dinle = (e) => olaylar.push(e.error && e.error.name);
    window.addEventListener('error', dinle);
    // An argument the bridge cannot send, and a handler that reads a field of nothing.
    const kopru = await yakala(cagri('__deneme_yanki', { n: 1n }));
    const b = y.h('button', 'Kaydet');
    document.body.append(b);
    await y.calistir(b, async () => { const yanit = null; return yanit.sonuc; });
    const kap = y.h('div');
    const kutular = [new TypeError("Cannot read properties of null (reading 'sonuc')"), new RangeError('Invalid array length'),
      new DOMException('Write permission denied.', 'NotAllowedError'), new Error('Dönem geçersiz.'), 'Klasör bulunamadı.',
      new Error(''), null].map((e) => y.hataGoster(kap, e).textContent);
    window.removeEventListener('error', dinle);
    return { kopru, KOPRU_HATASI, BEKLENMEYEN: y.BEKLENMEYEN_HATA, kutular, olaylar,
      toast: [...document.querySelectorAll('#toast-alani .toast.hata')].map((t) => t.textContent).at(-1) };
  });
  const B = r.BEKLENMEYEN;
  assert.equal(r.kopru, r.KOPRU_HATASI);
  assert.equal(r.toast, B);
  assert.deepEqual(r.kutular, [B, B, B, 'Dönem geçersiz.', 'Klasör bulunamadı.', B, B]);
  // Each fault went to the page's error handler, which logs it with its own words.
  assert.deepEqual(r.olaylar, ['TypeError', 'TypeError', 'RangeError', 'NotAllowedError']);
  assert.match(await gunlukteBekle('komut __deneme_yanki: ', 30000),
    / HATA  komut __deneme_yanki: İşlem tamamlanamadı; yeniden deneyin\. Sürerse programı kapatıp açın\. \(TypeError: .*BigInt/);
  await gunlukteBekle("js: Cannot read properties of null (reading 'sonuc')", 30000);
});

test('the log line of a failure is cut at 600 characters', async () => {
  await sayfa.evaluate(async () => {
    const { cagri } = await import('/js/api.js');
    await cagri('__deneme_hata', { metin: 'uzun ' + 'x'.repeat(1000) }).catch(() => {});
  });
  const satir = await gunlukteBekle('komut __deneme_hata: uzun ');
  const mesaj = satir.slice(satir.indexOf('komut __deneme_hata'));
  assert.equal(mesaj.length, 600);
});

test('Api shapes the request records', async () => {
  const gonderilen = [];
  const s2 = await o.baglam.newPage();
  await s2.routeWebSocket(/\/__kopru/, (ws) => {
    const sunucu = ws.connectToServer();
    ws.onMessage((m) => { gonderilen.push(JSON.parse(m)); sunucu.send(m); });
  });
  await s2.goto(o.kok + '/');
  await s2.evaluate(async () => {
    const { Api } = await import('/js/api.js');
    const hepsi = [
      Api.iadeCalistir('f1', 2025, 3), Api.iadeCalistir('f1', 2025, 4, ['fatura_no', 'm']), Api.faturaListesi('f1', 2025, null, 'alis'), Api.faturaListesi('f1', 2025, 11, 'satis'),
      Api.beyannameKontrol('f1', 2024, '2025-01-31'), Api.kit('f1', 2025, 1, true), Api.iadePlani('f1', 2025),
      Api.yokSayEkle('f1', '2025-03', 'ABC2025', 'neden', 'etiket'),
      Api.faturaDurumIsaretle('f1', 'ABC2025', 'e-1', 'IPTAL', 'n'), Api.kitAyarYaz('f1', ['1'], ['2'], ['k']),
      Api.dosyaSec('Seç'), Api.dosyalarSec('Seç'), Api.yolAc('f1', '/a'), Api.yokSayKaldir('f1', '2025-03', 'X'),
      Api.firmaYerelSil('f9'), Api.sunucu('kullanici_listesi'),
    ];
    await Promise.allSettled(hepsi);
  });
  await s2.close();
  const arg = (ad) => gonderilen.filter((g) => g.ad === ad).map((g) => g.arg);
  assert.deepEqual(arg('iade_calistir'), [{ istek: { firma_id: 'f1', yil: '2025', ay: '03' } },
    { istek: { firma_id: 'f1', yil: '2025', ay: '04' }, alanlar: ['fatura_no', 'm'] }]);
  assert.deepEqual(arg('fatura_listesi'), [{ istek: { firma_id: 'f1', yil: '2025', ay: null, yon: 'alis' } },
    { istek: { firma_id: 'f1', yil: '2025', ay: '11', yon: 'satis' } }]);
  assert.deepEqual(arg('beyanname_kontrol'), [{ istek: { firma_id: 'f1', yil: '2024', hesap_tarihi: '2025-01-31' } }]);
  assert.deepEqual(arg('kit_hesapla_komutu'), [{ istek: { firma_id: 'f1', yil: '2025', ay: '01' }, muafYuzdeyeDahil: true }]);
  assert.deepEqual(arg('iade_plani'), [{ istek: { firma_id: 'f1', yil: '2025' } }]);
  assert.deepEqual(arg('yok_say_ekle'), [{ istek: { firma_id: 'f1', donem: '2025-03', fatura_no: 'ABC2025', neden: 'neden', etiket: 'etiket' } }]);
  assert.deepEqual(arg('fatura_durum_isaretle'), [{ istek: { firma_id: 'f1', fatura_no: 'ABC2025', ettn: 'e-1', durum: 'IPTAL', neden: 'n' } }]);
  assert.deepEqual(arg('kit_ayar_yaz'), [{ istek: { firma_id: 'f1', muaf_vkn: ['1'], zorunlu_vkn: ['2'], ek_muaf_kelime: ['k'] } }]);
  assert.deepEqual(arg('dosya_sec'), [{ baslik: 'Seç', uzantilar: [] }]);
  assert.deepEqual(arg('dosyalar_sec'), [{ baslik: 'Seç', uzantilar: null }]);
  assert.deepEqual(arg('yol_ac'), [{ firmaId: 'f1', yol: '/a', klasordeGoster: false }]);
  assert.deepEqual(arg('yok_say_kaldir'), [{ firmaId: 'f1', donem: '2025-03', faturaNo: 'X' }]);
  assert.deepEqual(arg('firma_yerel_sil'), [{ id: 'f9' }]);
  assert.deepEqual(arg('sunucu_cagri'), [{ fonksiyon: 'kullanici_listesi', arglar: null }]);
});

test('error reports: only when signed in with a profile, once per fingerprint, at most fifteen', async () => {
  const onceki = (await kayitlar()).length;
  // Signed out: logged, not sent.
  await sayfa.evaluate(async () => {
    const { hataBildir } = await import('/js/gunluk.js');
    await hataBildir('js', 'Çıkışta hata 1', 'Error\n    at yer (a.js:1:1)');
  });
  await gunlukteBekle('[iade] js: Çıkışta hata 1');
  const profilsiz = await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    const { hataBildir } = await import('/js/gunluk.js');
    S.hesap = { giris: true, profil_var: false };
    await hataBildir('js', 'Profilsiz', 'x');
    S.hesap = { giris: true, profil_var: true, cevrimici: true };
    S.ekran = 'faturalar';
  });
  assert.equal(profilsiz, undefined);
  assert.equal((await kayitlar()).length, onceki);

  // Two uncaught failures that differ only in their digits, thrown at the same place.
  await sayfa.evaluate(async () => {
    const { dinlemeyiBaslat } = await import('/js/gunluk.js');
    dinlemeyiBaslat();
    const at = (n) => { throw new Error('Satır ' + n + ' okunamadı'); };
    setTimeout(() => at(12), 0);
    setTimeout(() => at(3456), 0);
    Promise.reject(new Error('Söz 77 tutulmadı'));
  });
  await gunlukteBekle('[faturalar] js: Uncaught Error: Satır 3456 okunamadı');
  await gunlukteBekle('[faturalar] js: Yakalanmayan söz reddi: Söz 77 tutulmadı');
  // No third report for the second "Satır": the next report sent below comes
  // right after these two (`hepsi[2]`).
  const gelen = (await kayitlariBekle(onceki + 2)).slice(onceki, onceki + 2);
  assert.deepEqual(gelen.map((k) => k.fonksiyon), ['hata_bildir', 'hata_bildir']);
  const [satir, soz] = gelen.map((k) => k.arglar);
  assert.equal(satir.p_tur, 'js');
  assert.equal(satir.p_mesaj, 'Uncaught Error: Satır 12 okunamadı');
  assert.match(satir.p_parmak, /^[0-9a-f]{24}$/);
  assert.equal(satir.p_ekran, 'faturalar');
  assert.match(satir.p_surum, /^\d+\.\d+\.\d+/);
  assert.match(satir.p_sistem, /Chrom/);
  assert.ok(satir.p_sistem.length <= 190);
  assert.match(satir.p_ayrinti, /Satır 12 okunamadı\n\s+at /);
  assert.equal(soz.p_mesaj, 'Yakalanmayan söz reddi: Söz 77 tutulmadı');

  // The fingerprint as specified, cut lengths, and the limit of fifteen per run.
  const sonuc = await sayfa.evaluate(async () => {
    const { hataBildir, parmakIzi } = await import('/js/gunluk.js');
    const parmak = await parmakIzi('komut', 'Ekran 12 açılamadı 3', 'Error: x\n    at ic (b.js:10:2)\n    at dis');
    // Tax numbers in folder names leave the machine masked, as in the feedback window.
    await hataBildir('komut', 'uzun 12345678901 ' + 'm'.repeat(1500), 'Firmalar/Ortak (1234567890)/1_Alis\n' + 'd'.repeat(7000));
    for (let i = 0; i < 20; i++) await hataBildir('js', 'farklı ' + String.fromCharCode(65 + i), '');
    return parmak;
  });
  const beklenen = createHash('sha256').update('komut|Ekran # açılamadı #|    at ic (b.js:10:2)', 'utf8').digest('hex').slice(0, 24);
  assert.equal(sonuc, beklenen);
  const hepsi = (await kayitlar()).slice(onceki);
  assert.equal(hepsi.length, 15);
  const uzun = hepsi[2].arglar;
  assert.equal(uzun.p_tur, 'komut');
  assert.equal(uzun.p_mesaj.length, 1000);
  assert.equal(uzun.p_ayrinti.length, 6000);
  assert.ok(uzun.p_mesaj.startsWith('uzun *********** mmm'), uzun.p_mesaj.slice(0, 30));
  assert.ok(uzun.p_ayrinti.startsWith('Firmalar/Ortak (**********)/1_Alis\n'), uzun.p_ayrinti.slice(0, 40));
  assert.equal(hepsi[14].arglar.p_mesaj, 'farklı L');
  // The sixteenth distinct failure is still logged; so is a screen that failed to open.
  await gunlukteBekle('[faturalar] js: farklı T');
  await sayfa.evaluate(async () => {
    const { ekranHatasi } = await import('/js/gunluk.js');
    await ekranHatasi('kit', new Error('Modül 3 yüklenemedi'));
  });
  await gunlukteBekle('[faturalar] komut: Ekran açılamadı (kit): Modül 3 yüklenemedi');
  assert.equal((await kayitlar()).slice(onceki).length, 15);
});

test('feedback window: sends exactly what it shows, numbers masked; both kinds of diagnostics', async () => {
  await sayfa.evaluate(async () => {
    const { yaz } = await import('/js/gunluk.js');
    yaz('BILGI', 'VKN 1234567890 TCKN 12345678901 tutar 123456789012 no 123456789');
  });
  await gunlukteBekle('VKN 1234567890');
  const onceki = (await kayitlar()).length;
  const ac = () => sayfa.evaluate(async () => {
    const { geriBildirimPenceresi } = await import('/js/gunluk.js');
    window.__gb = geriBildirimPenceresi();
  });
  await ac();
  const modal = sayfa.locator('.modal');
  await modal.waitFor();
  assert.equal(await modal.locator('h2').textContent(), 'Geri bildirim');
  assert.equal(await modal.locator('.filtre[aria-pressed="true"]').textContent(), 'Hata bildir');
  // Empty fields are refused inside the dialog.
  await modal.locator('.btn.ana').click();
  assert.equal(await modal.locator('.hata-kutu').textContent(), 'Başlık ve açıklama gerekli.');
  await modal.locator('.filtre', { hasText: 'Öneri' }).click();
  await modal.locator('input[name="baslik"]').fill('  Başlık  ');
  await modal.locator('textarea').fill('  Açıklama ığüşöç  ');
  await modal.locator('summary').click();
  const gosterilen = (await modal.locator('pre.gunluk').textContent()).split('\n');
  await modal.locator('.btn.ana').click();
  assert.equal(await sayfa.evaluate(() => window.__gb), true);
  assert.equal(await sayfa.locator('#toast-alani .toast.tamam').last().textContent(), 'Geri bildiriminiz alındı, teşekkürler.');
  let gelen = (await kayitlar()).slice(onceki);
  assert.equal(gelen.length, 1);
  const a = gelen[0].arglar;
  assert.equal(gelen[0].fonksiyon, 'geri_bildirim_gonder');
  assert.equal(a.p_tur, 'oneri');
  assert.equal(a.p_baslik, 'Başlık');
  assert.equal(a.p_mesaj, 'Açıklama ığüşöç');
  assert.equal(a.p_ekran, 'faturalar');
  assert.equal(a.p_surum, a.p_ek.surum);
  assert.equal(a.p_ek.ekran, 'faturalar');
  assert.equal(a.p_ek.cevrimici, true);
  assert.ok(a.p_ek.son_gunluk.length <= 25);
  const satirlar = gosterilen.slice(gosterilen.indexOf('Son günlük satırları:') + 1);
  assert.deepEqual(a.p_ek.son_gunluk, satirlar);
  assert.equal(gosterilen[0], 'Sürüm: ' + a.p_surum);
  const numarali = a.p_ek.son_gunluk.find((s) => s.includes('VKN'));
  assert.match(numarali, /VKN \*{10} TCKN \*{11} tutar 123456789012 no 123456789$/);
  assert.ok(!JSON.stringify(a).includes('1234567890 '));

  // With the diagnostics box cleared, p_ek is empty.
  await ac();
  await modal.waitFor();
  await modal.locator('input[name="baslik"]').fill('Soru');
  await modal.locator('textarea').fill('Nasıl?');
  await modal.locator('.filtre', { hasText: 'Soru' }).click();
  await modal.locator('input[type="checkbox"]').uncheck();
  await modal.locator('.btn.ana').click();
  await sayfa.waitForFunction(() => !document.querySelector('.modal'));
  gelen = (await kayitlar()).slice(onceki);
  assert.equal(gelen.length, 2);
  assert.deepEqual(gelen[1].arglar.p_ek, {});
  assert.equal(gelen[1].arglar.p_tur, 'soru');
});
