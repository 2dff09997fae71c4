// The only road from the interface to the program: a command by name, its
// answer, or an error carrying the program's Turkish text.

const kopru = () => window.__ORVANTA__;

// The bridge fails with the program's text. An error object on the way is a
// fault of a script (no bridge, an argument that cannot be sent): its English
// words go to the log, the caller gets what to do.
export const KOPRU_HATASI = 'İşlem tamamlanamadı; yeniden deneyin. Sürerse programı kapatıp açın.';
function hataMetni(e) {
  if (typeof e === 'string' && e) return e;
  if (e instanceof Error && e.constructor === Error && e.message) return e.message;
  if (e instanceof Error || e instanceof DOMException) return KOPRU_HATASI;
  return 'İşlem tamamlanamadı.';
}

export async function cagri(ad, arg) {
  try {
    return await kopru().invoke(ad, arg === undefined ? {} : arg);
  } catch (e) {
    const mesaj = hataMetni(e);
    if (ad !== 'gunluk_yaz') {
      const betik = mesaj === KOPRU_HATASI;
      const duzey = betik || /runtime error|panick|webview2/i.test(mesaj) ? 'HATA' : 'UYARI';
      const satir = ('komut ' + ad + ': ' + (betik ? mesaj + ' (' + String(e) + ')' : mesaj)).slice(0, 600);
      // Not awaited: the caller handles the failure while the line is written.
      try {
        Promise.resolve(kopru().invoke('gunluk_yaz', { duzey, mesaj: satir })).catch(() => {});
      } catch (_) { /* the log never fails its caller */ }
    }
    throw new Error(mesaj);
  }
}

export function dinle(ad, f) {
  return kopru().listen(ad, (yuk) => f(yuk));
}

const metinYil = (yil) => String(yil);
const metinAy = (ay) => String(ay).padStart(2, '0');
const donemIstegi = (firmaId, yil, ay) => ({ istek: { firma_id: firmaId, yil: metinYil(yil), ay: metinAy(ay) } });
const yilIstegi = (firmaId, yil) => ({ istek: { firma_id: firmaId, yil: metinYil(yil) } });
const kontrolIstegi = (firmaId, yil, hesapTarihi) =>
  ({ istek: { firma_id: firmaId, yil: metinYil(yil), hesap_tarihi: hesapTarihi } });

