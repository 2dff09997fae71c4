/*
 * Builds the counter-examination plan of one company's month and shapes it as JSON.
 * kit_hesapla_komutu puts two checks into the job request, one for the purchases folder and one
 * that also loads the company's settings, and hands them to is_hazirla. With the prepared company,
 * period and invoice states, kit_hazirla computes the refund figures, makes the plan from their
 * deductible-VAT rows and lets kit_sonucu_json write it. A failure at any of these steps ends the
 * command with that step's error.
 */
#include "kit_komutlari.hpp"

#include <string>
#include <string_view>

#include "firma.hpp"
#include "firma_depolari.hpp"
#include "iade_pipeline.hpp"
#include "komutlar.hpp"
#include "utils.hpp"

namespace orvanta {

using nlohmann::json;

namespace {

// Amounts leave as the text metin() gives, not as JSON numbers, so the interface gets the decimal
// digits without floating-point rounding.
json belge_json(const motor::KarsitBelge& b) {
  return json{{"fatura_no", b.fatura_no},
              {"tarih", b.tarih},
              {"matrah", b.matrah.metin()},
              {"kdv", b.kdv.metin()},
              {"indirilen", b.indirilen.metin()}};
}

// The class code goes out beside two values derived from it, the description and yapilacak, so all
// three agree for a supplier.
json satici_json(const motor::KarsitSatici& k) {
  json belgeler = json::array();
  for (const motor::KarsitBelge& b : k.belgeler) belgeler.push_back(belge_json(b));
  return json{{"vkn", k.vkn},
              {"unvan", k.unvan},
              {"matrah", k.matrah.metin()},
              {"kdv", k.kdv.metin()},
              {"indirilen", k.indirilen.metin()},
              {"en_buyuk", k.en_buyuk.metin()},
              {"sinif", k.sinif},
              {"sinif_aciklama", sinif_aciklamasi(k.sinif)},
              {"neden", k.neden},
              {"elle", k.elle},
              {"yapilacak", motor::yapilacak_mi(k.sinif)},
              {"belgeler", std::move(belgeler)}};
}

// Adds 1 for each listed class that equals the supplier's, so a class must not be listed twice or
// its suppliers count double. Suppliers BELGE, ALTI and AYLIK with the list BELGE, AYLIK give 2.
std::size_t say(const motor::KarsitIncelemeSonucu& r, std::initializer_list<std::string_view> siniflar) {
  std::size_t n = 0;
  for (const motor::KarsitSatici& k : r.firmalar)
    for (std::string_view s : siniflar) n += k.sinif == s;
  return n;
}

// Runs on the blocking worker with the guard held. Only the figures are
// computed, so nothing is written; the reconciliation's ignore list does not
// touch the deductible-VAT rows, so it is not read.
motor::Sonuc<json> kit_hazirla(const Firma& firma, const motor::Donem& donem, const motor::FaturaDurumlari& durumlar,
                               const motor::KitAyarlari& ayarlar, bool muaf_yuzdeye_dahil) {
  const motor::IadeGirdisi girdi = iade_girdisi_kur(donem.yil, donem.ay, firma, std::filesystem::path());
  // An offset amount that does not read is refused before the calculation starts, with a message
  // that quotes the text.
  if (!motor::tl_tutar_oku(girdi.mahsup_tutari))
    return motor::hata(motor::mahsup_tutari_hatasi(girdi.mahsup_tutari));
  auto sonuc = motor::iade_hesapla(girdi, &durumlar, nullptr, [](const std::string&) {});
  if (!sonuc) return motor::hata(sonuc.hata());
  const auto plan = motor::karsit_inceleme_plani(sonuc->ind_satirlar, donem.yil_sayi,
                                                 static_cast<uint32_t>(donem.ay_sayi), ayarlar, muaf_yuzdeye_dahil);
  json j = kit_sonucu_json(plan);
  // The ledger and the KDV-2 change the list (the ledger rule, the accrual
  // row): a folder that is missing is named beside the figures.
  j["eksik_klasorler"] = klasor_eksikleri(firma, {GirdiKlasoru::Edefter, GirdiKlasoru::Kdv2});
  return j;
}

}  // namespace

// Returns string literals, so the pointer stays valid for the whole run, and an unknown class
// gives an empty text, never null.
const char* sinif_aciklamasi(std::string_view sinif) {
  if (sinif == "BELGE") return "ZORUNLU — belge hadi aşıldı";
  if (sinif == "AYLIK") return "ZORUNLU — aylık toplam hadi aşıldı";
  if (sinif == "UCTE_BIR") return "ZORUNLU — 1/3 kuralı (kapsam dışı alımların yarısı)";
  if (sinif == "YUZDE80") return "ÖNERİLEN — %80 kapsama tamamlama";
  if (sinif == "MUAF") return "MUAF — kamu/kurum (karşıt inceleme yapılmaz)";
  if (sinif == "ALTI") return "HAD ALTI — zorunlu değil";
  if (sinif == "KENDI") return "2 No'lu KDV (kendi beyanımız)";
  return "";
}

json kit_sonucu_json(const motor::KarsitIncelemeSonucu& r) {
  const auto& f = r.firmalar;
  // The count and the total of a group must use the same class list. KENDI is in no group, so the
  // counts can add up to less than the list: BELGE, UCTE_BIR, YUZDE80 and KENDI give 2 mandatory,
  // 1 recommended and 0 for the others, 3 of 4 suppliers.
  json ozet{{"zorunlu_adet", say(r, {"BELGE", "AYLIK", "UCTE_BIR"})},
            {"zorunlu_tutar", motor::siniflara_gore_topla(f, {"BELGE", "AYLIK", "UCTE_BIR"}).metin()},
            {"onerilen_adet", say(r, {"YUZDE80"})},
            {"onerilen_tutar", motor::siniflara_gore_topla(f, {"YUZDE80"}).metin()},
            {"muaf_adet", say(r, {"MUAF"})},
            {"muaf_tutar", motor::siniflara_gore_topla(f, {"MUAF"}).metin()},
            {"alti_adet", say(r, {"ALTI"})},
            {"alti_tutar", motor::siniflara_gore_topla(f, {"ALTI"}).metin()}};
  json firmalar = json::array();
  for (const motor::KarsitSatici& k : f) firmalar.push_back(satici_json(k));
  return json{{"belge_hadi", r.belge_hadi.metin()},
              {"aylik_hadi", r.aylik_hadi.metin()},
              {"toplam_indirilen", r.toplam_indirilen.metin()},
              {"kapsam_orani", r.kapsam_orani.metin()},
              {"inceleme_orani", r.inceleme_orani.metin()},
              {"ucte_bir_tutari", r.ucte_bir_tutari.metin()},
              {"ucte_bir_aktif", r.ucte_bir_aktif},
              {"notlar", r.notlar},
              {"ozet", std::move(ozet)},
              {"firmalar", std::move(firmalar)}};
}

motor::Sonuc<json> kit_hesapla_komutu(Uygulama& u, DonemIstegi istek, bool muaf_yuzdeye_dahil) {
  // Filled by the denetim check below while is_hazirla runs, so it holds the company's settings
  // only after that call succeeds.
  motor::KitAyarlari ayarlar;
  // The fields are not moved out of istek, because the denetim check still reads istek.firma_id.
  IsIstegi is{.firma_id = istek.firma_id, .yil = istek.yil, .ay = istek.ay};
  // The deductible-VAT list is the purchases': without their folder the
  // plan would show a coverage of 0 % as if checked.
  is.firma_denetimi = [](const Firma& f) -> motor::Durum {
    if (auto eksik = klasor_eksikleri(f, {GirdiKlasoru::Alis}); !eksik.empty())
      return motor::hata(klasorsuz_hesap_hatasi(eksik));
    return {};
  };
  // The captures refer to this call's locals, so the check must not outlive the function.
  is.denetim = [&](const motor::Donem&, const Firma&) -> motor::Durum {
    auto a = kit_ayarlari_oku(u, istek.firma_id);
    if (!a) return a.hata_al();
    ayarlar = std::move(*a);
    return {};
  };
  auto h = is_hazirla(u, is);
  if (!h) return h.hata_al();
  // kit_hazirla takes the parts of h by reference, so h has to live until it returns.
  return kit_hazirla(h->firma, h->donem, h->durumlar, ayarlar, muaf_yuzdeye_dahil);
}

namespace {

// The descriptors stand in the order of the body's parameters after the handle. Shape B keeps the
// long calculation off the main thread.
const komut::Kayit kayit{"kit_hesapla_komutu", komut::Bicim::B, kit_hesapla_komutu,
                         komut::kayit<DonemIstegi>{"istek", "DonemIstegi", donem_istegi_oku},
                         komut::mantiksal{"muafYuzdeyeDahil"}};

}  // namespace

}  // namespace orvanta
