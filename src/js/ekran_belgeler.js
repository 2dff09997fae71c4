// The documents screen: files dropped or picked are classified first and
// copied into the company's folders only once the user confirms; then the
// receipts card; below, the year's documents month by month with the missing
// ones marked, the five type folders and the files of one of them.
import { Api } from './api.js';
import { faturaGoster } from './fatura_goruntule.js';
import { fisBolumu } from './fis_arayuz.js';
import {
  h, bosalt, ikon, rozet, bildir, bekle, bosEkran, hataGoster, calistir, boyutYaz, secimliSatirlar, AYLAR, hataMetni,
  klasorUyarisi, adetYaz,
} from './yardimci.js';
import { ekle } from './oge.js';

export const TUR_SIRASI = ['ALIS', 'SATIS', 'EDEFTER', 'KDV2', 'KDV1'];
export const TUR_ETIKETI = {
  ALIS: 'Alış faturası', SATIS: 'Satış faturası', EDEFTER: 'e-Defter', KDV2: 'KDV-2 / tahakkuk',
  KDV1: 'KDV-1 beyanname', TANINMAYAN: 'Tanınmadı',
};
const CIZILEN_SATIR = 1500;
const LISTE_SATIRI = 1000;
const AZAMI_MESAJ = 8;

const trKucuk = (s) => String(s ?? '').toLocaleLowerCase('tr');

// What the preview could not take: names that would not come back as they
// are, and the files past the 5,000 of one preview.
export function onizlemeUyarilari(cevap) {
  const satirlar = Array.isArray(cevap && cevap.uyarilar) ? cevap.uyarilar.map(String) : [];
  const kalan = Number(cevap && cevap.alinmayan) || 0;
  if (kalan > 0) {
    satirlar.push(adetYaz(kalan) + ' dosya bu seferde alınmadı: bir seferde en fazla 5.000 dosya işlenir; kalanlar ' +
      'için klasörü yeniden seçin.');
  }
  return satirlar;
}

// The month from which on nothing is due yet: months before it are past.
export function sinirAy(yil, bugun = new Date()) {
  const simdi = bugun.getFullYear();
  if (yil === simdi) return bugun.getMonth() + 1;
  return yil < simdi ? 13 : 0;
}

// One row of the status table: the cells and how many documents are missing.
// A KDV-2 is owed only for a month in which the company withheld VAT on a
// purchase; without one the cell says none is needed.
export function ayDurumu(ay, no, sinir) {
  const etkin = (Number(ay.alis) || 0) + (Number(ay.satis) || 0) > 0;
  const gecmis = no < sinir;
  let eksik = 0;
  const hucreler = ['edefter', 'kdv1', 'kdv2'].map((k) => {
    const n = Number(ay[k]) || 0;
    if (n > 0) return { tur: 'var', metin: adetYaz(n) };
    if (k === 'kdv2' && etkin && !(Number(ay.alis_tevkifatli) > 0)) {
      return { tur: 'bos', metin: 'gerekmez', ipucu: 'Bu ay tevkifatlı alış yok; KDV-2 verilmez.' };
    }
    if (etkin && gecmis) { eksik += 1; return { tur: 'eksik', metin: 'eksik' }; }
    return { tur: 'bos', metin: '—' };
  });
  return { hucreler, eksik };
}

// How a preview item stands: the badge's text and kind, and whether it starts
// ticked. `tur` is the type chosen for it; `klasorlu(tur)` whether the company
// has that type's folder.
export function ogeDurumu(o, tur, klasorlu) {
  if (o.tur === 'TANINMAYAN' && !tur) return { metin: 'Tanınmadı', sinif: 'hata', secili: false };
  if (o.var) return { metin: 'Zaten var', sinif: 'bekliyor', secili: false };
  if (o.ayni) return { metin: 'Aynı belge: ' + o.ayni, sinif: 'bekliyor', secili: false };
  if (o.baska_vkn) return { metin: 'Başka firmaya ait: VKN ' + o.baska_vkn, sinif: 'hata', secili: false };
  if (!tur) return { ...ogeDurumu(o, o.tur, klasorlu), secili: false };
  if (!klasorlu(tur)) return { metin: 'Bu tür için firma klasörü tanımlı değil', sinif: 'dikkat', secili: false };
  return { metin: o.tur === 'TANINMAYAN' ? 'Tanınmadı' : 'Yeni', sinif: o.tur === 'TANINMAYAN' ? 'hata' : 'tamam', secili: true };
}

