// Rows of a table selected by mouse and keyboard, several at a time.

import { baglamMenusu, menuYeri } from './baglam_menusu.js';

// The selection of a table's rows by index and the row that has the keyboard
// (`odak`): a click selects one row, Ctrl adds or removes one, Shift a range
// from the anchor; the arrows, Home, End and the page keys move the focus and
// the selection with it (Shift extends it, Ctrl moves the focus alone),
// Ctrl+Space toggles the focused row, Ctrl+A selects all. `yansit` redraws
// the marks, `goster(i)` brings row i into view and gives it the focus.
export function satirSecimi({ sayi, yansit, goster, sayfaBoyu = () => 10 }) {
  const secim = new Set();
  let capa = 0;
  let odak = 0;
  const aralik = (a, b) => {
    const [x, y] = a <= b ? [a, b] : [b, a];
    for (let k = x; k <= y; k++) secim.add(k);
  };
  const m = {
    secim,
    get odak() { return odak; },
    sifirla() { secim.clear(); capa = 0; odak = 0; },
    tikla(i, e) {
      const ctrl = e.ctrlKey || e.metaKey;
      if (e.shiftKey) {
        if (!ctrl) secim.clear();
        aralik(capa, i);
      } else if (ctrl) {
        if (secim.has(i)) secim.delete(i); else secim.add(i);
        capa = i;
      } else {
        secim.clear();
        secim.add(i);
        capa = i;
      }
      odak = i;
      yansit();
    },
    // A right click keeps a selection it falls into, else selects its row.
    menuIcin(i) {
      odak = i;
      if (secim.has(i)) return;
      secim.clear();
      secim.add(i);
      capa = i;
      yansit();
    },
    odakKoy(i) { odak = i; },
    // The key's work, true when it was one of the table's.
    tus(e) {
      const n = sayi();
      if (n === 0) return false;
      const ctrl = e.ctrlKey || e.metaKey;
      let hedef = null;
      switch (e.key) {
        case 'ArrowDown': hedef = odak + 1; break;
        case 'ArrowUp': hedef = odak - 1; break;
        case 'Home': hedef = 0; break;
        case 'End': hedef = n - 1; break;
        case 'PageDown': hedef = odak + Math.max(1, sayfaBoyu() - 1); break;
        case 'PageUp': hedef = odak - Math.max(1, sayfaBoyu() - 1); break;
        case ' ':
          if (!ctrl) return false;
          if (secim.has(odak)) secim.delete(odak); else secim.add(odak);
          capa = odak;
          yansit();
          return true;
        case 'a': case 'A':
          if (!ctrl || e.shiftKey || e.altKey) return false;
          aralik(0, n - 1);
          yansit();
          return true;
        default: return false;
      }
      if (e.altKey) return false;
      hedef = Math.max(0, Math.min(n - 1, hedef));
      if (e.shiftKey) {
        secim.clear();
        aralik(capa, hedef);
      } else if (!ctrl) {
        secim.clear();
        secim.add(hedef);
        capa = hedef;
      }
      odak = hedef;
      yansit();
      goster(hedef);
      return true;
    },
  };
  return m;
}

// Rows already in the page (`satirlar`: {tr, veri}), made selectable; the
// table is one stop of Tab, at its focused row.
export function secimliSatirlar(satirlar, { ac, menu } = {}) {
  const secimM = satirSecimi({
    sayi: () => satirlar.length,
    yansit: () => satirlar.forEach((s, i) => s.tr.classList.toggle('secili', secimM.secim.has(i))),
    goster: (i) => { satirlar[i].tr.focus(); satirlar[i].tr.scrollIntoView({ block: 'nearest' }); },
    sayfaBoyu: () => {
      const tr = satirlar[0] && satirlar[0].tr;
      const kutu = tr && tr.closest('.tablo-kutu');
      return kutu && tr.offsetHeight ? Math.floor(kutu.clientHeight / tr.offsetHeight) : 10;
    },
  });
  const secili = () => satirlar.filter((_, i) => secimM.secim.has(i)).map((s) => s.veri);
  const durak = (i) => satirlar.forEach((s, k) => { s.tr.tabIndex = k === i ? 0 : -1; });
  satirlar.forEach((s, i) => {
    const tr = s.tr;
    tr.classList.add('tikla');
    tr.addEventListener('mousedown', (e) => { if (e.shiftKey || e.ctrlKey || e.metaKey) e.preventDefault(); });
    tr.addEventListener('click', (e) => secimM.tikla(i, e));
    tr.addEventListener('focus', () => { secimM.odakKoy(i); durak(i); });
    tr.addEventListener('dblclick', () => { if (ac) ac(s.veri); });
    tr.addEventListener('keydown', (e) => {
      if (e.target !== tr) return;
      if (e.key === 'Enter') {
        if (ac) { e.preventDefault(); ac(s.veri); }
        return;
      }
      if (secimM.tus(e)) e.preventDefault();
    });
    tr.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      secimM.menuIcin(i);
      if (menu) baglamMenusu(...menuYeri(e, tr), menu(secili()));
    });
  });
  durak(0);
  return { secili };
}
