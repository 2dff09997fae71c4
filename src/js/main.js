// The shell: opens the interface where the account stands (sign-in, office
// set-up or the application), owns the side panel, switches the screens and
// keeps the settings and the session saved.
import { Api, dinle } from './api.js';
import {
  S, ayarKaydet, temaUygula, temaEtiketi, firmaSec, donemSec, firmalariYukle, vknMaske, ayrilabilirMi,
  kaydedilmemisVar,
} from './durum.js';
import {
  h, bosalt, ikon, logo, modal, bildir, bosEkran, bekle, AYLAR, hataMetni, betikHatasiMi, katman, odakBosta,
  ekranaOdaklan,
} from './yardimci.js';
import { dinlemeyiBaslat, ekranHatasi, geriBildirimPenceresi } from './gunluk.js';

// Every screen in menu order. A screen plugs in with one line here: its
// module loader. Until then (`yukle` null) its entry opens a notice that the
// screen is not in this version.
export const EKRANLAR = [
  { id: 'iade', ad: 'İade çalışması', ikon: 'iade', yukle: () => import('./ekran_iade.js') },
  { id: 'belgeler', ad: 'Belgeler', ikon: 'klasor', yukle: () => import('./ekran_belgeler.js') },
  { id: 'faturalar', ad: 'Faturalar', ikon: 'fatura', yukle: () => import('./ekran_faturalar.js') },
  { id: 'mutabakat', ad: 'e-Defter mutabakatı', ikon: 'defter', yukle: () => import('./ekran_mutabakat.js') },
  { id: 'beyanname', ad: 'Beyannameler', ikon: 'beyanname', yukle: () => import('./ekran_beyanname.js') },
  { id: 'kit', ad: 'Karşıt inceleme', ikon: 'kit', yukle: () => import('./ekran_kit.js') },
  { id: 'plan', ad: 'Yıllık iade planı', ikon: 'plan', yukle: () => import('./ekran_plan.js') },
  { id: 'firmalar', ad: 'Firmalar', ikon: 'firma', yukle: () => import('./ekran_firmalar.js') },
];
export const AYARLAR_EKRANI = {
  id: 'ayarlar', ad: 'Ayarlar ve hesap', ikon: 'ayar', yukle: () => import('./ekran_ayarlar.js'),
};
// The sign-in screens and the office set-up live in a module of their own.
const girisModulu = () => import('./ekran_giris.js');

export const OTURUM_ARALIGI = 30000;

const ekranBul = (id) => (id === 'ayarlar' ? AYARLAR_EKRANI : EKRANLAR.find((e) => e.id === id));
const gecerliEkran = (id) => typeof id === 'string' && !!ekranBul(id);

let temizlik = null;
let surumMetni = '';

function temizle() {
  const t = temizlik;
  temizlik = null;
  if (typeof t === 'function') {
    try { t(); } catch (e) { console.error(e); }
  }
}

const kok = () => document.getElementById('kok');
const icerik = () => document.getElementById('icerik');

// ---- Context given to every screen ----------------------------------------

function baglam() {
  return { S, git, yenileDurum, firmaSecici, donemSecici, cikis, hesapGuncelle, firmaSec, ayarKaydet, temaUygula,
    donemSec };
}

// ---- Opening and routing ----------------------------------------------------

function acilisCiz() {
  bosalt(kok()).append(h('div.acilis', logo(40), h('span.donen', { 'aria-hidden': 'true' })));
}

async function ac() {
  acilisCiz();
  try {
    const a = await Api.ayarOku();
    S.ayar = a && typeof a === 'object' && !Array.isArray(a) ? a : {};
  } catch (_) {
    S.ayar = {};
  }
  temaUygula(S.ayar.tema);
  if (S.ayar.yil) {
    S.yil = Number(S.ayar.yil);
    if (S.ayar.ay) S.ay = Number(S.ayar.ay);
  }
  try {
    const g = await Api.guncellemeDurumu();
    surumMetni = g && typeof g.mevcut_surum === 'string' ? g.mevcut_surum : '';
  } catch (_) {
    surumMetni = '';
  }
  try {
    S.hesap = await Api.hesapBaslat();
  } catch (e) {
    S.hesap = { giris: false, mesaj: hataMetni(e) };
  }
  await yonlendir();
}

