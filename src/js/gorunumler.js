// Small views every screen shows: waiting, empty, folders missing, a field.

import { h, duzlestir } from './oge.js';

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
