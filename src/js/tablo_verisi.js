// The rows of a long list as the screens work on them: from the listings'
// compact form (each row an array of the values of the answer's `alanlar`),
// and sorted in orders prepared once per column while the page is idle, so a
// click on a column head finds its order made.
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
const kodSirasi = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// The work on a column's order is a generator that yields every thousand
// rows or four thousand comparisons: the same steps run in short slices
// while the page is idle, or all at once when a click needs them.
const ADIM = 1024;
function sonunaDek(is) {
  for (;;) {
    const r = is.next();
    if (r.done) return r.value;
  }
}

// The keys of the rows in their order: {k, sira}, numbers as they are (sira
// 0), or texts as their rank in Turkish order, 0 to sira - 1 (equal texts,
// equal ranks; distinct texts that compare equal keep the order they first
// came in).
function* anahtarlariUret(satirlar, anahtar) {
  const n = satirlar.length;
  const ham = new Array(n);
  let metin = false;
  for (let i = 0; i < n; i++) {
    const k = anahtar(satirlar[i]);
    ham[i] = k;
    if (typeof k !== 'number') metin = true;
    if (i % ADIM === ADIM - 1) yield;
  }
  const k = new Float64Array(n);
  if (!metin) {
    for (let i = 0; i < n; i++) k[i] = ham[i];
    return { k, sira: 0 };
  }
  const yer = new Map();
  const tekil = [];
  for (let i = 0; i < n; i++) {
    const t = ham[i] === null || ham[i] === undefined ? '' : String(ham[i]);
    ham[i] = t;
    if (yer.get(t) === undefined) {
      yer.set(t, 0);
      tekil.push(t);
    }
    if (i % ADIM === ADIM - 1) yield;
  }
  let buyuk = true;
  let kucuk = true;
  for (let i = 0; i < tekil.length && (buyuk || kucuk); i++) {
    buyuk &&= DUZ_BUYUK.test(tekil[i]);
    kucuk &&= DUZ_KUCUK.test(tekil[i]);
    if (i % ADIM === ADIM - 1) yield;
  }
  const sirali = yield* birlestirerekSirala(tekil, buyuk || kucuk ? kodSirasi : TR_SIRALAMA.compare);
  for (let i = 0; i < sirali.length; i++) {
    yer.set(sirali[i], i);
    if (i % ADIM === ADIM - 1) yield;
  }
  for (let i = 0; i < n; i++) {
    k[i] = yer.get(ham[i]);
    if (i % ADIM === ADIM - 1) yield;
  }
  return { k, sira: sirali.length };
}

// `a` in the order of `kars`, equal items in their order (a merge sort, so
// that it can stop between its steps): the same order as the array's own
// stable sort with the same comparison. `a` itself is used up.
function* birlestirerekSirala(a, kars) {
  const n = a.length;
  let kaynak = a;
  let hedef = Array.isArray(a) ? new Array(n) : new a.constructor(n);
  const PARCA = 16;
  let adim = 0;
  for (let bas = 0; bas < n; bas += PARCA) {
    const son = Math.min(n, bas + PARCA);
    for (let i = bas + 1; i < son; i++) {
      const x = kaynak[i];
      let j = i - 1;
      for (; j >= bas && kars(kaynak[j], x) > 0; j--) kaynak[j + 1] = kaynak[j];
      kaynak[j + 1] = x;
    }
    if ((adim += 4 * PARCA) >= 4 * ADIM) {
      adim = 0;
      yield;
    }
  }
  for (let w = PARCA; w < n; w *= 2) {
    for (let bas = 0; bas < n; bas += 2 * w) {
      const orta = Math.min(bas + w, n);
      const son = Math.min(bas + 2 * w, n);
      let i = bas;
      let j = orta;
      let o = bas;
      while (i < orta && j < son) {
        hedef[o++] = kars(kaynak[j], kaynak[i]) < 0 ? kaynak[j++] : kaynak[i++];
        if (++adim >= 4 * ADIM) {
          adim = 0;
          yield;
        }
      }
      while (i < orta) hedef[o++] = kaynak[i++];
      while (j < son) hedef[o++] = kaynak[j++];
    }
    const t = kaynak;
    kaynak = hedef;
    hedef = t;
  }
  return kaynak;
}

// The positions 0 to n - 1 by their keys, least first, equal keys by
// position; ranks of texts are counted into place.
function* artanSira({ k, sira }) {
  const n = k.length;
  const s = new Int32Array(n);
  if (sira > 0) {
    const bas = new Int32Array(sira + 1);
    for (let i = 0; i < n; i++) bas[k[i] + 1]++;
    for (let r = 0; r < sira; r++) bas[r + 1] += bas[r];
    for (let i = 0; i < n; i++) {
      s[bas[k[i]]++] = i;
      if (i % ADIM === ADIM - 1) yield;
    }
    return s;
  }
  for (let i = 0; i < n; i++) s[i] = i;
  return yield* birlestirerekSirala(s, (a, b) => (k[a] < k[b] ? -1 : k[a] > k[b] ? 1 : a - b));
}

