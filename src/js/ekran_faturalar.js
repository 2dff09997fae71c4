// The invoices screen: a company's purchase and sales invoices of the month
// (or of the whole folder), their portal statuses, marking and importing
// those statuses, and opening an invoice in its window.
import { Api } from './api.js';
import { faturaGoster } from './fatura_goruntule.js';
import {
  h, bosalt, tl, donemAdi, ikon, rozet, bildir, bekle, bosEkran, hataGoster, modal, sekmeler,
  calistir, kisalt, firmaYokEkrani, hataMetni, siraDurumu, adetYaz,
} from './yardimci.js';
import { topla } from './ondalik_tarih.js';
import { sanalTablo } from './sanal_tablo.js';
import {
  siraAnahtarlari, anahtarlaSirala, satirNesneleri, aramaMetinleriniHazirla, siraHazirligi, surumluListe, gorevBirak,
} from './tablo_verisi.js';

export const DURUM_ADI = { IPTAL: 'İptal', RED: 'Reddedildi', ITIRAZ: 'İtiraz', DIGER: 'Diğer' };
const DURUM_SINIFI = { IPTAL: 'hata', RED: 'hata', ITIRAZ: 'dikkat', DIGER: 'dikkat' };
// The keys of the invoice views this screen reads: the listing sends only these.
export const ALANLAR = ['dosya_yolu', 'fatura_no', 'ettn', 'tarih_iso', 'tarih_gib', 'karsi_unvan', 'karsi_vkn',
  'toplam_matrah', 'matrah', 'toplam_kdv', 'indirilen_kdv', 'tevkif_edilen_kdv', 'tevkifat_kodu', 'tevkifat_orani',
  'uyari', 'durum', 'gecersiz_durum', 'portal_durum', 'mukerrer'];

const trKucuk = (s) => String(s ?? '').toLocaleLowerCase('tr');
const sayiOku = (s) => {
  const n = Number(s);
  return s === null || s === undefined || s === '' || Number.isNaN(n) ? 0 : n;
};

const matrahi = (r) => (r.toplam_matrah ?? r.matrah);

// Columns: the sort key of a row (none: not sortable), the width in pixels,
// amounts at the right. An invoice number (16 characters, bold), a date and
// an 11-digit tax number fit whole; the status control stays in view at the
// right edge.
const SUTUNLAR = [
  { ad: 'Fatura no', anahtar: (r) => r.fatura_no ?? '', genislik: 164 },
  { ad: 'Tarih', anahtar: (r) => r.tarih_iso ?? '', genislik: 96 },
  { ad: 'karsi', anahtar: (r) => trKucuk(r.karsi_unvan), genislik: 220 },
  { ad: 'VKN', anahtar: (r) => r.karsi_vkn ?? '', genislik: 110 },
  { ad: 'Matrah', anahtar: (r) => sayiOku(matrahi(r)), sag: true, genislik: 104 },
  { ad: 'KDV', anahtar: (r) => sayiOku(r.toplam_kdv), sag: true, genislik: 96 },
  { ad: 'İndirilen KDV', anahtar: (r) => sayiOku(r.indirilen_kdv), sag: true, genislik: 100 },
  { ad: 'Tevkifat', anahtar: (r) => sayiOku(r.tevkif_edilen_kdv), sag: true, genislik: 92 },
  { ad: 'Tevkifat kodu', anahtar: (r) => r.tevkifat_kodu ?? '', genislik: 110 },
  { ad: 'Neden / Not', anahtar: (r) => r.uyari ?? '', genislik: 220 },
  { ad: 'Portal durumu', genislik: 200, sabit: 'sag' },
];

// Rows in list order: valid, then cancelled, then left out, each marked
// with its list (`_tur`).
export function satirlariKur(veri) {
  const l = [];
  for (const [liste, t] of [[veri.faturalar, 'gecerli'], [veri.iptal, 'iptal'], [veri.haric, 'haric']]) {
    for (const r of satirNesneleri(liste, veri.alanlar, { _tur: t })) l.push(r);
  }
  return l;
}

