// Building blocks of every screen: the element builder, Turkish formatting
// and ordering, icons, badges, toasts, dialogs, drawer, tabs, CSV, context
// menu and multi-selectable rows. Data always goes into the page as text.
//
// Pictographs in texts (🙈, ⛔, ⚠, ▲ …) are drawn as inline SVG by the
// element builder: many office PCs and Linux desktops have no font for them
// and would show empty boxes. The character itself stays in the page, unseen,
// so copied text, `textContent` and CSV exports keep it.

import { cagri } from './api.js';
import { tl, tlTutarOku, tarihTr } from './ondalik_tarih.js';

const SVG = 'http://www.w3.org/2000/svg';

// ---- Element builder --------------------------------------------------------

function duzlestir(liste, hedef = []) {
  for (const c of liste) {
    if (c === null || c === undefined || c === false) continue;
    if (Array.isArray(c)) duzlestir(c, hedef);
    else hedef.push(c);
  }
  return hedef;
}

const duzNesne = (x) => x !== null && typeof x === 'object' && !Array.isArray(x) && !(x instanceof Node) &&
  (Object.getPrototypeOf(x) === Object.prototype || Object.getPrototypeOf(x) === null);

// Conditional children must never show "null" or "false".
const asilEkle = Element.prototype.append;
if (!asilEkle.__orvanta) {
  const ekle = function (...cocuklar) {
    return asilEkle.apply(this, duzlestir(cocuklar).map((c) => (c instanceof Node ? c : String(c))));
  };
  ekle.__orvanta = true;
  Element.prototype.append = ekle;
}

