// The month's reconciliation of purchase invoices with ledger account 191,
// row by row: filters, search, sorting, opening invoices and journal entries,
// and keeping harmless documents out of it with the ignore list.
import { Api } from './api.js';
import { faturaGoster } from './fatura_goruntule.js';
import {
  h, bosalt, tl, bildir, bosEkran, bekle, hataGoster, modal, cekmece, rozet, csvKaydet, csvTutari, csvTarihi, alan,
  firmaYokEkrani, hataMetni, metinYaz, klasorUyarisi, siraDurumu, adetYaz,
} from './yardimci.js';
import { ekle } from './oge.js';
import { topla, fark, kurusAltinda, isoTarih } from './ondalik_tarih.js';
import { sanalTablo } from './sanal_tablo.js';
import {
  anahtarlaSirala, aramaMetinleriniHazirla, satirNesneleri, siraAnahtarlari, siraHazirligi, surumluListe, gorevBirak,
} from './tablo_verisi.js';

export const DURUMLAR = {
  TAM_ESLESTI: ['Tam eşleşti', 'tamam'],
  TUTAR_FARKI: ['Tutar farkı', 'hata'],
  DEFTERDE_YOK: ['Defterde yok', 'dikkat'],
  XML_YOK: ['Faturası yok', 'bekliyor'],
};
// The style sheet's row tints; an ignored row is set aside whatever its status.
const SATIR_TONU = { TAM_ESLESTI: 'ton-tamam', TUTAR_FARKI: 'ton-dikkat', DEFTERDE_YOK: 'ton-hata', XML_YOK: 'ton-bilgi' };
const satirTonu = (s) => (s.yok_sayildi ? 'ton-soluk' : Object.hasOwn(SATIR_TONU, s.durum) ? SATIR_TONU[s.durum] : null);
export const NEDENLER = ['Şahsi gider', 'Şirket dışı / işletmeyle ilgisiz belge', 'Muhasebeleştirilmeyecek belge',
  'Hatalı / iptal edilmiş belge'];
// The row keys the screen reads, as the command's compact form is asked
// for; of the ledger lines only what the detail drawer shows.
const DETAY_ALANLARI = ['yevmiye_no', 'satir_no', 'hesap_kodu', 'tutar'];
export const ALANLAR = ['fatura_no', 'fatura_tarihi', 'cari_unvan', 'cari_vkn', 'xml_matrah', 'xml_kdv', 'defter_kdv',
  'fark', 'durum', 'durum_etiketi', 'aciklama', 'yevmiye_no', 'hesap_kodu', 'dosya_yolu', 'yok_sayildi', 'yok_neden',
  { defter_detaylari: DETAY_ALANLARI }];

// What the search looks in, lower-cased once per row.
const aramaMetni = (s) => kucuk(`${s.fatura_no} ${s.cari_unvan} ${s.cari_vkn} ${s.yevmiye_no} ${s.aciklama}`);

// The answer's rows as objects, whichever form they came in.
export function satirlariAc(c) {
  const adlar = Array.isArray(c.alanlar) ? c.alanlar.map((a) => (typeof a === 'string' ? a : Object.keys(a)[0])) : null;
  const satirlar = satirNesneleri(c.satirlar, adlar);
  // Each row's own list (its ledger lines) in the same form, the key lists taken apart once.
  const altlar = (Array.isArray(c.alanlar) ? c.alanlar.filter((a) => typeof a === 'object' && a) : [])
    .map((a) => Object.entries(a)[0]);
  for (const s of satirlar) {
    for (const [ad, alt] of altlar) {
      if (Array.isArray(s[ad])) s[ad] = satirNesneleri(s[ad], alt);
    }
  }
  return satirlar;
}
const DURUM_SIRASI = ['DEFTERDE_YOK', 'TUTAR_FARKI', 'XML_YOK', 'TAM_ESLESTI'];

const durumEtiketi = (s) => s.durum_etiketi || (DURUMLAR[s.durum] || [s.durum])[0];
const durumSinifi = (d) => (DURUMLAR[d] || [null, 'bekliyor'])[1];
const kucuk = (t) => String(t ?? '').toLocaleLowerCase('tr');
export const yokSayDonemi = (yil, ay) => `${yil}-${String(ay).padStart(2, '0')}`;

