// Yearly refund plan: each month's withholding refund against its minimum
// claim, and how the small months are grouped with their neighbours; on
// request also the corrected KDV-1 carried-forward chain with the claims and
// their tax-office lists. Amounts travel as decimal texts and are added as
// such, never through floating point.
import { Api } from './api.js';
import {
  h, bosalt, tl, bildir, hataGoster, calistir, ilerlemeyle, rozet, ikon, AYLAR, firmaYokEkrani, hataMetni, klasorUyarisi,
  tabloKutusu, adetYaz,
} from './yardimci.js';
import { karsilastir, topla } from './ondalik_tarih.js';
import { sutunDuzeni } from './sanal_tablo.js';

export const ayKisa = (ay) => AYLAR[Number(ay) - 1].slice(0, 3);
export const ayAdi = (ay) => AYLAR[Number(ay) - 1];

// The badge of a month's claim against its minimum (both decimal texts);
// `kdv1` false: no KDV-1 caps the month's claim, so it is not judged.
export function ayDurumu(tutar, asgari, kdv1 = true) {
  if (karsilastir(tutar, 0) <= 0) return ['İade yok', 'bekliyor'];
  if (kdv1 === false) return ['KDV-1 yok', 'dikkat'];
  if (karsilastir(tutar, asgari) >= 0) return ['Tek başına yeterli', 'tamam'];
  return ['Asgari altı', 'dikkat'];
}

// "Oca + Şub + Mar = 12.500,00" for a group of several months.
export function grupMetni(grup) {
  return (grup.aylar || []).map(ayKisa).join(' + ') + ' = ' + tl(grup.toplam);
}

// The table's answer as a plan: one month per row, with the claim the chain
// leaves it (its withheld VAT where no KDV-1 reached it), the withheld VAT
// and the minimum claim the engine gives for it, as the plan command answers.
export function tablodanPlan(tablo) {
  return {
    yil: tablo.yil,
    iadeler: (tablo.satirlar || []).map((r) => ({ ay: String(r.donem).slice(5), tutar: r.veri ? r.talep : r.iade_hesap,
      tevkifat: r.iade_hesap, kdv1: r.veri, asgari: r.asgari })),
    gruplar: tablo.gruplar || [],
    metin: tablo.metin || [],
  };
}

const ZINCIR = ['Hesaplanan KDV', 'İndirimler', 'Ödenecek', 'Devreden öncesi', 'İade talebi', 'Mahsuben', 'Nakden',
  'Devreden sonrası', 'Açıklama'];
const ZINCIR_ALANLARI = ['hesaplanan', 'indirim_yeni', 'odenecek', 'out_oncesi', 'talep', 'mahsup', 'nakden',
  'out_sonrasi'];

// A claim by its month ("Mart 2025"); its folder's name is for the files.
export const talepAdi = (t, yil) => ((t.aylar || []).length ? t.aylar.map((a) => `${ayAdi(a)} ${yil}`).join(' + ') : t.ad);

// With the chain the table is wider than a small window: the month stays in
// view at the left, the claim and its offset and cash parts at the right.
const ZINCIRLI_SUTUNLAR = [
  { genislik: 92, sabit: 'sol' }, { genislik: 140 }, { genislik: 92 }, { genislik: 132 }, { genislik: 170 },
  { genislik: 112 }, { genislik: 112 }, { genislik: 104 }, { genislik: 116 },
  { genislik: 112, sabit: 'sag' }, { genislik: 104, sabit: 'sag' }, { genislik: 104, sabit: 'sag' },
  { genislik: 122 }, { genislik: 300 },
];

const sayiHucresi = (metin, kalin = false) => h('td.num.sag', kalin ? h('strong', tl(metin)) : tl(metin));
const aciklamaMetni = (satir) => (satir && Array.isArray(satir.aciklama) ? satir.aciklama.join(' ') : '');

