// The invoices screen: a company's purchase and sales invoices of the month
// (or of the whole folder), their portal statuses, marking and importing
// those statuses, and opening an invoice in its window.
import { Api } from './api.js';
import { faturaGoster } from './fatura_goruntule.js';
import {
  h, bosalt, tl, donemAdi, ikon, rozet, bildir, bekle, bosEkran, hataGoster, modal, sekmeler,
  secimliSatirlar, calistir, kisalt, siraKarsilastir, firmaYokEkrani, hataMetni, tabloKutusu,
} from './yardimci.js';
import { topla } from './ondalik_tarih.js';

export const DURUM_ADI = { IPTAL: 'İptal', RED: 'Reddedildi', ITIRAZ: 'İtiraz', DIGER: 'Diğer' };
const DURUM_SINIFI = { IPTAL: 'hata', RED: 'hata', ITIRAZ: 'dikkat', DIGER: 'dikkat' };
const AZAMI_SATIR = 800;

const trKucuk = (s) => String(s ?? '').toLocaleLowerCase('tr');
const sayiOku = (s) => {
  const n = Number(s);
  return s === null || s === undefined || s === '' || Number.isNaN(n) ? 0 : n;
};

const matrahi = (r) => (r.toplam_matrah ?? r.matrah);

const SUTUNLAR = [
  { ad: 'Fatura no', anahtar: (r) => r.fatura_no ?? '' },
  { ad: 'Tarih', anahtar: (r) => r.tarih_iso ?? '' },
  { ad: 'karsi', anahtar: (r) => trKucuk(r.karsi_unvan) },
  { ad: 'VKN', anahtar: (r) => r.karsi_vkn ?? '' },
  { ad: 'Matrah', anahtar: (r) => sayiOku(matrahi(r)), sag: true },
  { ad: 'KDV', anahtar: (r) => sayiOku(r.toplam_kdv), sag: true },
  { ad: 'İndirilen KDV', anahtar: (r) => sayiOku(r.indirilen_kdv), sag: true },
  { ad: 'Tevkifat', anahtar: (r) => sayiOku(r.tevkif_edilen_kdv), sag: true },
  { ad: 'Tevkifat kodu', anahtar: (r) => r.tevkifat_kodu ?? '' },
  { ad: 'Neden / Not', anahtar: (r) => r.uyari ?? '' },
  { ad: 'Portal durumu' },
];

// Rows in list order: valid, then cancelled, then left out.
export function satirlariKur(veri) {
  return [
    ...(veri.faturalar || []).map((v) => ({ ...v, _tur: 'gecerli' })),
    ...(veri.iptal || []).map((v) => ({ ...v, _tur: 'iptal' })),
    ...(veri.haric || []).map((v) => ({ ...v, _tur: 'haric' })),
  ];
}

export function filtrele(satirlar, filtre, arama) {
  let l = satirlar;
  if (filtre === 'GECERLI') l = l.filter((r) => r._tur === 'gecerli');
  else if (filtre === 'IPTAL') l = l.filter((r) => r._tur === 'iptal');
  else if (filtre === 'HARIC') l = l.filter((r) => r._tur === 'haric');
  else if (filtre === 'TEVKIFATLI') l = l.filter((r) => sayiOku(r.tevkif_edilen_kdv) > 0);
  const a = trKucuk(String(arama ?? '').trim());
  if (a !== '') {
    l = l.filter((r) => trKucuk([r.fatura_no, r.karsi_unvan, r.karsi_vkn, r.uyari, r.durum].map((x) => x ?? '').join(' ')).includes(a));
  }
  return l;
}