export async function yonlendir() {
  temizle();
  if (!S.hesap || !S.hesap.giris) {
    await girisCiz('girisEkrani', { surum: surumMetni, bitti: hesapGuncelle, mesaj: (S.hesap && S.hesap.mesaj) || '' });
    return;
  }
  if (!S.hesap.profil_var) {
    await girisCiz('buroKurulumu', { surum: surumMetni, eposta: S.hesap.eposta || '', bitti: hesapGuncelle, cikis });
    return;
  }
  await firmalariYukle();
  uygulamaKur();
}

async function girisCiz(islev, secenek) {
  const k = kok();
  let m = null;
  try {
    m = await girisModulu();
  } catch (_) {
    m = null;
  }
  if (m && typeof m[islev] === 'function') {
    await m[islev](k, secenek);
    return;
  }
  // Without the sign-in module the page still says where it stands.
  bosalt(k).append(h('div.acilis', logo(40),
    bosEkran(islev === 'girisEkrani' ? 'Oturum açılmadı' : 'Büro kurulmadı',
      (S.hesap && S.hesap.mesaj) || 'Giriş ekranı bu sürümde yok.'),
    surumMetni && h('span.soluk', 'Sürüm ' + surumMetni)));
}

export async function hesapGuncelle() {
  S.hesap = await Api.hesapDurumu();
  await yonlendir();
}

// Leaving a form with unsaved edits asks first and "Vazgeç" stays where it
// is; with nothing to save `is` runs at once, in the same turn, so a switch
// asked for later still starts later.
function ayrilinca(is) {
  if (!kaydedilmemisVar()) return is();
  return ayrilabilirMi().then((olur) => (olur ? is() : undefined));
}

export function cikis() {
  return ayrilinca(async () => {
    try { await Api.cikisYap(); } catch (_) { /* signed out here whatever the program says */ }
    S.hesap = { giris: false };
    S.firma = null;
    S.firmalar = [];
    await yonlendir();
  });
}

// ---- Layout -------------------------------------------------------------------

export function basHarfler(eposta) {
  const e = String(eposta || '');
  if (!e) return '?';
  const ilk = Array.from(e)[0].toLocaleUpperCase('tr-TR');
  const yerel = e.split('@')[0];
  const parcalar = yerel.split(/[.\-_]/);
  const ikinci = parcalar.length > 1 && parcalar[1] ? Array.from(parcalar[1])[0].toLocaleUpperCase('tr-TR') : '';
  return ilk + ikinci;
}

function temaDegistir() {
  const t = S.ayar.tema;
  if (t === undefined || t === null) ayarKaydet({ tema: 'acik' });
  else if (t === 'acik') ayarKaydet({ tema: 'koyu' });
  else if (t === 'koyu') ayarKaydet({ tema: null });
  else {
    delete S.ayar.tema;
    ayarKaydet({});
  }
  temaUygula(S.ayar.tema);
}

function firmaDugmesiCiz() {
  const d = document.getElementById('firma-dugme');
  if (!d) return;
  d.replaceChildren(
    h('span.firma-sec-metin',
      h('span.etiket', S.firma ? 'Çalışılan firma' : ''),
      h('span.unvan', S.firma ? S.firma.unvan : 'Firma seçin')),
    ikon('sec', 16));
  d.classList.add('yatay');
}

function menuCiz() {
  const nav = document.querySelector('nav.menu');
  if (!nav) return;
  const baglanti = (e) => {
    const acik = S.ekran === e.id;
    return h('a', { href: '#', 'data-ekran': e.id, sinif: acik ? 'aktif' : null,
      'aria-current': acik && e.id !== 'ayarlar' ? 'page' : null,
      onclick: (ev) => { ev.preventDefault(); git(e.id); } }, ikon(e.ikon), h('span', e.ad));
  };
  nav.replaceChildren(...EKRANLAR.map(baglanti), h('div.ayrac', { role: 'separator' }), baglanti(AYARLAR_EKRANI));
}

