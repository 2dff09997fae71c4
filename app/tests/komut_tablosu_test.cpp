// The program's command table against the interface's vocabulary: every
// registered command must carry the name, shape and argument keys the
// interface sends, and every command the interface sends is registered.
#include <gtest/gtest.h>

#include <map>

#include "komutlar.hpp"

namespace {

// name shape key:kind ... (state). Kinds: T text, B boolean, T?/B? or nothing,
// N integer, [T] array of texts, J any JSON value, J? or nothing, R:Name record.
// Shape B is an asynchronous command whose work runs on the blocking pool.
const char* const kBeklenen[] = {
    "bugun I",
    "yol_ac I firmaId:T yol:T klasordeGoster:B",
    "klasor_ac S yol:T",
    "tutar_yaz S deger:T",
    "calisma_izni I (Yonetici)",
    "gunluk_yaz S duzey:T mesaj:T",
    "tanilama_topla S",
    "gunluk_klasoru S",
    "ayar_oku S",
    "ayar_yaz S deger:J",
    "oturum_oku S",
    "oturum_kaydet I durum:J",
    "firma_listesi S",
    "firma_getir I id:T",
    "firma_kaydet S firma:R:Firma",
    "firma_yerel_sil I id:T",
    "firma_klasor_kur S unvan:T",
    "yok_say_ekle S istek:R:YokSayIstegi",
    "yok_say_kaldir S firmaId:T donem:T faturaNo:T",
    "yok_say_listesi S firmaId:T",
    "kit_ayar_oku S firmaId:T",
    "kit_ayar_yaz S istek:R:KitAyarIstegi",
    "fatura_durum_isaretle I istek:R:DurumIsaret",
    "fatura_durum_kayitlari I firmaId:T",
    "fatura_durum_portal_ice_aktar I firmaId:T dosya:T",
    "tevkifat_secenekleri S",
    "hesap_baslat A (Hesap)",
    "hesap_durumu S (Hesap)",
    "giris_yap A eposta:T parola:T (Hesap)",
    "kayit_ol A eposta:T parola:T (Hesap)",
    "dogrulama_tekrar A eposta:T (Hesap)",
    "parola_sifirla A eposta:T (Hesap)",
    "kayit_tamamla A buroUnvan:T ad:T (Hesap)",
    "davet_kabul A kod:T ad:T (Hesap)",
    "cikis_yap A (Hesap)",
    "sunucu_cagri A fonksiyon:T arglar:J? (Hesap)",
    "guncelleme_durumu S (Yonetici)",
    "guncelleme_denetle A (Yonetici)",
    "guncelleme_kur A (Yonetici)",
    "guncelleme_ertele S (Yonetici)",
    "guncelleme_kapanista_kur S ac:B (Yonetici)",
    "is_basladi S (Yonetici)",
    "is_bitti S (Yonetici)",
    "dosya_al B firmaId:T yollar:[T]",
    "belge_onizle B firmaId:T yollar:[T]",
    "belge_ekle B firmaId:T ogeler:R:EkleOge[]",
    "belge_ozeti B firmaId:T yil:N",
    "belge_dosyalari B firmaId:T tur:T",
    "dosyalar_sec B baslik:T uzantilar:[T]?",
    "dosya_sec B baslik:T uzantilar:[T]",
    "klasor_sec B baslik:T baslangic:T?",
    "fis_oku_sunucu A goruntu:T (Hesap)",
    "fis_kaydet B firmaId:T kayit:J goruntu:T?",
    "fis_listesi B firmaId:T",
    "fis_goruntusu_oku B yol:T",
    "fis_sil B firmaId:T yol:T",
    "fatura_listesi B istek:R:FaturaIstegi",
    "fatura_yolu_bul B firmaId:T faturaNo:T",
    "defter_ara B firmaId:T faturaNo:T tarih:T?",
    "fatura_sablon B firmaId:T yol:T",
    "fatura_xml_metni B firmaId:T yol:T",
    "fatura_ayrinti B firmaId:T yol:T",
    "fatura_penceresi_ac A firmaId:T yol:T faturaNo:T tarih:T not:T",
    "iade_calistir B istek:R:DonemIstegi",
    "mutabakat_getir B istek:R:DonemIstegi",
    "iade_plani B istek:R:YilIstegi",
    "kit_hesapla_komutu B istek:R:DonemIstegi muafYuzdeyeDahil:B?",
    "beyanname_kontrol B istek:R:KontrolIstegi",
    "beyanname_raporu_yaz B istek:R:KontrolIstegi",
    "iade_talep_tablosu_komutu B istek:R:YilIstegi",
};

// Deliberate changes: the portal import reads a whole spreadsheet, so it must
// not run on the main thread; the folder set-up needs the tax number to keep
// two companies of one title apart, and proposes its paths without creating
// them (`olustur` false) while the new-company form is still open; the
// companies screen names the companies whose record cannot be read, which
// the list leaves out; the counter-examination needs to be told whether
// exempt purchases count, so a call without the flag is refused; the long
// listings, and the refund run's deductible list, can be asked for in their
// compact row form; the long listings answer a screen that still holds the
// month's answer in a few bytes, and the reconciliation its first rows alone.
const std::map<std::string, std::string> kDegisiklikler = {
    {"fatura_listesi", "fatura_listesi B istek:R:FaturaIstegi alanlar:J? onceki_surum:J?"},
    {"mutabakat_getir", "mutabakat_getir B istek:R:DonemIstegi alanlar:J? onceki_surum:J? parcali:J?"},
    {"iade_calistir", "iade_calistir B istek:R:DonemIstegi alanlar:J?"},
    {"fatura_durum_portal_ice_aktar", "fatura_durum_portal_ice_aktar B firmaId:T dosya:T"},
    {"firma_klasor_kur", "firma_klasor_kur S unvan:T vkn:T? olustur:B?"},
    {"okunamayan_firmalar", "okunamayan_firmalar S"},
    {"kit_hesapla_komutu", "kit_hesapla_komutu B istek:R:DonemIstegi muafYuzdeyeDahil:B"},
};

// Commands beyond the vocabulary: the company form marks folders that do not
// exist, the refund screen checks the offset amount with the run's rule, and
// the screens save their CSV lists where they can name the file's path; a
// busy month's reconciliation comes to its screen in pieces after its first
// rows.
const char* const kEkler[] = {
    "klasorler_var_mi S yollar:[T]",
    "tutar_gecerli_mi S metin:T",
    "csv_kaydet B ad:T metin:T",
    "mutabakat_parcasi B tutamac:T no:N",
};

// The test build's probes (the release program has none of them); they read
// the whole argument object themselves.
const char* const kDenemeler[] = {
    "__deneme_yanki I",
    "__deneme_cokme I",
    "__deneme_hata I",
    "__deneme_ondalik I",
    "__deneme_sunucu_kayitlari I",
};

std::string ad_of(const std::string& imza) { return imza.substr(0, imza.find(' ')); }

}  // namespace

TEST(KomutTablosu, KayitliKomutlarArayuzleUyusur) {
  std::map<std::string, std::string> beklenen;
  for (const char* s : kBeklenen) beklenen[ad_of(s)] = s;
  for (const auto& [ad, imza] : kDegisiklikler) beklenen[ad] = imza;
  for (const char* s : kEkler) beklenen[ad_of(s)] = s;
  for (const char* s : kDenemeler) beklenen[ad_of(s)] = s;

  // Both ways: every registered command is one the interface sends, with its
  // shape and keys, and every command the interface sends is registered.
  const auto& tablo = orvanta::komut::komut_tablosu();
  for (const auto* k : tablo.liste()) {
    auto it = beklenen.find(k->ad);
    ASSERT_NE(it, beklenen.end()) << "not a command of the interface: " << k->ad;
    EXPECT_EQ(orvanta::komut::imza(*k), it->second);
  }
  for (const auto& [ad, imza] : beklenen) EXPECT_NE(tablo.bul(ad), nullptr) << "not registered: " << imza;
  EXPECT_EQ(tablo.boyut(), beklenen.size());
}