function anaTablo(plan, tablo) {
  const gruplar = new Map();
  for (const g of plan.gruplar || []) for (const ay of g.aylar || []) gruplar.set(ay, g);
  const satirlar = new Map();
  if (tablo) for (const r of tablo.satirlar || []) satirlar.set(String(r.donem).slice(5), r);
  const iadeler = plan.iadeler || [];
  const enBuyuk = Math.max(1, ...iadeler.map((i) => Number(i.tutar) || 0));

  const basliklar = ['Dönem', 'İade (tevkif KDV)', 'Asgari', 'Durum', 'Birlikte değerlendirilen',
    ...(tablo ? ZINCIR : [])];
  const sagda = new Set(['İade (tevkif KDV)', 'Asgari', ...ZINCIR.slice(0, 8)]);
  const govde = h('tbody');
  for (const i of iadeler) {
    const ay = Number(i.ay);
    // The amount and its badge are what the month can claim after the chain's cap.
    const [durumAdi, durumTuru] = ayDurumu(i.tutar, i.asgari, i.kdv1);
    const sinirli = i.tevkifat != null && karsilastir(i.tevkifat, i.tutar) !== 0;
    const g = gruplar.get(i.ay);
    // A month without a KDV-1 is in no group: nothing confirms its claim.
    const birlikte = g && (g.aylar || []).length > 1 ? grupMetni(g)
      : g || (karsilastir(i.tutar, 0) > 0 && i.kdv1 !== false) ? 'Tek başına' : '';
    const oran = Math.max(0, Math.min(100, Math.round(((Number(i.tutar) || 0) / enBuyuk) * 100)));
    const tr = h('tr', { 'data-ay': i.ay },
      h('td', h('strong', ayAdi(ay))),
      // A capped month's note may not fit its fixed column: the whole text in the hint.
      h('td.num.sag.plan-tutar', { title: sinirli ? `${tl(i.tutar)} (tevkif edilen ${tl(i.tevkifat)})` : null },
        h('span.plan-cubuk', { style: `width:${oran}%`, 'aria-hidden': 'true' }),
        h('span', tl(i.tutar)), sinirli && h('small.soluk.plan-tevkif', ` (tevkif edilen ${tl(i.tevkifat)})`)),
      h('td.num.sag.soluk', tl(i.asgari)),
      h('td', rozet(durumAdi, durumTuru)),
      h('td', birlikte));
    if (tablo) {
      const r = satirlar.get(i.ay);
      if (r && r.veri) {
        tr.append(...ZINCIR_ALANLARI.map((a) => sayiHucresi(r[a], a === 'talep')),
          h('td.plan-aciklama', { title: aciklamaMetni(r) }, aciklamaMetni(r)));
      } else {
        tr.append(h('td.soluk.plan-aciklama', { colspan: '9' }, aciklamaMetni(r)));
      }
    }
    govde.append(tr);
  }
  const toplamSatiri = h('tr.toplam',
    h('td', h('strong', 'Toplam')), h('td.num.sag', h('strong', tl(topla(iadeler.map((i) => i.tutar))))),
    h('td'), h('td'), h('td'));
  if (tablo) {
    const rs = tablo.satirlar || [];
    const sutunToplami = (a) => h('td.num.sag', h('strong', tl(topla(rs.map((r) => r[a])))));
    toplamSatiri.append(h('td'), h('td'), h('td'), h('td'), sutunToplami('talep'), sutunToplami('mahsup'),
      sutunToplami('nakden'), h('td'), h('td'));
  }
  govde.append(toplamSatiri);
  const t = h('table.plan-tablosu',
    h('thead', h('tr', basliklar.map((b) => h('th', { sinif: sagda.has(b) ? 'num sag' : null }, b)))), govde);
  return tabloKutusu(tablo ? sutunDuzeni(t, ZINCIRLI_SUTUNLAR) : t);
}

function grupKarti(plan) {
  return h('section.kart.plan-gruplar', h('div.kart-baslik', h('h2', 'Birlikte değerlendirilecek dönem grupları')),
    h('p.soluk', 'Her dönem kendi beyannamesinde ayrı iade gösterir (GUT I/C-2.1.5.3).'),
    h('div.tablo-kutu', h('table',
      h('thead', h('tr', h('th', 'Dönemler'), h('th.num.sag', 'Toplam'), h('th', 'Not'))),
      h('tbody', (plan.gruplar || []).map((g) => h('tr',
        h('td', (g.aylar || []).map(ayAdi).join(' + ')), h('td.num.sag', tl(g.toplam)), h('td', g.not)))))));
}

