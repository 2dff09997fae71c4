// The refund work of the chosen company and month: its parameters, the run
// with its progress lines, and the result with the six documents.
import { Api } from './api.js';
import { faturaGoster } from './fatura_goruntule.js';
import {
  h, bosalt, tl, donemAdi, boyutYaz, bildir, calistir, ilerlemeyle, bosEkran, alan, sekmeler, cekmece, durum, rozet, hataGoster, hataMetni,
  adetYaz,
} from './yardimci.js';
import { ekle } from './oge.js';
import { sanalTablo } from './sanal_tablo.js';
import { satirNesneleri } from './tablo_verisi.js';

// Last result per "{company}|{year}|{month}", for the life of the page.
export const sonuclar = new Map();

const EKSIK_ADLARI = [
  ['alis_dir', 'alış faturaları klasörü'],
  ['satis_dir', 'satış faturaları klasörü'],
  ['edefter_dir', 'e-Defter klasörü'],
  ['cikti_dir', 'çıktı klasörü'],
];

export const BELGELER = {
  '1_': ['İndirilecek KDV listesi', 'GİB şablonu (.xls)', 'İnternet Vergi Dairesi'],
  '2_': ['Yüklenilen KDV listesi', 'Excel (.xlsx)', 'Dosyanız'],
  '3_': ['Tevkifatlı satış faturaları listesi', 'GİB şablonu (.xls)', 'İnternet Vergi Dairesi'],
  '4_': ['İade talep dilekçesi', 'Word (.rtf)', 'Vergi dairesi'],
  '5_': ['ZAZEVA çözüm raporu', 'Metin (.txt)', 'Dosyanız'],
  '6_': ['e-Defter 191 mutabakat raporu', 'Excel (.xlsx)', 'Dosyanız'],
};

// The deductible list's keys the screen reads: a big month's tens of
// thousands of rows come as arrays of these, a fraction of the answer.
export const IND_ALANLAR = ['fatura_no', 'tarih', 'unvan', 'vkn', 'matrah', 'kdv', 'k', 'l', 'm'];

const IADE_TURLERI = ['MAHSUBEN VE NAKDEN', 'MAHSUBEN', 'NAKDEN'];
const DIKKAT_ETIKETLERI = ['ÇIKAR', 'HATA', 'UYUŞMAZ', 'REDDED', 'İPTAL', 'YOK', 'BULUNAMADI', 'SINIRLANDI'];
// The run's warning that the claim was capped by the period's KDV-1.
const SINIRLANDI = '[İADE TALEBİ SINIRLANDI]';

const bos = (v) => typeof v !== 'string' || v.trim() === '';
const iki = (ay) => String(ay).padStart(2, '0');

export function eksikAyarlar(firma) {
  return EKSIK_ADLARI.filter(([k]) => bos(firma[k])).map(([, ad]) => ad);
}

// "[TAG] message" -> { etiket, mesaj, dikkat }; untagged warnings read "Uyarı".
export function uyariBol(metin) {
  const t = String(metin);
  if (t.startsWith('[')) {
    const son = t.indexOf(']');
    if (son > 0) {
      const etiket = t.slice(1, son);
      return { etiket, mesaj: t.slice(son + 1).replace(/^\s+/, ''), dikkat: DIKKAT_ETIKETLERI.some((k) => etiket.includes(k)) };
    }
  }
  return { etiket: 'Uyarı', mesaj: t, dikkat: false };
}

const kodKismi = (tevkifatMetni) => String(tevkifatMetni || '').split(' - ')[0];

function uyariSatiri(metin) {
  const u = uyariBol(metin);
  return h('li.uyari', rozet(u.etiket, u.dikkat ? 'dikkat' : 'bekliyor'), ' ', h('span', u.mesaj));
}

