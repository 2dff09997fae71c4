// Lists saved as CSV for a spreadsheet opened in Turkish.

import { cagri } from './api.js';
import { tarihTr } from './ondalik_tarih.js';
import { h } from './oge.js';
import { bildir } from './bildirim.js';
import { hataMetni } from './hata_metni.js';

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