function uygulamaKur() {
  const eposta = (S.hesap && S.hesap.eposta) || '';
  const temaDugme = h('button.btn.kucuk#tema-dugme', { type: 'button', title: 'Tema: sistem / açık / koyu' },
    temaEtiketi(S.ayar.tema));
  temaDugme.addEventListener('click', () => temaDegistir());
  const yan = h('aside.yan',
    h('div.marka', logo(28), h('span', 'Orvanta')),
    h('button.firma-sec#firma-dugme', { type: 'button', onclick: () => firmaSecici() }),
    h('nav.menu', { 'aria-label': 'Ana menü' }),
    h('div.yan-alt',
      S.hesap && S.hesap.cevrimici === false && h('div.soluk', 'Çevrimdışı mod'),
      h('button.btn.hayalet', { type: 'button', 'aria-label': 'Ayarlar ve hesap', onclick: () => git('ayarlar'),
        sinif: 'hesap-dugmesi' },
      h('span.avatar', basHarfler(eposta)),
      h('span.hesap-metni',
        h('b', 'Hesabım'), h('span.soluk.hesap-eposta', eposta))),
      h('button.btn.kucuk.hayalet', { type: 'button', title: 'Hata bildir, öneri ya da soru gönder',
        onclick: () => geriBildirimPenceresi() }, '✎ Geri bildirim'),
      h('div.yan-araclar', temaDugme,
        h('button.btn.kucuk', { type: 'button', title: 'Oturumu kapat', onclick: () => cikis() },
          ikon('cikis', 16), ' Çıkış'))));
  const ana = h('div.ana-alan', h('div#banner-yeri'), h('main.icerik#icerik', { tabindex: '-1' }));
  bosalt(kok()).append(h('div.uygulama', yan, ana));
  firmaDugmesiCiz();
  menuCiz();
  bannerCiz();
  git(gecerliEkran(S.ayar.ekran) ? S.ayar.ekran : 'iade');
}

// ---- Screens ------------------------------------------------------------------

// A later switch wins, also one to the same screen.
let gecisNo = 0;

export function git(id) {
  return ayrilinca(() => ekranaGec(id));
}

async function ekranaGec(id) {
  const no = ++gecisNo;
  const guncel = () => no === gecisNo && S.ekran === id;
  S.ekran = id;
  ayarKaydet({ ekran: id });
  temizle();
  // A form saved on the way out may have renamed the company.
  firmaDugmesiCiz();
  menuCiz();
  const kap = icerik();
  if (!kap) return;
  bosalt(kap).append(bekle('Yükleniyor…'));
  try {
    const e = ekranBul(id);
    if (!e) throw new Error('Böyle bir ekran yok: ' + id);
    if (!e.yukle) {
      bosalt(kap).append(bosEkran(e.ad, 'Bu ekran bu sürümde henüz kullanılamıyor.'));
      return;
    }
    const m = await e.yukle();
    if (!guncel()) return;
    bosalt(kap);
    const t = await m.ciz(kap, baglam());
    if (guncel() && typeof t === 'function') temizlik = t;
    else if (typeof t === 'function') t();
  } catch (hata) {
    if (!guncel()) return;
    // A fault of the screen's script is reported below; the user reads what to do.
    bosalt(kap).append(bosEkran('Ekran açılamadı', betikHatasiMi(hata)
      ? 'Başka bir ekrana geçip yeniden açmayı deneyin; sürerse programı kapatıp açın.' : hataMetni(hata)));
    ekranHatasi(id, hata);
    console.error(hata);
  }
  // The menu entry, the period's month or the button that led here went with
  // the redraw: the keyboard starts at the new screen, not at the side menu
  // again. A screen that placed the focus itself (a form's first field) keeps it.
  if (guncel() && !document.querySelector('.ortu, .cekmece-ortu') && odakBosta()) ekranaOdaklan(kap);
}

function ekraniYenidenCiz() {
  if (icerik()) git(S.ekran);
}

export async function yenileDurum() {
  await firmalariYukle();
  firmaDugmesiCiz();
  menuCiz();
  ekraniYenidenCiz();
}

// ---- Pickers ------------------------------------------------------------------

export function firmaSecici() {
  const govde = (kapat) => {
    if (!S.firmalar.length) return h('p.soluk', 'Henüz firma eklenmemiş.');
    return h('div.liste.firma-secenekleri', S.firmalar.map((f) =>
      h('button.btn.firma-secenegi', { type: 'button', 'data-firma': f.id,
        onclick: () => {
          kapat(null);
          ayrilinca(() => {
            firmaSec(f);
            firmaDugmesiCiz();
            ekraniYenidenCiz();
          });
        } },
      h('span.firma-secenegi-metin', h('b', f.unvan),
        h('small.soluk', 'VKN ' + vknMaske(f.vkn))),
      S.firma && S.firma.id === f.id && ikon('tik'))));
  };
  return modal({
    baslik: 'Firma seçin',
    govde,
    dugmeler: [
      { ad: 'Firmaları yönet', calistir: () => { git('firmalar'); } },
      { ad: 'Yeni firma', ana: true, calistir: () => ayrilinca(() => {
        S.ayar.firma_ekle_ac = true;
        git('firmalar');
      }) },
    ],
  });
}

