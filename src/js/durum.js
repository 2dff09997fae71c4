// The one state object of the interface, shared by reference by every screen,
// and the few functions that change it together with the stored settings.
import { Api } from './api.js';
import { metinYaz } from './yardimci.js';

const bugun = new Date();

export const S = {
  hesap: null,
  ayar: {},
  firmalar: [],
  firma: null,
  yil: bugun.getFullYear(),
  ay: bugun.getMonth() + 1,
  ekran: 'iade',
  ilerleme: null,
  guncelleme: null,
  isSuruyor: false,
};

export const AYAR_GECIKMESI = 300;
let ayarZamani = null;

// A burst of changes (a screen switch with a company choice, say) becomes one
// write of the whole object once things have been quiet for a moment.
export function ayarKaydet(degisim) {
  Object.assign(S.ayar, degisim);
  if (ayarZamani !== null) clearTimeout(ayarZamani);
  ayarZamani = setTimeout(() => {
    ayarZamani = null;
    Api.ayarYaz(S.ayar).catch(() => {});
  }, AYAR_GECIKMESI);
}

const TEMA_ETIKETI = { acik: '☀ Açık', koyu: '☾ Koyu' };
export const temaEtiketi = (tema) => TEMA_ETIKETI[tema] || '◐ Sistem';

// One theme state: the page and the side panel's theme button show the same,
// whichever screen chose it.
export function temaUygula(tema) {
  const kok = document.documentElement;
  if (tema === 'acik' || tema === 'koyu') kok.setAttribute('data-tema', tema);
  else kok.removeAttribute('data-tema');
  const dugme = document.getElementById('tema-dugme');
  if (dugme) metinYaz(dugme, temaEtiketi(tema));
}

export function firmaSec(firma) {
  S.firma = firma || null;
  ayarKaydet({ son_firma: firma ? firma.id : null });
}

export function donemSec(yil, ay) {
  S.yil = Number(yil);
  S.ay = Number(ay);
  ayarKaydet({ yil: S.yil, ay: S.ay });
}

// The open form that must not lose its edits: `degisti()` tells whether it
// holds any, `sor()` asks the user and answers whether the way is free (the
// edits saved or dropped). Every way out of a screen (the menu, another
// company or period, signing out, closing the window) asks `ayrilabilirMi`.
let korunan = null;
export function duzenlemeKoru(form) {
  korunan = form;
  return () => { if (korunan === form) korunan = null; };
}
export const kaydedilmemisVar = () => !!korunan && korunan.degisti();
export async function ayrilabilirMi() {
  return !kaydedilmemisVar() || (await korunan.sor()) === true;
}

export async function firmalariYukle() {
  const liste = await Api.firmalar();
  S.firmalar = Array.isArray(liste) ? liste : [];
  const son = S.ayar.son_firma;
  S.firma = S.firmalar.find((f) => son != null && f.id === son) || S.firmalar[0] || null;
}

// A tax number as it was typed, in groups with blanks or dashes ("302 145
// 7896"), down to its characters; the program keeps it so.
export const vknTemizle = (vkn) => String(vkn ?? '').replace(/[\s\-\u2010-\u2015\u2212]/g, '');

// A tax number as every screen shows it: its first three characters, the
// mask, its last four, so the picker and the list name a company alike.
export function vknMaske(vkn) {
  const t = String(vkn ?? '');
  return t.slice(0, 3) + ' *** ' + t.slice(-4);
}
