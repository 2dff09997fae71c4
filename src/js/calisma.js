// A button's work and the progress lines of a long one.

import { h } from './oge.js';
import { bildir } from './bildirim.js';
import { hataMetni } from './hata_metni.js';
import { odakBosta, ekranaOdaklan, katmanAcik } from './katman.js';

// The button is disabled while its work runs, which takes the focus off it;
// when the work is done and the focus has found no other place, it comes
// back to the button, or to the screen's start when the button has gone.
export async function calistir(dugme, is) {
  const eski = [...dugme.childNodes];
  const eskiPasif = dugme.disabled;
  dugme.disabled = true;
  dugme.replaceChildren(h('span.donen', { 'aria-hidden': 'true' }), ' Çalışıyor…');
  try {
    return await is();
  } catch (e) {
    bildir(hataMetni(e), 'hata');
    return undefined;
  } finally {
    dugme.replaceChildren(...eski);
    dugme.disabled = eskiPasif;
    if (odakBosta() && !katmanAcik()) {
      if (dugme.isConnected && !dugme.disabled) dugme.focus({ preventScroll: true });
      else ekranaOdaklan();
    }
  }
}

// Shows the progress lines of `is` in the `gunluk` box while it runs. Only
// its own receiver is taken back: another screen may have set one meanwhile.
// Lines come in bursts (a run's warnings, thousands at a time): they are
// gathered and written once a frame, each batch a block of its own, so the
// box lays out only what is new; the last ones are written before the answer.
export async function ilerlemeyle(S, gunluk, is) {
  gunluk.hidden = false;
  gunluk.textContent = '';
  let bekleyen = [];
  let kare = 0;
  const yaz = () => {
    kare = 0;
    if (bekleyen.length === 0) return;
    const parca = document.createElement('div');
    parca.className = 'gunluk-parca';
    parca.textContent = bekleyen.join('\n') + '\n';
    gunluk.append(parca);
    bekleyen = [];
    gunluk.scrollTop = gunluk.scrollHeight;
  };
  const alici = (satir) => {
    bekleyen.push(String(satir));
    if (!kare) kare = requestAnimationFrame(yaz);
  };
  S.ilerleme = alici;
  try {
    return await is();
  } finally {
    if (kare) cancelAnimationFrame(kare);
    yaz();
    if (S.ilerleme === alici) S.ilerleme = null;
  }
}
