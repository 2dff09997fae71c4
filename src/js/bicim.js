// Counts, months, sizes and short texts in Turkish, and the Turkish order of
// texts; money and dates are `ondalik_tarih.js`'s.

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