const SPEC = /^([A-Za-z0-9]*)((?:[.#][\w-]+)*)$/;

// Elements whose content is text only: their pictographs stay characters.
const YALNIZ_METIN = new Set(['OPTION', 'TEXTAREA', 'TITLE', 'STYLE', 'SCRIPT']);

export function h(spec = '', ozellik, ...cocuklar) {
  const m = SPEC.exec(spec || '');
  if (!m) throw new Error('Geçersiz öğe tanımı: ' + spec);
  const el = document.createElement(m[1] || 'div');
  const simgeler = !YALNIZ_METIN.has(el.tagName);
  for (const p of m[2].match(/[.#][\w-]+/g) || []) {
    if (p[0] === '.') el.classList.add(p.slice(1));
    else el.id = p.slice(1);
  }
  if (duzNesne(ozellik)) {
    for (const [k, v] of Object.entries(ozellik)) {
      if (v === null || v === undefined || v === false) continue;
      if (k.startsWith('on') && typeof v === 'function') el.addEventListener(k.slice(2), v);
      else if (k === 'sinif') el.classList.add(...String(v).split(/\s+/).filter(Boolean));
      else if (k === 'deger') el.value = v;
      else if (v === true) el.setAttribute(k, '');
      else el.setAttribute(k, String(v));
    }
  } else if (ozellik !== undefined) {
    cocuklar.unshift(ozellik);
  }
  el.append(...(simgeler ? duzlestir(cocuklar).map((c) => (typeof c === 'string' ? simgeli(c) : c)) : cocuklar));
  return el;
}

export function bosalt(el) {
  while (el.firstChild) el.removeChild(el.firstChild);
  return el;
}

// ---- Formatting -------------------------------------------------------------

// Money and dates follow one set of rules for every screen.
export { tl, tlTutarOku, tarihTr };

export const AYLAR = ['Ocak', 'Şubat', 'Mart', 'Nisan', 'Mayıs', 'Haziran', 'Temmuz', 'Ağustos', 'Eylül', 'Ekim',
  'Kasım', 'Aralık'];

// Text columns sort in Turkish order: "Cam", "Çelik", "Dere"; "ı" before "i".
export const TR_SIRALAMA = new Intl.Collator('tr');

// Sort keys: numbers as numbers, everything else as Turkish text.
export function siraKarsilastir(a, b) {
  if (typeof a === 'number' && typeof b === 'number') return a < b ? -1 : a > b ? 1 : 0;
  return TR_SIRALAMA.compare(a === null || a === undefined ? '' : String(a), b === null || b === undefined ? '' : String(b));
}

export function sayi(deger) {
  if (deger === '' || deger === null || deger === undefined) return 0;
  return Number(deger);
}

// A count as the user reads it, grouped like the amounts: 20400 → "20.400".
export function adetYaz(n) {
  const t = String(n ?? '');
  return /^-?\d+$/.test(t) ? t.replace(/\B(?=(\d{3})+(?!\d))/g, '.') : t;
}

export function donemAdi(yil, ay) {
  return AYLAR[Number(ay) - 1] + ' ' + yil;
}


export function boyutYaz(bayt) {
  const n = Number(bayt);
  if (n < 1024) return n + ' B';
  if (n < 1048576) return Math.round(n / 1024) + ' KB';
  return (n / 1048576).toFixed(1) + ' MB';
}

export function kisalt(metin, n) {
  if (metin === null || metin === undefined) return '';
  const k = Array.from(String(metin));
  return k.length > n ? k.slice(0, n - 1).join('') + '…' : String(metin);
}

// ---- Levels -----------------------------------------------------------------

export const SEVIYE_ADI = { UYGUN: 'Uygun', BILGI: 'Bilgi', UYARI: 'İnceleyin', HATA: 'Hata' };

export function seviyeSinifi(seviye) {
  switch (seviye) {
    case 'UYGUN': return 'tamam';
    case 'BILGI': return 'bilgi';
    case 'UYARI': return 'dikkat';
    case 'HATA': case 'HATALI': case 'DOSYA YOK': return 'hata';
    default: return 'bekliyor';
  }
}

// ---- Icons and the mark -----------------------------------------------------

export const IKON = {
  iade: 'M3 15V3h12v12H3zM6 7h6M6 10h4',
  kapat: 'M3 3l10 10M13 3L3 13',
  fatura: 'M5 2h6l3 3v11H5zM11 2v3h3',
  arti: 'M8 3v10M3 8h10',
  defter: 'M2 5h6M10 5h6M2 13h6M10 13h6M8 5l2 8M10 5l-2 8',
  ara: 'M7 3a4 4 0 1 0 0 8 4 4 0 0 0 0-8zM10 10l4 4',
  beyanname: 'M4 2h10v14H4zM7 6h4M7 9h4M7 12h2',
  tik: 'M3 8.5l3.5 3.5L13 4.5',
  kit: 'M8 3a5 5 0 1 0 0 10 5 5 0 0 0 0-10zM12 12l4 4',
  uyari: 'M8 2l6.5 11.5h-13zM8 6.5v3.2M8 11.6v.2',
  plan: 'M2 14l4-5 4 3 6-8',
  indir: 'M8 2v8M4.5 7L8 10.5 11.5 7M3 13h10',
  firma: 'M3 16V6l6-4 6 4v10M7 16v-4h4v4',
  kullanici: 'M8 8a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM2.5 14c.6-2.6 2.7-4 5.5-4s4.9 1.4 5.5 4',
  ayar: 'M9 6a3 3 0 1 0 0 6 3 3 0 0 0 0-6zM9 1v2M9 15v2M1 9h2M15 9h2M3.3 3.3l1.4 1.4M13.3 13.3l1.4 1.4M3.3 14.7l1.4-1.4M13.3 4.7l1.4-1.4',
  cikis: 'M6 2H3v12h3M10 5l3 3-3 3M13 8H6',
  klasor: 'M2 4h4l2 2h6v7H2z',
  guncelle: 'M8 2v8M4.5 6.5L8 10l3.5-3.5M3 13h10',
  yenile: 'M13 8a5 5 0 1 1-1.5-3.6M13 2v3h-3',
  sol: 'M10 3L5 8l5 5',
  ac: 'M7 3H3v10h10V9M9 2h5v5M14 2L7 9',
  sec: 'M4 6l4-3 4 3M4 10l4 3 4-3',
};

function svg(ad, oz) {
  const el = document.createElementNS(SVG, ad);
  for (const [k, v] of Object.entries(oz)) el.setAttribute(k, String(v));
  return el;
}

export function ikon(ad, boyut = 18) {
  const kutu = boyut === 16 ? '0 0 16 16' : '0 0 18 18';
  const s = svg('svg', {
    class: 'ikon', width: boyut, height: boyut, viewBox: kutu, 'aria-hidden': 'true', fill: 'none',
    stroke: 'currentColor', 'stroke-width': 1.6, 'stroke-linecap': 'round', 'stroke-linejoin': 'round',
  });
  s.append(svg('path', { d: Object.hasOwn(IKON, ad) ? IKON[ad] : '' }));
  return s;
}

// Pictographs drawn as SVG (16-unit box): strokes, then filled shapes.
export const SIMGELER = {
  '🙈': ['M1.5 8s2.5-4.5 6.5-4.5S14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8zM8 6a2 2 0 1 0 0 4 2 2 0 0 0 0-4zM2.5 2.5l11 11'],
  '⛔': ['M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13zM4.5 8h7'],
  '✓': [IKON.tik],
  '✔': [IKON.tik],
  '⚠': [IKON.uyari],
  'ℹ': ['M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13zM8 7.2v4M8 4.8v.2'],
  '✎': ['M11 2.5l2.5 2.5L6 12.5 3 13l.5-3zM9.5 4l2.5 2.5'],
  '☀': ['M8 5.2a2.8 2.8 0 1 0 0 5.6 2.8 2.8 0 0 0 0-5.6zM8 1v1.6M8 13.4V15M1 8h1.6M13.4 8H15M3 3l1.1 1.1M11.9 11.9L13 13M3 13l1.1-1.1M11.9 4.1L13 3'],
  '☾': ['M13 10.2A5.6 5.6 0 0 1 5.8 3a5.6 5.6 0 1 0 7.2 7.2z'],
  '◐': ['M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13z', 'M8 1.5a6.5 6.5 0 0 0 0 13z'],
  '▲': [null, 'M8 4l5 7.5H3z'],
  '▼': [null, 'M3 4.5h10L8 12z'],
  '◄': [null, 'M3.5 8L11 3v10z'],
  '↩': ['M6 3.5L2.5 7 6 10.5M2.5 7H10a3.2 3.2 0 0 1 0 6.4H8'],
  '≠': ['M3 6h10M3 10h10M10.5 2.5l-5 11'],
};
// A variation selector after a pictograph belongs to it.
const SIMGE_DESENI = new RegExp('(' + Object.keys(SIMGELER).join('|') + ')\uFE0F?', 'gu');

export function simge(karakter, metin = karakter) {
  const yol = SIMGELER[karakter];
  const s = svg('svg', {
    class: 'simge-cizim', viewBox: '0 0 16 16', 'aria-hidden': 'true', fill: 'none', stroke: 'currentColor',
    'stroke-width': 1.6, 'stroke-linecap': 'round', 'stroke-linejoin': 'round',
  });
  if (yol && yol[0]) s.append(svg('path', { d: yol[0] }));
  if (yol && yol[1]) s.append(svg('path', { d: yol[1], fill: 'currentColor', stroke: 'none' }));
  // The character keeps the place in the text flow, unseen; the drawing lies over it.
  const k = document.createElement('span');
  k.className = 'simge-k';
  k.textContent = metin;
  const kap = document.createElement('span');
  kap.className = 'simge';
  kap.append(k, s);
  return kap;
}

// A text as nodes: its pictographs drawn (`simge`), the rest unchanged; a
// text without any comes back as itself.
export function simgeli(metin) {
  const t = String(metin);
  const parcalar = [];
  let son = 0;
  for (const m of t.matchAll(SIMGE_DESENI)) {
    if (m.index > son) parcalar.push(t.slice(son, m.index));
    parcalar.push(simge(m[1], m[0]));
    son = m.index + m[0].length;
  }
  if (son === 0) return t;
  if (son < t.length) parcalar.push(t.slice(son));
  return parcalar;
}

// Replaces an element's content by a text with its pictographs drawn.
export function metinYaz(el, metin) {
  el.replaceChildren(...[simgeli(metin)].flat());
  return el;
}

// A sortable column head's order for assistive technology: 1 ascending, -1
// descending, 0 not the sorted column.
export function siraDurumu(th, yon) {
  th.setAttribute('aria-sort', yon === 1 ? 'ascending' : yon === -1 ? 'descending' : 'none');
  return th;
}

export function logo(boyut = 28, ters = false) {
  // Its colours are the style sheet's; reversed, it sits on the sign-in page's dark half.
  const s = svg('svg', { class: ters ? 'logo ters' : 'logo', width: boyut, height: boyut, viewBox: '0 0 28 28',
    'aria-hidden': 'true' });
  const kare = svg('rect', { class: 'logo-kare', x: 1, y: 1, width: 26, height: 26, rx: 6, ry: 6 });
  const g = svg('g', { class: 'logo-cizgi', 'stroke-width': 2, 'stroke-linecap': 'round', fill: 'none' });
  g.append(svg('path', { d: 'M8 9H20M8 14H20M8 19H15' }));
  const nokta = svg('circle', { class: 'logo-nokta', cx: 20, cy: 19, r: 2 });
  s.append(kare, g, nokta);
  return s;
}

export function rozet(metin, sinif) {
  return h('span.rozet', { sinif: 'r-' + sinif }, metin);
}

export function durum(metin, sinif) {
  return h('span.durum', { sinif: 'd-' + sinif }, h('span.nokta', { 'aria-hidden': 'true' }), metin);
}

// ---- Toasts -----------------------------------------------------------------

function toastAlani() {
  let a = document.getElementById('toast-alani');
  if (!a) {
    a = h('div#toast-alani', { role: 'status', 'aria-live': 'polite' });
    document.body.append(a);
  }
  return a;
}

export function bildir(metin, tur, sure = tur === 'hata' ? 9000 : 4500) {
  const t = h('div.toast', { sinif: tur === 'hata' || tur === 'tamam' ? tur : null }, metin);
  toastAlani().append(t);
  setTimeout(() => t.remove(), sure);
  return t;
}

// ---- Failure texts -----------------------------------------------------------

// What a failure says on screen. The program's answers and the screens' own
// checks fail with Turkish texts (plain errors or texts); a fault of a script
// (TypeError, RangeError, a browser call refused) carries the browser's own
// English words, which never reach a screen: the user reads what to do, and
// the fault goes to the page's error handler, which logs and reports it.
export const BEKLENMEYEN_HATA = 'Beklenmeyen bir hata oluştu; işlemi yeniden deneyin. Sürerse programı kapatıp açın.';
export const betikHatasiMi = (e) => (e instanceof Error && e.constructor !== Error) || e instanceof DOMException;
export function hataMetni(e, yedek = BEKLENMEYEN_HATA) {
  if (typeof e === 'string') return e || yedek;
  if (e instanceof Error && !betikHatasiMi(e) && e.message) return e.message;
  if (betikHatasiMi(e)) window.dispatchEvent(new ErrorEvent('error', { error: e, message: String(e.message || e.name) }));
  return yedek;
}

// ---- Dialogs ----------------------------------------------------------------

export function hataGoster(kap, hata) {
  for (const c of [...kap.children]) if (c.classList.contains('hata-kutu') && c.dataset.hataGoster) c.remove();
  const kutu = h('div.hata-kutu', { role: 'alert', 'data-hata-goster': '1' }, hataMetni(hata));
  kap.prepend(kutu);
  return kutu;
}

let modalSira = 0;

// Open dialogs and drawers, the top one last. The top layer holds the
// keyboard: focus starts inside it, Tab cycles within it and, when it closes,
// goes back where it came from, so a key meant for the layer never reaches
// the screen behind it (an Enter on the row that opened it, say).
const katmanlar = [];
const enUstte = (el) => katmanlar.length > 0 && katmanlar[katmanlar.length - 1].ortu === el;

const ODAKLANABILIR = 'a[href], button, input, select, textarea, [tabindex]';
const odaklanabilir = (el) => !el.disabled && el.tabIndex >= 0 && !(el.type === 'hidden') &&
  el.getClientRects().length > 0 && !el.closest('[hidden], [inert]');
const odakAdaylari = (kutu) => [...kutu.querySelectorAll(ODAKLANABILIR)].filter(odaklanabilir);

// The layer's first field, else its main button, else the box itself.
function ilkOdak(kutu, anaDugme) {
  const alan = [...kutu.querySelectorAll('input, select, textarea')].find(odaklanabilir);
  if (alan) return alan;
  if (anaDugme && odaklanabilir(anaDugme)) return anaDugme;
  return kutu;
}

// Whether the keyboard has lost its place: the focus on the page itself, as
// it is left when the focused element was removed (a screen redrawn, a
// dialog closed whose opener is gone) or disabled while it works.
export const odakBosta = () => !document.activeElement || document.activeElement === document.body ||
  !document.activeElement.isConnected;

// Puts the keyboard at the start of a screen: its heading, which a screen
// reader reads first and from which Tab reaches the first control; without
// one, the first control itself.
export function ekranaOdaklan(kap = document.getElementById('icerik')) {
  if (!kap || !kap.isConnected) return false;
  const baslik = kap.querySelector('h1');
  if (baslik && baslik.getClientRects().length > 0) {
    if (!baslik.hasAttribute('tabindex')) baslik.tabIndex = -1;
    baslik.focus({ preventScroll: true });
    return true;
  }
  const ilk = odakAdaylari(kap)[0];
  if (ilk) ilk.focus({ preventScroll: true });
  return !!ilk;
}

// A layer taken out of the page by its owner (the update lock is) leaves the list here.
function katmanlariTemizle() {
  for (let i = katmanlar.length - 1; i >= 0; i--) if (!katmanlar[i].ortu.isConnected) katmanlar.splice(i, 1);
}

function katmanAc(ortu, kutu, anaDugme) {
  katmanlariTemizle();
  const onceki = document.activeElement;
  kutu.tabIndex = -1;
  katmanlar.push({ ortu, kutu });
  document.body.append(ortu);
  ilkOdak(kutu, anaDugme).focus();
  return () => {
    const i = katmanlar.findIndex((k) => k.ortu === ortu);
    if (i < 0) return false;
    katmanlar.splice(i, 1);
    const icindeydi = ortu.contains(document.activeElement);
    ortu.remove();
    const ust = katmanlar[katmanlar.length - 1];
    if (icindeydi || odakBosta()) {
      if (onceki && onceki.isConnected && onceki !== document.body && (!ust || ust.kutu.contains(onceki))) {
        onceki.focus({ preventScroll: true });
      } else if (ust) {
        ilkOdak(ust.kutu).focus();
      } else {
        // The opener went with a redraw: the screen's start, not the page.
        ekranaOdaklan();
      }
    }
    return true;
  };
}

// Toasts and the context menu sit outside every layer and may take focus.
const katmanDisi = (el) => el instanceof Element && !!el.closest('#toast-alani, .baglam-menu');

// A layer without a dialog's buttons (the update lock), on `ortu` with its box `kutu`: appended to the
// page, it holds the keyboard until it leaves the page; gives the function that closes it.
export function katman(ortu, kutu) {
  return katmanAc(ortu, kutu, null);
}

document.addEventListener('keydown', (e) => {
  katmanlariTemizle();
  const ust = katmanlar[katmanlar.length - 1];
  if (!ust || e.key !== 'Tab' || katmanDisi(e.target)) return;
  const adaylar = odakAdaylari(ust.kutu);
  const simdi = document.activeElement;
  e.preventDefault();
  if (!adaylar.length) { ust.kutu.focus(); return; }
  const i = adaylar.indexOf(simdi);
  const sonraki = i < 0 ? (e.shiftKey ? adaylar.length - 1 : 0)
    : (i + (e.shiftKey ? -1 : 1) + adaylar.length) % adaylar.length;
  adaylar[sonraki].focus();
}, true);

document.addEventListener('focusin', (e) => {
  katmanlariTemizle();
  const ust = katmanlar[katmanlar.length - 1];
  if (!ust || ust.kutu.contains(e.target) || katmanDisi(e.target)) return;
  ilkOdak(ust.kutu).focus();
});

// Enter in a one-line field presses the dialog's main button, as in a form.
const TEK_SATIR_DISI = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'file', 'range', 'color']);
const tekSatirliAlan = (el) => el instanceof HTMLInputElement && !TEK_SATIR_DISI.has(el.type);

export function modal({ baslik, govde, dugmeler, genis = false, kapatilabilir = true }) {
  return new Promise((coz) => {
    const baslikId = 'modal-baslik-' + ++modalSira;
    let katmanKapat = null;
    const ortu = h('div.ortu');
    const kapat = (deger = null) => {
      if (!katmanKapat) return;
      document.removeEventListener('keydown', tus, true);
      katmanKapat();
      katmanKapat = null;
      coz(deger);
    };
    const tus = (e) => {
      if (e.key === 'Escape' && kapatilabilir && enUstte(ortu)) { e.stopPropagation(); kapat(null); }
    };
    const govdeEl = h('div.modal-govde');
    govdeEl.append(typeof govde === 'function' ? govde(kapat) : govde);
    let anaDugme = null;
    const alt = dugmeler && dugmeler.length ? h('div.modal-alt') : null;
    for (const d of dugmeler || []) {
      const b = h('button.btn', { type: 'button', sinif: [d.ana && 'ana', d.tehlike && 'tehlike'].filter(Boolean).join(' ') },
        d.ad);
      if (d.ana && !anaDugme) anaDugme = b;
      b.addEventListener('click', async () => {
        if (!d.calistir) return kapat(d.deger === undefined ? null : d.deger);
        b.disabled = true;
        try {
          const r = await d.calistir(govdeEl);
          if (r !== false) kapat(d.deger === undefined ? true : d.deger);
        } catch (e) {
          hataGoster(govdeEl, e);
        } finally {
          b.disabled = false;
        }
      });
      alt.append(b);
    }
    const kutu = h('div.modal', { sinif: genis ? 'genis' : null, role: 'dialog', 'aria-modal': 'true',
      'aria-labelledby': baslikId },
    h('div.modal-bas', h('h2', { id: baslikId }, baslik),
      kapatilabilir && h('button.btn.hayalet.kucuk', { type: 'button', 'aria-label': 'Kapat', onclick: () => kapat(null) },
        ikon('kapat', 16))),
    govdeEl, alt);
    kutu.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing || !anaDugme || !tekSatirliAlan(e.target)) return;
      e.preventDefault();
      if (!anaDugme.disabled) anaDugme.click();
    });
    ortu.append(kutu);
    if (kapatilabilir) ortu.addEventListener('mousedown', (e) => { if (e.target === ortu) kapat(null); });
    document.addEventListener('keydown', tus, true);
    katmanKapat = katmanAc(ortu, kutu, anaDugme);
  });
}

