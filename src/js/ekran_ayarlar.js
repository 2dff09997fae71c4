// "Ayarlar ve hesap": the office's users, the theme, the update state and
// where the user's data stays.
import { Api, cagri } from './api.js';
import { S, ayarKaydet, temaUygula } from './durum.js';
import { h, ikon, bosalt, modal, bildir, rozet, bekle, sekmeler, tarihTr, alan, hataMetni } from './yardimci.js';

export const SEKMELER = [['buro', 'Büro'], ['gorunum', 'Görünüm'], ['guncelleme', 'Güncelleme'], ['gizlilik', 'Veri ve gizlilik']];
export const ROL = { buro_yoneticisi: 'Büro yöneticisi', uzman: 'Uzman', goruntuleyici: 'Görüntüleyici' };

const hataKutusu = (m) => h('div.hata-kutu', { role: 'alert' }, m);

// The account status does not carry the role: take it from the status when a
// later program gives it, else from the signed-in user's own row of the list.
function rolum(kullanicilar) {
  if (S.hesap && typeof S.hesap.rol === 'string') return S.hesap.rol;
  const ben = S.hesap && S.hesap.kullanici;
  const satir = ben ? kullanicilar.find((k) => k && k.id === ben) : null;
  return satir ? satir.rol : '';
}

export function katilimTarihi(t) {
  if (t === null || t === undefined || t === '') return '';
  const s = String(t);
  return /^\d{4}-\d{2}-\d{2}/.test(s) ? tarihTr(s.slice(0, 10)) : s;
}

let govde = null;

export function ciz(kap) {
  govde = h('div.sekme-govde.ayar-govde');
  kap.append(h('div.baslik-satiri', h('div', h('h1', 'Ayarlar ve hesap'))),
    sekmeler(SEKMELER, 'buro', (k) => sekmeDegis(k)), govde);
  sekmeDegis('buro');
}

export function sekmeDegis(anahtar) {
  if (!govde) return;
  bosalt(govde);
  const ciziciler = { buro, gorunum, guncelleme, gizlilik: hakkinda };
  (ciziciler[anahtar] || buro)(govde);
}

const kart = (baslik, ...ic) => h('section.kart', h('div.kart-baslik', h('h2', baslik)), ic);

async function buro(yer) {
  const bekleyen = bekle('Yükleniyor…');
  yer.append(bekleyen);
  let liste;
  try {
    liste = await Api.sunucu('kullanici_listesi');
  } catch (e) {
    bekleyen.replaceWith(hataKutusu(hataMetni(e)));
    return;
  }
  const kullanicilar = Array.isArray(liste) ? liste : [];
  const yonetici = rolum(kullanicilar) === 'buro_yoneticisi';
  const satirlar = kullanicilar.map((k) => h('tr',
    h('td', h('b', k.ad ?? '')),
    h('td', Object.hasOwn(ROL, k.rol) ? ROL[k.rol] : String(k.rol ?? '')),
    h('td', k.aktif === true ? rozet('Aktif', 'tamam') : rozet('Kapalı', 'bekliyor')),
    h('td.num.soluk', katilimTarihi(k.olusturma)),
    h('td.sag', yonetici && h('button.btn.kucuk', { type: 'button', onclick: () => duzenle(k) }, 'Düzenle'))));
  bekleyen.replaceWith(h('section.kart',
    h('div.kart-baslik', h('h2', 'Kullanıcılar'),
      yonetici && h('button.btn.ana.sagda', { type: 'button', onclick: () => davetEt() },
        ikon('arti'), ' Kullanıcı davet et')),
    h('div.tablo-kutu', h('table',
      h('thead', h('tr', ['Ad', 'Rol', 'Durum', 'Katılım', ''].map((b) => h('th', b)))),
      h('tbody', satirlar)))));
}