export function donemSecici() {
  const simdi = new Date().getFullYear();
  const yillar = [];
  for (let y = simdi - 5; y <= simdi + 2; y++) yillar.push(y);
  const yilSec = h('select', { 'aria-label': 'Yıl' }, yillar.map((y) =>
    h('option', { value: String(y), selected: y === S.yil }, String(y))));
  if (yillar.includes(S.yil)) yilSec.value = String(S.yil);
  const izgara = h('div.ay-izgarasi');
  let kapatF = null;
  const izgaraCiz = () => {
    const yil = Number(yilSec.value);
    izgara.replaceChildren(...AYLAR.map((ad, i) => h('button.btn', {
      type: 'button', sinif: yil === S.yil && i + 1 === S.ay ? 'ana' : null,
      onclick: () => {
        kapatF(null);
        ayrilinca(() => {
          donemSec(yil, i + 1);
          ekraniYenidenCiz();
        });
      },
    }, ad)));
  };
  yilSec.addEventListener('change', izgaraCiz);
  izgaraCiz();
  return modal({
    baslik: 'Dönem seçin',
    govde: (kapat) => { kapatF = kapat; return h('div.pencere-alanlari',
      yilSec, izgara); },
    dugmeler: [{ ad: 'Kapat' }],
  });
}

// ---- Update banner and lock -------------------------------------------------

let kilitSayaci = null;

function kilitMetni(g, kalan) {
  if (typeof kalan === 'number' && kalan > 0) {
    return 'Sürüm ' + g.hedef_surum + ' ' + kalan + ' saniye içinde kurulacak. Çalışmanız ve oturumunuz korunacak.';
  }
  return 'Güncelleme kuruluyor; uygulama yeniden başlayacak. Çalışmanız ve oturumunuz korunacak.';
}

export function bannerCiz() {
  const yer = document.getElementById('banner-yeri');
  if (!yer) return;
  bosalt(yer);
  if (kilitSayaci !== null) { clearInterval(kilitSayaci); kilitSayaci = null; }
  const eski = document.getElementById('kilit');
  if (eski) eski.remove();
  if (S.isSuruyor) {
    yer.append(h('div.banner.uyari', { role: 'status' },
      h('span', 'Pencere kapatılırken süren iş devam ediyor; bitince bu uyarı kalkar.')));
  }
  const g = S.guncelleme;
  if (!g) return;
  if (g.engelle === true && ['hazir', 'kuruluyor', 'indiriliyor'].includes(g.asama)) {
    const metin = h('p');
    // The seconds go down on screen between two status events.
    const baslangic = Date.now();
    const kalanSaniye = () => (typeof g.kalan_saniye === 'number' && g.kalan_saniye > 0
      ? Math.max(0, g.kalan_saniye - Math.floor((Date.now() - baslangic) / 1000)) : 0);
    metin.textContent = kilitMetni(g, kalanSaniye());
    if (kalanSaniye() > 0) {
      kilitSayaci = setInterval(() => { metin.textContent = kilitMetni(g, kalanSaniye()); }, 250);
    }
    const baslikId = 'kilit-baslik';
    // A layer like every dialog: the keyboard cannot reach the screen behind it.
    const kutu = h('div.modal', h('div.modal-bas', h('h2', { id: baslikId }, 'Zorunlu güncelleme')), h('div.modal-govde', metin));
    katman(h('div.ortu#kilit', { role: 'alertdialog', 'aria-modal': 'true', 'aria-labelledby': baslikId }, kutu), kutu);
    return;
  }
  if (g.asama === 'hazir' && g.ertelendi === false) {
    let metin = 'Yeni sürüm ' + g.hedef_surum + ' hazır.';
    if (g.zorunlu === true) metin += ' Bu güncelleme zorunludur' + (g.son_tarih ? ' (son tarih: ' + g.son_tarih + ')' : '') + '.';
    if (g.notlar) metin += ' ' + g.notlar;
    const kur = h('button.btn.ana.kucuk', { type: 'button' }, 'Şimdi kur ve yeniden başlat');
    kur.addEventListener('click', () => Api.guncellemeKur().catch((e) => bildir(hataMetni(e), 'hata')));
    const kapanista = h('button.btn.kucuk', { type: 'button' }, 'Kapatırken kur');
    kapanista.addEventListener('click', () => {
      Api.guncellemeKapanista(true).catch(() => {});
      bildir('Uygulamayı kapatırken kurulacak.', 'tamam');
      bannerCiz();
    });
    const sonra = h('button.btn.hayalet.kucuk', { type: 'button' }, 'Daha sonra');
    sonra.addEventListener('click', () => Api.guncellemeErtele().catch((e) => bildir(hataMetni(e), 'hata')));
    yer.append(h('div.banner', { role: 'status' }, h('span', metin), kur, kapanista, sonra));
  }
}

