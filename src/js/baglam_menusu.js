// The context menu of rows, opened by the mouse or the keyboard.

import { h } from './oge.js';
import { odakBosta } from './katman.js';

let acikMenu = null;

export function baglamKapat() {
  if (!acikMenu) return;
  const m = acikMenu;
  acikMenu = null;
  m.kaldir();
}

// A menu opened from the keyboard (Shift+F10, the menu key) is worked from it
// too: the focus goes to its first item, arrows, Home, End and Tab move among
// the items, Enter chooses, Escape closes; either way the focus goes back to
// what opened it (the row), so the next key acts there again.
export function baglamMenusu(x, y, ogeler) {
  baglamKapat();
  const acan = document.activeElement instanceof HTMLElement && document.activeElement !== document.body
    ? document.activeElement : null;
  const geriDon = () => { if (acan && acan.isConnected && odakBosta()) acan.focus({ preventScroll: true }); };
  const menu = h('div.baglam-menu', { role: 'menu' });
  for (const o of ogeler || []) {
    if (!o) continue;
    if (o.ayrac) menu.append(h('div.bm-ayrac', { role: 'separator' }));
    else if (o.baslik !== undefined) menu.append(h('div.bm-baslik', o.baslik));
    else {
      menu.append(h('button.bm-oge', { type: 'button', role: 'menuitem', tabindex: '-1', disabled: !!o.pasif,
        onclick: () => { baglamKapat(); geriDon(); if (o.islev) o.islev(); } }, o.ad));
    }
  }
  menu.style.left = '0px';
  menu.style.top = '0px';
  document.body.append(menu);
  const r = menu.getBoundingClientRect();
  const sol = Math.max(4, Math.min(x, window.innerWidth - r.width - 4));
  const ust = Math.max(4, Math.min(y, window.innerHeight - r.height - 4));
  menu.style.left = sol + 'px';
  menu.style.top = ust + 'px';
  const secenekler = () => [...menu.querySelectorAll('.bm-oge')].filter((b) => !b.disabled);
  const git = (adim) => {
    const l = secenekler();
    if (!l.length) return;
    const i = l.indexOf(document.activeElement);
    const j = adim === 'ilk' ? 0 : adim === 'son' ? l.length - 1
      : i < 0 ? (adim > 0 ? 0 : l.length - 1) : (i + adim + l.length) % l.length;
    l[j].focus({ preventScroll: true });
  };
  const disari = (e) => { if (!menu.contains(e.target)) baglamKapat(); };
  const tus = (e) => {
    const adim = { ArrowDown: 1, ArrowUp: -1, Home: 'ilk', End: 'son' }[e.key] ??
      (e.key === 'Tab' ? (e.shiftKey ? -1 : 1) : null);
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      baglamKapat();
      geriDon();
    } else if (adim !== null) {
      // The keys are the menu's while it is open: neither the table behind it
      // nor a dialog under it sees them (this listener comes first, on the window).
      e.preventDefault();
      e.stopPropagation();
      git(adim);
    }
  };
  const odak = () => baglamKapat();
  document.addEventListener('mousedown', disari, true);
  window.addEventListener('keydown', tus, true);
  window.addEventListener('blur', odak);
  acikMenu = {
    el: menu,
    kaldir: () => {
      document.removeEventListener('mousedown', disari, true);
      window.removeEventListener('keydown', tus, true);
      window.removeEventListener('blur', odak);
      menu.remove();
    },
  };
  git('ilk');
  return menu;
}

// Where a context menu opened from the keyboard goes: under the row's start.
export function menuYeri(e, el) {
  if (e.clientX || e.clientY) return [e.clientX, e.clientY];
  const r = el.getBoundingClientRect();
  return [r.left + 24, r.bottom];
}
