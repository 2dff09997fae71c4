// Icons, pictographs and the mark, as inline SVG.
//
// Pictographs in texts (🙈, ⛔, ⚠, ▲ …) are drawn as inline SVG by the
// element builder: many office PCs and Linux desktops have no font for them
// and would show empty boxes. The character itself stays in the page, unseen,
// so copied text, `textContent` and CSV exports keep it.

const SVG = 'http://www.w3.org/2000/svg';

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
