// The yearly plan screen against the real dispatcher, on the declaration
// check's test company: the monthly table with its minimums, badges and
// groups, the chain columns and claims after a table run, the files opened
// through yol_ac, and a plan run that takes the chain away again.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync } from 'node:fs';
import { ortamKur, durumBekle, sonundaKapat } from './ortak.mjs';
import { firmaKur, ekranKur, KONTROL_VERI } from './iade_firma.mjs';

let o, sayfa, firma;

before(async () => {
  o = await ortamKur({ boyut: { width: 1600, height: 900 } });
  // The company's KDV-1s and one for March, made here, which carries March's
  // withheld VAT forward: the year has a claim to list.
  const kdv1 = path.join(o.ev, 'kdv1');
  mkdirSync(kdv1, { recursive: true });
  cpSync(path.join(KONTROL_VERI, '5_KDV1_Beyanname'), kdv1, { recursive: true });
  execFileSync('python3', ['-c', `
import importlib.util, sys
tanim = importlib.util.spec_from_file_location("kontrol_uret", sys.argv[1])
m = importlib.util.module_from_spec(tanim)
tanim.loader.exec_module(m)
with open(sys.argv[2], "wb") as f:
    f.write(m.pdf(m.kdv1_satirlari(2025, 3, "22.04.2025 - 10:00:00", [(20, 8000.00, 1600.00)], [], 0.00,
                                   [(20, 75000.00, 15000.00)], [])))
`, path.join(KONTROL_VERI, 'uret.py'), path.join(kdv1, 'KDV1_2025_03.pdf')]);
  firma = firmaKur(o.veri, o.ev, { id: 'karacam-makine', kdv1_dir: kdv1 }, KONTROL_VERI);
  sayfa = await o.sayfaAc();
  await ekranKur(sayfa, '/js/ekran_plan.js', firma, { yil: 2025, ay: 3 });
});
sonundaKapat(() => o);

const basliklar = () => sayfa.$$eval('table.plan-tablosu thead th', (l) => l.map((th) => th.textContent));
const satirlar = () => sayfa.$$eval('table.plan-tablosu tbody tr',
  (l) => l.map((tr) => [...tr.cells].map((td) => td.textContent)));

