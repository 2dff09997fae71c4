// A table's scrolling box and its sorted column's head.

import { h } from './oge.js';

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

// A sortable column head's order for assistive technology: 1 ascending, -1
// descending, 0 not the sorted column.
export function siraDurumu(th, yon) {
  th.setAttribute('aria-sort', yon === 1 ? 'ascending' : yon === -1 ? 'descending' : 'none');
  return th;
}