// The summary the screen shows, from the rows of the answer.
// The amount each status's card adds up.
const KART_TUTARI = { DEFTERDE_YOK: 'xml_kdv', TUTAR_FARKI: 'fark', XML_YOK: 'defter_kdv', TAM_ESLESTI: 'xml_kdv' };

// In one pass over the rows: a month has 50,000 of them.
function sayim(satirlar) {
  const adet = Object.fromEntries(DURUM_SIRASI.map((d) => [d, 0]));
  const tutarlar = Object.fromEntries(DURUM_SIRASI.map((d) => [d, []]));
  const yokSayilanlar = [];
  let sorunlu = 0;
  for (const s of satirlar) {
    // An ignored row leaves the difference too, or the ignore would not show.
    if (s.yok_sayildi) {
      yokSayilanlar.push(s.fark);
      continue;
    }
    const d = s.durum;
    if (d !== 'TAM_ESLESTI') sorunlu++;
    if (Object.hasOwn(adet, d)) {
      adet[d]++;
      tutarlar[d].push(s[KART_TUTARI[d]]);
    }
  }
  return {
    tum: satirlar.length, yok: yokSayilanlar.length, sorunlu, adet,
    tutar: Object.fromEntries(DURUM_SIRASI.map((d) => [d, topla(tutarlar[d])])), yok_fark: topla(yokSayilanlar),
  };
}

// The summary the header shows; an answer whose rows come in pieces brings
// the figures of all its rows with the first ones.
export function ozet(c) {
  const { tum, yok, sorunlu, adet, tutar, yok_fark: yokSayilanFark } =
    (c.parcalar && c.parcalar.ozet) || sayim(c.satirlar || []);
  const net = fark(fark(c.toplam_xml_kdv, c.toplam_defter_borc), yokSayilanFark);
  const sorunKalmadi = adet.TUTAR_FARKI + adet.DEFTERDE_YOK + adet.XML_YOK === 0;
  return {
    tum,
    yok,
    sorunlu,
    adet,
    tamKdv: tutar.TAM_ESLESTI,
    farkToplami: tutar.TUTAR_FARKI,
    defterdeYokKdv: tutar.DEFTERDE_YOK,
    xmlYokKdv: tutar.XML_YOK,
    net,
    yokSayilanFark,
    netSifir: kurusAltinda(net),
    uyumlu: kurusAltinda(net) && sorunKalmadi,
  };
}

export const FILTRELER = [
  ['tum', (o) => `Tümü (${adetYaz(o.tum)})`, () => true],
  ['sorunlu', (o) => `Sorunlular / Farklılar (${adetYaz(o.sorunlu)})`, (s) => !s.yok_sayildi && s.durum !== 'TAM_ESLESTI'],
  ['DEFTERDE_YOK', (o) => `Defterde Olmayanlar (Kritik) (${adetYaz(o.adet.DEFTERDE_YOK)})`, (s) => !s.yok_sayildi && s.durum === 'DEFTERDE_YOK'],
  ['TUTAR_FARKI', (o) => `Tutar Farkı Olanlar (${adetYaz(o.adet.TUTAR_FARKI)})`, (s) => !s.yok_sayildi && s.durum === 'TUTAR_FARKI'],
  ['XML_YOK', (o) => `XML’i Olmayanlar (${adetYaz(o.adet.XML_YOK)})`, (s) => !s.yok_sayildi && s.durum === 'XML_YOK'],
  ['TAM_ESLESTI', (o) => `Tam Eşleşenler (${adetYaz(o.adet.TAM_ESLESTI)})`, (s) => !s.yok_sayildi && s.durum === 'TAM_ESLESTI'],
  ['yok', (o) => `Görmezden Gelinenler (${adetYaz(o.yok)})`, (s) => !!s.yok_sayildi],
];

const durumAnahtari = (s) => (s.yok_sayildi ? 10 : (DURUM_SIRASI.indexOf(s.durum) + 1 || 5));
const sayisal = (t) => Number(t) || 0;