function belgeSatiri(firma, d) {
  const b = BELGELER[String(d.ad).slice(0, 2)];
  const [ad, bicim, nereye] = b || [d.ad, d.uzanti, ''];
  const ac = (goster) => async () => {
    try { await Api.yolAc(firma.id, d.yol, goster); } catch (e) { bildir(hataMetni(e), 'hata'); }
  };
  return h('tr', h('td', ad), h('td', bicim), h('td', nereye), h('td.num.sag', boyutYaz(d.boyut)),
    h('td.sag', h('div.eylemler',
      h('button.btn.kucuk', { type: 'button', onclick: ac(false) }, 'Aç'),
      h('button.btn.kucuk.hayalet', { type: 'button', onclick: ac(true) }, 'Klasörde göster'))));
}

function tablo(basliklar, satirlar, sagdakiler = []) {
  return h('div.tablo-kutu', h('table',
    h('thead', h('tr', basliklar.map((b, i) => h('th', { sinif: sagdakiler.includes(i) ? 'num sag' : null }, b)))),
    h('tbody', satirlar)));
}

function sonucCiz(kap, r, firma, git) {
  const o = r.ozet || {};
  const m = r.mutabakat || {};
  const farklar = (m.defterde_yok || 0) + (m.xml_yok || 0) + (m.tutar_farki || 0);
  const uyarilar = r.uyarilar || [];
  const tum = kodKismi(firma.tevkifat_metni) === 'TÜMÜ';

  const band = h('div.band', { 'aria-label': 'İade hesabı' },
    h('div', h('span.etiket', 'Tevkifatlı satışların matrahı'), h('span.deger', tl(o.satis_matrah)),
      h('span.soluk', `${adetYaz(o.satis_adet)} satış faturası`)),
    h('div', h('span.etiket', 'Alıcının tevkif ettiği KDV'), h('span.deger', tl(o.tevkifat)),
      h('span.soluk', String(firma.tevkifat_metni || '').startsWith('TÜMÜ') ? 'Fatura tarihindeki oranla, tüm kodlar'
        : 'Kod ' + kodKismi(firma.tevkifat_metni))),
    h('div.iade-toplam', h('span.etiket', 'Talep edilecek iade'), h('span.deger', tl(o.iade), h('small', ' TL')),
      h('span.soluk', `Yüklenilen KDV ${tl(o.yuk_kdv)} TL, ${adetYaz(o.yuklenilen_adet)} alış faturası`)));
  // The claim the petition asks for is below the withheld VAT: say why, in the run's own words.
  const sinir = uyarilar.filter((u) => String(u).startsWith(SINIRLANDI)).map((u) => uyariBol(u).mesaj);
  const sinirKutusu = sinir.length > 0 && h('div.dikkat-kutu', { role: 'status' }, sinir.join(' '));

  const defterVar = (m.toplam_defter_adet || 0) > 0;
  const raporVar = (r.dosyalar || []).some((d) => String(d.ad).startsWith('5_'));
  const adimlar = [
    ['Faturalar okundu', `${adetYaz(o.satis_adet)} tevkifatlı satış, ${adetYaz(o.alis_adet)} alış faturası`, ['tamam', 'Tamam']],
    ['e-Defter ile karşılaştırıldı',
      defterVar ? `${adetYaz(m.tam_eslesen)} eşleşme` + (farklar > 0 ? `, ${adetYaz(farklar)} fark incelenmeli` : '')
        : 'Bu ay için e-Defter kaydı bulunamadı',
      farklar > 0 ? ['dikkat', 'Fark var'] : !defterVar ? ['dikkat', 'Kontrol edin'] : ['tamam', 'Tamam']],
    ['KDV-1 ve KDV-2 kontrolü',
      o.kdv2_toplam != null ? `2 No’lu KDV ${tl(o.kdv2_toplam)} TL olarak alındı` : 'Beyannameler henüz faturalarla karşılaştırılmadı',
      o.kdv2_toplam != null ? ['tamam', 'Tamam'] : ['bekliyor', 'Bekliyor']],
    ['GİB listeleri hazırlandı', 'İndirilecek KDV ve tevkifatlı satış listeleri', ['tamam', 'Tamam']],
    // The report is written only when the run has something to report.
    raporVar ? ['Dilekçe ve rapor hazırlandı', 'İade talep dilekçesi ve ZAZEVA çözüm raporu', ['tamam', 'Tamam']]
      : ['Dilekçe hazırlandı', 'İade talep dilekçesi', ['tamam', 'Tamam']],
  ];
  const adimKarti = h('section.kart', h('div.kart-baslik', h('h2', 'Hazırlık adımları'),
    h('span.alt', 'Her adım, faturalarınızın ve defterinizin o anki durumunu yansıtır.')),
  h('ol.adimlar', adimlar.map(([b, s, [tur, etiket]]) =>
    h('li', h('div', h('div', h('strong', b)), h('div.soluk', s)), durum(etiket, tur)))),
  h('div.eylemler', h('button.btn', { type: 'button', onclick: () => git('beyanname') }, 'Beyannameleri kontrol et')));

  const tumUyarilar = () => {
    cekmece({ baslik: 'Tüm uyarılar', alt: `${adetYaz(uyarilar.length)} kayıt`, govde: h('ul.liste', uyarilar.map(uyariSatiri)) });
  };
  const dikkatKarti = h('section.kart', h('div.kart-baslik', h('h2', 'Dikkat isteyenler')),
    uyarilar.length ? h('ul.liste', uyarilar.slice(0, 5).map(uyariSatiri)) : h('p.soluk', 'Bu dönem için uyarı yok.'),
    uyarilar.length > 5 && h('button.btn.hayalet.kucuk', { type: 'button', onclick: tumUyarilar },
      `${adetYaz(uyarilar.length)} uyarının tümü`));

  const toplam = (m.tam_eslesen || 0) + farklar || 1;
  // Each part is as wide as its share of the records.
  const parca = (n, dolgu) => n > 0 && h('span', { sinif: dolgu, style: `flex:${n}` });
  const mutKarti = h('section.kart', h('div.kart-baslik', h('h2', 'e-Defter 191 mutabakatı'),
    h('span.alt', `Defterdeki 191 borç toplamı ${tl(m.toplam_defter_borc)} TL`)),
  h('div.yigin', { role: 'img', 'aria-label': `${adetYaz(toplam)} kaydın ${adetYaz(m.tam_eslesen)}'i tam eşleşti, ${adetYaz(m.defterde_yok)} fatura defterde yok, ` +
    `${adetYaz(m.xml_yok)} defter kaydının XML'i yok, ${adetYaz(m.tutar_farki)} tutar farkı` },
  parca(m.tam_eslesen, 'dolgu-tamam'), parca(m.tutar_farki, 'dolgu-hata'), parca(m.defterde_yok, 'dolgu-dikkat'),
  parca(m.xml_yok, 'dolgu-nokta')),
  h('div.gosterge',
    h('span', h('span.kare.dolgu-tamam'), `${adetYaz(m.tam_eslesen)} fatura defterle tam eşleşti`),
    m.tutar_farki > 0 && h('span', h('span.kare.dolgu-hata'), `${adetYaz(m.tutar_farki)} faturada tutar farkı var`),
    h('span', h('span.kare.dolgu-dikkat'), `${adetYaz(m.defterde_yok)} fatura defterde yok, iadeden çıkarıldı`),
    h('span', h('span.kare.dolgu-nokta'), `${adetYaz(m.xml_yok)} defter kaydının faturası klasörde yok`)),
  h('div.eylemler', h('button.btn', { type: 'button', onclick: () => git('mutabakat') }, 'Mutabakat tablosunu aç')));

  const belgeKarti = h('section.kart', h('div.kart-baslik', h('h2', 'Hazırlanan belgeler'),
    h('span.alt', 'GİB listeleri İnternet Vergi Dairesi’ne olduğu gibi yüklenebilir.')),
  tablo(['Belge', 'Biçim', 'Nereye', 'Boyut', ''], (r.dosyalar || []).map((d) => belgeSatiri(firma, d)), [3]));

  const usul = r.iade_usulu || [];
  const usulKarti = usul.length > 0 && h('section.kart', h('div.kart-baslik', h('h2', 'İade usulü'),
    h('span.alt', 'Mahsuben / nakden iade, YMM raporu ve teminat şartları.')), h('ul.liste', usul.map((s) => h('li', s))));

  // The two lists may hold a big month's rows: windowed, each row taking the
  // keyboard (the arrows move, Enter opens) and a click opening its invoice.
  // The list's key column stays in view at the right edge.
  const liste = (basliklar, sutunlar, satirlar, satirCiz, ac, etiket) => sanalTablo({
    baslik: h('tr', basliklar.map((b, i) => h('th', { sinif: sutunlar[i].sag ? 'num sag' : null }, b))),
    sutunlar, satirlar, satirCiz, ac, tikAc: true, etiket,
  }).el;
  const para = (t, kalin = false) => h('td.num.sag', kalin ? h('strong', t) : t);
  // The list's rows as objects, made when its tab is first opened.
  const indHam = Array.isArray(r.ind_satirlar) ? r.ind_satirlar : [];
  let indSatirlari = null;
  const ind = () => (indSatirlari ??= Array.isArray(r.alanlar) ? satirNesneleri(indHam, r.alanlar) : indHam);
  const indAc = async (s) => {
    let yol = '';
    try { yol = await Api.faturaYolu(firma.id, s.fatura_no); } catch (_) { yol = ''; }
    await faturaGoster(firma.id, typeof yol === 'string' ? yol : '', s.fatura_no, '', '');
  };
  const indTablo = () => liste(['Fatura no', 'Tarih', 'Satıcı', 'VKN', 'Matrah', 'KDV', 'K (satıcıya)', 'L (2 No’lu)', 'M (indirilecek)'],
    [{ genislik: 140 }, { genislik: 82 }, { genislik: 240 }, { genislik: 92 }, { genislik: 104, sag: true },
      { genislik: 96, sag: true }, { genislik: 100, sag: true }, { genislik: 100, sag: true },
      { genislik: 112, sag: true, sabit: 'sag' }],
    ind(), (s) => h('tr', { title: 'Faturayı ayrı pencerede aç' }, h('td', h('strong', s.fatura_no)), h('td', s.tarih),
      h('td', { title: s.unvan }, s.unvan), h('td', s.vkn), para(tl(s.matrah)), para(tl(s.kdv)),
      para(s.k == null ? '' : tl(s.k)), para(s.l == null ? '' : tl(s.l)), para(tl(s.m), true)),
    indAc, 'İndirilecek KDV listesi');
  const sat = r.tevkifatli_satislar || [];
  const satTablo = () => liste(['Fatura no', 'Tarih', 'Alıcı', 'Matrah', 'KDV', 'Tevkif edilen', 'Kod', 'Oran'],
    [{ genislik: 140 }, { genislik: 82 }, { genislik: 200 }, { genislik: 104, sag: true }, { genislik: 96, sag: true },
      { genislik: 104, sag: true }, { genislik: 56 }, { genislik: 56 }],
    sat, (f) => h('tr', { title: 'Faturayı ayrı pencerede aç' }, h('td', h('strong', f.fatura_no)), h('td', f.tarih_gib),
      h('td', { title: f.karsi_unvan }, f.karsi_unvan), para(tl(f.toplam_matrah)), para(tl(f.toplam_kdv)),
      para(tl(f.tevkif_edilen_kdv)), h('td', f.tevkifat_kodu), h('td', f.tevkifat_orani)),
    (f) => faturaGoster(firma.id, f.dosya_yolu, f.fatura_no, f.tarih_iso, ''), 'Tevkifatlı satışlar');
  const uyariSekmesi = () => (uyarilar.length ? h('ul.liste', uyarilar.map(uyariSatiri)) : h('p.soluk', 'Uyarı yok.'));

  const ozet = h('div.iade-ozet', adimKarti, dikkatKarti, mutKarti, belgeKarti, usulKarti);
  const sekmeAlani = h('div.sekme-alani', ozet);
  const sekme = sekmeler([
    ['ozet', 'Özet'],
    ['ind', `İndirilecek KDV listesi (${adetYaz(indHam.length)})`],
    ['sat', `Tevkifatlı satışlar (${adetYaz(sat.length)})`],
    ['uyari', `Uyarılar (${adetYaz(uyarilar.length)})`],
  ], 'ozet', (k) => {
    sekmeAlani.replaceChildren(k === 'ozet' ? ozet : k === 'ind' ? indTablo() : k === 'sat' ? satTablo() : uyariSekmesi());
  });
  ekle(bosalt(kap), band, sinirKutusu, sekme, sekmeAlani);
}