// "8 Alış faturası eklendi, 2 hata." from the intake's answer; "Hiçbir belge
// eklenmedi, 5 hata." when nothing was copied.
export function eklemeNotu(sonuc) {
  const kop = (sonuc && sonuc.kopyalanan) || {};
  const parcalar = TUR_SIRASI.filter((t) => Number(kop[t]) > 0).map((t) => adetYaz(kop[t]) + ' ' + TUR_ETIKETI[t]);
  let metin = parcalar.length ? parcalar.join(', ') + ' eklendi' : 'Hiçbir belge eklenmedi';
  if (Number(sonuc.zaten_var) > 0) metin += ', ' + adetYaz(sonuc.zaten_var) + ' zaten vardı';
  const hatalar = Array.isArray(sonuc.hatalar) ? sonuc.hatalar : [];
  if (hatalar.length) metin += ', ' + adetYaz(hatalar.length) + ' hata';
  return metin + '.';
}

// The year the documents of an intake belong to, for the status table to
// show them: the year most of them carry (the later one of a tie); null
// when none has a period.
export function eklenenYil(ogeler) {
  const sayilar = new Map();
  for (const o of ogeler) {
    const m = /^(\d{4})-\d{2}$/.exec(String(o.donem ?? ''));
    if (m) sayilar.set(Number(m[1]), (sayilar.get(Number(m[1])) || 0) + 1);
  }
  let yil = null;
  for (const [y, n] of sayilar) if (yil === null || n > sayilar.get(yil) || (n === sayilar.get(yil) && y > yil)) yil = y;
  return yil;
}