export function onay(baslik, metin, { ad = 'Evet', tehlike = false } = {}) {
  return modal({
    baslik,
    govde: h('p', metin),
    dugmeler: [{ ad: 'Vazgeç', deger: false }, { ad, ana: !tehlike, tehlike, deger: true }],
  }).then((r) => r === true);
}

export function cekmece({ baslik, govde, alt }) {
  const ortu = h('div.cekmece-ortu');
  const govdeEl = h('div.cekmece-govde', govde);
  let katmanKapat = null;
  const kapat = () => {
    if (!katmanKapat) return;
    document.removeEventListener('keydown', tus, true);
    katmanKapat();
    katmanKapat = null;
  };
  const tus = (e) => { if (e.key === 'Escape' && enUstte(ortu)) { e.stopPropagation(); kapat(); } };
  const kutu = h('aside.cekmece', { role: 'dialog', 'aria-label': baslik },
    h('div.cekmece-bas', h('div', h('h2', baslik), alt && h('div.alt', alt)),
      h('button.btn.hayalet.kucuk', { type: 'button', 'aria-label': 'Kapat', onclick: kapat }, ikon('kapat', 16))),
    govdeEl);
  ortu.append(kutu);
  ortu.addEventListener('mousedown', (e) => { if (e.target === ortu) kapat(); });
  document.addEventListener('keydown', tus, true);
  katmanKapat = katmanAc(ortu, kutu, null);
  return { kapat, govde: govdeEl };
}

