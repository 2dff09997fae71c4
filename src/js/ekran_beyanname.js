// The year's KDV-1 and KDV-2 declarations checked against the invoices, the
// ledger and the previous period: period cards, findings with their filters
// and CSV, penalty and tax estimates, the correction chain after rejected
// invoices and the missing files, and the check's workbook. Titles,
// explanations and references come from other people's invoices and
// declarations: they go into the page as text nodes only.
import { Api } from './api.js';
import { faturaGoster } from './fatura_goruntule.js';
import {
  h, bosalt, tl, tarihTr, bildir, bosEkran, hataGoster, csvKaydet, csvTutari, calistir, ilerlemeyle, sekmeler, ikon, rozet, durum,
  SEVIYE_ADI, seviyeSinifi, AYLAR, firmaYokEkrani, klasorUyarisi, adetYaz,
} from './yardimci.js';
import { sifirMi } from './ondalik_tarih.js';

// Answers per company and year, for as long as the page lives.
const onbellek = new Map();
const anahtar = (firmaId, yil) => `${firmaId}|${yil}`;

export const SIRA = { HATA: 0, UYARI: 1, BILGI: 2, UYGUN: 3 };
const siraNo = (s) => (Object.hasOwn(SIRA, s) ? SIRA[s] : 9);
export const GOSTERILEN = 1500;

// Three letters or digits and thirteen digits, standing alone.
export const FATURA_NO = /(?<![\p{L}\p{N}_])[A-Za-z0-9]{3}\d{13}(?![\p{L}\p{N}_])/gu;

// The explanation cut at every invoice number: texts and numbers in order.
export function parcala(metin) {
  const t = String(metin ?? '');
  const r = [];
  let son = 0;
  for (const m of t.matchAll(FATURA_NO)) {
    if (m.index > son) r.push({ metin: t.slice(son, m.index) });
    r.push({ no: m[0] });
    son = m.index + m[0].length;
  }
  if (son < t.length) r.push({ metin: t.slice(son) });
  return r;
}

export const ayAdi = (donem) => AYLAR[Number(String(donem ?? '').slice(5, 7)) - 1] || String(donem ?? '');

export const FILTRELER = [
  ['SORUN', 'Hata ve uyarılar', (b) => b.seviye === 'HATA' || b.seviye === 'UYARI'],
  ['HATA', 'Hata', (b) => b.seviye === 'HATA'],
  ['UYARI', 'İnceleyin', (b) => b.seviye === 'UYARI'],
  ['UYGUN', 'Uygun', (b) => b.seviye === 'UYGUN'],
  ['BILGI', 'Bilgi', (b) => b.seviye === 'BILGI'],
  ['TUMU', 'Tümü', () => true],
];

// The findings of one period (or of all), in the answer's order.
export function donemBulgulari(cevap, donem) {
  const r = [];
  for (const d of cevap.donemler || []) if (!donem || d.donem === donem) r.push(...(d.bulgular || []));
  return r;
}

// The filter's findings, by level, the answer's order kept within one.
export function suz(bulgular, filtre) {
  const f = (FILTRELER.find((x) => x[0] === filtre) || FILTRELER[0])[2];
  return bulgular.filter(f).map((b, i) => [b, i]).sort(([a, i], [b, j]) => siraNo(a.seviye) - siraNo(b.seviye) || i - j)
    .map(([b]) => b);
}

export function csvSatirlari(bulgular) {
  return [['Dönem', 'Beyanname', 'Seviye', 'Bulgu', 'Açıklama', 'Beyan', 'Hesap/XML', 'Fark', 'Dayanak'],
    ...bulgular.map((b) => [b.donem, b.beyanname, b.seviye, b.baslik, b.aciklama, csvTutari(b.beyan), csvTutari(b.hesap),
      csvTutari(b.fark), b.dayanak])];
}

// Each finding learns its period, for the table and the CSV.
function donemEkle(cevap) {
  for (const d of cevap.donemler || []) for (const b of d.bulgular || []) b.donem = d.donem;
  return cevap;
}

const toplam = (cevap, alan) => (cevap.donemler || []).reduce((t, d) => t + (Number(d[alan]) || 0), 0);

