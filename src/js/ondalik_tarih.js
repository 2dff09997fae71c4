// Amounts and dates as the engine writes and reads them, for every screen.
// Amounts travel as exact decimal texts ("1234.50") and are added and
// compared as such, never through floating point; dates travel as
// year-month-day and are read and shown as day.month.year.

// ---- Decimal texts -------------------------------------------------------------

// The engine's plain form: an optional sign, digits, an optional point and
// fraction digits, at least one digit in all (".5" and "5." read too);
// nothing is trimmed, and digit groups or exponents are no decimal text.
// {n, o}: the value is n / 10^o; null when the text does not read.
const DUZ_ONDALIK = /^([+-]?)(\d*)(?:\.(\d*))?$/;
export function ondalikOku(metin) {
  if (metin === null || metin === undefined) return null;
  const m = DUZ_ONDALIK.exec(String(metin));
  if (!m || (m[2] === '' && !m[3])) return null;
  const kesir = m[3] || '';
  const n = BigInt((m[2] || '0') + kesir);
  return { n: m[1] === '-' ? -n : n, o: kesir.length };
}

// The engine's text of a value: "-"? digits ["." exactly o digits], never "-0".
export function ondalikMetni({ n, o }) {
  const eksi = n < 0n;
  let s = (eksi ? -n : n).toString().padStart(o + 1, '0');
  if (o > 0) s = s.slice(0, -o) + '.' + s.slice(-o);
  return (eksi ? '-' : '') + s;
}

const olcekle = ({ n, o }, hedef) => n * 10n ** BigInt(hedef - o);
// Unreadable, empty and absent texts count as zero.
const degerOku = (t) => (typeof t === 'number' && Number.isInteger(t) ? { n: BigInt(t), o: 0 } : ondalikOku(t))
  || { n: 0n, o: 0 };

// The exact sum, with the places of its longest term, as the engine adds
// ("0.1" and "0.2" give "0.3"; "1.50" and "2" give "3.50").
// A month's amounts (plain texts of a few places) are added as whole
// numbers of their smallest unit in doubles, exact while every term and the
// sum stay below 2^53; anything else goes the BigInt way. Loops, not
// Math.max(...): a long list would pass the script engine's limit on
// arguments (65,536 in WebKit).
export function topla(metinler) {
  const l = Array.isArray(metinler) ? metinler : Array.from(metinler ?? []);
  const hizli = hizliTopla(l);
  if (hizli !== null) return hizli;
  const d = l.map(degerOku);
  let o = 0;
  for (const x of d) if (x.o > o) o = x.o;
  let t = 0n;
  for (const x of d) t += olcekle(x, o);
  return ondalikMetni({ n: t, o });
}

// Terms of an optional "-", 1 to 15 digits and at most 6 places read by
// their characters (a pattern per term made a month's sums cost 50 ms);
// null for any other term. The sum is kept in units of the longest term's
// places so far, scaled up when a longer one comes.
const SIFIR = 48;
const NOKTA = 46;
const EKSI = 45;
function hizliTopla(l) {
  let o = 0;
  let toplam = 0;
  for (let i = 0; i < l.length; i++) {
    const t = l[i];
    if (t === null || t === undefined || t === '') continue;
    if (typeof t !== 'string') return null;
    const n = t.length;
    let j = t.charCodeAt(0) === EKSI ? 1 : 0;
    const eksi = j === 1;
    let tam = 0;
    const tamBasi = j;
    for (; j < n; j++) {
      const c = t.charCodeAt(j) - SIFIR;
      if (c < 0 || c > 9) break;
      tam = tam * 10 + c;
    }
    if (j === tamBasi || j - tamBasi > 15) return null;
    let kesir = 0;
    let yer = 0;
    if (j < n) {
      if (t.charCodeAt(j) !== NOKTA) return null;
      for (j++; j < n; j++) {
        const c = t.charCodeAt(j) - SIFIR;
        if (c < 0 || c > 9) return null;
        kesir = kesir * 10 + c;
        yer++;
      }
      if (yer > 6) return null;
    }
    if (yer > o) {
      toplam *= 10 ** (yer - o);
      o = yer;
      if (!Number.isSafeInteger(toplam)) return null;
    }
    const deger = (tam * 10 ** yer + kesir) * 10 ** (o - yer);
    if (!Number.isSafeInteger(deger)) return null;
    toplam += eksi ? -deger : deger;
    if (!Number.isSafeInteger(toplam)) return null;
  }
  return ondalikMetni({ n: BigInt(toplam), o });
}

