// Layers over the screen (dialogs, drawers, the update lock) and where the
// keyboard goes when they open and close.

// Open dialogs and drawers, the top one last. The top layer holds the
// keyboard: focus starts inside it, Tab cycles within it and, when it closes,
// goes back where it came from, so a key meant for the layer never reaches
// the screen behind it (an Enter on the row that opened it, say).
const katmanlar = [];
export const enUstte = (el) => katmanlar.length > 0 && katmanlar[katmanlar.length - 1].ortu === el;

const ODAKLANABILIR = 'a[href], button, input, select, textarea, [tabindex]';
const odaklanabilir = (el) => !el.disabled && el.tabIndex >= 0 && !(el.type === 'hidden') &&
  el.getClientRects().length > 0 && !el.closest('[hidden], [inert]');
const odakAdaylari = (kutu) => [...kutu.querySelectorAll(ODAKLANABILIR)].filter(odaklanabilir);

// The layer's first field, else its main button, else the box itself.
function ilkOdak(kutu, anaDugme) {
  const alan = [...kutu.querySelectorAll('input, select, textarea')].find(odaklanabilir);
  if (alan) return alan;
  if (anaDugme && odaklanabilir(anaDugme)) return anaDugme;
  return kutu;
}

// Whether the keyboard has lost its place: the focus on the page itself, as
// it is left when the focused element was removed (a screen redrawn, a
// dialog closed whose opener is gone) or disabled while it works.
export const odakBosta = () => !document.activeElement || document.activeElement === document.body ||
  !document.activeElement.isConnected;

// Puts the keyboard at the start of a screen: its heading, which a screen
// reader reads first and from which Tab reaches the first control; without
// one, the first control itself.
export function ekranaOdaklan(kap = document.getElementById('icerik')) {
  if (!kap || !kap.isConnected) return false;
  const baslik = kap.querySelector('h1');
  if (baslik && baslik.getClientRects().length > 0) {
    if (!baslik.hasAttribute('tabindex')) baslik.tabIndex = -1;
    baslik.focus({ preventScroll: true });
    return true;
  }
  const ilk = odakAdaylari(kap)[0];
  if (ilk) ilk.focus({ preventScroll: true });
  return !!ilk;
}

// A layer taken out of the page by its owner (the update lock is) leaves the list here.
function katmanlariTemizle() {
  for (let i = katmanlar.length - 1; i >= 0; i--) if (!katmanlar[i].ortu.isConnected) katmanlar.splice(i, 1);
}

export function katmanAc(ortu, kutu, anaDugme) {
  katmanlariTemizle();
  const onceki = document.activeElement;
  kutu.tabIndex = -1;
  katmanlar.push({ ortu, kutu });
  document.body.append(ortu);
  ilkOdak(kutu, anaDugme).focus();
  return () => {
    const i = katmanlar.findIndex((k) => k.ortu === ortu);
    if (i < 0) return false;
    katmanlar.splice(i, 1);
    const icindeydi = ortu.contains(document.activeElement);
    ortu.remove();
    const ust = katmanlar[katmanlar.length - 1];
    if (icindeydi || odakBosta()) {
      if (onceki && onceki.isConnected && onceki !== document.body && (!ust || ust.kutu.contains(onceki))) {
        onceki.focus({ preventScroll: true });
      } else if (ust) {
        ilkOdak(ust.kutu).focus();
      } else {
        // The opener went with a redraw: the screen's start, not the page.
        ekranaOdaklan();
      }
    }
    return true;
  };
}

// Whether a layer is open: a button's work that ends under one leaves the focus to it.
export const katmanAcik = () => katmanlar.some((k) => k.ortu.isConnected);

// Toasts and the context menu sit outside every layer and may take focus.
const katmanDisi = (el) => el instanceof Element && !!el.closest('#toast-alani, .baglam-menu');

// A layer without a dialog's buttons (the update lock), on `ortu` with its box `kutu`: appended to the
// page, it holds the keyboard until it leaves the page; gives the function that closes it.
export function katman(ortu, kutu) {
  return katmanAc(ortu, kutu, null);
}

document.addEventListener('keydown', (e) => {
  katmanlariTemizle();
  const ust = katmanlar[katmanlar.length - 1];
  if (!ust || e.key !== 'Tab' || katmanDisi(e.target)) return;
  const adaylar = odakAdaylari(ust.kutu);
  const simdi = document.activeElement;
  e.preventDefault();
  if (!adaylar.length) { ust.kutu.focus(); return; }
  const i = adaylar.indexOf(simdi);
  const sonraki = i < 0 ? (e.shiftKey ? adaylar.length - 1 : 0)
    : (i + (e.shiftKey ? -1 : 1) + adaylar.length) % adaylar.length;
  adaylar[sonraki].focus();
}, true);

document.addEventListener('focusin', (e) => {
  katmanlariTemizle();
  const ust = katmanlar[katmanlar.length - 1];
  if (!ust || ust.kutu.contains(e.target) || katmanDisi(e.target)) return;
  ilkOdak(ust.kutu).focus();
});
