// A table of many rows that draws only those in view: fixed row height and
// column widths, the rows above and below the window stood in for by space,
// so a month of 50,000 invoices costs the page what one screenful does.
// Selection and the keyboard work by row index (`satirSecimi`), so the
// focused row stays the focused row while it scrolls out and back.
//
//   const t = sanalTablo({ sinif: 'mutabakat', baslik: trOfHeads,
//     sutunlar: [{ genislik: 120 }, …, { genislik: 96, sabit: 'sag' }],
//     satirlar, satirCiz: (veri, i) => tr, ac: (veri) => …, menu: (secili) => items });
//   kap.append(t.el);  t.satirlariKoy(yeni);  t.secili();
//
// With `tikAc` a click opens its row too (lists without a selection to act on).
// Each new list of rows raises the table's `data-surum`, once its window is
// drawn: what a waiting test or benchmark watches, since a sort or filter may
// leave the first rows as they were.
// `kalan: true` gives a column what the others leave of the box's width,
// never less than its `genislik` (free text beside numbers and dates that
// must stay whole).
// `sabit: 'sol' | 'sag'` keeps a column in view at that edge while the rest
// scroll beneath it; the style sheet's `table.sanal` rules keep every cell
// on one line (the screens give long texts their whole value as a hint).
import { baglamMenusu, menuYeri, satirSecimi, tabloKutusu } from './yardimci.js';

// Rows drawn beyond each edge of the box, so a short scroll shows no gap.
const TAMPON = 12;

const toplamGenislik = (sutunlar) => sutunlar.reduce((t, s) => t + s.genislik, 0);

function kolonGrubu(sutunlar) {
  const kolonlar = document.createElement('colgroup');
  for (const s of sutunlar) {
    const c = document.createElement('col');
    if (!s.kalan) c.style.width = s.genislik + 'px';
    kolonlar.append(c);
  }
  return kolonlar;
}

// Pins the cells of a row's pinned columns, each at its offset from its edge
// past the pinned columns beyond it; a row whose cells span others is pinned
// only where its cells stand in their own columns.
function sabitleyici(sutunlar) {
  const sabitler = [];
  let sag = 0;
  for (let k = sutunlar.length - 1; k >= 0; k--) {
    if (sutunlar[k].sabit === 'sag') { sabitler.push([k, 'yapiskan-sag', 'right', sag]); sag += sutunlar[k].genislik; }
  }
  let sol = 0;
  for (let k = 0; k < sutunlar.length; k++) {
    if (sutunlar[k].sabit === 'sol') { sabitler.push([k, 'yapiskan-sol', 'left', sol]); sol += sutunlar[k].genislik; }
  }
  return (tr) => {
    if (tr.cells.length !== sutunlar.length) return;
    for (const [k, sinifAdi, kenar, uzaklik] of sabitler) {
      const hucre = tr.cells[k];
      hucre.classList.add(sinifAdi);
      hucre.style[kenar] = uzaklik + 'px';
    }
  };
}

// Which columns the pinned ones cover at the box's scroll, by the places of
// the head's cells (`satirlar()`: the head row first, then the rows in the
// page); their cells show nothing meanwhile, so no cut value passes for a
// whole one ("2" of "20.000,00").
function altindakiIsaretleyici(sutunlar, satirlar) {
  const sabit = sutunlar.map((s) => s.sabit === 'sag' || s.sabit === 'sol');
  let altinda = new Set();
  const isaretle = (tr) => {
    if (tr.cells.length !== sutunlar.length) return;
    sutunlar.forEach((_, k) => { if (!sabit[k]) tr.cells[k].classList.toggle('sabit-altinda', altinda.has(k)); });
  };
  return {
    bul() {
      const [bas, ...govde] = satirlar();
      if (!sabit.includes(true) || !bas || bas.cells.length !== sutunlar.length) return;
      let sol = -Infinity;
      let sag = Infinity;
      const yerler = [...bas.cells].map((th) => th.getBoundingClientRect());
      sutunlar.forEach((s, k) => {
        if (s.sabit === 'sag') sag = Math.min(sag, yerler[k].left);
        else if (s.sabit === 'sol') sol = Math.max(sol, yerler[k].right);
      });
      const yeni = new Set();
      yerler.forEach((r, k) => { if (!sabit[k] && (r.right > sag + 0.5 || r.left < sol - 0.5)) yeni.add(k); });
      if (yeni.size === altinda.size && [...yeni].every((k) => altinda.has(k))) return;
      altinda = yeni;
      isaretle(bas);
      for (const tr of govde) isaretle(tr);
    },
    yeniSatir(tr) { if (altinda.size) isaretle(tr); },
  };
}