// The sortable columns as the prepared orders take them: [name, key].
const SIRA_SUTUNLARI = SUTUNLAR.filter((s) => s.anahtar).map((s) => [s.ad, s.anahtar]);

// The counts of the filter buttons and the summary's sums, in one pass over
// the rows: the totals follow the refund run, which drops repeated purchase
// invoices.
export function sayimlar(satirlar) {
  const adet = { TUMU: satirlar.length, GECERLI: 0, TEVKIFATLI: 0, IPTAL: 0, HARIC: 0 };
  const matrahlar = [];
  const kdvler = [];
  for (const r of satirlar) {
    const tur = r._tur;
    if (tur === 'gecerli') {
      adet.GECERLI++;
      if (sayiOku(r.tevkif_edilen_kdv) > 0) adet.TEVKIFATLI++;
      if (r.mukerrer !== true) {
        matrahlar.push(matrahi(r));
        kdvler.push(r.toplam_kdv);
      }
    } else if (tur === 'iptal') adet.IPTAL++;
    else if (tur === 'haric') adet.HARIC++;
  }
  return { adet, sayilan: matrahlar.length, matrah: topla(matrahlar), kdv: topla(kdvler) };
}

// What the search looks in: number, counterparty, tax number, note and status, lower-cased once.
const aramaMetni = (r) => trKucuk([r.fatura_no, r.karsi_unvan, r.karsi_vkn, r.uyari, r.durum].map((x) => x ?? '').join(' '));

export function filtrele(satirlar, filtre, arama) {
  let l = satirlar;
  if (filtre === 'GECERLI') l = l.filter((r) => r._tur === 'gecerli');
  else if (filtre === 'IPTAL') l = l.filter((r) => r._tur === 'iptal');
  else if (filtre === 'HARIC') l = l.filter((r) => r._tur === 'haric');
  else if (filtre === 'TEVKIFATLI') l = l.filter((r) => sayiOku(r.tevkif_edilen_kdv) > 0);
  const a = trKucuk(String(arama ?? '').trim());
  if (a !== '') l = l.filter((r) => (r._ara ??= aramaMetni(r)).includes(a));
  return l;
}

export function sirala(satirlar, sutun, azalan) {
  const s = SUTUNLAR.find((x) => x.ad === sutun);
  if (!s || !s.anahtar) return satirlar;
  return anahtarlaSirala(satirlar, siraAnahtarlari(satirlar, s.anahtar), azalan);
}

// A left-out row's warning without its leading "[TAG] ".
export function haricNotu(uyari) {
  let u = String(uyari ?? '');
  if (u.startsWith('[')) {
    const i = u.indexOf(']');
    if (i >= 0) u = u.slice(i + 1).replace(/^\s+/, '');
  }
  return kisalt(u, 60);
}

// The month read last, kept for the next opening of the screen.
const sonListe = surumluListe();

