// The receipts card of the documents screen: photos from the computer or a
// phone are read by the backend, each reading waits on a check card for the
// user to correct and confirm, and only then is the receipt saved; below,
// the saved receipts with their photos. Everything that comes from the
// backend or the phone is set as text.
import { Api } from './api.js';
import { TELEFON_SAYFASI } from './yapi.js';
import qrcode from './qrcode/qrcode.mjs';
import {
  h, bosalt, ikon, rozet, bildir, modal, tl, tlTutarOku, secimliSatirlar, hataMetni, odakBosta, adetYaz,
} from './yardimci.js';
import { isoTarih, tarihOku, tarihTr } from './ondalik_tarih.js';

export const TURLER = [
  ['AKARYAKIT', 'Akaryakıt'], ['YAZARKASA', 'Yazarkasa fişi'], ['NOTER', 'Noter / harç'], ['YEMEK', 'Yemek'],
  ['ULASIM', 'Ulaşım'], ['KIRTASIYE', 'Kırtasiye'], ['DIGER', 'Diğer'],
];
const TUR_ADI = Object.fromEntries(TURLER);
export const POLL_ARALIGI = 2500;
const AZAMI_KENAR = 1800;
const JPEG_KALITESI = 0.82;

let notNo = 0;
const OKUNAMADI = 'fiş okunamadı; fotoğrafı yeniden deneyin.';
// A photo that the disk or the web view could not read, as the program says it.
export const fotografOkunamadi = (ad) => (ad || 'Fotoğraf') + ' okunamadı; fotoğrafı yeniden seçin.';
const sayiMi = (x) => typeof x === 'number' && Number.isFinite(x);

// A total typed the Turkish way, read as the engine reads amounts; an empty
// text or one that does not read gives 0 (the card refuses the latter first).
export function tlSayisi(metin) {
  try {
    return tlTutarOku(metin) ?? 0;
  } catch (_) {
    return 0;
  }
}

// A number in plain digits, never in exponent form (1e22 is 10000000000000000000000).
const duzSayi = (n, kesir) => n.toLocaleString('en-US', { useGrouping: false, minimumFractionDigits: kesir ?? 0,
  maximumFractionDigits: kesir ?? 20 });
const para = (n) => tl(duzSayi(Math.round((sayiMi(n) ? n : 0) * 100) / 100, 2));
// An amount as the field shows it, in the money form the office types: "1.500,50".
const alanSayisi = (n) => (sayiMi(n) && n !== 0 ? para(n) : '');
// A quantity or a rate in a Turkish sentence: "30,5", with no digit groups.
const virgullu = (x) => (sayiMi(x) ? duzSayi(x) : String(x ?? '')).replace(/^(-?\d+)\.(\d+)$/, '$1,$2');

export function guvenRozeti(guven) {
  const g = sayiMi(guven) ? guven : 0;
  return rozet('Okuma güveni %' + Math.round(g * 100), g >= 0.8 ? 'tamam' : 'dikkat');
}

// The photo made smaller (at most 1800 pixels on the longer side) and sent as
// JPEG: what goes to the backend and into the store.
// The picked file's kind by its first bytes; the web view sniffs any other.
const IMZALAR = [['/9j/', 'image/jpeg'], ['iVBORw0KGgo', 'image/png'], ['R0lGOD', 'image/gif'], ['UklGR', 'image/webp'],
  ['Qk', 'image/bmp']];
const resimTuru = (b64) => (IMZALAR.find(([on]) => b64.startsWith(on)) || [null, 'image/*'])[1];

export async function kucult(base64) {
  const resim = new Image();
  resim.src = 'data:' + resimTuru(String(base64)) + ';base64,' + base64;
  try {
    await resim.decode();
  } catch (_) {
    throw new Error('Görüntü açılamadı.');
  }
  const olcek = Math.min(1, AZAMI_KENAR / Math.max(resim.naturalWidth, resim.naturalHeight));
  const tuval = document.createElement('canvas');
  tuval.width = Math.round(resim.naturalWidth * olcek);
  tuval.height = Math.round(resim.naturalHeight * olcek);
  tuval.getContext('2d').drawImage(resim, 0, 0, tuval.width, tuval.height);
  const adres = tuval.toDataURL('image/jpeg', JPEG_KALITESI);
  return adres.slice(adres.indexOf(',') + 1);
}