// a - b, exactly.
export function fark(a, b) {
  const x = degerOku(b);
  return topla([a, ondalikMetni({ n: -x.n, o: x.o })]);
}

// -1, 0 or 1 as a compares with b by value ("2.50" equals "2.5"); either may
// be a decimal text or a whole number.
export function karsilastir(a, b) {
  const x = degerOku(a);
  const y = degerOku(b);
  const o = Math.max(x.o, y.o);
  const fk = olcekle(x, o) - olcekle(y, o);
  return fk < 0n ? -1 : fk > 0n ? 1 : 0;
}

// Whether the value is zero; absent counts as zero, an unreadable text not.
export function sifirMi(metin) {
  if (metin === null || metin === undefined || metin === '') return true;
  const d = ondalikOku(metin);
  return d !== null && d.n === 0n;
}

// Below half a kuruş either way: what a difference must be to count as none.
export function kurusAltinda(metin) {
  const { n, o } = degerOku(metin);
  const mutlak = n < 0n ? -n : n;
  return mutlak * 1000n < 5n * 10n ** BigInt(o);
}

// ---- Money on screen and typed --------------------------------------------------

// Money as a decimal text, never through floating point.
export function tl(deger, isaretli = false) {
  if (deger === null || deger === undefined || deger === '') return '—';
  const ham = String(deger);
  let t = ham.trim();
  let eksi = false;
  if (t[0] === '-') { eksi = true; t = t.slice(1); } else if (t[0] === '+') t = t.slice(1);
  if (!/^\d*\.?\d*$/.test(t) || t === '' || t === '.') return ham;
  let [tam, kesir = ''] = t.split('.');
  tam = tam.replace(/^0+/, '') || '0';
  if (kesir.length > 2) {
    const ucuncu = kesir.charCodeAt(2) - 48;
    const artan = kesir.slice(3);
    const ikinciTek = (kesir.charCodeAt(1) - 48) % 2 === 1;
    const yukari = ucuncu > 5 || (ucuncu === 5 && (/[1-9]/.test(artan) || ikinciTek));
    let n = BigInt(tam + kesir.slice(0, 2));
    if (yukari) n += 1n;
    const s = n.toString().padStart(3, '0');
    tam = s.slice(0, -2);
    kesir = s.slice(-2);
  } else {
    kesir = kesir.padEnd(2, '0');
  }
  const gruplu = tam.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const sifir = /^0+$/.test(tam) && /^0+$/.test(kesir);
  const isaret = sifir ? (isaretli ? '+' : '') : (eksi ? '-' : (isaretli ? '+' : ''));
  return isaret + gruplu + ',' + kesir;
}

// ---- Reading typed money ----------------------------------------------------

// The engine's white space: ASCII blanks and Unicode White_Space (no U+FEFF).
const BOSLUK = '\\t\\n\\v\\f\\r \\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const KIRP = new RegExp(`^[${BOSLUK}]+|[${BOSLUK}]+$`, 'g');
const DUZ = /^[+-]?(\d*)(?:\.(\d*))?$/;
const BILIMSEL = /^[+-]?(\d*)(?:\.(\d*))?[eE]([+-]?)(\d+)$/;
const EN_BUYUK = (1n << 96n) - 1n;  // the engine's decimals hold 96 bits
const utf8Boyu = (s) => new TextEncoder().encode(s).length;

