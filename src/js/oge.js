// The element builder. Data always goes into the page as text, and children
// built conditionally (`x && h(...)`) or by `map` go in flattened, without
// "null" or "false".

import { simgeli } from './simge.js';

export function duzlestir(liste, hedef = []) {
  for (const c of liste) {
    if (c === null || c === undefined || c === false) continue;
    if (Array.isArray(c)) duzlestir(c, hedef);
    else hedef.push(c);
  }
  return hedef;
}

const duzNesne = (x) => x !== null && typeof x === 'object' && !Array.isArray(x) && !(x instanceof Node) &&
  (Object.getPrototypeOf(x) === Object.prototype || Object.getPrototypeOf(x) === null);

// The page's own `append` writes null as "null" and a list as "a,b".
export function ekle(el, ...cocuklar) {
  el.append(...duzlestir(cocuklar).map((c) => (c instanceof Node ? c : String(c))));
  return el;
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
  ekle(el, ...(simgeler ? duzlestir(cocuklar).map((c) => (typeof c === 'string' ? simgeli(c) : c)) : cocuklar));
  return el;
}

export function bosalt(el) {
  while (el.firstChild) el.removeChild(el.firstChild);
  return el;
}
