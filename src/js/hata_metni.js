// Failures as the user reads them, and the box that shows one in a view.

import { h } from './oge.js';

// What a failure says on screen. The program's answers and the screens' own
// checks fail with Turkish texts (plain errors or texts); a fault of a script
// (TypeError, RangeError, a browser call refused) carries the browser's own
// English words, which never reach a screen: the user reads what to do, and
// the fault goes to the page's error handler, which logs and reports it.
export const BEKLENMEYEN_HATA = 'Beklenmeyen bir hata oluştu; işlemi yeniden deneyin. Sürerse programı kapatıp açın.';
export const betikHatasiMi = (e) => (e instanceof Error && e.constructor !== Error) || e instanceof DOMException;
export function hataMetni(e, yedek = BEKLENMEYEN_HATA) {
  if (typeof e === 'string') return e || yedek;
  if (e instanceof Error && !betikHatasiMi(e) && e.message) return e.message;
  if (betikHatasiMi(e)) window.dispatchEvent(new ErrorEvent('error', { error: e, message: String(e.message || e.name) }));
  return yedek;
}

export function hataGoster(kap, hata) {
  for (const c of [...kap.children]) if (c.classList.contains('hata-kutu') && c.dataset.hataGoster) c.remove();
  const kutu = h('div.hata-kutu', { role: 'alert', 'data-hata-goster': '1' }, hataMetni(hata));
  kap.prepend(kutu);
  return kutu;
}
