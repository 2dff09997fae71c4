// Building blocks of every screen, gathered in one place so a screen imports
// them from here; each concern lives in its own module.

export { h, ekle, bosalt } from './oge.js';
// Money and dates follow one set of rules for every screen.
export { tl, tlTutarOku, tarihTr } from './ondalik_tarih.js';
export { AYLAR, TR_SIRALAMA, siraKarsilastir, sayi, adetYaz, donemAdi, boyutYaz, kisalt } from './bicim.js';
export { IKON, ikon, SIMGELER, simge, simgeli, metinYaz, logo } from './simge.js';
export { SEVIYE_ADI, seviyeSinifi, rozet, durum } from './rozet.js';
export { bildir } from './bildirim.js';
export { BEKLENMEYEN_HATA, betikHatasiMi, hataMetni, hataGoster } from './hata_metni.js';
export { odakBosta, ekranaOdaklan, katman } from './katman.js';
export { modal, onay, cekmece } from './diyalog.js';
export { calistir, ilerlemeyle } from './calisma.js';
export { bekle, bosEkran, klasorUyarisi, firmaYokEkrani, alan } from './gorunumler.js';
export { sekmeler } from './sekmeler.js';
export { csvHucre, csvTutari, csvTarihi, csvMetni, csvKaydet, csvIndir } from './csv.js';
export { baglamKapat, baglamMenusu, menuYeri } from './baglam_menusu.js';
export { tabloKutusu, siraDurumu } from './tablo_kutusu.js';
export { satirSecimi, secimliSatirlar } from './satir_secimi.js';