// ISO/IEC 18004, byte mode, level M, the smallest version; SVG that fills its image.
export function qrAdresi(metin) {
  const q = qrcode(0, 'M');
  q.addData(metin, 'Byte');
  q.make();
  return 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(q.createSvgTag({ cellSize: 6, margin: 4, scalable: true }));
}

const kalemMetni = (k) => {
  let s = String(k.ad ?? '');
  if (k.miktar !== undefined && k.miktar !== null && k.miktar !== '') s += ' ' + virgullu(k.miktar);
  if (k.birim) s += ' ' + k.birim;
  return s + ' (' + para(Number(k.tutar)) + ' TL, %' + virgullu(k.kdv_orani) + ')';
};

export function fisBolumu(firma) {
  const firmaId = firma.id;
  let zamanlayici = null;
  let bitti = false;
  const kuyruk = h('div.fis-kuyruk');
  const liste = h('div.fis-liste');
  const secDugme = h('button.btn.ana', { type: 'button' }, ikon('arti'), ' Fotoğraf seç');
  const telefonDugme = h('button.btn', { type: 'button' }, 'Telefondan çek (QR)');
  const el = h('section.kart.fis-bolumu',
    h('div.kart-baslik', h('h2', 'Fiş ve makbuzlar (OCR)')),
    h('p.soluk.fis-tanitim', 'Akaryakıt, yazarkasa, noter ve benzeri XML’i olmayan belgeleri fotoğrafından ' +
      'okur. Okunan bilgiyi siz kontrol edip onaylarsınız; onaylanmadan hiçbir şey kaydedilmez.'),
    // The refund lists are made from invoices: a receipt's VAT is nowhere in
    // them, and a user who saved one would look for it there.
    h('p.soluk.fis-iade-notu', 'Kaydedilen fişler fotoğraflarıyla birlikte kayıtlarınız için saklanır; iade ' +
      'listelerine aktarılmaz (listeler faturalardan hazırlanır).'),
    h('div.eylemler.fis-dugmeler', secDugme, telefonDugme),
    kuyruk, liste);

  const ustune = (kart) => kuyruk.prepend(kart);
  // A card saved or dropped takes the focus with it: the next card waiting
  // for a check gets it, else the button that brings the next photo.
  const kartiKaldir = (kart) => {
    const icindeydi = kart.contains(document.activeElement);
    kart.remove();
    if (!icindeydi && !odakBosta()) return;
    const sonraki = kuyruk.querySelector('.fis-kart input');
    (sonraki || secDugme).focus({ preventScroll: true });
  };

  // ---- Photos from the computer ----------------------------------------------

  secDugme.addEventListener('click', async () => {
    let yollar;
    try {
      yollar = await Api.dosyalarSec('Fiş fotoğrafı seçin', ['jpg', 'jpeg', 'png', 'webp']);
    } catch (e) {
      bildir(hataMetni(e), 'hata');
      return;
    }
    for (const yol of Array.isArray(yollar) ? yollar : []) {
      if (bitti) return;
      await fotoOku(yol);
    }
  });

  async function fotoOku(yol) {
    const bekleyen = h('div.kart.fis-bekle', h('div.bekle', h('span.donen', { 'aria-hidden': 'true' }), h('span', 'Fiş okunuyor…')));
    ustune(bekleyen);
    const ad = String(yol).split(/[\\/]/).pop();
    try {
      const dosya = await Api.fisGoruntusuOku(yol);
      let kucuk;
      try {
        kucuk = await kucult(dosya.base64);
      } catch (_) {
        throw new Error(fotografOkunamadi(ad));
      }
      const yanit = await Api.fisOkuSunucu(kucuk);
      // A reply that is no JSON object (null) is a failed reading.
      if (!yanit || typeof yanit !== 'object') throw OKUNAMADI;
      bekleyen.remove();
      if (!bitti) ustune(kontrolKarti(yanit.sonuc, kucuk));
    } catch (e) {
      const mesaj = hataMetni(e, OKUNAMADI);
      // A message that names the file already is not prefixed twice.
      const adli = mesaj.startsWith(ad + ': ') || mesaj === fotografOkunamadi(ad);
      bekleyen.replaceWith(h('div.hata-kutu', { role: 'alert' }, adli ? mesaj : ad + ': ' + mesaj));
    }
  }

  // ---- Check card ----------------------------------------------------------------

  function kontrolKarti(sonuc, foto) {
    const s = sonuc && typeof sonuc === 'object' ? sonuc : {};
    const girdi = (ad, deger, tur = 'text') => h('input', { type: tur, 'aria-label': ad, deger: deger ?? '' });
    // A text field, not the browser's date input: that one shows the system
    // locale's order (03/14/2025), while the office reads and types 14.03.2025.
    const tarih = girdi('Tarih', tarihTr(isoTarih(s.tarih)));
    tarih.placeholder = 'GG.AA.YYYY';
    const belgeNo = girdi('Belge no', s.belge_no);
    const tur = h('select', { 'aria-label': 'Belge türü' }, TURLER.map(([k, ad]) => h('option', { value: k }, ad)));
    tur.value = TUR_ADI[s.belge_turu] ? s.belge_turu : TURLER[0][0];
    const satici = girdi('Satıcı', s.satici_unvan);
    const vkn = girdi('VKN', s.satici_vkn);
    const toplam = girdi('Toplam', alanSayisi(s.toplam));
    const kdvToplami = (Array.isArray(s.kdv_ozeti) ? s.kdv_ozeti : [])
      .reduce((t, k) => t + (k && sayiMi(k.kdv) ? k.kdv : 0), 0);
    const kdv = girdi('KDV', alanSayisi(Math.round(kdvToplami * 100) / 100));
    const aciklama = girdi('Açıklama', s.aciklama);
    const alan = (etiket, g, not) => h('label.alan', h('span.alan-ad', etiket), g, not);
    // The date and the amounts are checked as typed: one that would not read
    // is marked and named under its field, and the card is not saved. An
    // empty date goes to the store, which asks for it.
    const tutarHatasi = (metin) => {
      try { tlTutarOku(metin); } catch (e) { return e.message + '. Tutarı 1.234,56 biçiminde yazın.'; }
      return '';
    };
    const tarihHatasi = (metin) => (metin.trim() === '' || tarihOku(metin)
      ? '' : `Geçersiz tarih: ${metin.trim()}. Tarihi GG.AA.YYYY biçiminde yazın.`);
    const denetlenen = [[tarih, tarihHatasi], [toplam, tutarHatasi], [kdv, tutarHatasi]].map(([g, denetle]) => {
      const not = h('span.not', { id: 'fis-not-' + ++notNo, role: 'status' });
      g.setAttribute('aria-describedby', not.id);
      return { g, denetle, not };
    });
    const alanHatasi = () => {
      let ilk = '';
      for (const { g, denetle, not } of denetlenen) {
        const mesaj = denetle(g.value);
        if (mesaj) g.setAttribute('aria-invalid', 'true');
        else g.removeAttribute('aria-invalid');
        not.textContent = mesaj;
        ilk = ilk || mesaj;
      }
      return ilk;
    };
    for (const { g } of denetlenen) g.addEventListener('input', alanHatasi);
    const notu = (g) => denetlenen.find((d) => d.g === g).not;
    const uyarilar = Array.isArray(s.uyarilar) ? s.uyarilar : [];
    const kalemler = Array.isArray(s.kalemler) ? s.kalemler.filter((k) => k && typeof k === 'object') : [];
    const kaydet = h('button.btn.ana.kucuk', { type: 'button' }, 'Onayla ve kaydet');
    const kart = h('div.kart.fis-kart',
      h('img.fis-resim', { src: 'data:image/jpeg;base64,' + foto, alt: 'Fiş fotoğrafı' }),
      h('div.fis-denetim',
        h('div.eylemler.fis-denetim-baslik', h('b', 'Okunan bilgileri kontrol edin'), guvenRozeti(s.guven)),
        uyarilar.length > 0 && h('div.dikkat-kutu.satirli', uyarilar.map(String).join('\n')),
        h('div.fis-form', alan('Tarih', tarih, notu(tarih)), alan('Belge no', belgeNo), alan('Tür', tur),
          alan('Satıcı unvanı', satici), alan('Satıcı VKN', vkn), alan('Toplam (TL)', toplam, notu(toplam)),
          alan('KDV toplamı (TL)', kdv, notu(kdv)), alan('Açıklama / plaka', aciklama)),
        kalemler.length > 0 && h('small.soluk', 'Kalemler: ' + kalemler.map(kalemMetni).join(' · ')),
        h('div.eylemler', kaydet,
          h('button.btn.kucuk', { type: 'button', onclick: () => kartiKaldir(kart) }, 'Vazgeç'))));
    kaydet.addEventListener('click', async () => {
      const hata = alanHatasi();
      if (hata) {
        bildir(hata, 'hata');
        return;
      }
      kaydet.disabled = true;
      const kayit = {
        ...s,
        tarih: tarihOku(tarih.value) ?? '',
        belge_turu: tur.value,
        belge_no: belgeNo.value.trim(),
        satici_unvan: satici.value.trim(),
        satici_vkn: vkn.value.replace(/\D/g, ''),
        toplam: tlSayisi(toplam.value),
        kdv_toplam: tlSayisi(kdv.value),
        aciklama: aciklama.value.trim(),
      };
      try {
        await Api.fisKaydet(firmaId, kayit, foto);
      } catch (e) {
        bildir(hataMetni(e), 'hata');
        kaydet.disabled = false;
        return;
      }
      bildir('Fiş kaydedildi.', 'tamam');
      kartiKaldir(kart);
      listeyiYukle();
    });
    return kart;
  }

  // ---- Photos from the phone -------------------------------------------------------

  function durdur() {
    if (zamanlayici !== null) { clearInterval(zamanlayici); zamanlayici = null; }
  }

  telefonDugme.addEventListener('click', async () => {
    let oturum;
    try {
      oturum = await Api.sunucu('telefon_oturumu_ac');
    } catch (e) {
      bildir(hataMetni(e), 'hata');
      return;
    }
    const kod = String(oturum && oturum.kod);
    const bitis = Date.parse(oturum && oturum.bitis);
    let doldu = false;
    const geriSayim = h('div.fis-geri-sayim');
    durdur();
    const yokla = async () => {
      const kalan = bitis - Date.now();
      if (!(kalan >= 0)) {
        geriSayim.textContent = 'Süre doldu — yeni QR açın.';
        doldu = true;
        clearInterval(benim);
        if (zamanlayici === benim) zamanlayici = null;
        return;
      }
      geriSayim.textContent = 'Bağlantı ' + Math.max(0, Math.round(kalan / 60000)) + ' dakika daha geçerli.';
      let gelenler;
      try {
        gelenler = await Api.sunucu('telefon_fisleri_al', { p_kod: kod });
      } catch (_) {
        return;  // the next poll tries again
      }
      for (const o of Array.isArray(gelenler) ? gelenler : []) {
        if (bitti || !o || typeof o !== 'object') continue;
        if (o.sonuc && o.goruntu) {
          ustune(kontrolKarti(o.sonuc, String(o.goruntu)));
          bildir('Telefondan fiş geldi: ' + ((o.sonuc && o.sonuc.satici_unvan) || 'okundu'), 'tamam');
        } else if (typeof o.hata === 'string' && o.hata !== '') {
          bildir('Telefondan gelen fiş okunamadı: ' + o.hata.replace(/^[A-Z_]+:\s*/, ''), 'hata');
        }
      }
    };
    const benim = setInterval(yokla, POLL_ARALIGI);
    zamanlayici = benim;
    await modal({
      baslik: 'Telefondan fiş yükle',
      govde: h('div.telefon-govde',
        h('img.fis-qr', { src: qrAdresi(TELEFON_SAYFASI + '#' + kod), alt: 'Telefonla okutulacak QR kod',
          width: 260, height: 260 }),
        h('p.bosluksuz', 'Telefonunuzun kamerasıyla QR kodu okutun, açılan sayfadan fişin fotoğrafını çekin. ' +
          'Fiş buraya düşer; kontrol edip onaylarsınız.'),
        h('small.soluk', 'Aynı ağda olmanız gerekmez: fotoğraf şifreli bağlantıyla yüklenir, bilgisayara ulaşınca ' +
          'sunucudan silinir. Bağlantı yalnızca bu QR için ve 20 dakikalıktır.'),
        geriSayim),
      dugmeler: [{ ad: 'Kapat (bağlantı açık kalır)' }],
    });
    if (!doldu && !bitti && zamanlayici === benim) bildir('Telefon bağlantısı açık: gelen fişler aşağıda görünecek.', 'tamam');
  });

  // ---- Saved receipts ----------------------------------------------------------------

  let listeNo = 0;
  async function listeyiYukle() {
    const no = ++listeNo;
    bosalt(liste);
    let cevap;
    try {
      cevap = await Api.fisListesi(firmaId);
    } catch (e) {
      if (no === listeNo) liste.append(h('p.soluk', hataMetni(e)));
      return;
    }
    if (no !== listeNo || bitti) return;
    const fisler = Array.isArray(cevap && cevap.fisler) ? cevap.fisler : [];
    if (!fisler.length) {
      liste.append(h('p.soluk', 'Henüz kayıtlı fiş yok. Fotoğraf seçin ya da telefondan çekin.'));
      return;
    }
    const kayit = (f) => (f.kayit && typeof f.kayit === 'object' && !Array.isArray(f.kayit) ? f.kayit : {});
    const toplam = fisler.reduce((t, f) => t + (sayiMi(kayit(f).toplam) ? kayit(f).toplam : 0), 0);
    const satirlar = fisler.map((f) => {
      const k = kayit(f);
      const kesik = (sinif, metin) => h('td', { sinif, title: metin }, metin);
      return {
        veri: f,
        tr: h('tr', h('td', typeof k.tarih === 'string' ? tarihTr(k.tarih) : ''),
          h('td', TUR_ADI[k.belge_turu] || String(k.belge_turu ?? '')),
          kesik('fis-satici', String(k.satici_unvan ?? '')), h('td', String(k.belge_no ?? '')),
          h('td.sag', para(k.toplam)), h('td.sag', para(k.kdv_toplam)), kesik('fis-aciklama', String(k.aciklama ?? ''))),
      };
    });
    const fotoAc = (f) => Api.yolAc(firmaId, f.resim, false).catch((e) => bildir(hataMetni(e), 'hata'));
    const sil = async (secili) => {
      for (const f of secili) {
        try {
          await Api.fisSil(firmaId, f.yol);
        } catch (e) {
          bildir(hataMetni(e), 'hata');
          return;
        }
      }
      bildir('Silindi.', 'tamam');
      listeyiYukle();
    };
    secimliSatirlar(satirlar, {
      ac: (f) => { if (f.resim) fotoAc(f); },
      menu: (secili) => [
        { ad: 'Fotoğrafı aç', pasif: !(secili.length === 1 && secili[0].resim), islev: () => fotoAc(secili[0]) },
        { ayrac: true },
        { ad: 'Sil (' + adetYaz(secili.length) + ' fiş)', islev: () => sil(secili) },
      ],
    });
    liste.append(
      h('div.eylemler.fis-liste-baslik',
        h('b', 'Kayıtlı fişler (' + adetYaz(fisler.length) + ')'), h('span', 'Toplam ' + para(toplam) + ' TL')),
      h('div.tablo-kutu.fis-liste-tablo', h('table',
        h('thead', h('tr', ['Tarih', 'Tür', 'Satıcı', 'Belge no', 'Toplam', 'KDV', 'Açıklama']
          .map((b) => h('th', { sinif: b === 'Toplam' || b === 'KDV' ? 'sag' : null }, b)))),
        h('tbody', satirlar.map((s) => s.tr)))),
      h('p.soluk.tablo-notu', 'Klasör: ' + (cevap.klasor ?? '') + ' — çift tıkla fotoğrafı aç, sağ tıkla sil.'));
  }

  listeyiYukle();
  return { el, temizle: () => { bitti = true; durdur(); } };
}