export const Api = {
  // account
  hesapBaslat: () => cagri('hesap_baslat'),
  hesapDurumu: () => cagri('hesap_durumu'),
  girisYap: (eposta, parola) => cagri('giris_yap', { eposta, parola }),
  kayitOl: (eposta, parola) => cagri('kayit_ol', { eposta, parola }),
  dogrulamaTekrar: (eposta) => cagri('dogrulama_tekrar', { eposta }),
  parolaSifirla: (eposta) => cagri('parola_sifirla', { eposta }),
  kayitTamamla: (buroUnvan, ad) => cagri('kayit_tamamla', { buroUnvan, ad }),
  davetKabul: (kod, ad) => cagri('davet_kabul', { kod, ad }),
  cikisYap: () => cagri('cikis_yap'),
  sunucu: (fonksiyon, arglar) => cagri('sunucu_cagri', { fonksiyon, arglar: arglar === undefined ? null : arglar }),

  // companies and settings
  firmalar: () => cagri('firma_listesi'),
  okunamayanFirmalar: () => cagri('okunamayan_firmalar'),
  firmaKaydet: (firma) => cagri('firma_kaydet', { firma }),
  firmaYerelSil: (id) => cagri('firma_yerel_sil', { id }),
  ayarOku: () => cagri('ayar_oku'),
  ayarYaz: (deger) => cagri('ayar_yaz', { deger }),
  // `baslangic`: the folder the picker opens in, when it is there.
  klasorSec: (baslik, baslangic) => cagri('klasor_sec', { baslik, baslangic: baslangic || null }),
  dosyaSec: (baslik, uzantilar) => cagri('dosya_sec', { baslik, uzantilar: uzantilar || [] }),
  klasorAc: (yol) => cagri('klasor_ac', { yol }),
  yolAc: (firmaId, yol, klasordeGoster) => cagri('yol_ac', { firmaId, yol, klasordeGoster: !!klasordeGoster }),

  // engine
  tevkifatSecenekleri: () => cagri('tevkifat_secenekleri'),
  // With `alanlar` the deductible list comes in the compact row form.
  iadeCalistir: (firmaId, yil, ay, alanlar) => cagri('iade_calistir',
    { ...donemIstegi(firmaId, yil, ay), ...(alanlar ? { alanlar } : {}) }),
  // With `onceki` (the number of an answer the screen holds, '' for none) the
  // answer comes as { cevap, surum }, or as { ayni: true, surum } when the
  // held one is still the month's.
  // With `parcali` ({ ilk, parca }: rows) only the first rows come, with
  // `parcalar` { tutamac, adet, satir_adedi, ozet }; the rest piece by piece
  // from `mutabakatParcasi`, each a list of rows in the same form.
  mutabakat: (firmaId, yil, ay, alanlar, onceki, parcali) => cagri('mutabakat_getir',
    { ...donemIstegi(firmaId, yil, ay), ...(alanlar ? { alanlar } : {}), ...(onceki != null ? { onceki_surum: onceki } : {}),
      ...(parcali ? { parcali } : {}) }),
  mutabakatParcasi: (tutamac, no) => cagri('mutabakat_parcasi', { tutamac, no }),
  yokSayEkle: (firmaId, donem, faturaNo, neden, etiket) =>
    cagri('yok_say_ekle', { istek: { firma_id: firmaId, donem, fatura_no: faturaNo, neden, etiket } }),
  yokSayKaldir: (firmaId, donem, faturaNo) => cagri('yok_say_kaldir', { firmaId, donem, faturaNo }),
  yokSayListesi: (firmaId) => cagri('yok_say_listesi', { firmaId }),
  // With `alanlar`, each view comes as the array of those keys' values (the compact form).
  // `onceki` as for `mutabakat`.
  faturaListesi: (firmaId, yil, ay, yon, alanlar, onceki) => cagri('fatura_listesi', {
    istek: { firma_id: firmaId, yil: metinYil(yil), ay: ay == null || ay === '' ? null : metinAy(ay), yon },
    ...(alanlar ? { alanlar } : {}),
    ...(onceki != null ? { onceki_surum: onceki } : {}),
  }),
  faturaDurumIsaretle: (firmaId, faturaNo, ettn, durum, neden) =>
    cagri('fatura_durum_isaretle', { istek: { firma_id: firmaId, fatura_no: faturaNo, ettn, durum, neden } }),
  faturaPortalIceAktar: (firmaId, dosya) => cagri('fatura_durum_portal_ice_aktar', { firmaId, dosya }),
  faturaDurumKayitlari: (firmaId) => cagri('fatura_durum_kayitlari', { firmaId }),
  faturaAyrinti: (firmaId, yol) => cagri('fatura_ayrinti', { firmaId, yol }),
  faturaXml: (firmaId, yol) => cagri('fatura_xml_metni', { firmaId, yol }),
  faturaSablon: (firmaId, yol) => cagri('fatura_sablon', { firmaId, yol }),
  faturaYolu: (firmaId, faturaNo) => cagri('fatura_yolu_bul', { firmaId, faturaNo }),
  // `olustur` false only proposes the paths; nothing is created.
  firmaKlasorKur: (unvan, vkn, olustur) => cagri('firma_klasor_kur', { unvan, vkn: vkn || null, olustur: olustur ?? null }),
  klasorlerVarMi: (yollar) => cagri('klasorler_var_mi', { yollar }),
  tutarGecerliMi: (metin) => cagri('tutar_gecerli_mi', { metin }),
  belgeOnizle: (firmaId, yollar) => cagri('belge_onizle', { firmaId, yollar }),
  belgeEkle: (firmaId, ogeler) => cagri('belge_ekle', { firmaId, ogeler }),
  belgeOzeti: (firmaId, yil) => cagri('belge_ozeti', { firmaId, yil }),
  belgeDosyalari: (firmaId, tur) => cagri('belge_dosyalari', { firmaId, tur }),
  dosyalarSec: (baslik, uzantilar) => cagri('dosyalar_sec', { baslik, uzantilar: uzantilar || null }),
  fisGoruntusuOku: (yol) => cagri('fis_goruntusu_oku', { yol }),
  fisOkuSunucu: (goruntu) => cagri('fis_oku_sunucu', { goruntu }),
  fisKaydet: (firmaId, kayit, goruntu) => cagri('fis_kaydet', { firmaId, kayit, goruntu: goruntu ?? null }),
  fisListesi: (firmaId) => cagri('fis_listesi', { firmaId }),
  fisSil: (firmaId, yol) => cagri('fis_sil', { firmaId, yol }),
  dosyaAl: (firmaId, yollar) => cagri('dosya_al', { firmaId, yollar }),
  defterAra: (firmaId, faturaNo, tarih) => cagri('defter_ara', { firmaId, faturaNo, tarih: tarih ?? null }),
  beyannameKontrol: (firmaId, yil, hesapTarihi) => cagri('beyanname_kontrol', kontrolIstegi(firmaId, yil, hesapTarihi)),
  beyannameRaporu: (firmaId, yil, hesapTarihi) =>
    cagri('beyanname_raporu_yaz', kontrolIstegi(firmaId, yil, hesapTarihi)),
  kit: (firmaId, yil, ay, muafDahil) => cagri('kit_hesapla_komutu', {
    ...donemIstegi(firmaId, yil, ay), muafYuzdeyeDahil: muafDahil ?? null,
  }),
  kitAyarOku: (firmaId) => cagri('kit_ayar_oku', { firmaId }),
  kitAyarYaz: (firmaId, muafVkn, zorunluVkn, ekMuafKelime) => cagri('kit_ayar_yaz', {
    istek: { firma_id: firmaId, muaf_vkn: muafVkn, zorunlu_vkn: zorunluVkn, ek_muaf_kelime: ekMuafKelime },
  }),
  iadePlani: (firmaId, yil) => cagri('iade_plani', yilIstegi(firmaId, yil)),
  talepTablosu: (firmaId, yil) => cagri('iade_talep_tablosu_komutu', yilIstegi(firmaId, yil)),
  bugun: () => cagri('bugun'),

  // update and interface session
  guncellemeDurumu: () => cagri('guncelleme_durumu'),
  guncellemeDenetle: () => cagri('guncelleme_denetle'),
  guncellemeKur: () => cagri('guncelleme_kur'),
  guncellemeErtele: () => cagri('guncelleme_ertele'),
  guncellemeKapanista: (ac) => cagri('guncelleme_kapanista_kur', { ac: !!ac }),
  oturumKaydet: (durum) => cagri('oturum_kaydet', { durum }),
  oturumOku: () => cagri('oturum_oku'),
};
