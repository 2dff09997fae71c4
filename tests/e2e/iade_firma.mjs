// The engine's test company (motor/tests/veri/iade_firma) registered in a
// browser test's temporary data folder, with absolute folders.
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { KOK } from './ortak.mjs';

export const VERI = path.join(KOK, 'motor', 'tests', 'veri', 'iade_firma');

// The declaration check's test company: a year with KDV-1 declarations.
export const KONTROL_VERI = path.join(KOK, 'motor', 'tests', 'veri', 'kontrol_firma');

export function firmaKur(veriKlasoru, ev, degistir = {}, kaynak = VERI) {
  const f = JSON.parse(readFileSync(path.join(kaynak, 'firma.json'), 'utf8'));
  for (const k of ['alis_dir', 'satis_dir', 'edefter_dir', 'pdf_dir', 'kdv1_dir']) f[k] = path.join(kaynak, f[k]);
  f.cikti_dir = path.join(ev, 'Ciktilar');
  f.vkn = '4810273659';
  Object.assign(f, degistir);
  const k = path.join(veriKlasoru, 'firmalar', f.id);
  mkdirSync(k, { recursive: true });
  writeFileSync(path.join(k, 'firma.json'), JSON.stringify(f, null, 2));
  for (const d of ['fatura_durumlari.json', 'yok_sayilanlar.json']) {
    if (existsSync(path.join(kaynak, d))) copyFileSync(path.join(kaynak, d), path.join(k, d));
  }
  return f;
}

// The invoices' test company (tests/e2e/veri/fatura_firma) copied under the
// temporary HOME's Documents and registered with the id `id`.
export function faturaFirmasiKur(veriKlasoru, ev, id) {
  const kok = path.join(ev, 'Belgeler', 'Firma-' + id);
  mkdirSync(kok, { recursive: true });
  cpSync(path.join(KOK, 'tests/e2e/veri/fatura_firma'), kok, { recursive: true });
  const f = { id, unvan: 'KARAÇAM MAKİNE', vkn: '4810273659', alis_dir: path.join(kok, '1_Alis'),
    satis_dir: path.join(kok, '2_Satis'), edefter_dir: path.join(kok, '3_eDefter') };
  mkdirSync(path.join(veriKlasoru, 'firmalar', id), { recursive: true });
  writeFileSync(path.join(veriKlasoru, 'firmalar', id, 'firma.json'), JSON.stringify(f, null, 2));
  return f;
}

// Loads a screen module into the page with the shell's state and a recorder
// of `git`, in #deneme-ekrani; `window.__ciz()` draws it again, as the shell
// does. The shell's own listener hands the progress lines to `S.ilerleme`.
export async function ekranKur(sayfa, modul, firma, donem = { yil: 2025, ay: 3 }) {
  // The shell boots beside it and focuses the first field of the form it
  // ends on; a slow boot would take the focus from the screen under test.
  await sayfa.waitForSelector('.giris-sag form, nav.menu', { state: 'attached' });
  await sayfa.evaluate(async ({ modul, firma, donem }) => {
    const { S } = await import('/js/durum.js');
    Object.assign(S, { firma, firmalar: [firma], ...donem });
    window.__git = [];
    // A container of its own: the shell draws its routes into #kok.
    const kap = document.body.appendChild(document.createElement('main'));
    kap.id = 'deneme-ekrani';
    let temizle = null;
    window.__ciz = async () => {
      if (typeof temizle === 'function') temizle();
      const m = await import(modul);
      temizle = await m.ciz(kap, { S, git: (e) => window.__git.push(e), donemSecici: () => {} });
    };
    await window.__ciz();
  }, { modul, firma, donem });
}
