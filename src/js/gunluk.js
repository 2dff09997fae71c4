// The user log: screen-tagged log lines, automatic reports of unexpected
// failures (once per fingerprint, at most AZAMI_OTOMATIK per run) and the
// feedback window. Nothing here ever fails towards its caller.
import { cagri, Api } from './api.js';
import { S } from './durum.js';
import { h, modal, alan, bildir } from './yardimci.js';

export const AZAMI_OTOMATIK = 15;

const bildirilenler = new Set();
let denenen = 0;
let surum = null;

const ekranId = () => (S.ekran ? String(S.ekran) : '');

export function yaz(duzey, mesaj) {
  try {
    cagri('gunluk_yaz', { duzey, mesaj: '[' + (ekranId() || '-') + '] ' + mesaj }).catch(() => {});
  } catch (_) { /* ignored */ }
}

export async function parmakIzi(tur, mesaj, ayrinti) {
  const duz = String(mesaj).replace(/[0-9]+/g, '#').slice(0, 200);
  const satirlar = String(ayrinti ?? '').split('\n');
  const ikinci = satirlar.length >= 2 ? satirlar[1] : '';
  const ozet = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(tur + '|' + duz + '|' + ikinci));
  return [...new Uint8Array(ozet).slice(0, 12)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

export async function hataBildir(tur, mesaj, ayrinti = '') {
  try {
    mesaj = String(mesaj);
    ayrinti = ayrinti === null || ayrinti === undefined ? '' : String(ayrinti);
    yaz('HATA', tur + ': ' + mesaj);
    if (!S.hesap || !S.hesap.giris || !S.hesap.profil_var) return;
    const parmak = await parmakIzi(tur, mesaj, ayrinti);
    if (bildirilenler.has(parmak) || denenen >= AZAMI_OTOMATIK) return;
    bildirilenler.add(parmak);
    denenen++;
    if (surum === null) {
      try {
        const t = await cagri('tanilama_topla');
        if (t && typeof t.surum === 'string') surum = t.surum;
      } catch (_) { /* sent without a version */ }
    }
    await Api.sunucu('hata_bildir', {
      p_parmak: parmak,
      p_tur: tur,
      // Tax numbers reach messages through folder names: masked as in the feedback window.
      p_mesaj: numaralariGizle(mesaj).slice(0, 1000),
      p_ayrinti: numaralariGizle(ayrinti).slice(0, 6000),
      p_surum: surum ?? '',
      p_ekran: ekranId(),
      p_sistem: navigator.userAgent.slice(0, 190),
    });
  } catch (_) { /* the log line is already written */ }
}

let dinleniyor = false;

export function dinlemeyiBaslat() {
  if (dinleniyor) return;
  dinleniyor = true;
  window.addEventListener('error', (e) => {
    const hata = e.error;
    const ayrinti = (hata && hata.stack) || (e.filename ? e.filename + ':' + e.lineno : '');
    hataBildir('js', e.message || (hata && hata.message) || 'Bilinmeyen hata', ayrinti);
  });
  window.addEventListener('unhandledrejection', (e) => {
    const r = e.reason;
    const metin = r && typeof r.message === 'string' ? r.message : String(r);
    hataBildir('js', 'Yakalanmayan söz reddi: ' + metin, (r && r.stack) || '');
  });
}

export function ekranHatasi(ekran, hata) {
  const metin = hata && typeof hata.message === 'string' ? hata.message : String(hata);
  return hataBildir('komut', 'Ekran açılamadı (' + ekran + '): ' + metin, (hata && hata.stack) || '');
}

// Tax and identity numbers (10 and 11 digits) never leave the machine.
export function numaralariGizle(metin) {
  return String(metin).replace(/(?<![0-9])[0-9]{10,11}(?![0-9])/g, (m) => '*'.repeat(m.length));
}

const GOSTERILEN_SATIR = 25;

export async function geriBildirimPenceresi() {
  let tani = {};
  try {
    const t = await cagri('tanilama_topla');
    if (t && typeof t === 'object') tani = t;
  } catch (_) { tani = {}; }
  const ekran = ekranId();
  const gunlukSatirlari = (Array.isArray(tani.son_gunluk) ? tani.son_gunluk : [])
    .slice(-GOSTERILEN_SATIR).map(numaralariGizle);
  const cevrimici = S.hesap ? S.hesap.cevrimici : undefined;
  // What is shown is exactly what is sent.
  const ek = { ...tani, son_gunluk: gunlukSatirlari, ekran, cevrimici };
  const gosterilen = [
    'Sürüm: ' + (tani.surum ?? ''),
    'Sistem: ' + (tani.os ?? '') + ' ' + (tani.mimari ?? ''),
    tani.windows ? 'Windows: ' + tani.windows : null,
    'Ekran: ' + ekran,
    'Çevrimiçi: ' + (cevrimici === true ? 'evet' : cevrimici === false ? 'hayır' : '—'),
    '',
    'Son günlük satırları:',
    ...gunlukSatirlari,
  ].filter((s) => s !== null);

  let tur = 'hata';
  const turler = [['hata', 'Hata bildir'], ['oneri', 'Öneri'], ['soru', 'Soru']];
  const turDugmeleri = turler.map(([k, etiket]) => h('button.filtre', {
    type: 'button', 'aria-pressed': String(k === tur), 'data-tur': k,
    onclick: () => {
      tur = k;
      for (const d of turDugmeleri) d.setAttribute('aria-pressed', String(d.dataset.tur === k));
    },
  }, etiket));
  const baslik = h('input', { type: 'text', maxlength: 200, placeholder: 'Kısaca nedir?', name: 'baslik' });
  const aciklama = h('textarea', { rows: 6, name: 'aciklama', placeholder:
    'Ne yapıyordunuz, ne bekliyordunuz, ne oldu? (Bir sorun bildiriyorsanız hangi ekranda olduğunuzu ve adımları yazın.)' });
  const taniKutu = h('input', { type: 'checkbox', checked: true, name: 'tanilama' });
  const govde = h('div.geri-bildirim',
    h('div.arac-cubugu', { role: 'group', 'aria-label': 'Tür' }, turDugmeleri),
    alan('Başlık', baslik),
    alan('Açıklama', aciklama),
    h('label.onay-kutu', taniKutu,
      h('span', 'Tanılama bilgisini ekle (sürüm, sistem, ekran ve uygulama günlüğünün son satırları)')),
    h('details', h('summary', 'Gönderilecek tanılama bilgisini göster'), h('pre.gunluk', gosterilen.join('\n'))),
    h('p.soluk.kucuk-not', 'Fatura, defter ve beyanname içeriği ile kimlik numaraları gönderilmez.'));

  const sonuc = await modal({
    baslik: 'Geri bildirim',
    genis: true,
    govde,
    dugmeler: [
      { ad: 'Vazgeç', deger: null },
      {
        ad: 'Gönder', ana: true, deger: true,
        calistir: async () => {
          const b = baslik.value.trim();
          const a = aciklama.value.trim();
          if (!b || !a) throw new Error('Başlık ve açıklama gerekli.');
          await Api.sunucu('geri_bildirim_gonder', {
            p_tur: tur,
            p_baslik: b,
            p_mesaj: a,
            p_surum: typeof tani.surum === 'string' ? tani.surum : '',
            p_ekran: ekran,
            p_ek: taniKutu.checked ? ek : {},
          });
        },
      },
    ],
  });
  if (sonuc === true) bildir('Geri bildiriminiz alındı, teşekkürler.', 'tamam');
  return sonuc === true;
}