// ---- Waiting, empty views, fields, tabs ------------------------------------

// The button is disabled while its work runs, which takes the focus off it;
// when the work is done and the focus has found no other place, it comes
// back to the button, or to the screen's start when the button has gone.
export async function calistir(dugme, is) {
  const eski = [...dugme.childNodes];
  const eskiPasif = dugme.disabled;
  dugme.disabled = true;
  dugme.replaceChildren(h('span.donen', { 'aria-hidden': 'true' }), ' Çalışıyor…');
  try {
    return await is();
  } catch (e) {
    bildir(hataMetni(e), 'hata');
    return undefined;
  } finally {
    dugme.replaceChildren(...eski);
    dugme.disabled = eskiPasif;
    if (odakBosta() && !katmanlar.some((k) => k.ortu.isConnected)) {
      if (dugme.isConnected && !dugme.disabled) dugme.focus({ preventScroll: true });
      else ekranaOdaklan();
    }
  }
}

// Shows the progress lines of `is` in the `gunluk` box while it runs. Only
// its own receiver is taken back: another screen may have set one meanwhile.
// Lines come in bursts (a run's warnings, thousands at a time): they are
// gathered and written once a frame, each batch a block of its own, so the
// box lays out only what is new; the last ones are written before the answer.
export async function ilerlemeyle(S, gunluk, is) {
  gunluk.hidden = false;
  gunluk.textContent = '';
  let bekleyen = [];
  let kare = 0;
  const yaz = () => {
    kare = 0;
    if (bekleyen.length === 0) return;
    const parca = document.createElement('div');
    parca.className = 'gunluk-parca';
    parca.textContent = bekleyen.join('\n') + '\n';
    gunluk.append(parca);
    bekleyen = [];
    gunluk.scrollTop = gunluk.scrollHeight;
  };
  const alici = (satir) => {
    bekleyen.push(String(satir));
    if (!kare) kare = requestAnimationFrame(yaz);
  };
  S.ilerleme = alici;
  try {
    return await is();
  } finally {
    if (kare) cancelAnimationFrame(kare);
    yaz();
    if (S.ilerleme === alici) S.ilerleme = null;
  }
}