// Why an address cannot be invited, or '' when it can: one "@" with a name
// before it and a domain with a dot after it, no blanks.
export function epostaDenetimi(metin) {
  const e = String(metin ?? '').trim();
  if (!e) return 'E-posta adresini yazın.';
  if (!/^[^\s@]+@[^\s@]+\.[^\s@.]+$/.test(e) || /\.\.|@\.|\.@/.test(e)) return 'Geçerli bir e-posta girin.';
  return '';
}

async function davetEt() {
  // A plain text field: the web view's own check of an e-mail field speaks
  // the system's language and shows even on hover; the dialog checks itself.
  const eposta = h('input', { type: 'text', inputmode: 'email', autocomplete: 'off', spellcheck: 'false',
    placeholder: 'ornek@buro.com.tr', name: 'eposta' });
  eposta.addEventListener('input', () => eposta.removeAttribute('aria-invalid'));
  const rol = h('select', { name: 'rol' },
    h('option', { value: 'uzman' }, 'Uzman (firma ekleyebilir, belge üretir)'),
    h('option', { value: 'goruntuleyici' }, 'Görüntüleyici (yalnızca görür)'));
  let kod = '';
  const sonuc = await modal({
    baslik: 'Kullanıcı davet et',
    govde: h('div.pencere-alanlari',
      alan('E-posta', eposta, 'Kişi bu e-posta adresiyle hesap açıp davet kodunu girecek.'), alan('Rol', rol)),
    dugmeler: [
      { ad: 'Vazgeç', deger: null },
      { ad: 'Davet kodu üret', ana: true, deger: true, calistir: async () => {
        const yanlis = epostaDenetimi(eposta.value);
        if (yanlis) {
          eposta.setAttribute('aria-invalid', 'true');
          eposta.focus();
          throw new Error(yanlis);
        }
        const c = await Api.sunucu('davet_olustur', { p_eposta: eposta.value.trim(), p_rol: rol.value });
        kod = c === null || c === undefined ? '' : String(c);
      } },
    ],
  });
  if (sonuc !== true || !kod) return;
  const adres = eposta.value.trim();
  await modal({
    baslik: 'Davet kodu hazır',
    govde: h('div.pencere-alanlari',
      h('p', adres + ' adresine bu kodu iletin. Kod 7 gün geçerlidir ve yalnızca bu e-posta ile kullanılabilir. ' +
        'Güvenlik için yeniden gösterilmez.'),
      h('div.kart.davet-kodu', kod)),
    dugmeler: [
      { ad: 'Kopyala', calistir: async () => {
        try { await navigator.clipboard.writeText(kod); } catch (_) { /* the code stays on screen */ }
        bildir('Kod kopyalandı.', 'tamam');
        return false;
      } },
      { ad: 'Tamam', ana: true },
    ],
  });
}

async function duzenle(k) {
  const rol = h('select', { name: 'rol' }, Object.entries(ROL).map(([v, e]) => h('option', { value: v }, e)));
  rol.value = k.rol;
  const aktif = h('input', { type: 'checkbox', name: 'aktif' });
  aktif.checked = k.aktif === true;
  const sonuc = await modal({
    baslik: String(k.ad ?? ''),
    govde: h('div.pencere-alanlari',
      alan('Rol', rol), h('label.onay-kutu', aktif, h('span', 'Hesap aktif'))),
    dugmeler: [
      { ad: 'Vazgeç', deger: null },
      { ad: 'Kaydet', ana: true, deger: true, calistir: () =>
        Api.sunucu('kullanici_guncelle', { p_profil: k.id, p_rol: rol.value, p_aktif: aktif.checked }).then(() => true) },
    ],
  });
  if (sonuc !== true) return;
  bildir('Kullanıcı güncellendi.', 'tamam');
  sekmeDegis('buro');
}

const TEMALAR = [
  ['sistem', 'Sistem ayarını izle', 'Sistem koyu moddayken koyu, açıkken açık', null],
  ['acik', 'Açık', 'Her zaman açık tema', 'acik'],
  ['koyu', 'Koyu', 'Her zaman koyu tema', 'koyu'],
];