// Name, sort key, amount (right-aligned), width in pixels; the entry text
// takes what the others leave (at least its width). An invoice number (16
// characters, bold) and a date fit whole.
export const SUTUNLAR = [
  ['Durum', (s) => durumAnahtari(s), false, 150],
  ['Fatura No', (s) => String(s.fatura_no || ''), false, 164],
  ['Tarih', (s) => isoTarih(s.fatura_tarihi), false, 96],
  ['Cari Ünvan', (s) => kucuk(s.cari_unvan), false, 220],
  ['XML Matrah / KDV (TL)', (s) => sayisal(s.xml_kdv), true, 190],
  ['Defter KDV (TL)', (s) => sayisal(s.defter_kdv), true, 110],
  ['Fark (TL)', (s) => sayisal(s.fark), true, 100],
  ['Yevmiye', (s) => String(s.yevmiye_no || ''), false, 80],
  ['191 Alt Hesap', (s) => String(s.hesap_kodu || ''), false, 100],
  ['Açıklama', (s) => kucuk(s.aciklama), false, 260],
];

// Filter, search and sort as the view state says; sorting is stable. With
// `sirali` (the rows already in the chosen order) the sort is not done again.
export function gorunum(satirlar, { filtre, arama, sirala, yon }, sirali = null) {
  const f = (FILTRELER.find((x) => x[0] === filtre) || FILTRELER[0])[2];
  const a = kucuk(arama).trim();
  let r = sirali || satirlar;
  if (!sirali && sirala !== null && sirala !== undefined && SUTUNLAR[sirala]) {
    r = anahtarlaSirala(r, siraAnahtarlari(r, SUTUNLAR[sirala][1]), yon === -1);
  }
  r = r.filter(f);
  if (a) r = r.filter((s) => (s._ara ??= aramaMetni(s)).includes(a));
  return r;
}

// The month read last, kept for the next opening of the screen.
const sonMutabakat = surumluListe();
// A screen's worth of rows at once, then the rest in pieces each read by the
// page in a short task: a busy month's 18 MB in one answer kept the window
// from answering for 170-360 ms while the bridge read it.
export const PARCALI = { ilk: 300, parca: 4000 };