export function bekle(metin = 'Yükleniyor…') {
  return h('div.bekle', h('span.donen', { 'aria-hidden': 'true' }), h('span', metin));
}

export function bosEkran(baslik, aciklama, ...eylemler) {
  const e = duzlestir(eylemler);
  return h('div.bos', h('div.bos-baslik', baslik), aciklama && h('p', aciklama), e.length > 0 && h('div.eylemler', e));
}

// The input folders a result was computed without, as the command names
// them ("[KLASÖR BULUNAMADI] …", "[KLASÖR SEÇİLMEMİŞ] …"); nothing when none.
export function klasorUyarisi(satirlar) {
  if (!Array.isArray(satirlar) || satirlar.length === 0) return null;
  return h('div.dikkat-kutu.eksik-klasorler', { role: 'alert' }, h('strong', 'Klasör bulunamadı'),
    h('ul', satirlar.map((s) => h('li', s))));
}

// What a screen that works on a company shows without one.
export function firmaYokEkrani(git) {
  return bosEkran('Önce bir firma seçin', null,
    h('button.btn.ana', { type: 'button', onclick: () => git('firmalar') }, 'Firmalara git'));
}

export function alan(etiket, girdi, not) {
  return h('label.alan', h('span.alan-ad', etiket), girdi, not && h('span.not', not));
}