export function ciz(kap, { S, git }) {
  bosalt(kap);
  if (!S.firma) {
    kap.append(bosEkran('Önce bir firma seçin', null,
      h('button.btn.ana', { type: 'button', onclick: () => git('firmalar') }, 'Firmalara git')));
    return undefined;
  }
  const firma = S.firma;
  const firmaId = firma.id;
  // The screen's own year: the chosen period's at first, then that of the
  // documents just added, so an intake of last June shows where it went.
  let yil = Number(S.yil);
  let bitti = false;
  let ogeler = null;        // the last preview, each with `_secili` and `_tur`
  let klasorlu = () => false;  // whether the company has a type's folder, by the last preview
  let uyarilar = [];        // and what it could not take
  let kesildi = false;      // files were left past its limit
  const uyariKutusu = () => (uyarilar.length ? [h('div.dikkat-kutu.belge-uyarilar', { role: 'status' },
    uyarilar.join('\n'))] : []);
  let ozet = null;
  let acikTur = null;
  let onizlemeNo = 0;
  let ozetNo = 0;
  let listeNo = 0;
  const guncel = (no, sayac) => !bitti && no === sayac();

  const dosyaDugme = h('button.btn.ana', { type: 'button' }, ikon('arti'), ' Dosya seç');
  const klasorDugme = h('button.btn', { type: 'button' }, ikon('klasor'), ' Klasör seç');
  dosyaDugme.addEventListener('click', async () => {
    let yollar;
    try {
      yollar = await Api.dosyalarSec('Belge seçin', null);
    } catch (e) {
      bildir(hataMetni(e), 'hata');
      return;
    }
    onizle(Array.isArray(yollar) ? yollar : []);
  });
  klasorDugme.addEventListener('click', async () => {
    let yol;
    try {
      yol = await Api.klasorSec('Belgelerin bulunduğu klasörü seçin');
    } catch (e) {
      bildir(hataMetni(e), 'hata');
      return;
    }
    if (yol) onizle([yol]);
  });

  const yilSecimi = h('select.yil-secici');
  const yillariYaz = () => {
    const simdi = new Date().getFullYear();
    const yillar = new Set([yil]);
    for (let y = simdi - 5; y <= simdi + 2; y++) yillar.add(y);
    yilSecimi.replaceChildren(...[...yillar].sort((a, b) => a - b).map((y) => h('option', { value: String(y) }, String(y))));
    yilSecimi.value = String(yil);
  };
  yillariYaz();
  yilSecimi.addEventListener('change', () => {
    yil = Number(yilSecimi.value);
    ozetiYukle();
  });

  const onizlemeAlani = h('div.belge-onizleme');
  const fisler = fisBolumu(firma);
  const ozetAlani = h('div.belge-ozet');
  const kartAlani = h('div.belge-kartlar');
  const listeAlani = h('div.belge-liste');
  kap.append(
    h('div.baslik-satiri', h('div', h('h1', 'Belgeler'),
      h('div.alt', firma.unvan + ' — belge ekleme, klasörler ve eksik belge denetimi.')),
      h('label.eylemler.sagda.belge-yili', h('span', 'Belge durumu yılı'), yilSecimi)),
    h('div.belge-govde',
      h('div.birak-alani',
        h('div.birak-baslik', 'Belgeleri buraya sürükleyip bırakın'),
        h('div.birak-not', 'XML fatura, e-Defter XML ve KDV PDF’leri; dosya ya da klasör, tek tek ya da ' +
          'toplu. Önce sınıflandırılır, onayınızla firma klasörlerine kopyalanır.'),
        h('div.eylemler.birak-dugmeler', dosyaDugme, klasorDugme)),
      onizlemeAlani, fisler.el, ozetAlani, kartAlani, listeAlani));

  // ---- Preview -------------------------------------------------------------

  async function onizle(yollar) {
    if (!yollar.length) return;
    const no = ++onizlemeNo;
    ogeler = null;
    bosalt(onizlemeAlani).append(bekle('Belgeler sınıflandırılıyor…'));
    let cevap;
    try {
      cevap = await Api.belgeOnizle(firmaId, yollar);
    } catch (e) {
      if (guncel(no, () => onizlemeNo)) hataGoster(bosalt(onizlemeAlani), e);
      return;
    }
    if (!guncel(no, () => onizlemeNo)) return;
    const liste = Array.isArray(cevap && cevap.ogeler) ? cevap.ogeler : [];
    uyarilar = onizlemeUyarilari(cevap);
    kesildi = (Number(cevap && cevap.alinmayan) || 0) > 0;
    if (!liste.length) {
      bosalt(onizlemeAlani).append(...uyariKutusu(), h('div.bilgi-kutu', 'Seçilen yerde dosya bulunamadı.'));
      return;
    }
    const klasorler = new Map((Array.isArray(cevap.turler) ? cevap.turler : []).map((t) => [t.kod, !!t.klasor]));
    klasorlu = (t) => klasorler.get(t) === true;
    ogeler = liste.map((o) => {
      const tur = o.tur === 'TANINMAYAN' ? '' : o.tur;
      return { ...o, _tur: tur, _secili: ogeDurumu(o, tur, klasorlu).secili };
    });
    onizlemeCiz();
  }

  const eklenecekler = () => (ogeler || []).filter((o) => o._secili && o._tur);

  function onizlemeCiz() {
    const sayi = (f) => ogeler.filter(f).length;
    const rozetler = h('div.belge-rozetler.eylemler');
    for (const t of TUR_SIRASI) {
      const n = sayi((o) => o.tur === t);
      if (n) rozetler.append(rozet(adetYaz(n) + ' ' + TUR_ETIKETI[t], 'tamam'));
    }
    const taninmayan = sayi((o) => o.tur === 'TANINMAYAN');
    if (taninmayan) rozetler.append(rozet(adetYaz(taninmayan) + ' tanınmadı', 'hata'));
    const zatenVar = sayi((o) => o.var);
    if (zatenVar) rozetler.append(rozet(adetYaz(zatenVar) + ' zaten var', 'bekliyor'));
    const ayni = sayi((o) => !o.var && o.ayni);
    if (ayni) rozetler.append(rozet(adetYaz(ayni) + ' aynı belge', 'bekliyor'));
    const baska = sayi((o) => !o.var && !o.ayni && o.baska_vkn);
    if (baska) rozetler.append(rozet(adetYaz(baska) + ' başka firmaya ait', 'hata'));

    const ekle = h('button.btn.ana', { type: 'button' });
    const dugmeyiGuncelle = () => {
      const n = eklenecekler().length;
      ekle.textContent = 'Seçilen ' + adetYaz(n) + ' belgeyi ekle';
      ekle.disabled = n === 0;
    };
    const satirlar = ogeler.slice(0, CIZILEN_SATIR).map((o) => onizlemeSatiri(o, dugmeyiGuncelle));
    ekle.addEventListener('click', () => onayla(ekle));
    dugmeyiGuncelle();
    const vazgec = h('button.btn', { type: 'button', onclick: () => { ogeler = null; bosalt(onizlemeAlani); } }, 'Vazgeç');
    bosalt(onizlemeAlani).append(h('div.kart',
      h('div.kart-baslik', h('h2', 'Eklenecek belgeler (' + adetYaz(ogeler.length) + ')'), rozetler),
      uyariKutusu(),
      h('div.tablo-kutu.belge-onizleme-tablo', h('table',
        h('thead', h('tr', h('th', { 'aria-label': 'Seçim' }), h('th', 'Dosya'), h('th', 'Tür'), h('th', 'Dönem'),
          h('th', 'Ayrıntı'), h('th.sag', 'Boyut'), h('th', 'Durum'))),
        h('tbody', satirlar))),
      // "All are handled" is true only when the preview took every file.
      ogeler.length > CIZILEN_SATIR && !kesildi && h('p.soluk', 'Önizlemede ilk 1500 dosya gösteriliyor; hepsi işlenir.'),
      h('div.eylemler.belge-onizleme-eylemler', ekle, vazgec,
        h('span.soluk', 'Hiçbir şey sizin onayınız olmadan kopyalanmaz. Aynı adlı dosyanın üzerine yazılmaz; özgün ' +
          'dosyalarınız yerinde kalır.'))));
  }

  function onizlemeSatiri(o, degisti) {
    const kutu = h('input', { type: 'checkbox', 'aria-label': o.ad + ' eklensin' });
    kutu.checked = o._secili;
    kutu.addEventListener('change', () => { o._secili = kutu.checked; degisti(); });
    const sec = h('select', { 'aria-label': 'Belge türü' },
      h('option', { value: '' }, o.tur === 'TANINMAYAN' ? 'Tanınmadı — atla' : '— atla —'),
      TUR_SIRASI.map((t) => h('option', { value: t }, TUR_ETIKETI[t])));
    sec.value = o._tur;
    const durumHucresi = h('td');
    const durumuYaz = () => {
      const d = ogeDurumu(o, o._tur, klasorlu);
      bosalt(durumHucresi).append(rozet(d.metin, d.sinif));
      return d;
    };
    durumuYaz();
    sec.addEventListener('change', () => {
      o._tur = sec.value;
      o._secili = durumuYaz().secili;
      kutu.checked = o._secili;
      degisti();
    });
    return h('tr',
      h('td', kutu),
      h('td.kisa', { title: o.yol }, o.ad),
      h('td', sec),
      h('td', o.donem),
      h('td.kisa', { title: o.ayrinti }, o.ayrinti),
      h('td.sag', boyutYaz(o.boyut)),
      durumHucresi);
  }

  async function onayla(dugme) {
    const secilenler = eklenecekler();
    const gonderilen = secilenler.map((o) => ({ yol: o.yol, tur: o._tur }));
    await calistir(dugme, async () => {
      const sonuc = await Api.belgeEkle(firmaId, gonderilen);
      if (bitti) return;
      const hatalar = Array.isArray(sonuc.hatalar) ? sonuc.hatalar : [];
      bildir(eklemeNotu(sonuc), hatalar.length ? 'hata' : 'tamam');
      ogeler = null;
      bosalt(onizlemeAlani);
      if (hatalar.length) {
        onizlemeAlani.append(h('div.hata-kutu.satirli', { role: 'alert' },
          hatalar.slice(0, AZAMI_MESAJ).join('\n')));
      }
      // Only what was copied moves the year: a failed intake added nothing.
      const kopyalanan = Object.values(sonuc.kopyalanan || {}).reduce((t, n) => t + (Number(n) || 0), 0);
      const kalanlar = secilenler.filter((o) => !hatalar.some((m) => String(m).startsWith(o.yol + ': ')));
      const y = kopyalanan > 0 ? eklenenYil(kalanlar) : null;
      if (y !== null && y !== yil) {
        yil = y;
        yillariYaz();
      }
      ozetiYukle();
    });
  }

  // ---- Summary and folder cards ----------------------------------------------

  async function ozetiYukle() {
    const no = ++ozetNo;
    bosalt(ozetAlani).append(bekle('Belge durumu hesaplanıyor…'));
    let cevap;
    try {
      cevap = await Api.belgeOzeti(firmaId, yil);
    } catch (e) {
      if (guncel(no, () => ozetNo)) hataGoster(bosalt(ozetAlani), e);
      return;
    }
    if (!guncel(no, () => ozetNo)) return;
    ozet = cevap;
    durumKartiCiz();
    kartlariCiz();
    if (acikTur) listeyiAc(acikTur);
  }

  function durumKartiCiz() {
    const sinir = sinirAy(yil);
    let eksik = 0;
    const aylar = Array.isArray(ozet.aylar) ? ozet.aylar : [];
    const satirlar = AYLAR.map((ad, i) => {
      const a = aylar[i] || {};
      const d = ayDurumu(a, i + 1, sinir);
      eksik += d.eksik;
      const sayiHucresi = (n) => (Number(n) > 0 ? h('td.sag', adetYaz(n)) : h('td.sag.soluk', '—'));
      return h('tr', h('td', ad), sayiHucresi(a.alis), sayiHucresi(a.satis),
        d.hucreler.map((c) => h('td.sag', { sinif: 'belge-' + c.tur, title: c.ipucu || null }, c.metin)));
    });
    bosalt(ozetAlani).append(...[klasorUyarisi(ozet.eksik_klasorler)].filter(Boolean), h('div.kart',
      h('div.kart-baslik', h('h2', yil + ' belge durumu'),
        eksik ? rozet(adetYaz(eksik) + ' eksik belge', 'hata')
          : h('span.alt', 'Faturası olan geçmiş aylar için eksik belge yok')),
      h('div.tablo-kutu', h('table.belge-durum',
        h('thead', h('tr', ['Ay', 'Alış fatura', 'Satış fatura', 'e-Defter', 'KDV-1', 'KDV-2 / tahakkuk']
          .map((b, i) => h('th', { sinif: i ? 'sag' : null }, b)))),
        h('tbody', satirlar))),
      h('p.soluk.tablo-notu', 'Eksik: faturası olan, dönemi geçmiş ayda e-Defter, KDV-1 ya da KDV-2 ' +
        'belgesi bulunamıyor. KDV-2 yalnızca tevkifatlı alışı olan aylarda aranır. Sayılar fatura tarihine ve ' +
        'beyanname dönemine göredir.')));
  }

  function kartlariCiz() {
    const klasorler = ozet && Array.isArray(ozet.klasorler) ? ozet.klasorler : [];
    ekle(bosalt(kartAlani), klasorler.map((k) => {
      const yol = k.yol || '';
      const dosyalar = h('button.btn.kucuk', { type: 'button', disabled: !yol, onclick: () => listeyiAc(k.tur) },
        'Dosyalar');
      const ac = h('button.btn.kucuk', { type: 'button', disabled: !k.var, title: yol || 'Klasör tanımlı değil' },
        ikon('klasor', 16), ' Klasörü aç');
      ac.addEventListener('click', () => Api.klasorAc(yol).catch((e) => bildir(hataMetni(e), 'hata')));
      return h('div.kart.belge-kart', { sinif: acikTur === k.tur ? 'acik' : null, 'data-tur': k.tur },
        h('b', k.ad), h('div.soluk', !yol ? 'Klasör tanımlı değil' : !k.var ? 'Klasör bulunamadı'
          : adetYaz(k.adet) + ' dosya · ' + boyutYaz(k.boyut)),
        h('div.eylemler.belge-kart-eylemler', dosyalar, ac));
    }));
  }

  // ---- File list of one type ---------------------------------------------------

  async function listeyiAc(tur) {
    const no = ++listeNo;
    acikTur = tur;
    kartlariCiz();
    bosalt(listeAlani).append(bekle('Dosyalar okunuyor…'));
    let cevap;
    try {
      cevap = await Api.belgeDosyalari(firmaId, tur);
    } catch (e) {
      if (guncel(no, () => listeNo)) bosalt(listeAlani).append(h('div.hata-kutu', { role: 'alert' }, hataMetni(e)));
      return;
    }
    if (!guncel(no, () => listeNo)) return;
    listeCiz(tur, cevap);
  }

  function listeCiz(tur, cevap) {
    const dosyalar = Array.isArray(cevap && cevap.dosyalar) ? cevap.dosyalar : [];
    const faturaTuru = tur === 'ALIS' || tur === 'SATIS';
    const arama = h('input.arama', { type: 'search', placeholder: 'Dosya adı ara…', 'aria-label': 'Dosya ara' });
    const tabloYeri = h('div');
    const kapat = h('button.btn.kucuk', { type: 'button' }, 'Kapat');
    kapat.addEventListener('click', () => {
      acikTur = null;
      listeNo += 1;
      bosalt(listeAlani);
      kartlariCiz();
    });
    const ac = (d, klasorde) => Api.yolAc(firmaId, d.yol, klasorde).catch((e) => bildir(hataMetni(e), 'hata'));
    const menu = (secili) => {
      const tek = secili.length === 1;
      const ogeler = [
        { ad: 'Aç', pasif: !tek, islev: () => ac(secili[0], false) },
        { ad: 'Klasörde göster', pasif: !tek, islev: () => ac(secili[0], true) },
      ];
      if (faturaTuru && tek && /\.xml$/i.test(secili[0].ad)) {
        ogeler.push({ ayrac: true },
          { ad: 'Faturayı görüntüle', islev: () => faturaGoster(firmaId, secili[0].yol, '', '', '') });
      }
      return ogeler;
    };
    const tabloCiz = () => {
      const a = trKucuk(arama.value);
      const eslesen = dosyalar.filter((d) => a === '' || trKucuk(d.ad).includes(a)).slice(0, LISTE_SATIRI);
      if (!eslesen.length) {
        bosalt(tabloYeri).append(bosEkran('Dosya yok'));
        return;
      }
      const satirlar = eslesen.map((d) => ({
        veri: d,
        tr: h('tr', h('td.kisa', { title: d.yol }, d.ad), h('td.sag', boyutYaz(d.boyut)),
          h('td', Number(d.zaman) > 0 ? new Date(Number(d.zaman) * 1000).toLocaleString('tr-TR') : '')),
      }));
      secimliSatirlar(satirlar, { ac: (d) => ac(d, false), menu });
      bosalt(tabloYeri).append(h('div.tablo-kutu.belge-liste-tablo', h('table',
        h('thead', h('tr', h('th', 'Dosya'), h('th.sag', 'Boyut'), h('th', 'Değişiklik'))),
        h('tbody', satirlar.map((s) => s.tr)))));
    };
    arama.addEventListener('input', tabloCiz);
    tabloCiz();
    bosalt(listeAlani).append(h('div.kart',
      h('div.kart-baslik', h('h2', TUR_ETIKETI[tur] + ' klasörü (' + adetYaz(cevap.toplam ?? dosyalar.length) + ')'),
        h('span.sagda', kapat)),
      h('div.arac-cubugu.belge-liste-araclar', arama),
      tabloYeri,
      h('p.soluk.tablo-notu', 'Çift tıklayın ya da sağ tıklayın: aç, klasörde göster' +
        (faturaTuru ? ', faturayı görüntüle.' : '.'))));
  }

  // ---- Start ---------------------------------------------------------------------

  if (Array.isArray(S.bekleyenBelge) && S.bekleyenBelge.length) {
    const yollar = S.bekleyenBelge;
    S.bekleyenBelge = null;
    onizle(yollar);
  }
  ozetiYukle();
  return () => {
    bitti = true;
    fisler.temizle();
  };
}