test('the plan: minimums, badges, groups; the table adds the chain and the claims; a plan takes them away', async () => {
  assert.match(await sayfa.textContent('#deneme-ekrani'), /2025 için plan hazırlanmadı/);
  assert.equal(await sayfa.isHidden('pre.gunluk'), true);

  await sayfa.click('button:has-text("Planı hazırla")');
  await sayfa.waitForSelector('table.plan-tablosu', { timeout: 180000 });
  assert.deepEqual(await basliklar(), ['Dönem', 'İade (tevkif KDV)', 'Asgari', 'Durum', 'Birlikte değerlendirilen']);
  let s = await satirlar();
  assert.equal(s.length, 13);
  assert.deepEqual(s.slice(0, 12).map((r) => r[2]),
    [...Array(3).fill('2.000,00'), ...Array(9).fill('10.000,00')]);
  // January's KDV-1 leaves VAT to pay: its 700,00 withheld give no claim, and its badge says so.
  assert.deepEqual(s[0], ['Ocak', '0,00 (tevkif edilen 700,00)', '2.000,00', 'İade yok', '']);
  // Its note may be cut in the fixed column of a small window: the whole of it in the hint.
  assert.deepEqual(await sayfa.$$eval('table.plan-tablosu tbody td.plan-tutar', (l) => l.slice(0, 2).map((td) => td.title)),
    ['0,00 (tevkif edilen 700,00)', '']);
  assert.deepEqual(s[1], ['Şubat', '0,00', '2.000,00', 'İade yok', '']);
  assert.deepEqual(s[2], ['Mart', '9.750,00', '2.000,00', 'Tek başına yeterli', 'Tek başına']);
  assert.deepEqual(s[12], ['Toplam', '9.750,00', '', '', '']);
  const rozetler = await sayfa.$$eval('table.plan-tablosu tbody td .rozet', (l) => l.slice(0, 3).map((r) => r.className));
  assert.deepEqual(rozetler, ['rozet r-bekliyor', 'rozet r-bekliyor', 'rozet r-tamam']);
  assert.match(await sayfa.textContent('section.plan-gruplar'), /Mart9\.750,00/);
  assert.equal(await sayfa.$('section.plan-talepler'), null);
  // One line a month in the progress strip.
  assert.equal(await sayfa.isHidden('pre.gunluk'), false);
  assert.equal(await sayfa.textContent('pre.gunluk'), ['Ocak', 'Şubat', 'Mart', 'Nisan', 'Mayıs', 'Haziran', 'Temmuz',
    'Ağustos', 'Eylül', 'Ekim', 'Kasım', 'Aralık'].map((a, i) => `${a} 2025 hesaplandı (${i + 1}/12)\n`).join(''));

  await sayfa.click('button:has-text("Tabloyu ve GİB listelerini hazırla")');
  await sayfa.waitForSelector('.toast:has-text("Tablo ve GİB listeleri çıktı klasörüne yazıldı.")', { timeout: 180000 });
  await sayfa.waitForSelector('section.plan-talepler');
  const b = await basliklar();
  assert.deepEqual(b.slice(5), ['Hesaplanan KDV', 'İndirimler', 'Ödenecek', 'Devreden öncesi', 'İade talebi', 'Mahsuben',
    'Nakden', 'Devreden sonrası', 'Açıklama']);
  s = await satirlar();
  assert.deepEqual(s[0].slice(5, 13), ['2.300,00', '700,00', '1.600,00', '0,00', '0,00', '0,00', '0,00', '0,00']);
  assert.match(s[0][13], /talep devreden ile sınırlandı/);
  // March carries 12.800,00 forward once the 600,00 rejected VAT is out: its 9.750,00 is claimed whole.
  assert.deepEqual(s[2].slice(5), ['1.600,00', '14.400,00', '0,00', '12.800,00', '9.750,00', '2.500,00', '7.250,00',
    '3.050,00', "Reddedilen/iptal faturaların KDV'si (600,00 TL) indirimden çıkarıldı (düzeltme beyannamesi gerekir)."]);
  // April has no KDV-1: one muted cell over the nine columns.
  assert.deepEqual(s[3].slice(5), ['KDV-1 bulunamadı/okunamadı; zincir bu dönemde kesildi.']);
  // The sums of the claims stand under their own headings, nothing under the others.
  const toplam = s[12];
  assert.equal(toplam.length, b.length);
  assert.deepEqual(toplam.slice(5), ['', '', '', '', '9.750,00', '2.500,00', '7.250,00', '', '']);
  assert.match(await sayfa.textContent('pre.gunluk'), /^\[İADE TABLOSU\] 2025\/01 hesaplanıyor\.\.\./);
  assert.match(await sayfa.textContent('pre.gunluk'), /\[İADE TABLOSU\] KDV-1 beyannameleri okunuyor\.\.\.\n-> KDV-1: /);
  const talepler = await sayfa.$$eval('section.plan-talepler tbody tr', (l) => l.map((tr) => tr.cells[0].textContent));
  // January pays VAT: nothing to claim, no lists.
  assert.deepEqual(talepler, ['Mart 2025']);
  // The table's badges follow the claims its chain leaves: January's is nothing.
  assert.deepEqual(s.slice(0, 3).map((r) => r[3]), ['İade yok', 'İade yok', 'Tek başına yeterli']);
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.ilerleme), null);
  if (process.env.ORVANTA_GORUNTU) await sayfa.screenshot({ path: path.join(process.env.ORVANTA_GORUNTU, 'plan.png'), fullPage: true });

  const klasor = path.join(firma.cikti_dir, 'iade_talepleri_2025');
  await sayfa.click('button:has-text("Excel tablosunu aç")');
  await durumBekle(async () => (await o.sahte('acilanlar')).some((a) => a.startsWith('ac:' + path.join(klasor, 'Iade_Talepli_KDV1_Tablosu_2025_')) && a.endsWith('.xlsx')),
    'çalışma kitabı açılmadı');
  await sayfa.click('button:has-text("Klasörü aç")');
  await durumBekle(async () => (await o.sahte('acilanlar')).includes('ac:' + klasor), 'klasör açılmadı');

  await sayfa.click('button:has-text("Planı hazırla")');
  await durumBekle(async () => (await basliklar()).length === 5, 'zincir sütunları kalktı');
  assert.equal(await sayfa.$('section.plan-talepler'), null);
  assert.deepEqual((await satirlar())[12], ['Toplam', '9.750,00', '', '', '']);
  assert.deepEqual(o.hatalar, []);
});

