// Levels of a finding and the badges that show them.

import { h } from './oge.js';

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

export function rozet(metin, sinif) {
  return h('span.rozet', { sinif: 'r-' + sinif }, metin);
}

export function durum(metin, sinif) {
  return h('span.durum', { sinif: 'd-' + sinif }, h('span.nokta', { 'aria-hidden': 'true' }), metin);
}