// The descending order from the ascending one: greatest keys first, equal
// keys still by position.
function azalanSira(k, artan) {
  const n = artan.length;
  const s = new Int32Array(n);
  let o = 0;
  for (let son = n; son > 0;) {
    let bas = son - 1;
    const v = k[artan[bas]];
    while (bas > 0 && k[artan[bas - 1]] === v) bas--;
    for (let i = bas; i < son; i++) s[o++] = artan[i];
    son = bas;
  }
  return s;
}

function* sutunSirasi(satirlar, anahtar) {
  const anahtarlar = yield* anahtarlariUret(satirlar, anahtar);
  return { k: anahtarlar.k, artan: yield* artanSira(anahtarlar) };
}

// One key per row of `satirlar`, in their order: numbers as they are, texts
// as their rank in Turkish order (equal texts, equal ranks).
export function siraAnahtarlari(satirlar, anahtar) {
  return sonunaDek(anahtarlariUret(satirlar, anahtar)).k;
}

// How long a slice of the idle work may keep the page, in milliseconds: a
// click or a key waits at most that long.
const DILIM = 8;

// The sort orders of one list of rows, by the columns `sutunlar` ([name,
// key] pairs), each made once: `sirali(ad, azalan)` gives the rows in that
// order, finishing that column's work at once if it is not done yet;
// `baslat()` makes the rest in short slices once the first rows are painted,
// column by column, while `surdur()` holds (the list is still on screen), and
// calls `bitince()` when every column is ready. A click then only puts the
// rows in an order made before: a month's 50,000 rows are not sorted, nor
// their texts compared in Turkish order, while the user waits.
export function siraHazirligi(satirlar, sutunlar, { surdur = () => true, bitince = () => {} } = {}) {
  const anahtarlar = new Map(sutunlar);
  const adlar = [...anahtarlar.keys()];
  const isler = new Map();
  const diziler = new Map();
  let siradaki = 0;
  let basladi = false;

  const isi = (ad) => {
    let x = isler.get(ad);
    if (!x) {
      x = { adimlar: sutunSirasi(satirlar, anahtarlar.get(ad)), sonuc: null };
      isler.set(ad, x);
    }
    return x;
  };
  const bitir = (ad) => {
    const x = isi(ad);
    if (!x.sonuc) x.sonuc = sonunaDek(x.adimlar);
    return x.sonuc;
  };
  const dilim = () => {
    if (!surdur()) return;
    const son = performance.now() + DILIM;
    while (siradaki < adlar.length) {
      const x = isi(adlar[siradaki]);
      if (!x.sonuc) {
        const r = x.adimlar.next();
        if (r.done) x.sonuc = r.value;
      }
      if (x.sonuc) siradaki++;
      if (performance.now() >= son) break;
    }
    if (siradaki < adlar.length) setTimeout(dilim, 0);
    else bitince();
  };

  return {
    sirali(ad, azalan) {
      const anahtar = ad + '|' + azalan;
      let l = diziler.get(anahtar);
      if (!l) {
        const { k, artan } = bitir(ad);
        const sira = azalan ? azalanSira(k, artan) : artan;
        l = new Array(sira.length);
        for (let i = 0; i < sira.length; i++) l[i] = satirlar[sira[i]];
        diziler.set(anahtar, l);
      }
      return l;
    },
    hazir: (ad) => !!isler.get(ad)?.sonuc,
    baslat() {
      if (basladi) return;
      basladi = true;
      if (typeof requestAnimationFrame === 'function' && !document.hidden) requestAnimationFrame(() => setTimeout(dilim, 0));
      else setTimeout(dilim, 0);
    },
  };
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

// The last answer of a long listing a screen read, kept while the program
// still tells the same number for it: opening the same month again then
// costs a few bytes instead of the whole answer travelling and being read
// once more. One per screen; `anahtar` names the request.
export function surumluListe() {
  let sakli = null;
  return {
    // The number to send: '' when nothing is held for this request.
    onceki: (anahtar) => (sakli && sakli.anahtar === anahtar && !sakli.eksik ? sakli.surum : ''),
    // The answer to show, from what the program said; `ek` is kept beside it.
    // A plain answer (a program or stand-in without numbers) is taken as it is.
    al(anahtar, c) {
      if (c && c.ayni === true) {
        if (sakli && sakli.anahtar === anahtar && sakli.surum === c.surum) return sakli;
        throw new Error('Liste yeniden okunamadı; yeniden deneyin.');
      }
      const surumlu = c && typeof c === 'object' && 'cevap' in c && 'surum' in c;
      const veri = surumlu ? c.cevap : c;
      sakli = surumlu && typeof c.surum === 'string' ? { anahtar, surum: c.surum, veri } : null;
      return { anahtar, veri, yeni: true };
    },
    // What the screen worked out of the answer, reused with it.
    sakla(ek) { if (sakli) { sakli.ek = ek; delete sakli.eksik; } },
    // The answer held is not whole yet (its rows still arriving): not to be
    // shown again until `sakla` says it is.
    eksik() { if (sakli) sakli.eksik = true; },
  };
}

// Lets the page take its next task: a long month's answer is read by the
// bridge in one task, and the screen's own work on it after that in
// another, so neither keeps the window from answering for their sum.
export function gorevBirak() {
  return new Promise((coz) => {
    const k = new MessageChannel();
    k.port1.onmessage = () => coz();
    k.port2.postMessage(null);
  });
}