// Whether a trimmed text reads as the engine's decimal: the plain form, or the
// scientific one (exponent not below -28), with a value that, rounded half
// to even to a whole number, fits in 96 bits.
function ondalikOkunur(t) {
  const m = DUZ.exec(t) || (/[eE]/.test(t) ? BILIMSEL.exec(t) : null);
  if (!m) return false;
  const tam = m[1], kesir = m[2] || '';
  if (tam === '' && kesir === '') return false;
  let us = m[4] === undefined ? 0n : BigInt(m[4]);
  if (m[3] === '-') us = -us;
  if (us < -28n) return false;
  const rakamlar = (tam + kesir).replace(/^0+/, '');
  if (rakamlar === '') return true;
  const kuvvet = us - BigInt(kesir.length);
  if (kuvvet >= 0n) return BigInt(rakamlar.length) + kuvvet <= 29n && BigInt(rakamlar) * 10n ** kuvvet <= EN_BUYUK;
  const bolen = 10n ** -kuvvet;
  const d = BigInt(rakamlar);
  let q = d / bolen;
  const kalan = (d % bolen) * 2n;
  if (kalan > bolen || (kalan === bolen && q % 2n === 1n)) q += 1n;
  return q <= EN_BUYUK;
}

// Money typed or printed the Turkish way ("1.234,56 TL"), by the engine's own
// rule: with a "," every "." groups thousands; without one, several "." only
// when each sets off three digits ("1.234.567"; "1.2.3" is a mistyped
// amount, never 123), one "." before exactly three characters groups
// thousands, any other is the decimal point. Null when nothing is left after
// dropping "TL" and blanks; an unreadable text throws "Geçersiz tutar: {}".
export function tlTutarOku(metin) {
  let s = String(metin ?? '').replace(KIRP, '').replaceAll('TL', '').replaceAll(' ', '');
  if (s === '') return null;
  if (s.includes(',')) {
    s = s.replaceAll('.', '').replaceAll(',', '.');
  } else {
    const noktalar = s.split('.').length - 1;
    if (noktalar > 1) {
      if (/^[^.]*(\.\d{3})+$/.test(s)) s = s.replaceAll('.', '');
    } else if (noktalar === 1 && utf8Boyu(s.slice(s.indexOf('.') + 1)) === 3) {
      s = s.replace('.', '');
    }
  }
  const t = s.replace(KIRP, '');
  if (!ondalikOkunur(t)) throw new Error('Geçersiz tutar: ' + s);
  const n = Number(t);
  return n === 0 ? 0 : n;
}

// ---- Dates ---------------------------------------------------------------------------

const GUN_AY_YIL = /^(\d{2})\.(\d{2})\.(\d{4})$/;
const YIL_AY_GUN = /^(\d{4})-(\d{2})-(\d{2})$/;

// Whether the parts name a day of the calendar (31.04.2025 does not).
function takvimdeVar(yil, ay, gun) {
  const y = Number(yil), a = Number(ay), g = Number(gun);
  if (a < 1 || a > 12 || g < 1) return false;
  const ayinGunleri = [31, (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31,
    30, 31][a - 1];
  return g <= ayinGunleri;
}

// A date in the engine's two forms, "14.03.2025" or "2025-03-14", as the
// stored year-month-day; the empty text for anything else (a day that does
// not exist, "5.3.2025", a time after the date).
export function isoTarih(metin) {
  const s = String(metin ?? '');
  let m = GUN_AY_YIL.exec(s);
  if (m && takvimdeVar(m[3], m[2], m[1])) return `${m[3]}-${m[2]}-${m[1]}`;
  m = YIL_AY_GUN.exec(s);
  if (m && takvimdeVar(m[1], m[2], m[3])) return s;
  return '';
}

// A date the user typed, as the tax-office lists read one written by hand:
// day, month and year, the day and the month with one or two digits, the year
// with four, "." or "/" or "-" between them (the same twice), blanks around
// it ignored; the stored year-month-day, or null when it is no date.
const YAZILAN_TARIH = /^(\d{1,2})([./-])(\d{1,2})\2(\d{4})$/;
export function tarihOku(metin) {
  const s = String(metin ?? '').trim();
  const m = YAZILAN_TARIH.exec(s);
  if (!m) return null;
  const [gun, ay] = [m[1].padStart(2, '0'), m[3].padStart(2, '0')];
  return takvimdeVar(m[4], ay, gun) ? `${m[4]}-${ay}-${gun}` : null;
}

// A text that begins with year-month-day, shown as day.month.year (whatever
// follows is dropped); any other text unchanged; empty or absent gives "".
export function tarihTr(metin) {
  if (metin === null || metin === undefined || metin === '') return '';
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(metin));
  return m ? `${m[3]}.${m[2]}.${m[1]}` : String(metin);
}