// The same fixed columns and pinned edges for a table drawn whole (a year's
// twelve months): its rows are all in the page already. The marks of the
// covered columns follow the scroll of the box it is put in.
export function sutunDuzeni(tablo, sutunlar) {
  tablo.classList.add('sabit-duzen');
  tablo.style.minWidth = toplamGenislik(sutunlar) + 'px';
  tablo.prepend(kolonGrubu(sutunlar));
  const sabitle = sabitleyici(sutunlar);
  for (const tr of tablo.rows) sabitle(tr);
  if (sutunlar.some((s) => s.sabit) && typeof ResizeObserver === 'function') {
    const altindakiler = altindakiIsaretleyici(sutunlar, () => [...tablo.rows]);
    let kutu = null;
    let kare = 0;
    new ResizeObserver(() => {
      const k = tablo.closest('.tablo-kutu');
      if (k && k !== kutu) {
        kutu = k;
        kutu.addEventListener('scroll', () => {
          if (!kare) kare = requestAnimationFrame(() => { kare = 0; altindakiler.bul(); });
        }, { passive: true });
        new ResizeObserver(() => altindakiler.bul()).observe(kutu);
      }
      altindakiler.bul();
    }).observe(tablo);
  }
  return tablo;
}

export function sanalTablo({ sinif, baslik, sutunlar, satirlar = [], satirCiz, ac, menu, satirYuksekligi = 22, etiket,
  tikAc = false }) {
  let veri = satirlar;
  let h = satirYuksekligi;
  let olculdu = false;
  let cizilen = new Map();  // index → tr of the rows in the page
  let ilk = 0;
  let son = 0;
  let kendim = false;  // the focus moved by the table itself, not by the user
  let surum = 0;

  const kolonlar = kolonGrubu(sutunlar);
  const sabitle = sabitleyici(sutunlar);
  const altindakiler = altindakiIsaretleyici(sutunlar, () => [bas.rows[0], ...cizilen.values()]);

  const bas = document.createElement('thead');
  bas.append(baslik);
  sabitle(baslik);
  const govde = document.createElement('tbody');
  const tablo = document.createElement('table');
  tablo.className = 'sanal' + (sinif ? ' ' + sinif : '');
  tablo.style.minWidth = toplamGenislik(sutunlar) + 'px';
  tablo.style.setProperty('--satir-y', h + 'px');
  tablo.append(kolonlar, bas, govde);
  const dolgu = document.createElement('div');
  dolgu.className = 'sanal-dolgu';
  dolgu.setAttribute('aria-hidden', 'true');
  const cerceve = tabloKutusu(tablo, etiket ? { 'aria-label': etiket } : {});
  const kutu = cerceve.firstChild;
  kutu.append(dolgu);

  const gorunenSayi = () => Math.max(1, Math.floor((kutu.clientHeight - bas.offsetHeight) / h));
  const secim = satirSecimi({
    sayi: () => veri.length,
    yansit: () => { for (const [i, tr] of cizilen) tr.classList.toggle('secili', secim.secim.has(i)); },
    goster: (i) => goster(i),
    sayfaBoyu: gorunenSayi,
  });

  function satirYap(i) {
    const tr = satirCiz(veri[i], i);
    tr.classList.add('tikla');
    tr.dataset.i = String(i);
    sabitle(tr);
    altindakiler.yeniSatir(tr);
    return tr;
  }


  // Draws the rows of the window; with `zorla` also when the window is the same.
  function ciz(zorla = false) {
    const n = veri.length;
    const ust = kutu.scrollTop;
    const yuk = kutu.clientHeight || 0;
    let a = Math.max(0, Math.floor(ust / h) - TAMPON);
    a -= a % 2;  // even first rows keep the stripes of the style sheet in place
    const b = Math.min(n, Math.ceil((ust + yuk) / h) + TAMPON);
    if (!zorla && a === ilk && b === son && cizilen.size === Math.max(0, b - a)) return;
    const onceki = document.activeElement;
    const odaktaydi = onceki && kutu.contains(onceki);
    const yeni = new Map();
    const liste = [];
    for (let i = a; i < b; i++) {
      const tr = (!zorla && cizilen.get(i)) || satirYap(i);
      tr.classList.toggle('secili', secim.secim.has(i));
      tr.tabIndex = i === secim.odak ? 0 : -1;
      yeni.set(i, tr);
      liste.push(tr);
    }
    ilk = a;
    son = b;
    cizilen = yeni;
    tablo.style.marginTop = a * h + 'px';
    dolgu.style.height = (n - b) * h + 'px';
    govde.replaceChildren(...liste);
    // The table keeps one stop of Tab: its focused row, or the box while that row is away.
    const odakSatiri = cizilen.get(secim.odak);
    kutu.tabIndex = odakSatiri ? -1 : 0;
    // A row that had the focus and left the page hands it to the box, and the
    // box back to that row when it returns; a control in a row keeps it.
    const yeniOdak = !odaktaydi ? null : !onceki.isConnected ? odakSatiri || kutu : onceki === kutu ? odakSatiri : null;
    if (yeniOdak) {
      kendim = true;
      yeniOdak.focus({ preventScroll: true });
      kendim = false;
    }
    if (!olculdu && liste.length > 0) {
      const gercek = liste[0].getBoundingClientRect().height;
      if (gercek > 0) {
        olculdu = true;
        if (Math.abs(gercek - h) > 0.5) {
          h = gercek;
          ciz(true);
        }
      }
    }
  }

  // Row i wholly in view in its box and in the window, with the focus.
  function goster(i) {
    const H = bas.offsetHeight;
    const ust = H + i * h;
    if (ust - H < kutu.scrollTop) kutu.scrollTop = ust - H;
    else if (ust + h > kutu.scrollTop + kutu.clientHeight) kutu.scrollTop = ust + h - kutu.clientHeight;
    ciz();
    const tr = cizilen.get(i);
    if (!tr) return;
    tr.focus({ preventScroll: true });
    const r = tr.getBoundingClientRect();
    if (r.bottom > window.innerHeight) window.scrollBy(0, r.bottom - window.innerHeight);
    else if (r.top < 0) window.scrollBy(0, r.top);
  }

  let kare = 0;
  kutu.addEventListener('scroll', () => {
    if (!kare) kare = requestAnimationFrame(() => { kare = 0; ciz(); altindakiler.bul(); });
  }, { passive: true });
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => { ciz(); altindakiler.bul(); }).observe(kutu);
  }

  const satirIndeksi = (e) => {
    const tr = e.target instanceof Element ? e.target.closest('tbody > tr') : null;
    return tr && tr.parentNode === govde ? Number(tr.dataset.i) : -1;
  };
  govde.addEventListener('mousedown', (e) => { if (e.shiftKey || e.ctrlKey || e.metaKey) e.preventDefault(); });
  govde.addEventListener('click', (e) => {
    const i = satirIndeksi(e);
    if (i < 0) return;
    secim.tikla(i, e);
    if (tikAc && ac && !(e.shiftKey || e.ctrlKey || e.metaKey)) ac(veri[i]);
  });
  govde.addEventListener('dblclick', (e) => {
    const i = satirIndeksi(e);
    if (i >= 0 && ac && !tikAc) ac(veri[i]);
  });
  govde.addEventListener('contextmenu', (e) => {
    const i = satirIndeksi(e);
    if (i < 0) return;
    e.preventDefault();
    secim.menuIcin(i);
    if (menu) baglamMenusu(...menuYeri(e, cizilen.get(i)), menu(seciliVeri()));
  });
  govde.addEventListener('focusin', (e) => {
    const i = satirIndeksi(e);
    if (i < 0 || e.target !== cizilen.get(i)) return;
    const onceki = cizilen.get(secim.odak);
    if (onceki) onceki.tabIndex = -1;
    secim.odakKoy(i);
    e.target.tabIndex = 0;
    kutu.tabIndex = -1;
  });
  // Tab into the box while the focused row is away brings that row back.
  kutu.addEventListener('focus', () => {
    if (!kendim && veri.length > 0 && document.activeElement === kutu && kutu.tabIndex === 0) goster(secim.odak);
  });
  kutu.addEventListener('keydown', (e) => {
    const t = e.target;
    if (t !== kutu && !(t instanceof HTMLTableRowElement && t.parentNode === govde)) return;
    if (e.key === 'Enter') {
      if (ac && veri.length > 0) { e.preventDefault(); ac(veri[secim.odak]); }
      return;
    }
    if (secim.tus(e)) e.preventDefault();
  });

  const seciliVeri = () => [...secim.secim].sort((x, y) => x - y).map((i) => veri[i]);

  ciz();
  return {
    el: cerceve,
    secili: seciliVeri,
    // New rows (a filter, a sort, a reload): the selection and the scroll start again.
    satirlariKoy(yeni) {
      veri = yeni;
      secim.sifirla();
      kutu.scrollTop = 0;
      ciz(true);
      tablo.dataset.surum = String(++surum);
    },
    // The same rows with more after them (a list arriving in pieces): the
    // place scrolled to and the selection stay, as their rows do.
    satirlariUzat(yeni) {
      veri = yeni;
      ciz(true);
      tablo.dataset.surum = String(++surum);
    },
    // The focus on the focused row (the first one at first).
    odakla() { if (veri.length > 0) goster(secim.odak); },
    get satirSayisi() { return veri.length; },
  };
}