export function sirala(satirlar, sutun, azalan) {
  const s = SUTUNLAR.find((x) => x.ad === sutun);
  if (!s || !s.anahtar) return satirlar;
  const yon = azalan ? -1 : 1;
  return satirlar.map((r, i) => [s.anahtar(r), i, r])
    .sort((x, y) => yon * siraKarsilastir(x[0], y[0]) || x[1] - y[1]).map((x) => x[2]);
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
      const veri = await Api.faturaListesi(firmaId, S.yil, ay, D.yon);
      if (benim !== yukleme || bitti) return;
      D.veri = veri;
      goster();
    } catch (e) {
      if (benim !== yukleme || bitti) return;
      D.veri = null;
      hataGoster(bosalt(alan), e);
    }
  }

  function goster(odakla = false) {
    if (!D.veri) return;
    const hepsi = satirlariKur(D.veri);
    let l = filtrele(hepsi, D.filtre, D.arama);
    if (D.sutun) l = sirala(l, D.sutun, D.azalan);
    const gecerli = D.veri.faturalar || [];
    // The totals follow the refund run, which drops repeated purchase invoices.
    const sayilan = gecerli.filter((r) => r.mukerrer !== true);
    const sayilar = {
      TUMU: hepsi.length, GECERLI: gecerli.length,
      TEVKIFATLI: gecerli.filter((r) => sayiOku(r.tevkif_edilen_kdv) > 0).length,
      IPTAL: (D.veri.iptal || []).length, HARIC: (D.veri.haric || []).length,
    };
    const filtreler = [['TUMU', 'Tümü'], ['GECERLI', 'Geçerli'], ['TEVKIFATLI', 'Tevkifatlı'], ['IPTAL', 'İptal/red'],
      ['HARIC', 'Hariç tutulan']].map(([k, ad]) => h('button.filtre', {
      type: 'button', 'aria-pressed': String(D.filtre === k),
      onclick: () => { D.filtre = k; goster(); },
    }, ad + ' (' + sayilar[k] + ')'));
    const arama = h('input.arama', { type: 'search', placeholder: 'Fatura no, unvan, VKN ara…', 'aria-label': 'Ara', deger: D.arama });
    arama.addEventListener('input', () => {
      D.arama = arama.value;
      clearTimeout(aramaZamani);
      aramaZamani = setTimeout(() => goster(true), 250);
    });
    const ozet = h('span.soluk.fatura-ozet', l.length + ' / ' + hepsi.length + ' fatura · ' + sayilan.length +
      ' geçerli fatura · matrah ' + tl(topla(sayilan.map(matrahi))) + ' · KDV ' + tl(topla(sayilan.map((r) => r.toplam_kdv))));
    bosalt(alan).append(h('div.arac-cubugu', filtreler, arama, ozet));
    if (l.length === 0) {
      alan.append(bosEkran('Gösterilecek fatura yok',
        'Filtreyi ya da dönemi değiştirin; fatura klasöründe bu dönem için XML bulunmuyor olabilir.'));
    } else {
      alan.append(tablo(l.slice(0, AZAMI_SATIR)));
    }
    const uyarilar = D.veri.uyarilar || [];
    if (uyarilar.length > 0) {
      alan.append(h('details', h('summary', uyarilar.length + ' okuma uyarısı'),
        h('ul', uyarilar.slice(0, 100).map((u) => h('li', u)))));
    }
    if (odakla) { arama.focus(); arama.setSelectionRange(arama.value.length, arama.value.length); }
  }

  function tablo(l) {
    const baslik = h('tr', SUTUNLAR.map((s) => {
      const ad = s.ad === 'karsi' ? (D.yon === 'SATIS' ? 'Alıcı' : 'Satıcı') : s.ad;
      if (!s.anahtar) return h('th.yapiskan-sag', ad);
      const isaret = D.sutun === s.ad ? (D.azalan ? ' ▼' : ' ▲') : '';
      return h('th.siralanir', { sinif: s.sag ? 'sag' : null, title: 'Sıralamak için tıklayın',
        onclick: () => {
          if (D.sutun === s.ad) D.azalan = !D.azalan;
          else { D.sutun = s.ad; D.azalan = false; }
          goster();
        } }, ad + isaret);
    }));
    const satirlar = l.map((r) => ({ veri: r, tr: satir(r) }));
    const secim = secimliSatirlar(satirlar, { ac: faturaAc, menu: menuKur });
    void secim;
    return tabloKutusu(h('table', h('thead', baslik), h('tbody', satirlar.map((s) => s.tr))));
  }

  function satir(r) {
    const para = (d) => h('td.sag.num', d);
    const tev = sayiOku(r.tevkif_edilen_kdv) > 0 ? tl(r.tevkif_edilen_kdv) : '';
    let durumHucresi;
    if (r._tur === 'haric') {
      durumHucresi = h('td', { title: r.uyari ?? '' }, rozet('Hariç', 'hata'), ' ', haricNotu(r.uyari));
    } else if (r._tur === 'iptal') {
      durumHucresi = h('td', rozet(DURUM_ADI[r.gecersiz_durum] || 'İptal', 'hata'));
    } else if (r.dosya_yolu) {
      durumHucresi = h('td', durumSecici(r));
    } else {
      durumHucresi = h('td');
    }
    // The status control stays in view however wide the other columns are.
    durumHucresi.classList.add('yapiskan-sag');
    const sinif = r._tur === 'haric' ? 'ton-hata' : r._tur === 'iptal' ? 'ton-soluk' : r.uyari ? 'ton-dikkat' : null;
    return h('tr', { sinif },
      h('td', h('strong', r.fatura_no ?? '')), h('td', r.tarih_gib ?? ''),
      h('td.karsi-unvan', { title: r.karsi_unvan ?? '' }, r.karsi_unvan ?? ''),
      h('td', r.karsi_vkn ?? ''), para(tl(matrahi(r))), para(tl(r.toplam_kdv)),
      para(r.indirilen_kdv !== undefined && r.indirilen_kdv !== null ? tl(r.indirilen_kdv) : ''), para(tev),
      h('td', r.tevkifat_kodu ? r.tevkifat_kodu + ' (' + (r.tevkifat_orani ?? '') + ')' : ''),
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
    bildir(hedef.length + ' faturanın durumu kaydedildi.', 'tamam');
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