test('the minimums come with the answer; no sales folder gives the folder, not twelve "İade yok"', async () => {
  // A dated row the screen never saw: the plan's answer decides the column and the badge.
  await sayfa.evaluate(async () => {
    const { Api } = await import('/js/api.js');
    const asil = Api.iadePlani;
    Api.iadePlani = async (...a) => {
      const p = await asil(...a);
      for (const i of p.iadeler) i.asgari = i.ay === '03' ? '12500' : i.asgari;
      Api.iadePlani = asil;
      return p;
    };
  });
  await sayfa.click('button:has-text("Planı hazırla")');
  await durumBekle(async () => (await satirlar())[2]?.[2] === '12.500,00', 'yanıtın asgarisi gösterilmedi');
  assert.deepEqual((await satirlar())[2].slice(0, 4), ['Mart', '9.750,00', '12.500,00', 'Asgari altı']);

  const satissiz = firmaKur(o.veri, o.ev, { id: 'satissiz', satis_dir: '' }, KONTROL_VERI);
  await sayfa.evaluate(async (f) => {
    const { S } = await import('/js/durum.js');
    S.firma = f;
    await window.__ciz();
  }, satissiz);
  await sayfa.click('button:has-text("Planı hazırla")');
  await sayfa.waitForSelector('.plan-govde .hata-kutu');
  assert.match(await sayfa.textContent('.plan-govde .hata-kutu'),
    /\[KLASÖR SEÇİLMEMİŞ\] Satış faturaları\. Firma ayarlarından klasörü seçin ya da oluşturun\./);
  assert.equal(await sayfa.$('table.plan-tablosu'), null);
  // The table still follows the KDV-1 chain, and names the folder beside it.
  await sayfa.click('button:has-text("Tabloyu ve GİB listelerini hazırla")');
  await sayfa.waitForSelector('.plan-govde .eksik-klasorler', { timeout: 180000 });
  assert.deepEqual(await sayfa.$$eval('.plan-govde .eksik-klasorler li', (l) => l.map((x) => x.textContent)),
    ['[KLASÖR SEÇİLMEMİŞ] Satış faturaları']);
  assert.ok(await sayfa.$('table.plan-tablosu'));
  assert.deepEqual(o.hatalar, []);
});

test('a failed table shows its message; another year starts empty; no company, no plan', async () => {
  const ciktisiz = firmaKur(o.veri, o.ev, { id: 'ciktisiz', cikti_dir: '   ' }, KONTROL_VERI);
  await sayfa.evaluate(async (f) => {
    const { S } = await import('/js/durum.js');
    S.firma = f;
    await window.__ciz();
  }, ciktisiz);
  await sayfa.click('button:has-text("Tabloyu ve GİB listelerini hazırla")');
  await sayfa.waitForSelector('.plan-govde .hata-kutu');
  assert.match(await sayfa.textContent('.plan-govde .hata-kutu'),
    /Çıktı klasörü seçilmemiş\. Firma ayarlarından bir çıktı klasörü seçin\./);

  await sayfa.selectOption('select[aria-label="Yıl"]', '2024');
  assert.match(await sayfa.textContent('#deneme-ekrani'), /2024 için plan hazırlanmadı/);
  assert.equal(await sayfa.evaluate(async () => (await import('/js/durum.js')).S.yil), 2024);
  const yillar = await sayfa.$$eval('select[aria-label="Yıl"] option', (l) => l.map((x) => Number(x.value)));
  const buYil = new Date().getFullYear();
  assert.deepEqual(yillar, Array.from({ length: 8 }, (_, i) => buYil - 5 + i));

  await sayfa.evaluate(async () => {
    const { S } = await import('/js/durum.js');
    S.firma = null;
    await window.__ciz();
  });
  assert.match(await sayfa.textContent('#deneme-ekrani'), /Önce bir firma seçin/);
  assert.ok(await sayfa.$('button:has-text("Firmalara git")'));
  assert.deepEqual(o.hatalar, []);
});
