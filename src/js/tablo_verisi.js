// The rows of a long list as the screens work on them: from the listings'
// compact form (each row an array of the values of the answer's `alanlar`),
// and sorted by keys prepared once per column, so a click on a column head
// compares numbers, not 50,000 texts in Turkish order again.
import { TR_SIRALAMA } from './yardimci.js';

// Row objects of a list: arrays of the values of `alanlar` (null where the
// row has no such key) become objects that read each of those keys from
// their array (one small object a row instead of one of every key: a month's
// 50,000 rows are made in a few milliseconds, with a fraction of the memory);
// without `alanlar` the list is taken as objects already. `ek` is copied
// into every row, as its own keys, in the same order for all of them.
export function satirNesneleri(liste, alanlar, ek = {}) {
  const l = Array.isArray(liste) ? liste : [];
  const sonuc = new Array(l.length);
  const ekler = Object.entries(ek);
  const Satir = Array.isArray(alanlar) ? satirTuru(alanlar) : null;
  for (let i = 0; i < l.length; i++) {
    const v = l[i];
    const r = Satir && Array.isArray(v) ? new Satir(v) : { ...v };
    for (const [k, d] of ekler) r[k] = d;
    sonuc[i] = r;
  }
  return sonuc;
}

// The type of the rows of one `alanlar`: each key a property of the type,
// read from and written to its place in the row's array. Made once per key
// list: a reconciliation's 50,000 rows each carry a list of ledger lines.
const turler = new WeakMap();
function satirTuru(alanlar) {
  let tur = turler.get(alanlar);
  if (!tur) {
    tur = yeniSatirTuru(alanlar);
    turler.set(alanlar, tur);
  }
  return tur;
}

function yeniSatirTuru(alanlar) {
  class Satir {
    constructor(v) { this._v = v; }
  }
  alanlar.forEach((a, k) => {
    Object.defineProperty(Satir.prototype, a, {
      get() { return this._v[k] ?? null; },
      set(x) { this._v[k] = x; },
      enumerable: true,
    });
  });
  return Satir;
}

// Texts of upper-case letters and digits only sort in Turkish as by their
// code units (digits before letters, A to Z with I in its place).
const DUZ_BUYUK = /^[0-9A-Z]*$/;
const DUZ_KUCUK = /^[0-9a-z]*$/;

// One key per row of `satirlar`, in their order: numbers as they are, texts
// as their rank in Turkish order (equal texts, equal ranks).
export function siraAnahtarlari(satirlar, anahtar) {
  const n = satirlar.length;
  const ham = new Array(n);
  let metin = false;
  for (let i = 0; i < n; i++) {
    const k = anahtar(satirlar[i]);
    ham[i] = k;
    if (typeof k !== 'number') metin = true;
  }
  const sonuc = new Float64Array(n);
  if (!metin) {
    for (let i = 0; i < n; i++) sonuc[i] = ham[i];
    return sonuc;
  }
  const tekil = [...new Set(ham.map((k) => (k === null || k === undefined ? '' : String(k))))];
  const duz = tekil.every((t) => DUZ_BUYUK.test(t)) || tekil.every((t) => DUZ_KUCUK.test(t));
  tekil.sort(duz ? (a, b) => (a < b ? -1 : a > b ? 1 : 0) : TR_SIRALAMA.compare);
  const sira = new Map();
  for (let i = 0; i < tekil.length; i++) sira.set(tekil[i], i);
  for (let i = 0; i < n; i++) sonuc[i] = sira.get(ham[i] === null || ham[i] === undefined ? '' : String(ham[i]));
  return sonuc;
}

// `satirlar` sorted by `anahtarlar` (the key of row r is anahtarlar[konum(r)],
// by default its position in `satirlar`), equal keys in their order, the
// descending direction reversing only the comparison.
export function anahtarlaSirala(satirlar, anahtarlar, azalan, konum = null) {
  const n = satirlar.length;
  const k = new Float64Array(n);
  const sira = new Array(n);
  for (let i = 0; i < n; i++) {
    k[i] = anahtarlar[konum ? konum(satirlar[i]) : i];
    sira[i] = i;
  }
  const yon = azalan ? -1 : 1;
  sira.sort((a, b) => (k[a] < k[b] ? -yon : k[a] > k[b] ? yon : a - b));
  const sonuc = new Array(n);
  for (let i = 0; i < n; i++) sonuc[i] = satirlar[sira[i]];
  return sonuc;
}

// The lower-cased texts a search looks in (`_ara` of each row), made in
// slices between the page's other work once the first rows are on screen:
// the first slice waits for the next frame to be painted (a timer set now
// would run before it); a search before they are all made makes the rest as
// it goes.
export function aramaMetinleriniHazirla(satirlar, metin, dilim = 5000) {
  let i = 0;
  const yap = () => {
    const son = Math.min(satirlar.length, i + dilim);
    for (; i < son; i++) satirlar[i]._ara ??= metin(satirlar[i]);
    if (i < satirlar.length) setTimeout(yap, 0);
  };
  if (typeof requestAnimationFrame === 'function' && !document.hidden) requestAnimationFrame(() => setTimeout(yap, 0));
  else setTimeout(yap, 0);
}