export function sekmeler(liste, secili, degisince) {
  const kap = h('div.sekmeler', { role: 'tablist' });
  const dugmeler = liste.map(([anahtar, etiket]) => {
    const b = h('button.sekme', { type: 'button', role: 'tab', 'aria-selected': String(anahtar === secili),
      sinif: anahtar === secili ? 'secili' : null }, etiket);
    b.addEventListener('click', () => {
      for (const d of dugmeler) { d.classList.remove('secili'); d.setAttribute('aria-selected', 'false'); }
      b.classList.add('secili');
      b.setAttribute('aria-selected', 'true');
      if (degisince) degisince(anahtar);
    });
    return b;
  });
  kap.append(dugmeler);
  return kap;
}

// ---- CSV --------------------------------------------------------------------

// Titles come from other people's invoices: a cell that a spreadsheet would
// read as a formula is kept as text.
export function csvHucre(deger) {
  let t = deger === null || deger === undefined ? '' : String(deger);
  if (/^[=+@\t\r]/.test(t) || (t[0] === '-' && !/^-\d[\d.,]*$/.test(t))) t = "'" + t;
  return '"' + t.replace(/"/g, '""') + '"';
}

// A spreadsheet opened in Turkish sums "4260,18" and reads "4260.18" as text,
// and reads a date as day.month.year: amounts (decimal texts) and
// year-month-day dates are written so; anything else stays as it is.
export function csvTutari(deger) {
  if (deger === null || deger === undefined) return '';
  const t = String(deger);
  return /^-?\d+(\.\d+)?$/.test(t) ? t.replace('.', ',') : t;
}

export const csvTarihi = (deger) => (deger === null || deger === undefined ? '' : tarihTr(String(deger)));

export function csvMetni(satirlar) {
  return '\uFEFF' + satirlar.map((s) => s.map(csvHucre).join(';')).join('\r\n');
}

// A list saved for the user: the program writes it to Downloads and names its
// path, which the notice shows with the means to show the file in its folder;
// the notice stays as long as an error's, time enough to press the button.
export async function csvKaydet(firmaId, dosyaAdi, satirlar) {
  let kayit;
  try {
    kayit = await cagri('csv_kaydet', { ad: dosyaAdi, metin: csvMetni(satirlar) });
  } catch (e) {
    bildir(hataMetni(e), 'hata');
    return null;
  }
  const goster = h('button.btn.kucuk', { type: 'button' }, 'Klasörde göster');
  goster.addEventListener('click', () => cagri('yol_ac', { firmaId, yol: kayit.yol, klasordeGoster: true })
    .catch((e) => bildir(hataMetni(e), 'hata')));
  bildir([h('span', kayit.yol + ' kaydedildi.'), ' ', goster], 'tamam', 9000);
  return kayit;
}

export function csvIndir(dosyaAdi, satirlar) {
  const blob = new Blob([csvMetni(satirlar)], { type: 'text/csv;charset=utf-8' });
  const url = URL.createObjectURL(blob);
  const a = h('a', { href: url, download: dosyaAdi, hidden: true });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// ---- Context menu -----------------------------------------------------------

let acikMenu = null;

export function baglamKapat() {
  if (!acikMenu) return;
  const m = acikMenu;
  acikMenu = null;
  m.kaldir();
}

// A menu opened from the keyboard (Shift+F10, the menu key) is worked from it
// too: the focus goes to its first item, arrows, Home, End and Tab move among
// the items, Enter chooses, Escape closes; either way the focus goes back to
// what opened it (the row), so the next key acts there again.
export function baglamMenusu(x, y, ogeler) {
  baglamKapat();
  const acan = document.activeElement instanceof HTMLElement && document.activeElement !== document.body
    ? document.activeElement : null;
  const geriDon = () => { if (acan && acan.isConnected && odakBosta()) acan.focus({ preventScroll: true }); };
  const menu = h('div.baglam-menu', { role: 'menu' });
  for (const o of ogeler || []) {
    if (!o) continue;
    if (o.ayrac) menu.append(h('div.bm-ayrac', { role: 'separator' }));
    else if (o.baslik !== undefined) menu.append(h('div.bm-baslik', o.baslik));
    else {
      menu.append(h('button.bm-oge', { type: 'button', role: 'menuitem', tabindex: '-1', disabled: !!o.pasif,
        onclick: () => { baglamKapat(); geriDon(); if (o.islev) o.islev(); } }, o.ad));
    }
  }
  menu.style.left = '0px';
  menu.style.top = '0px';
  document.body.append(menu);
  const r = menu.getBoundingClientRect();
  const sol = Math.max(4, Math.min(x, window.innerWidth - r.width - 4));
  const ust = Math.max(4, Math.min(y, window.innerHeight - r.height - 4));
  menu.style.left = sol + 'px';
  menu.style.top = ust + 'px';
  const secenekler = () => [...menu.querySelectorAll('.bm-oge')].filter((b) => !b.disabled);
  const git = (adim) => {
    const l = secenekler();
    if (!l.length) return;
    const i = l.indexOf(document.activeElement);
    const j = adim === 'ilk' ? 0 : adim === 'son' ? l.length - 1
      : i < 0 ? (adim > 0 ? 0 : l.length - 1) : (i + adim + l.length) % l.length;
    l[j].focus({ preventScroll: true });
  };
  const disari = (e) => { if (!menu.contains(e.target)) baglamKapat(); };
  const tus = (e) => {
    const adim = { ArrowDown: 1, ArrowUp: -1, Home: 'ilk', End: 'son' }[e.key] ??
      (e.key === 'Tab' ? (e.shiftKey ? -1 : 1) : null);
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      baglamKapat();
      geriDon();
    } else if (adim !== null) {
      // The keys are the menu's while it is open: neither the table behind it
      // nor a dialog under it sees them (this listener comes first, on the window).
      e.preventDefault();
      e.stopPropagation();
      git(adim);
    }
  };
  const odak = () => baglamKapat();
  document.addEventListener('mousedown', disari, true);
  window.addEventListener('keydown', tus, true);
  window.addEventListener('blur', odak);
  acikMenu = {
    el: menu,
    kaldir: () => {
      document.removeEventListener('mousedown', disari, true);
      window.removeEventListener('keydown', tus, true);
      window.removeEventListener('blur', odak);
      menu.remove();
    },
  };
  git('ilk');
  return menu;
}

// ---- Scrolling tables -------------------------------------------------------

// A table in its scrolling box, inside a frame that shows at either edge
// when more columns lie beyond it: overlay scrollbars hide while idle, and a
// column pinned at the right covers what passes beneath it.
export function tabloKutusu(tablo, ozellik = {}) {
  const kutu = h('div.tablo-kutu', ozellik, tablo);
  const cerceve = h('div.tablo-cerceve', kutu);
  const yansit = () => {
    const artik = kutu.scrollWidth - kutu.clientWidth;
    cerceve.classList.toggle('sol-var', kutu.scrollLeft > 1);
    cerceve.classList.toggle('sag-var', artik - kutu.scrollLeft > 1);
  };
  kutu.addEventListener('scroll', yansit, { passive: true });
  if (typeof ResizeObserver === 'function') {
    const gozcu = new ResizeObserver(yansit);
    gozcu.observe(kutu);
    gozcu.observe(tablo);
  }
  return cerceve;
}

// ---- Multi-selectable rows --------------------------------------------------

// The selection of a table's rows by index and the row that has the keyboard
// (`odak`): a click selects one row, Ctrl adds or removes one, Shift a range
// from the anchor; the arrows, Home, End and the page keys move the focus and
// the selection with it (Shift extends it, Ctrl moves the focus alone),
// Ctrl+Space toggles the focused row, Ctrl+A selects all. `yansit` redraws
// the marks, `goster(i)` brings row i into view and gives it the focus.
export function satirSecimi({ sayi, yansit, goster, sayfaBoyu = () => 10 }) {
  const secim = new Set();
  let capa = 0;
  let odak = 0;
  const aralik = (a, b) => {
    const [x, y] = a <= b ? [a, b] : [b, a];
    for (let k = x; k <= y; k++) secim.add(k);
  };
  const m = {
    secim,
    get odak() { return odak; },
    sifirla() { secim.clear(); capa = 0; odak = 0; },
    tikla(i, e) {
      const ctrl = e.ctrlKey || e.metaKey;
      if (e.shiftKey) {
        if (!ctrl) secim.clear();
        aralik(capa, i);
      } else if (ctrl) {
        if (secim.has(i)) secim.delete(i); else secim.add(i);
        capa = i;
      } else {
        secim.clear();
        secim.add(i);
        capa = i;
      }
      odak = i;
      yansit();
    },
    // A right click keeps a selection it falls into, else selects its row.
    menuIcin(i) {
      odak = i;
      if (secim.has(i)) return;
      secim.clear();
      secim.add(i);
      capa = i;
      yansit();
    },
    odakKoy(i) { odak = i; },
    // The key's work, true when it was one of the table's.
    tus(e) {
      const n = sayi();
      if (n === 0) return false;
      const ctrl = e.ctrlKey || e.metaKey;
      let hedef = null;
      switch (e.key) {
        case 'ArrowDown': hedef = odak + 1; break;
        case 'ArrowUp': hedef = odak - 1; break;
        case 'Home': hedef = 0; break;
        case 'End': hedef = n - 1; break;
        case 'PageDown': hedef = odak + Math.max(1, sayfaBoyu() - 1); break;
        case 'PageUp': hedef = odak - Math.max(1, sayfaBoyu() - 1); break;
        case ' ':
          if (!ctrl) return false;
          if (secim.has(odak)) secim.delete(odak); else secim.add(odak);
          capa = odak;
          yansit();
          return true;
        case 'a': case 'A':
          if (!ctrl || e.shiftKey || e.altKey) return false;
          aralik(0, n - 1);
          yansit();
          return true;
        default: return false;
      }
      if (e.altKey) return false;
      hedef = Math.max(0, Math.min(n - 1, hedef));
      if (e.shiftKey) {
        secim.clear();
        aralik(capa, hedef);
      } else if (!ctrl) {
        secim.clear();
        secim.add(hedef);
        capa = hedef;
      }
      odak = hedef;
      yansit();
      goster(hedef);
      return true;
    },
  };
  return m;
}

// Where a context menu opened from the keyboard goes: under the row's start.
export function menuYeri(e, el) {
  if (e.clientX || e.clientY) return [e.clientX, e.clientY];
  const r = el.getBoundingClientRect();
  return [r.left + 24, r.bottom];
}

// Rows already in the page (`satirlar`: {tr, veri}), made selectable; the
// table is one stop of Tab, at its focused row.
export function secimliSatirlar(satirlar, { ac, menu } = {}) {
  const secimM = satirSecimi({
    sayi: () => satirlar.length,
    yansit: () => satirlar.forEach((s, i) => s.tr.classList.toggle('secili', secimM.secim.has(i))),
    goster: (i) => { satirlar[i].tr.focus(); satirlar[i].tr.scrollIntoView({ block: 'nearest' }); },
    sayfaBoyu: () => {
      const tr = satirlar[0] && satirlar[0].tr;
      const kutu = tr && tr.closest('.tablo-kutu');
      return kutu && tr.offsetHeight ? Math.floor(kutu.clientHeight / tr.offsetHeight) : 10;
    },
  });
  const secili = () => satirlar.filter((_, i) => secimM.secim.has(i)).map((s) => s.veri);
  const durak = (i) => satirlar.forEach((s, k) => { s.tr.tabIndex = k === i ? 0 : -1; });
  satirlar.forEach((s, i) => {
    const tr = s.tr;
    tr.classList.add('tikla');
    tr.addEventListener('mousedown', (e) => { if (e.shiftKey || e.ctrlKey || e.metaKey) e.preventDefault(); });
    tr.addEventListener('click', (e) => secimM.tikla(i, e));
    tr.addEventListener('focus', () => { secimM.odakKoy(i); durak(i); });
    tr.addEventListener('dblclick', () => { if (ac) ac(s.veri); });
    tr.addEventListener('keydown', (e) => {
      if (e.target !== tr) return;
      if (e.key === 'Enter') {
        if (ac) { e.preventDefault(); ac(s.veri); }
        return;
      }
      if (secimM.tus(e)) e.preventDefault();
    });
    tr.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      secimM.menuIcin(i);
      if (menu) baglamMenusu(...menuYeri(e, tr), menu(secili()));
    });
  });
  durak(0);
  return { secili };
}