function talepKarti(tablo, firma) {
  const ac = (yol) => async () => {
    try { await Api.yolAc(firma.id, yol, false); } catch (e) { bildir(hataMetni(e), 'hata'); }
  };
  const kitap = (tablo.dosyalar || [])[0];
  return h('section.kart.plan-talepler', h('div.kart-baslik', h('h2', 'Talep başına GİB listeleri'),
    h('div.eylemler.sag',
      h('button.btn.kucuk', { type: 'button', disabled: !kitap, onclick: ac(kitap && kitap.yol) }, 'Excel tablosunu aç'),
      h('button.btn.kucuk', { type: 'button', onclick: ac(tablo.klasor) }, ikon('klasor', 16), ' Klasörü aç'))),
  h('div.tablo-kutu', h('table',
    h('thead', h('tr', h('th', 'Talep'), h('th', 'Not'), h('th.num.sag', 'İndirilecek KDV satırı'),
      h('th.num.sag', 'İndirilecek KDV'), h('th.num.sag', 'Tevkifatlı satış'), h('th.num.sag', 'Tevkifat'))),
    h('tbody', tablo.talepler.map((t) => h('tr',
      h('td', h('strong', talepAdi(t, tablo.yil))), h('td', t.not), h('td.num.sag', adetYaz(t.ind_adet)), h('td.num.sag', tl(t.ind_toplam)),
      h('td.num.sag', adetYaz(t.sat_adet)), h('td.num.sag', tl(t.tev_toplam))))))));
}

export function ciz(kap, hizmetler) {
  const { S, git } = hizmetler;
  bosalt(kap);
  if (!S.firma) return void kap.append(firmaYokEkrani(git));
  const firma = S.firma;
  const yil = Number(S.yil);
  const durum = { plan: null, tablo: null };

  const buYil = new Date().getFullYear();
  const yilListesi = h('select', { 'aria-label': 'Yıl', onchange: (e) => {
    // Only the screen's year: the saved settings keep theirs.
    S.yil = Number(e.target.value);
    ciz(kap, hizmetler);
  } });
  for (let y = buYil - 5; y <= buYil + 2; y++) yilListesi.append(h('option', { value: String(y), selected: y === yil }, String(y)));
  if (yilListesi.value !== String(yil)) yilListesi.prepend(h('option', { value: String(yil), selected: true }, String(yil)));

  const planDugmesi = h('button.btn', { type: 'button' }, ikon('yenile', 16), ' Planı hazırla');
  const tabloDugmesi = h('button.btn.ana', { type: 'button' }, ikon('yenile', 16), ' Tabloyu ve GİB listelerini hazırla');
  kap.append(h('div.baslik-satiri',
    h('label.alan', h('span.alan-ad', 'Yıl'), yilListesi),
    h('div', h('h1', 'Yıllık iade planı'), h('div.alt', 'Aylık iadeler, asgari talep tutarı ve dönem birleştirme planı.')),
    h('div.eylemler.sag.plan-eylemler', planDugmesi, tabloDugmesi)));

  const gunluk = h('pre.gunluk.plan-gunluk', { 'aria-label': 'İşlem günlüğü', hidden: true });
  const govde = h('div.plan-govde');
  kap.append(gunluk, govde);

  const govdeCiz = () => {
    bosalt(govde);
    const { plan, tablo } = durum;
    if (!plan) {
      govde.append(h('section.kart', h('div.kart-baslik', h('h2', `${yil} için plan hazırlanmadı`)),
        h('p', 'Her ayın talep edebileceği iade hesaplanır: tevkif edilen KDV, önceki ayların talepleri düşüldükten '
          + 'sonra KDV-1’de devreden KDV ile sınırlanır; asgari talep tutarının (01.04.2025’ten itibaren 10.000 TL) '
          + 'altındaki dönemler en yakın aylarla gruplanır.'),
        h('p.soluk', '“Tabloyu ve GİB listelerini hazırla” ek olarak devir zincirini yürütür ve her talep için resmî '
          + 'listeleri üretir.')));
      return;
    }
    const klasorler = tablo && klasorUyarisi(tablo.eksik_klasorler);
    if (klasorler) govde.append(klasorler);
    govde.append(h('section.kart', anaTablo(plan, tablo)));
    if ((plan.gruplar || []).length > 0) govde.append(grupKarti(plan));
    if (tablo && (tablo.talepler || []).length > 0) govde.append(talepKarti(tablo, firma));
  };
  govdeCiz();

  const calis = (dugme, is) => calistir(dugme, async () => {
    try {
      await ilerlemeyle(S, gunluk, is);
      if (govde.isConnected) govdeCiz();
    } catch (e) {
      bosalt(govde);
      hataGoster(govde, e);
    }
  });
  planDugmesi.addEventListener('click', () => calis(planDugmesi, async () => {
    durum.plan = await Api.iadePlani(firma.id, yil);
    durum.tablo = null;
  }));
  tabloDugmesi.addEventListener('click', () => calis(tabloDugmesi, async () => {
    const t = await Api.talepTablosu(firma.id, yil);
    durum.tablo = t;
    durum.plan = tablodanPlan(t);
    bildir('Tablo ve GİB listeleri çıktı klasörüne yazıldı.', 'tamam');
  }));
}