export function ciz(kap, { S, git, donemSecici }) {
  bosalt(kap);
  if (!S.firma) {
    kap.append(firmaYokEkrani(git));
    return;
  }
  const firma = S.firma;
  const yil = S.yil;
  const ay = S.ay;
  const donem = yokSayDonemi(yil, ay);
  // `gelecek`: rows of the answer still to arrive.
  const durum = { cevap: null, satirlar: [], filtre: 'tum', arama: '', sirala: null, yon: 1, gelecek: 0 };
  let canli = true;
  let aramaZamani = null;

  const govde = h('div.mut-govde');
  kap.append(h('div.baslik-satiri',
    h('button.btn.kucuk.donem-dugme', { type: 'button', onclick: () => donemSecici && donemSecici() },
      `${['Ocak', 'Şubat', 'Mart', 'Nisan', 'Mayıs', 'Haziran', 'Temmuz', 'Ağustos', 'Eylül', 'Ekim', 'Kasım', 'Aralık'][ay - 1]} ${yil}`),
    h('div', h('h1', 'e-Defter 191 mutabakatı'),
      h('div.alt', 'XML alış faturalarının KDV’si ile defterdeki 191 borç kayıtları karşılaştırılır.')),
    h('div.eylemler.sag', h('button.btn', { type: 'button', onclick: () => yukle() }, 'Yeniden hesapla'))), govde);

  const satirAc = async (s) => {
    const not = (s.yok_sayildi ? `🙈 GÖRMEZDEN GELİNDİ (${s.yok_neden}) — ` : '') + `${durumEtiketi(s)}: ${s.aciklama || ''}`;
    let yol = s.dosya_yolu || '';
    if (!yol) {
      try { const y = await Api.faturaYolu(firma.id, s.fatura_no); yol = typeof y === 'string' ? y : ''; } catch (_) { yol = ''; }
    }
    await faturaGoster(firma.id, yol, s.fatura_no, isoTarih(s.fatura_tarihi), not);
  };

  // Ignores the targets one call at a time; a failure stops and says so.
  const yokSay = async (hedefler, neden) => {
    for (const s of hedefler) {
      try {
        await Api.yokSayEkle(firma.id, donem, s.fatura_no, neden, durumEtiketi(s));
      } catch (e) {
        bildir(hataMetni(e), 'hata');
        await yukle();
        return;
      }
    }
    bildir(`${adetYaz(hedefler.length)} belge görmezden gelindi.`, 'tamam');
    await yukle();
  };
  const secileniYokSay = async (secili, neden) => {
    const hedefler = secili.filter((s) => s.durum !== 'TAM_ESLESTI' && !s.yok_sayildi);
    if (!hedefler.length) {
      bildir('Görmezden gelmek için uyarı veren (eşleşmeyen) bir veya birkaç satır seçin.');
      return;
    }
    if (neden === undefined) {
      const girdi = h('input', { type: 'text', placeholder: 'örn. Şahsi gider' });
      const r = await modal({
        baslik: 'Görmezden gel',
        govde: h('div', h('p', `${adetYaz(hedefler.length)} belge görmezden gelinecek.`), alan('Neden', girdi)),
        dugmeler: [{ ad: 'Vazgeç', deger: null }, { ad: 'Görmezden gel', ana: true, calistir: () => { girdi.dataset.tamam = '1'; } }],
      });
      if (r !== true) return;
      neden = girdi.value.trim();
    }
    await yokSay(hedefler, neden);
  };
  const geriAl = async (secili) => {
    const hedefler = secili.filter((s) => s.yok_sayildi);
    if (!hedefler.length) {
      bildir('Geri almak için “Görmezden gelinenler” filtresinden bir veya birkaç satır seçin.');
      return;
    }
    for (const s of hedefler) {
      try {
        await Api.yokSayKaldir(firma.id, donem, s.fatura_no);
      } catch (e) {
        bildir(hataMetni(e), 'hata');
        await yukle();
        return;
      }
    }
    bildir('Görmezden gelme kaldırıldı.', 'tamam');
    await yukle();
  };

  const tekYokSay = (s) => {
    const secim = h('select', NEDENLER.map((n) => h('option', { value: n }, n)), h('option', { value: '' }, 'Başka neden…'));
    const diger = h('input', { type: 'text', placeholder: 'Nedeni yazın', hidden: true });
    secim.addEventListener('change', () => { diger.hidden = secim.value !== ''; });
    return modal({
      baslik: 'Görmezden gel',
      govde: h('div', h('p', h('strong', s.fatura_no),
        ' belgesi mutabakat özetinden çıkarılır; tutarı iadeyi etkilemez. İstediğiniz zaman geri alabilirsiniz.'),
      alan('Neden', secim), diger),
      dugmeler: [{ ad: 'Vazgeç', deger: null }, { ad: 'Görmezden gel', ana: true, calistir: async () => {
        const neden = secim.value === '' ? diger.value.trim() : secim.value;
        await Api.yokSayEkle(firma.id, donem, s.fatura_no, neden, durumEtiketi(s));
      } }],
    }).then(async (r) => {
      if (r === true) {
        bildir('Belge görmezden gelindi.', 'tamam');
        await yukle();
      }
    });
  };

  const ayrinti = (s) => {
    const [etiket, sinif] = [durumEtiketi(s), durumSinifi(s.durum)];
    const satir = (ad, deger) => h('div.ayr-satir', h('span.soluk', ad), h('span', deger));
    const yevmiyeAlani = h('div.yevmiye-alani');
    const araDugmesi = h('button.btn', { type: 'button' }, 'Yevmiye maddesini ara');
    araDugmesi.addEventListener('click', async () => {
      araDugmesi.disabled = true;
      try {
        const c = await Api.defterAra(firma.id, s.fatura_no, null);
        const maddeler = (c && c.maddeler) || [];
        ekle(bosalt(yevmiyeAlani), h('h3', 'Yevmiye maddeleri'), maddeler.length === 0 ? h('p', (c && c.ozet) || '')
          : maddeler.map((m) => h('div.kart', h('div', h('strong', `Yevmiye ${m.no} · ${m.tarih}`)),
            h('div.soluk', m.aciklama || ''),
            h('table', h('tbody', (m.satirlar || []).map((l) => h('tr',
              h('td', l.alt_kod || l.ana_kod || ''), h('td', l.alt_ad || l.ana_ad || ''),
              h('td', l.bc === 'D' ? 'Borç' : 'Alacak'), h('td.num.sag', tl(l.tutar)))))))));
      } catch (e) {
        bildir(hataMetni(e), 'hata');
      } finally {
        araDugmesi.disabled = false;
      }
    });
    const detay = s.defter_detaylari || [];
    const cek = cekmece({
      baslik: s.fatura_no,
      alt: `${s.cari_unvan || ''} · ${s.fatura_tarihi || ''}`,
      govde: h('div',
        h('div.eylemler', rozet(etiket, sinif), s.yok_sayildi && rozet(`Görmezden gelindi: ${s.yok_neden}`, 'bekliyor')),
        h('p', s.aciklama || ''),
        satir('XML matrah', tl(s.xml_matrah) + ' TL'), satir('XML KDV', tl(s.xml_kdv) + ' TL'),
        satir('Defter KDV', tl(s.defter_kdv) + ' TL'), satir('Fark', tl(s.fark, true) + ' TL'),
        satir('Cari VKN', s.cari_vkn || '—'), satir('Yevmiye', s.yevmiye_no || '—'), satir('Hesap', s.hesap_kodu || '—'),
        detay.length > 0 && h('div', h('h3', `Defter 191 kayıtları (${adetYaz(detay.length)})`), h('table',
          h('thead', h('tr', h('th', 'Yevmiye'), h('th', 'Satır'), h('th', 'Hesap'), h('th.num.sag', 'Tutar'))),
          h('tbody', detay.map((d) => h('tr', h('td', d.yevmiye_no), h('td', d.satir_no), h('td', d.hesap_kodu),
            h('td.num.sag', tl(d.tutar))))))),
        h('div.eylemler',
          h('button.btn.ana', { type: 'button', onclick: () => satirAc(s) }, 'Faturayı / yevmiye kaydını görüntüle'),
          araDugmesi,
          s.durum !== 'TAM_ESLESTI' && (s.yok_sayildi
            ? h('button.btn', { type: 'button', onclick: async () => {
              try {
                await Api.yokSayKaldir(firma.id, donem, s.fatura_no);
                cek.kapat();
                bildir('Görmezden gelme geri alındı.', 'tamam');
                await yukle();
              } catch (e) { bildir(hataMetni(e), 'hata'); }
            } }, 'Görmezden gelmeyi geri al')
            : h('button.btn', { type: 'button', onclick: () => { cek.kapat(); tekYokSay(s); } }, 'Görmezden gel'))),
        yevmiyeAlani),
    });
  };

  const menu = (secili) => [
    { ad: 'Faturayı görüntüle (XML + yevmiye kaydı)', pasif: secili.length !== 1, islev: () => satirAc(secili[0]) },
    { ad: 'Ayrıntı', pasif: secili.length !== 1, islev: () => ayrinti(secili[0]) },
    { ayrac: true },
    { baslik: `Görmezden gel (${adetYaz(secili.length)} belge) — neden:` },
    ...NEDENLER.map((n) => ({ ad: '   ' + n, islev: () => secileniYokSay(secili, n) })),
    { ad: '   Diğer (neden yaz)…', islev: () => secileniYokSay(secili) },
    { ad: 'Görmezden gelmeyi kaldır', islev: () => geriAl(secili) },
  ];

  // One line per row: a long entry text is cut by its column, whole in the hint.
  const satirCiz = (s) => {
    const cari = s.cari_unvan || '';
    const aciklama = (s.yok_sayildi ? `[Neden: ${s.yok_neden}] ` : '') + (s.aciklama || '');
    return h('tr', { sinif: satirTonu(s) },
      h('td', s.yok_sayildi ? '🙈 GÖRMEZDEN GELİNDİ' : durumEtiketi(s)),
      h('td', h('strong', s.fatura_no)), h('td', s.fatura_tarihi),
      h('td', { title: cari }, cari),
      h('td.num.sag', `${tl(s.xml_matrah)} / ${tl(s.xml_kdv)}`), h('td.num.sag', tl(s.defter_kdv)),
      h('td.num.sag', tl(s.fark, true)), h('td', s.yevmiye_no), h('td', s.hesap_kodu),
      h('td.aciklama', { title: aciklama }, aciklama));
  };

  // The rows of the answer shown in the chosen order, each column's order
  // prepared once the first rows are painted.
  let siralar = null;
  const siraliTum = () => {
    const tum = durum.satirlar;
    // Until the last piece the rows stay as they came, so that a selection
    // and the place scrolled to keep their rows while more arrive.
    if (durum.gelecek || durum.sirala === null || !SUTUNLAR[durum.sirala]) return tum;
    return siralar.sirali(durum.sirala, durum.yon === -1);
  };

  let tablo = null;
  let tabloYenile = () => {};
  let parcaNotu = () => {};
  const tabloKur = (tabloAlani, sayac) => {
    const basliklar = SUTUNLAR.map(([ad, , sag], i) => h('th', {
      sinif: sag ? 'num sag tikla' : 'tikla', title: 'Sıralamak için tıklayın',
      onclick: () => {
        if (durum.sirala === i) durum.yon = -durum.yon; else { durum.sirala = i; durum.yon = 1; }
        ciz2();
      },
    }, ad));
    tablo = sanalTablo({
      sinif: 'mutabakat', baslik: h('tr', basliklar),
      sutunlar: SUTUNLAR.map((x, i) => ({ genislik: x[3], kalan: i === SUTUNLAR.length - 1 })),
      satirCiz, ac: satirAc, menu, etiket: 'Mutabakat satırları',
    });
    const bosYeri = h('div');
    bosalt(tabloAlani).append(tablo.el, bosYeri);
    tabloYenile = (uzat = false) => {
      const tum = durum.satirlar;
      const gorulen = gorunum(tum, durum, siraliTum());
      sayac.textContent = `${adetYaz(gorulen.length)} / ${adetYaz(tum.length)} satır`;
      parcaNotu();
      basliklar.forEach((th, i) => {
        metinYaz(th, SUTUNLAR[i][0] + (durum.sirala === i ? (durum.yon === 1 ? ' ▲' : ' ▼') : ''));
        siraDurumu(th, durum.sirala === i ? durum.yon : 0);
      });
      if (uzat) tablo.satirlariUzat(gorulen); else tablo.satirlariKoy(gorulen);
      tablo.el.hidden = gorulen.length === 0;
      bosalt(bosYeri);
      if (!gorulen.length) {
        bosYeri.append(bosEkran('Bu filtrede kayıt yok', durum.filtre === 'sorunlu' ? 'Tüm faturalar defterle eşleşiyor.' : null));
      }
    };
  };

  let ciz2 = () => {};
  const ciz1 = () => {
    const c = durum.cevap;
    const o = ozet(c);
    const iki = String(ay).padStart(2, '0');
    const kart = (baslik, deger, satir, renk) => h('div.kart', h('div.soluk', baslik),
      h('div.deger', { sinif: renk }, deger), h('div.soluk', satir));
    const filtreAlani = h('div.arac-cubugu.filtreler');
    const arama = h('input.arama', { type: 'search', placeholder: 'Fatura no, cari, yevmiye ara…', 'aria-label': 'Ara',
      deger: durum.arama });
    const sayac = h('span.soluk.sayac');
    const not = h('span.soluk.parca-notu', { role: 'status' });
    const csvDugmesi = h('button.btn', { type: 'button',
      onclick: () => csvKaydet(firma.id, `mutabakat_${yil}_${iki}.csv`, csvSatirlari(c)) }, 'CSV');
    // Sorting and the CSV wait for every row: either on part of them would
    // look whole and not be.
    parcaNotu = () => {
      const kalan = durum.gelecek;
      not.hidden = !kalan;
      csvDugmesi.disabled = !!kalan;
      if (kalan) {
        metinYaz(not, `Satırlar geliyor: ${adetYaz(durum.satirlar.length)} / ${adetYaz(durum.satirlar.length + kalan)}` +
          ' — sıralama tüm satırlar gelince uygulanır.');
      }
    };
    const tabloAlani = h('div.tablo-alani');
    const secili = () => (tablo ? tablo.secili() : []);
    tabloKur(tabloAlani, sayac);
    ciz2 = () => {
      filtreAlani.replaceChildren(...FILTRELER.map(([k, ad]) => h('button.filtre', {
        type: 'button', 'aria-pressed': String(durum.filtre === k), sinif: durum.filtre === k ? 'secili' : null,
        onclick: () => { durum.filtre = k; ciz2(); },
      }, ad(o))));
      tabloYenile();
    };
    // The table follows the typing after a short pause, not at every key.
    arama.addEventListener('input', () => {
      durum.arama = arama.value;
      clearTimeout(aramaZamani);
      aramaZamani = setTimeout(() => { if (canli) tabloYenile(); }, 250);
    });
    // Nothing compared is no agreement.
    const veriYok = Number(c.toplam_xml_adet || 0) === 0 && Number(c.toplam_defter_adet || 0) === 0 && !o.tum;
    ekle(bosalt(govde),
      // A store that could not be read (the ignore list) is said before the figures,
      // and so is a folder the figures came without.
      ...[klasorUyarisi(c.eksik_klasorler)].filter(Boolean),
      ...(c.uyarilar || []).map((u) => h('p.dikkat-kutu', { role: 'alert' }, u)),
      h('div.mut-ozet', h('h2', 'E-Defter 191 & XML Fatura Karşılaştırma Özeti'),
        h('div.soluk', `${yil}/${iki} • XML: ${adetYaz(c.toplam_xml_adet)} fatura, ${tl(c.toplam_xml_kdv)} TL • Defter 191 borç: ` +
          `${adetYaz(c.toplam_defter_adet)} kayıt, ${tl(c.toplam_defter_borc)} TL` + (o.yok ? ` • 🙈 ${adetYaz(o.yok)} belge görmezden gelindi` : ''))),
      veriYok && h('div.dikkat-kutu', { role: 'status' },
        'Karşılaştırılacak veri yok: bu dönemde fatura da defter kaydı da bulunamadı.'),
      h('div.mut-kartlar',
        veriYok ? kart('GENEL DURUM', '—', '', 'soluk')
          : kart('GENEL DURUM', o.uyumlu ? 'TAM UYUMLU ✓' : 'FARKLILIK VAR ⚠', (o.netSifir ? 'Fark yok' : `Net fark: ${tl(o.net)} TL`) +
            (o.yok ? ` (görmezden gelinen ${tl(o.yokSayilanFark)} TL hariç)` : ''),
            o.uyumlu ? 'renk-tamam' : 'renk-hata'),
        kart('✓ Tam eşleşen', `${adetYaz(o.adet.TAM_ESLESTI)} adet`, `${tl(o.tamKdv)} TL KDV`),
        kart('⚠ Tutar farkı', `${adetYaz(o.adet.TUTAR_FARKI)} adet`, `Fark toplamı: ${tl(o.farkToplami)} TL`),
        kart('⛔ Defterde yok', `${adetYaz(o.adet.DEFTERDE_YOK)} adet`, `${tl(o.defterdeYokKdv)} TL KDV`),
        kart('ℹ XML’i yok', `${adetYaz(o.adet.XML_YOK)} adet`, `${tl(o.xmlYokKdv)} TL KDV`)),
      filtreAlani,
      h('div.arac-cubugu', arama, sayac, not,
        h('button.btn', { type: 'button', title: 'Seçili uyarı veren satırları görmezden gel',
          onclick: () => secileniYokSay(secili()) }, '🙈 Görmezden Gel'),
        h('button.btn', { type: 'button', title: 'Seçili satırlarda görmezden gelmeyi geri al',
          onclick: () => geriAl(secili()) }, '↩ Geri Al'),
        csvDugmesi),
      tabloAlani,
      h('p.soluk.ipucu', 'İpucu: sütun başlığına tıklayarak sıralayın • çift tıklayın (veya Enter): fatura + yevmiye kaydı • ' +
        'sağ tık / 🙈: şahsi gider gibi belgeleri görmezden gelin (çoklu seçim: Ctrl/Shift).'));
    ciz2();
  };

  // `butun`: the whole answer at once, when its pieces could not be had.
  async function yukle(butun = false) {
    bosalt(govde).append(bekle('Mutabakat hazırlanıyor…'));
    try {
      const anahtar = JSON.stringify([firma.id, yil, ay]);
      const g = sonMutabakat.al(anahtar, await Api.mutabakat(firma.id, yil, ay, ALANLAR,
        butun ? '' : sonMutabakat.onceki(anahtar), butun ? null : PARCALI));
      await gorevBirak();
      if (!canli) return;
      const c = g.veri;
      // An answer shown again has its rows whole already.
      const p = g.yeni && c.parcalar && c.parcalar.adet > 0 ? c.parcalar : null;
      durum.cevap = c;
      // The rows are made once per answer: making them takes the compact
      // arrays apart, so an answer shown again keeps its rows.
      const satirlar = g.yeni || !g.ek ? satirlariAc(c) : g.ek;
      durum.satirlar = satirlar;
      c.satirlar = satirlar;
      durum.gelecek = p ? Math.max(0, p.satir_adedi - satirlar.length) : 0;
      delete govde.dataset.siralar;
      govde.dataset.satirlar = p ? 'geliyor' : 'tamam';
      if (p) sonMutabakat.eksik();
      const surer = () => canli && durum.satirlar === satirlar && govde.isConnected;
      const siralariKur = () => {
        siralar = siraHazirligi(satirlar, SUTUNLAR.map((x, i) => [i, x[1]]), {
          surdur: surer,
          // What a waiting test or benchmark watches.
          bitince: () => { if (durum.satirlar === satirlar) govde.dataset.siralar = 'hazir'; },
        });
      };
      if (!p) siralariKur();
      ciz1();
      for (let no = 0; p && no < p.adet; no++) {
        let parca;
        try {
          parca = await Api.mutabakatParcasi(p.tutamac, no);
        } catch (e) {
          if (!surer()) return;
          // Another opening of the month took the pieces' place: the whole answer then.
          await yukle(true);
          return;
        }
        // The bridge read the piece in its task; its rows are made in the next.
        await gorevBirak();
        if (!surer()) return;
        for (const s of satirlariAc({ alanlar: c.alanlar, satirlar: parca })) satirlar.push(s);
        if (no < p.adet - 1) {
          durum.gelecek = Math.max(1, p.satir_adedi - satirlar.length);
          tabloYenile(true);
        }
      }
      sonMutabakat.sakla(satirlar);
      if (p) {
        durum.gelecek = 0;
        siralariKur();
        // A sort chosen while the rows arrived is applied to them all now.
        tabloYenile(durum.sirala === null);
        govde.dataset.satirlar = 'tamam';
      }
      aramaMetinleriniHazirla(satirlar, aramaMetni);
      siralar.baslat();
    } catch (e) {
      if (!canli) return;
      bosalt(govde);
      hataGoster(govde, e);
    }
  }
  yukle();
  return () => { canli = false; clearTimeout(aramaZamani); };
}

export function csvSatirlari(c) {
  return [['Durum', 'Fatura no', 'Tarih', 'Cari', 'VKN', 'XML KDV', 'Defter KDV', 'Fark', 'Yevmiye', 'Açıklama'],
    ...(c.satirlar || []).map((s) => [s.durum_etiketi, s.fatura_no, csvTarihi(s.fatura_tarihi), s.cari_unvan, s.cari_vkn,
      csvTutari(s.xml_kdv), csvTutari(s.defter_kdv), csvTutari(s.fark), s.yevmiye_no, s.aciklama])];
}
