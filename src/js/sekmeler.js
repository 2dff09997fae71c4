// A row of tabs.

import { h, ekle } from './oge.js';

export function sekmeler(liste, secili, degisince) {
  const kap = h('div.sekmeler', { role: 'tablist' });
  const dugmeler = liste.map(([anahtar, etiket]) => {
    const b = h('button.sekme', { type: 'button', role: 'tab', 'aria-selected': String(anahtar === secili),
      sinif: anahtar === secili ? 'secili' : null }, etiket);
    b.addEventListener('click', () => {
      for (const d of dugmeler) { d.classList.remove('secili'); d.setAttribute('aria-selected', 'false'); }
      b.classList.add('secili');
      b.setAttribute('aria-selected', 'true');
      if (degisince) degisince(anahtar);
    });
    return b;
  });
  ekle(kap, dugmeler);
  return kap;
}