export function ciz(kap, { S, git, donemSec }) {
  bosalt(kap);
  if (!S.firma) return void kap.append(firmaYokEkrani(git));
  const firma = S.firma;
  const yil = S.yil;
  const k = anahtar(firma.id, yil);
  const gorunum = { sekme: 'donemler', donem: null, filtre: 'SORUN' };

  const simdi = new Date().getFullYear();
  const yilSec = (y) => {
    if (donemSec) donemSec(y, S.ay);
    else S.yil = y;
    git('beyanname');
  };
  const yilSecici = h('select.yil-secici', { 'aria-label': 'Yıl', onchange: (e) => yilSec(Number(e.target.value)) },
    Array.from({ length: 8 }, (_, i) => simdi - 5 + i).map((y) => h('option', { value: String(y), selected: y === yil },
      String(y))));
  const raporDugmesi = h('button.btn', { type: 'button' }, ikon('indir', 16), 'Excel raporu yaz');
  const kontrolDugmesi = h('button.btn.ana', { type: 'button' }, ikon('yenile', 16), 'Beyannameleri kontrol et');
  const gunluk = h('pre.gunluk', { hidden: true, 'aria-label': 'İlerleme' });
  const icerik = h('div.beyanname-govde');
  kap.append(h('div.baslik-satiri', yilSecici,
    h('div', h('h1', 'Beyannameler'), h('div.alt', 'KDV-1 ve KDV-2; faturalar, e-Defter ve önceki dönemle karşılaştırılır.')),
    h('div.eylemler.sag', raporDugmesi, kontrolDugmesi)), gunluk, icerik);

  function goster() {
    const cevap = onbellek.get(k);
    raporDugmesi.disabled = !cevap;
    bosalt(icerik);
    if (!cevap) {
      icerik.append(h('div.kart',
        h('h2', `${yil} beyannameleri henüz kontrol edilmedi`),
        h('p', 'KDV-1 ve KDV-2 PDF’leri; XML faturalar, e-Defter 191 ve önceki dönem devreden tutarıyla karşılaştırılır. ' +
          'Her bulgu kanuni dayanağıyla yazılır.'),
        h('p.soluk', 'Beyanname dosyalarınız bu bilgisayardan dışarı çıkmaz.')));
      return;
    }
    const eksik = cevap.eksik_dosyalar || [];
    const uyarilar = cevap.okuma_uyarilari || [];
    icerik.append(h('div.bilgi-kutu', `${toplam(cevap, 'hata')} hata · ${toplam(cevap, 'uyari')} uyarı · ` +
      `${adetYaz(eksik.length)} eksik dosya · tahmini ceza+vergi (A): ${tl(cevap.toplam_ceza_a)} TL`));
    const klasorler = klasorUyarisi(cevap.eksik_klasorler);
    if (klasorler) icerik.append(klasorler);
    const sorunlar = [...eksik, ...uyarilar];
    if (sorunlar.length) {
      icerik.append(h('div.dikkat-kutu.beyanname-eksikler', { role: 'alert' },
        h('strong', '⚠ EKSİK / SORUNLU DOSYALAR — lütfen ekleyin veya kontrol edin:'),
        h('ul', sorunlar.slice(0, 15).map((s) => h('li', s))),
        sorunlar.length > 15 && h('div', `… ve ${sorunlar.length - 15} madde daha (Eksik dosyalar sekmesi)`)));
    }
    icerik.append(sekmeler([['donemler', 'Dönemler'], ['bulgular', 'Bulgular'], ['ceza', 'Ceza ve vergi'],
      ['duzeltme', 'Düzeltme hesabı'], ['eksik', `Eksik dosyalar (${adetYaz(eksik.length)})`]], gorunum.sekme, (s) => {
      gorunum.sekme = s;
      goster();
    }));
    const govde = h('div.sekme-govde');
    icerik.append(govde);
    ({ donemler: donemlerCiz, bulgular: bulgularCiz, ceza: cezaCiz, duzeltme: duzeltmeCiz, eksik: eksikCiz })[
      gorunum.sekme](govde, cevap);
  }

  function donemlerCiz(govde, cevap) {
    govde.append(h('div.donem-izgara', (cevap.donemler || []).map((d) => h('button.donem-kart', {
      type: 'button', 'aria-pressed': String(gorunum.donem === d.donem), sinif: gorunum.donem === d.donem ? 'secili' : null,
      onclick: () => {
        gorunum.donem = gorunum.donem === d.donem ? null : d.donem;
        gorunum.sekme = 'bulgular';
        goster();
      },
    }, h('strong', ayAdi(d.donem)),
    h('div', 'KDV-1 ', rozet(d.durum_kdv1, seviyeSinifi(d.durum_kdv1))),
    h('div', 'KDV-2 ', rozet(d.durum_kdv2, seviyeSinifi(d.durum_kdv2))),
    h('div.soluk', d.veri_var ? `${adetYaz(d.hata)} hata · ${adetYaz(d.uyari)} uyarı · ${adetYaz(d.uygun)} uygun` : 'Veri yok')))));
  }

  function aciklamaCiz(metin) {
    return h('div.bulgu-aciklama', parcala(metin).map((p) => (p.no === undefined ? p.metin : h('a.fatura-baglanti', {
      href: '#', title: 'Faturayı ve e-Defter kaydını aç',
      onclick: async (e) => {
        e.preventDefault();
        let yol = '';
        try { const y = await Api.faturaYolu(firma.id, p.no); yol = typeof y === 'string' ? y : ''; } catch (_) { yol = ''; }
        await faturaGoster(firma.id, yol, p.no, '', '');
      },
    }, p.no))));
  }

  function bulgularCiz(govde, cevap) {
    const hepsi = donemBulgulari(cevap, gorunum.donem);
    const say = (f) => hepsi.filter(f).length;
    const liste = suz(hepsi, gorunum.filtre);
    govde.append(h('div.arac-cubugu.filtreler',
      FILTRELER.map(([kod, ad, f]) => h('button.filtre', {
        type: 'button', 'aria-pressed': String(gorunum.filtre === kod), sinif: gorunum.filtre === kod ? 'secili' : null,
        onclick: () => { gorunum.filtre = kod; goster(); },
      }, `${ad} (${say(f)})`)),
      gorunum.donem && h('button.btn.kucuk', { type: 'button', onclick: () => { gorunum.donem = null; goster(); } },
        `${ayAdi(gorunum.donem)} filtresini kaldır`),
      h('button.btn.kucuk', { type: 'button', onclick: () => csvKaydet(firma.id, `beyanname_bulgulari_${yil}.csv`, csvSatirlari(liste)) },
        ikon('indir', 14), 'CSV')));
    if (!liste.length) return void govde.append(bosEkran('Bu filtrede bulgu yok'));
    govde.append(h('div.tablo-kutu', h('table.bulgu-tablosu',
      h('thead', h('tr', h('th', 'Seviye'), h('th', 'Dönem'), h('th', 'Bulgu'), h('th.sag', 'Beyanname (TL)'),
        h('th.sag', 'XML / Defter (TL)'), h('th.sag', 'Fark (TL)'))),
      h('tbody', liste.slice(0, GOSTERILEN).map((b) => h('tr', { sinif: 'bulgu-' + b.seviye },
        h('td', durum(SEVIYE_ADI[b.seviye] || b.seviye, seviyeSinifi(b.seviye))),
        h('td', `${ayAdi(b.donem)} · ${String(b.beyanname ?? '').replace('KDV', 'KDV-')}`),
        h('td', h('strong', b.baslik), b.aciklama && aciklamaCiz(b.aciklama),
          b.dayanak && h('div.dayanak', `Kanuni dayanak: ${b.dayanak}`)),
        h('td.sag', b.beyan == null ? '' : tl(b.beyan)),
        h('td.sag', b.hesap == null ? '' : tl(b.hesap)),
        h('td.sag', sifirMi(b.fark) ? '' : h('strong.fark', tl(b.fark, true)))))))));
    if (liste.length > GOSTERILEN) govde.append(h('p.soluk', `İlk ${adetYaz(GOSTERILEN)} bulgu gösteriliyor (${adetYaz(liste.length)}).`));
  }

  function cezaCiz(govde, cevap) {
    const donemler = (cevap.donemler || []).filter((d) => (d.ceza || []).length);
    if (!donemler.length) {
      return void govde.append(h('div.kart', bosEkran('Ceza ya da zam doğuran dönem yok',
        'KDV-2 geç verilmiş ya da hiç verilmemişse tahmini zam ve ceza burada hesaplanır.')));
    }
    govde.append(h('div.bilgi-kutu', `Toplam tahmini yük — A) pişmanlıkla beyan: ${tl(cevap.toplam_ceza_a)} TL · ` +
      `B) idarece tarh: ${tl(cevap.toplam_ceza_b)} TL. Kesin tutarı vergi dairesi belirler.`));
    for (const d of donemler) {
      d.ceza.forEach((c, i) => {
        const etiket = c.senaryo === 'GEC_VERILDI' ? 'Geç verildi' : i === 0 ? 'A) Pişmanlıkla beyan' : 'B) İdarece tarh';
        govde.append(h('div.kart.ceza-kart',
          h('div.kart-baslik', h('h3', `${ayAdi(d.donem)} ${String(d.donem).slice(0, 4)} — ${etiket}`),
            h('span.alt', `Vade ${tarihTr(c.vade)}`)),
          h('table.ceza-tablosu', h('tbody',
            (c.kalemler || []).map((m) => h('tr', h('td', h('strong', m.ad), m.aciklama && h('div.kucuk-not.soluk', m.aciklama)),
              h('td.sag', `${tl(m.tutar)} TL`))),
            h('tr.toplam', h('td', h('strong', 'Toplam (tahmini)')), h('td.sag', h('strong', `${tl(c.toplam)} TL`))))),
          (c.notlar || []).length > 0 && h('ul.kucuk-not.soluk', c.notlar.map((n) => h('li', n)))));
      });
    }
  }

  function duzeltmeCiz(govde, cevap) {
    const dz = cevap.duzeltme || {};
    const satirlar = dz.satirlar || [];
    const notlar = dz.notlar || [];
    if (!satirlar.length) {
      return void govde.append(h('div.kart', bosEkran('Düzeltme gerektiren fatura yok'), notlar.length > 0 && h('p.soluk', notlar[0])));
    }
    govde.append(h('div.bilgi-kutu', `Toplam ek vergi ${tl(dz.toplam_ek_vergi)} TL · pişmanlık zammı ${tl(dz.toplam_zam)} TL`),
      h('div.tablo-kutu', h('table.duzeltme-tablosu',
        h('thead', h('tr', h('th', 'Dönem'), ['Çıkarılan KDV', 'Devreden (beyan)', 'Devreden (yeni)', 'Ödenecek (beyan)',
          'Ödenecek (yeni)', 'Ek vergi', 'Zam'].map((t) => h('th.sag', t)), h('th', 'Sonuç'))),
        h('tbody', satirlar.map((s) => h('tr', h('td', s.donem),
          ['red_kdv', 'devreden', 'yeni_devreden', 'odenecek', 'yeni_odenecek', 'ek_vergi', 'zam'].map((a) => h('td.sag', tl(s[a]))),
          h('td', s.duzeltme_gerekli ? rozet('Düzeltme gerekli', 'dikkat') : rozet('Değişiklik yok', 'bekliyor'),
            h('div.kucuk-not.soluk', s.aciklama))))))),
      h('ul.kucuk-not.soluk', notlar.map((n) => h('li', n))));
  }

  function eksikCiz(govde, cevap) {
    const eksik = cevap.eksik_dosyalar || [];
    const uyarilar = cevap.okuma_uyarilari || [];
    if (!eksik.length && !uyarilar.length) return void govde.append(bosEkran('Eksik dosya yok'));
    govde.append(h('ul.eksik-listesi', eksik.map((e) => h('li', rozet('Eksik dosya', 'dikkat'), ' ', e)),
      uyarilar.map((u) => h('li', rozet('Okuma uyarısı', 'bekliyor'), ' ', u))));
  }

  kontrolDugmesi.addEventListener('click', () => calistir(kontrolDugmesi, async () => {
    try {
      const r = await ilerlemeyle(S, gunluk, () => Api.beyannameKontrol(firma.id, yil, null));
      onbellek.set(k, donemEkle(r));
      if (icerik.isConnected) goster();
    } catch (e) {
      if (!icerik.isConnected) return;
      bosalt(icerik);
      hataGoster(icerik, e);
      raporDugmesi.disabled = !onbellek.get(k);
    }
  }));

  raporDugmesi.addEventListener('click', () => calistir(raporDugmesi, async () => {
    const r = await Api.beyannameRaporu(firma.id, yil, null);
    bildir('Excel raporu çıktı klasörüne yazıldı.', 'tamam');
    if (Array.isArray(r) && r[0]) Api.yolAc(firma.id, r[0].yol, true).catch(() => {});
  }));

  goster();
}