export function ciz(kap, { S, git, donemSecici }) {
  bosalt(kap);
  if (!S.firma) {
    kap.append(firmaYokEkrani(git));
    return undefined;
  }
  const firmaId = S.firma.id;
  const D = { yon: 'ALIS', yilTumu: false, filtre: 'TUMU', arama: '', sutun: null, azalan: false, veri: null };
  let yukleme = 0;
  let aramaZamani = null;
  let bitti = false;

  const aktar = h('button.btn', { type: 'button' }, ikon('indir'), ' Portal listesinden iptalleri al');
  const yilKutusu = h('input', { type: 'checkbox' });
  yilKutusu.addEventListener('change', () => { D.yilTumu = yilKutusu.checked; yukle(); });
  aktar.addEventListener('click', portalAktar);

  kap.append(
    h('div.baslik-satiri',
      h('button.btn.hayalet', { type: 'button', onclick: () => donemSecici && donemSecici() }, ikon('plan'), ' ',
        donemAdi(S.yil, S.ay)),
      h('div', h('h1', 'Faturalar'), h('div.alt', 'XML faturalar bu bilgisayardaki klasörlerinizden okunur.')),
      h('div.eylemler.sagda', aktar, h('label', yilKutusu, ' Yılın tümü'))),
    sekmeler([['ALIS', 'Alış faturaları'], ['SATIS', 'Satış faturaları']], D.yon, (k) => {
      D.yon = k;
      D.filtre = 'TUMU';
      yukle();
    }));
  const alan = h('div.fatura-sonuc');
  kap.append(alan);

  async function yukle() {
    const benim = ++yukleme;
    bosalt(alan).append(bekle('Faturalar okunuyor…'));
    try {
      const ay = D.yilTumu ? null : String(S.ay).padStart(2, '0');
      const anahtar = JSON.stringify([firmaId, S.yil, ay, D.yon]);
      const c = await Api.faturaListesi(firmaId, S.yil, ay, D.yon, ALANLAR, sonListe.onceki(anahtar));
      if (benim !== yukleme || bitti) return;
      const g = sonListe.al(anahtar, c);
      await gorevBirak();
      if (benim !== yukleme || bitti) return;
      verileriKur(g, benim);
      goster();
      aramaMetinleriniHazirla(D.hepsi, aramaMetni);
      D.siralar.baslat();
    } catch (e) {
      if (benim !== yukleme || bitti) return;
      D.veri = null;
      hataGoster(bosalt(alan), e);
    }
  }

  // What stays the same until the next load is worked out once: the rows,
  // the counts and sums now; the search texts and every column's order once
  // the first rows are painted. An answer shown again keeps its rows and
  // sums: making them takes the compact arrays apart.
  function verileriKur(g, benim) {
    D.veri = g.veri;
    let ek = g.yeni ? null : g.ek;
    if (!ek) {
      const l = satirlariKur(g.veri);
      ek = { hepsi: l, s: sayimlar(l) };
      sonListe.sakla(ek);
    }
    const { hepsi, s } = ek;
    // What a test watches: whether this load made its rows or kept them
    // (not `data-satirlar`, which marks rows still arriving in pieces).
    alan.dataset.satirKaynagi = ek === g.ek ? 'sakli' : 'yeni';
    D.hepsi = hepsi;
    D.sayilar = s.adet;
    D.ozetSonu = ' fatura · ' + adetYaz(s.sayilan) + ' geçerli fatura · matrah ' + tl(s.matrah) + ' · KDV ' + tl(s.kdv);
    delete alan.dataset.siralar;
    D.siralar = siraHazirligi(hepsi, SIRA_SUTUNLARI, {
      surdur: () => !bitti && benim === yukleme && alan.isConnected,
      // What a waiting test or benchmark watches.
      bitince: () => { alan.dataset.siralar = 'hazir'; },
    });
  }

  // The whole list in the chosen order.
  const siraliHepsi = () => (D.sutun ? D.siralar.sirali(D.sutun, D.azalan) : D.hepsi);

  // The tool bar, the table and the warnings of a load; `yenile` then
  // follows the filter, the search and the sort without drawing them anew.
  function goster() {
    if (!D.veri) return;
    const filtreler = [['TUMU', 'Tümü'], ['GECERLI', 'Geçerli'], ['TEVKIFATLI', 'Tevkifatlı'], ['IPTAL', 'İptal/red'],
      ['HARIC', 'Hariç tutulan']].map(([k, ad]) => h('button.filtre', {
      type: 'button', 'aria-pressed': String(D.filtre === k), 'data-filtre': k,
      onclick: () => { D.filtre = k; yenile(); },
    }, ad + ' (' + adetYaz(D.sayilar[k]) + ')'));
    const arama = h('input.arama', { type: 'search', placeholder: 'Fatura no, unvan, VKN ara…', 'aria-label': 'Ara', deger: D.arama });
    arama.addEventListener('input', () => {
      D.arama = arama.value;
      clearTimeout(aramaZamani);
      aramaZamani = setTimeout(() => { if (!bitti) yenile(); }, 250);
    });
    const ozet = h('span.soluk.fatura-ozet');
    const basliklar = SUTUNLAR.map((s) => {
      const ad = s.ad === 'karsi' ? (D.yon === 'SATIS' ? 'Alıcı' : 'Satıcı') : s.ad;
      if (!s.anahtar) return h('th', ad);
      return h('th.siralanir', { sinif: s.sag ? 'sag' : null, title: 'Sıralamak için tıklayın', 'data-ad': ad,
        onclick: () => {
          if (D.sutun === s.ad) D.azalan = !D.azalan;
          else { D.sutun = s.ad; D.azalan = false; }
          yenile();
        } }, ad);
    });
    const tablo = sanalTablo({
      baslik: h('tr', basliklar), sutunlar: SUTUNLAR, satirCiz: satir, ac: faturaAc, menu: menuKur,
      satirYuksekligi: 26, etiket: 'Faturalar',
    });
    const bos = bosEkran('Gösterilecek fatura yok',
      'Filtreyi ya da dönemi değiştirin; fatura klasöründe bu dönem için XML bulunmuyor olabilir.');
    bosalt(alan).append(h('div.arac-cubugu', filtreler, arama, ozet), tablo.el, bos);
    const uyarilar = D.veri.uyarilar || [];
    if (uyarilar.length > 0) {
      alan.append(h('details', h('summary', adetYaz(uyarilar.length) + ' okuma uyarısı'),
        h('ul', uyarilar.slice(0, 100).map((u) => h('li', u)))));
    }
    yenile = () => {
      const l = filtrele(siraliHepsi(), D.filtre, D.arama);
      for (const b of filtreler) b.setAttribute('aria-pressed', String(b.dataset.filtre === D.filtre));
      SUTUNLAR.forEach((s, i) => {
        if (!s.anahtar) return;
        const isaret = D.sutun === s.ad ? (D.azalan ? ' ▼' : ' ▲') : '';
        basliklar[i].textContent = basliklar[i].dataset.ad + isaret;
        siraDurumu(basliklar[i], D.sutun === s.ad ? (D.azalan ? -1 : 1) : 0);
      });
      ozet.textContent = adetYaz(l.length) + ' / ' + adetYaz(D.hepsi.length) + D.ozetSonu;
      tablo.satirlariKoy(l);
      tablo.el.hidden = l.length === 0;
      bos.hidden = l.length !== 0;
    };
    yenile();
  }
  let yenile = () => {};

  function satir(r) {
    const para = (d) => h('td.sag.num', d);
    const tev = sayiOku(r.tevkif_edilen_kdv) > 0 ? tl(r.tevkif_edilen_kdv) : '';
    let durumHucresi;
    if (r._tur === 'haric') {
      durumHucresi = h('td.portal-durumu', { title: r.uyari ?? '' }, rozet('Hariç', 'hata'), ' ', haricNotu(r.uyari));
    } else if (r._tur === 'iptal') {
      durumHucresi = h('td.portal-durumu', rozet(DURUM_ADI[r.gecersiz_durum] || 'İptal', 'hata'));
    } else if (r.dosya_yolu) {
      durumHucresi = h('td.portal-durumu', durumSecici(r));
    } else {
      durumHucresi = h('td.portal-durumu');
    }
    const sinif = r._tur === 'haric' ? 'ton-hata' : r._tur === 'iptal' ? 'ton-soluk' : r.uyari ? 'ton-dikkat' : null;
    const kod = r.tevkifat_kodu ? r.tevkifat_kodu + ' (' + (r.tevkifat_orani ?? '') + ')' : '';
    return h('tr', { sinif },
      h('td', h('strong', r.fatura_no ?? '')), h('td', r.tarih_gib ?? ''),
      h('td.karsi-unvan', { title: r.karsi_unvan ?? '' }, r.karsi_unvan ?? ''),
      h('td', r.karsi_vkn ?? ''), para(tl(matrahi(r))), para(tl(r.toplam_kdv)),
      para(r.indirilen_kdv !== undefined && r.indirilen_kdv !== null ? tl(r.indirilen_kdv) : ''), para(tev),
      h('td', { title: kod }, kod),
      h('td.kisa', { title: r.uyari ?? '' }, r.uyari ?? ''), durumHucresi);
  }

  function durumSecici(r) {
    const sec = h('select', { 'aria-label': 'Portal durumu' },
      [['', 'Normal (işareti kaldır)'], ['IPTAL', 'İptal edilmiş'], ['RED', 'Alıcı reddetmiş'], ['ITIRAZ', 'İtiraz edilmiş']]
        .map(([d, ad]) => h('option', { value: d }, ad)));
    sec.value = ['IPTAL', 'RED', 'ITIRAZ'].includes(r.portal_durum) ? r.portal_durum : '';
    const once = sec.value;
    for (const olay of ['click', 'mousedown', 'dblclick', 'keydown']) sec.addEventListener(olay, (e) => e.stopPropagation());
    sec.addEventListener('change', async () => {
      const d = sec.value;
      const sonuc = await isaretleSor(r, d);
      if (sonuc === null) { sec.value = once; return; }
      try {
        await Api.faturaDurumIsaretle(firmaId, r.fatura_no, r.ettn || '', d, sonuc);
        bildir('Fatura durumu kaydedildi.', 'tamam');
        yukle();
      } catch (e) {
        sec.value = once;
        bildir(hataMetni(e), 'hata');
      }
    });
    return sec;
  }

  // The note for a status, '' without a dialog for clearing, null when the user declined.
  async function isaretleSor(r, d) {
    if (d === '') return '';
    const not = h('input', { type: 'text', placeholder: 'İsteğe bağlı not' });
    const metin = d === 'ITIRAZ' ? ' faturası işaretlenir (hesaplamaları etkilemez).'
      : ' faturası liste, mutabakat ve beyanname karşılaştırmalarının dışında bırakılır.';
    const cevap = await modal({
      baslik: DURUM_ADI[d] + ' olarak işaretle',
      govde: h('div', h('p', h('strong', r.fatura_no ?? ''), metin), h('label.alan', h('span.alan-ad', 'Not'), not)),
      dugmeler: [{ ad: 'Vazgeç', deger: null }, { ad: 'İşaretle', ana: true, deger: true }],
    });
    return cevap === true ? not.value : null;
  }

  function faturaAc(r) {
    if (!r.dosya_yolu) return;
    faturaGoster(firmaId, r.dosya_yolu, r.fatura_no ?? '', r.tarih_iso ?? '', r.uyari ?? '');
  }

  function menuKur(secili) {
    const isaretle = (d) => () => topluIsaretle(secili, d);
    return [
      { ad: 'Faturayı görüntüle', pasif: !(secili.length === 1 && secili[0].dosya_yolu), islev: () => faturaAc(secili[0]) },
      { ayrac: true },
      { ad: 'e-Arşiv İPTAL edildi olarak işaretle (portalda doğruladım)', islev: isaretle('IPTAL') },
      { ad: 'Alıcı reddetmiş olarak işaretle', islev: isaretle('RED') },
      { ad: 'İtiraz edilmiş olarak işaretle', islev: isaretle('ITIRAZ') },
      { ad: 'Durum işaretini temizle', islev: isaretle('') },
    ];
  }

  async function topluIsaretle(secili, d) {
    const hedef = secili.filter((r) => r.dosya_yolu && r._tur !== 'haric');
    if (hedef.length === 0) { bildir('Önce tabloda bir veya birkaç fatura seçin.'); return; }
    for (const r of hedef) {
      try {
        await Api.faturaDurumIsaretle(firmaId, r.fatura_no, r.ettn || '', d, '');
      } catch (e) {
        bildir(hataMetni(e), 'hata');
        return;
      }
    }
    bildir(adetYaz(hedef.length) + ' faturanın durumu kaydedildi.', 'tamam');
    yukle();
  }

  async function portalAktar() {
    let dosya;
    try {
      dosya = await Api.dosyaSec('Portal fatura listesi', ['xlsx', 'xlsm', 'csv']);
    } catch {
      return;
    }
    if (!dosya) return;
    await calistir(aktar, async () => {
      const c = await Api.faturaPortalIceAktar(firmaId, dosya);
      if (c && c.baslik_bulundu === false) { bildir(c.mesaj, 'hata'); return; }
      bildir(c && c.mesaj ? c.mesaj : '', 'tamam');
      for (const u of (c && Array.isArray(c.uyarilar)) ? c.uyarilar : []) bildir(u, 'hata');
      yukle();
    });
  }

  yukle();
  return () => { bitti = true; clearTimeout(aramaZamani); };
}