function gorunum(yer) {
  const simdiki = S.ayar.tema === 'acik' || S.ayar.tema === 'koyu' ? S.ayar.tema : 'sistem';
  const secenekler = TEMALAR.map(([anahtar, baslik, aciklama, deger]) => {
    const r = h('input', { type: 'radio', name: 'tema', value: anahtar });
    r.checked = anahtar === simdiki;
    r.addEventListener('change', () => {
      if (!r.checked) return;
      ayarKaydet({ tema: deger });
      temaUygula(deger);
    });
    return h('label.onay-kutu.tema-secenegi',
      r, h('span', h('b', baslik), h('div.soluk', aciklama)));
  });
  yer.append(kart('Görünüm', h('p.soluk', 'Varsayılan olarak bilgisayarınızın açık/koyu ayarı izlenir.'),
    h('div.tema-secenekleri', { role: 'radiogroup', 'aria-label': 'Tema' }, secenekler)));
}

export function asamaMetni(g) {
  switch (g && g.asama) {
    case 'bos': return 'Uygulama güncel.';
    case 'denetleniyor': return 'Denetleniyor…';
    case 'indiriliyor': return 'Yeni sürüm indiriliyor…';
    case 'hazir': return 'Sürüm ' + g.hedef_surum + ' kuruluma hazır.';
    case 'kuruluyor': return 'Kuruluyor…';
    case 'hata': return 'Hata: ' + (g.hata ?? '');
    default: return '—';
  }
}

function guncelleme(yer) {
  const g = S.guncelleme;
  const dugme = h('button.btn', { type: 'button' }, ikon('guncelle'), ' Şimdi denetle');
  dugme.addEventListener('click', async () => {
    const eski = [...dugme.childNodes];
    dugme.disabled = true;
    dugme.replaceChildren(h('span.donen', { 'aria-hidden': 'true' }), ' Çalışıyor…');
    try {
      S.guncelleme = await Api.guncellemeDenetle();
      sekmeDegis('guncelleme');
    } catch (e) {
      bildir(hataMetni(e), 'hata');
      dugme.replaceChildren(...eski);
      dugme.disabled = false;
    }
  });
  yer.append(kart('Güncelleme',
    h('dl.surum-bilgisi',
      h('dt.soluk', 'Kurulu sürüm'), h('dd', (g && g.mevcut_surum) || '—'),
      h('dt.soluk', 'Durum'), h('dd', asamaMetni(g))),
    h('p.soluk.guncelleme-notu', 'Uygulama açıkken güncellemeler düzenli denetlenir. Kurulum öncesi ' +
      'çalışma verileriniz otomatik yedeklenir; oturumunuz korunur.'),
    h('div', dugme)));
}

// The data folder is the parent of the log folder.
async function veriKlasoru() {
  try {
    const g = await cagri('gunluk_klasoru');
    const t = String(g || '').replace(/[\\/]+$/, '');
    const i = Math.max(t.lastIndexOf('/'), t.lastIndexOf('\\'));
    return i > 0 ? t.slice(0, i) : t;
  } catch (_) {
    return '';
  }
}

function hakkinda(yer) {
  const klasor = h('span', 'uygulamanın veri');
  const k = kart('Veri ve gizlilik', h('ul.liste',
    h('li', h('b', 'Faturalarınız ve defterleriniz bu bilgisayarda kalır.'),
      h('div.soluk', 'XML fatura, e-Defter ve beyanname PDF’leri hiçbir zaman sunucuya gönderilmez.')),
    h('li', h('b', 'Çalışma verileriniz'),
      h('div.soluk', 'Firma ayarları ve oturum bilgisi ', klasor,
        ' klasöründe tutulur; güncelleme öncesi otomatik yedeklenir.'))));
  yer.append(k);
  veriKlasoru().then((y) => { if (y) klasor.textContent = y; });
}