// ---- Drag and drop ------------------------------------------------------------

let ipucu = null;

function suruklemeOlayi(olay) {
  const tur = olay && olay.type;
  if (tur === 'over' || tur === 'enter') {
    if (S.firma && !ipucu) {
      ipucu = h('div.birak-ipucu',
      h('b.birak-ipucu-metin',
        'Bırakın: belgeler sınıflandırılıp önizlenecek (' + S.firma.unvan + ')'));
      ipucu.id = 'birak-ipucu';
      document.body.append(ipucu);
    }
    return;
  }
  if (ipucu) { ipucu.remove(); ipucu = null; }
  const yollar = olay && Array.isArray(olay.paths) ? olay.paths : [];
  if (tur !== 'drop' || !yollar.length) return;
  if (!S.firma) { bildir('Önce bir firma seçin.', 'hata'); return; }
  ayrilinca(() => {
    S.bekleyenBelge = yollar;
    git('belgeler');
  });
}

// Asked by the desktop window before it closes: true when nothing waits to
// be saved. Otherwise the form asks, and the window is closed from here once
// the edits are saved or dropped; a second request while it asks is the same
// question.
let kapanisSorusu = null;
window.__kapatmadanOnce = () => {
  if (!kaydedilmemisVar()) return true;
  if (!kapanisSorusu) {
    kapanisSorusu = ayrilabilirMi().then((olur) => {
      kapanisSorusu = null;
      if (olur) window.close();
    }, () => { kapanisSorusu = null; });
  }
  return false;
};

// ---- Session ----------------------------------------------------------------

export function oturumuKaydet() {
  const durum = { ekran: S.ekran, firma: S.firma ? S.firma.id : null, yil: S.yil, ay: S.ay,
    kaydedildi: new Date().toISOString() };
  Api.oturumKaydet(durum).catch(() => {});
}

// ---- Page load ----------------------------------------------------------------

function sayfayiKur() {
  dinlemeyiBaslat();
  document.addEventListener('contextmenu', (e) => {
    const t = e.target;
    if (t instanceof Element && (t.closest('input, textarea, [contenteditable=""], [contenteditable="true"]'))) return;
    e.preventDefault();
  });
  document.addEventListener('keydown', (e) => {
    if (e.key === 'F5' || (e.ctrlKey && (e.key === 'r' || e.key === 'R'))) e.preventDefault();
  });
  const k = window.__ORVANTA__;
  if (k && typeof k.onDragDrop === 'function') k.onDragDrop(suruklemeOlayi);
  dinle('kaydet-simdi', () => oturumuKaydet());
  dinle('guncelleme-durumu', (yuk) => { S.guncelleme = yuk; bannerCiz(); });
  dinle('hesap-degisti', (yuk) => {
    const onceden = !!(S.hesap && S.hesap.giris);
    S.hesap = yuk;
    if (onceden && yuk && yuk.giris === false) yonlendir();
  });
  dinle('ilerleme', (yuk) => { if (typeof S.ilerleme === 'function') S.ilerleme(yuk); });
  // A window opened again while the work of a closed one still runs.
  S.isSuruyor = new URLSearchParams(location.search).get('is') === 'suruyor';
  dinle('is-bitti', () => { S.isSuruyor = false; bannerCiz(); });
  setInterval(oturumuKaydet, OTURUM_ARALIGI);
  Api.guncellemeDurumu().then((g) => { S.guncelleme = g; bannerCiz(); }, () => bannerCiz());
  ac();
}

sayfayiKur();
