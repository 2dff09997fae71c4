// Dialogs, the yes-or-no question and the drawer.

import { h, ekle } from './oge.js';
import { ikon } from './simge.js';
import { hataGoster } from './hata_metni.js';
import { katmanAc, enUstte } from './katman.js';

let modalSira = 0;

// Enter in a one-line field presses the dialog's main button, as in a form.
const TEK_SATIR_DISI = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'file', 'range', 'color']);
const tekSatirliAlan = (el) => el instanceof HTMLInputElement && !TEK_SATIR_DISI.has(el.type);

export function modal({ baslik, govde, dugmeler, genis = false, kapatilabilir = true }) {
  return new Promise((coz) => {
    const baslikId = 'modal-baslik-' + ++modalSira;
    let katmanKapat = null;
    const ortu = h('div.ortu');
    const kapat = (deger = null) => {
      if (!katmanKapat) return;
      document.removeEventListener('keydown', tus, true);
      katmanKapat();
      katmanKapat = null;
      coz(deger);
    };
    const tus = (e) => {
      if (e.key === 'Escape' && kapatilabilir && enUstte(ortu)) { e.stopPropagation(); kapat(null); }
    };
    const govdeEl = h('div.modal-govde');
    ekle(govdeEl, typeof govde === 'function' ? govde(kapat) : govde);
    let anaDugme = null;
    const alt = dugmeler && dugmeler.length ? h('div.modal-alt') : null;
    for (const d of dugmeler || []) {
      const b = h('button.btn', { type: 'button', sinif: [d.ana && 'ana', d.tehlike && 'tehlike'].filter(Boolean).join(' ') },
        d.ad);
      if (d.ana && !anaDugme) anaDugme = b;
      b.addEventListener('click', async () => {
        if (!d.calistir) return kapat(d.deger === undefined ? null : d.deger);
        b.disabled = true;
        try {
          const r = await d.calistir(govdeEl);
          if (r !== false) kapat(d.deger === undefined ? true : d.deger);
        } catch (e) {
          hataGoster(govdeEl, e);
        } finally {
          b.disabled = false;
        }
      });
      alt.append(b);
    }
    const kutu = h('div.modal', { sinif: genis ? 'genis' : null, role: 'dialog', 'aria-modal': 'true',
      'aria-labelledby': baslikId },
    h('div.modal-bas', h('h2', { id: baslikId }, baslik),
      kapatilabilir && h('button.btn.hayalet.kucuk', { type: 'button', 'aria-label': 'Kapat', onclick: () => kapat(null) },
        ikon('kapat', 16))),
    govdeEl, alt);
    kutu.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing || !anaDugme || !tekSatirliAlan(e.target)) return;
      e.preventDefault();
      if (!anaDugme.disabled) anaDugme.click();
    });
    ortu.append(kutu);
    if (kapatilabilir) ortu.addEventListener('mousedown', (e) => { if (e.target === ortu) kapat(null); });
    document.addEventListener('keydown', tus, true);
    katmanKapat = katmanAc(ortu, kutu, anaDugme);
  });
}

export function onay(baslik, metin, { ad = 'Evet', tehlike = false } = {}) {
  return modal({
    baslik,
    govde: h('p', metin),
    dugmeler: [{ ad: 'Vazgeç', deger: false }, { ad, ana: !tehlike, tehlike, deger: true }],
  }).then((r) => r === true);
}

export function cekmece({ baslik, govde, alt }) {
  const ortu = h('div.cekmece-ortu');
  const govdeEl = h('div.cekmece-govde', govde);
  let katmanKapat = null;
  const kapat = () => {
    if (!katmanKapat) return;
    document.removeEventListener('keydown', tus, true);
    katmanKapat();
    katmanKapat = null;
  };
  const tus = (e) => { if (e.key === 'Escape' && enUstte(ortu)) { e.stopPropagation(); kapat(); } };
  const kutu = h('aside.cekmece', { role: 'dialog', 'aria-label': baslik },
    h('div.cekmece-bas', h('div', h('h2', baslik), alt && h('div.alt', alt)),
      h('button.btn.hayalet.kucuk', { type: 'button', 'aria-label': 'Kapat', onclick: kapat }, ikon('kapat', 16))),
    govdeEl);
  ortu.append(kutu);
  ortu.addEventListener('mousedown', (e) => { if (e.target === ortu) kapat(); });
  document.addEventListener('keydown', tus, true);
  katmanKapat = katmanAc(ortu, kutu, null);
  return { kapat, govde: govdeEl };
}