function bekleyenKart(kap, S) {
  bosalt(kap).append(h('section.kart', h('div.kart-baslik', h('h2', 'Bu dönem henüz hazırlanmadı')),
    h('p', `${donemAdi(S.yil, S.ay)} için alış/satış faturaları ile e-Defter taranır; GİB listeleri, dilekçe ve raporlar çıktı klasörüne yazılır.`),
    h('p.soluk', 'Fatura ve defter dosyalarınız bu bilgisayardan dışarı çıkmaz.')));
}

export async function ciz(kap, { S, git, donemSecici, ayarKaydet }) {
  bosalt(kap);
  const firmaEkle = (ac) => () => {
    if (typeof ayarKaydet === 'function') ayarKaydet({ firma_ekle_ac: ac });
    else S.ayar = { ...S.ayar, firma_ekle_ac: ac };
    git('firmalar');
  };
  if (!S.firma) {
    kap.append(h('div.baslik-satiri', h('h1', 'KDV tevkifat iadesi')),
      bosEkran('Önce bir firma ekleyin', 'İade çalışması firmaya özeldir. Firmanın klasörlerini bir kez tanımlayın.',
        h('button.btn.ana', { type: 'button', onclick: firmaEkle(true) }, 'Firma ekle')));
    return;
  }
  let firma = S.firma;
  const yil = S.yil;
  const ay = S.ay;
  const anahtar = `${firma.id}|${yil}|${ay}`;
  const eksik = eksikAyarlar(firma);
  const kodlar = kodKismi(firma.tevkifat_metni) === 'TÜMÜ' ? 'Tüm tevkifat kodları' : 'Kod ' + kodKismi(firma.tevkifat_metni);

  const klasorDugmesi = h('button.btn', { type: 'button', disabled: bos(firma.cikti_dir), onclick: async () => {
    try {
      await Api.yolAc(firma.id, `${firma.cikti_dir}/${yil}_${iki(ay)}`, false);
    } catch (_) {
      try { await Api.yolAc(firma.id, firma.cikti_dir, false); } catch (e) { bildir(hataMetni(e), 'hata'); }
    }
  } }, 'Çıktı klasörünü aç');
  const calistirDugmesi = h('button.btn.ana', { type: 'button', disabled: eksik.length > 0 }, 'Listeleri hazırla');

  kap.append(h('div.baslik-satiri',
    h('button.btn.kucuk.donem-dugme', { type: 'button', onclick: () => donemSecici && donemSecici() }, donemAdi(yil, ay)),
    h('div', h('h1', 'KDV tevkifat iadesi'), h('div.alt', `${kodlar}, ${String(firma.iade_turu || '').toLocaleLowerCase('tr')} iade.`)),
    h('div.eylemler.sag', klasorDugmesi, calistirDugmesi)));

  if (eksik.length) {
    // The company's own form, not the list; nothing goes into the settings.
    kap.append(h('div.dikkat-kutu', 'Eksik ayar: ' + eksik.join(', ') + '. ',
      h('a', { href: '#', onclick: (e) => { e.preventDefault(); S.acilacakFirma = firma.id; git('firmalar'); } },
        'Firma ayarlarını aç')));
  }

  // Each change is saved at once with the whole record.
  const kaydet = async (alan_, deger) => {
    try {
      const yeni = { ...firma, [alan_]: deger };
      const cevap = await Api.firmaKaydet(yeni);
      firma = cevap && typeof cevap === 'object' ? cevap : yeni;
      S.firma = firma;
      const i = (S.firmalar || []).findIndex((f) => f.id === firma.id);
      if (i >= 0) S.firmalar[i] = firma;
    } catch (e) {
      bildir(hataMetni(e), 'hata');
    }
  };
  const kodListesi = h('select.tevkifat-secici', { 'aria-label': 'Tevkifat',
    onchange: (e) => kaydet('tevkifat_metni', e.target.value) });
  Api.tevkifatSecenekleri().then((liste) => {
    for (const s of Array.isArray(liste) ? liste : []) {
      kodListesi.append(h('option', { value: s, selected: s === firma.tevkifat_metni }, s.length > 90 ? s.slice(0, 88) + '…' : s));
    }
    kodListesi.value = firma.tevkifat_metni;
  }).catch(() => {});
  const iadeListesi = h('select', { 'aria-label': 'İade', onchange: (e) => kaydet('iade_turu', e.target.value) },
    IADE_TURLERI.map((t) => h('option', { value: t, selected: t === firma.iade_turu }, t)));
  // The offset is checked as typed with the run's own rule; while it would
  // not be read, it is marked, not saved, and the run waits.
  const mahsup = h('input', { type: 'text', name: 'mahsup_tutari', placeholder: 'Mahsup tutarı (TL)',
    deger: firma.mahsup_tutari || '', 'aria-describedby': 'mahsup-notu' });
  const mahsupNotu = h('span.not#mahsup-notu', { role: 'status' });
  let mahsupGecerli = true;
  let mahsupNo = 0;
  const dugmeDurumu = () => { calistirDugmesi.disabled = eksik.length > 0 || !mahsupGecerli; };
  const mahsupDenetle = async () => {
    const no = ++mahsupNo;
    const metin = mahsup.value;
    let gecerli = true;
    try { gecerli = (await Api.tutarGecerliMi(metin.trim())) !== false; } catch (_) { gecerli = true; }
    if (no !== mahsupNo) return gecerli;
    mahsupGecerli = gecerli;
    if (gecerli) mahsup.removeAttribute('aria-invalid');
    else mahsup.setAttribute('aria-invalid', 'true');
    mahsupNotu.textContent = gecerli ? '' : `Mahsup tutarı geçersiz: '${metin.trim()}'. Tutarı 2.500,00 biçiminde yazın.`;
    dugmeDurumu();
    return gecerli;
  };
  mahsup.addEventListener('input', () => { mahsupDenetle(); });
  mahsup.addEventListener('change', async () => {
    if (await mahsupDenetle()) kaydet('mahsup_tutari', mahsup.value.trim());
  });
  if (mahsup.value) mahsupDenetle();
  const kutu = (alan_, etiket) => h('label.onay-kutu', h('input', { type: 'checkbox', checked: !!firma[alan_],
    onchange: (e) => kaydet(alan_, e.target.checked) }), ' ', etiket);
  kap.append(h('div.arac-cubugu.parametreler', alan('Tevkifat', kodListesi), alan('İade', iadeListesi),
    h('label.alan', h('span.alan-ad', 'Mahsup tutarı (TL)'), mahsup, mahsupNotu),
    kutu('edefter_kurali', 'Resmî defter kuralı'), kutu('tam_tasdik', 'Tam tasdik')));

  const gunluk = h('pre.gunluk', { 'aria-label': 'İşlem günlüğü', hidden: true });
  const sonucAlani = h('div.sonuc-alani');
  kap.append(gunluk, sonucAlani);

  const onceki = sonuclar.get(anahtar);
  if (onceki) sonucCiz(sonucAlani, onceki, firma, git);
  else bekleyenKart(sonucAlani, S);

  calistirDugmesi.addEventListener('click', () => calistir(calistirDugmesi, async () => {
    try {
      const r = await ilerlemeyle(S, gunluk, () => Api.iadeCalistir(firma.id, yil, ay, IND_ALANLAR));
      sonuclar.set(anahtar, r);
      if (sonucAlani.isConnected) sonucCiz(sonucAlani, r, firma, git);
      bildir('Listeler hazırlandı.', 'tamam');
    } catch (e) {
      bosalt(sonucAlani);
      hataGoster(sonucAlani, e);
    }
  }));
}
