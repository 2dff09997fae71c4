// Toasts: short notices at the corner of the page that go by themselves.

import { h } from './oge.js';

function toastAlani() {
  let a = document.getElementById('toast-alani');
  if (!a) {
    a = h('div#toast-alani', { role: 'status', 'aria-live': 'polite' });
    document.body.append(a);
  }
  return a;
}

export function bildir(metin, tur, sure = tur === 'hata' ? 9000 : 4500) {
  const t = h('div.toast', { sinif: tur === 'hata' || tur === 'tamam' ? tur : null }, metin);
  toastAlani().append(t);
  setTimeout(() => t.remove(), sure);
  return t;
}
