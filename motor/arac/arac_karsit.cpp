// The counter-examination plan of a period's deductible-VAT rows:
//   karsit ROWS.json YYYY MM [--ayarlar KIT.json] [--muaf-haric]
// ROWS.json as for liste1; KIT.json a settings file ({"muaf_vkn": [...],
// "zorunlu_vkn": [...], "ek_muaf_kelime": [...]}). Prints the plan as JSON in
// the records' field order, amounts as decimal texts with their scale.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "karsit_inceleme.hpp"
#include "platform/json_metin.hpp"

namespace {

using arac::Argumanlar;
using oj = nlohmann::ordered_json;

// Builds a counter-examination plan from deductible-VAT rows and prints it as ordered JSON. karsit
// reads the options first, then the year and month through the strict tamsayi, then the rows
// through the reader it shares with liste1. The finished plan passes down through sonuc_json,
// satici_json and belge_json, one for each level of nesting.
template <class T>
bool tamsayi(std::string_view s, T& hedef) {
  // The empty test must come first, because s[0] is read right after it.
  if (s.empty() || s[0] == '+') return false;
  auto [son, ec] = std::from_chars(s.data(), s.data() + s.size(), hedef);
  // Both tests are needed: from_chars reads "12a" as 12 without an error, but stops at the "a" and
  // so short of the end. A value too large for T fails through ec.
  return ec == std::errc() && son == s.data() + s.size();
}

// ordered_json keeps insertion order, so the order of these assignments is the order of the
// printed fields.
oj belge_json(const motor::KarsitBelge& b) {
  oj j = oj::object();
  j["fatura_no"] = b.fatura_no;
  j["tarih"] = b.tarih;
  j["matrah"] = b.matrah.metin();
  j["kdv"] = b.kdv.metin();
  j["indirilen"] = b.indirilen.metin();
  return j;
}

oj satici_json(const motor::KarsitSatici& k) {
  oj j = oj::object();
  j["vkn"] = k.vkn;
  j["unvan"] = k.unvan;
  oj belgeler = oj::array();
  for (const auto& b : k.belgeler) belgeler.push_back(belge_json(b));
  j["belgeler"] = std::move(belgeler);
  j["sinif"] = k.sinif;
  j["neden"] = k.neden;
  // Flags stay JSON booleans, while amounts are written through metin() as texts.
  j["elle"] = k.elle;
  j["matrah"] = k.matrah.metin();
  j["kdv"] = k.kdv.metin();
  j["indirilen"] = k.indirilen.metin();
  j["en_buyuk"] = k.en_buyuk.metin();
  return j;
}

oj sonuc_json(const motor::KarsitIncelemeSonucu& r) {
  oj j = oj::object();
  oj firmalar = oj::array();
  for (const auto& k : r.firmalar) firmalar.push_back(satici_json(k));
  j["firmalar"] = std::move(firmalar);
  j["notlar"] = r.notlar;
  j["belge_hadi"] = r.belge_hadi.metin();
  j["aylik_hadi"] = r.aylik_hadi.metin();
  j["toplam_indirilen"] = r.toplam_indirilen.metin();
  j["kapsam_orani"] = r.kapsam_orani.metin();
  j["inceleme_orani"] = r.inceleme_orani.metin();
  j["ucte_bir_tutari"] = r.ucte_bir_tutari.metin();
  j["ucte_bir_aktif"] = r.ucte_bir_aktif;
  return j;
}

int karsit(const Argumanlar& a) {
  if (a.size() < 3) return arac::kullanim_hatasi("karsit");
  motor::KitAyarlari ayarlar;
  // Exempt sellers are included by default; the option can only switch this off.
  bool muaf_dahil = true;
  for (std::size_t i = 3; i < a.size(); ++i) {
    if (a[i] == "--muaf-haric") {
      muaf_dahil = false;
    } else if (a[i] == "--ayarlar" && i + 1 < a.size()) {
      // The settings are loaded while the options are read, so an unreadable settings file is
      // reported before a bad year or month. A second --ayarlar replaces all three lists.
      auto j = arac::json_dosyadan(a[++i]);
      if (!j) return arac::hata(j.hata());
      ayarlar.muaf_vkn = motor::json_metin_listesi(*j, "muaf_vkn");
      ayarlar.zorunlu_vkn = motor::json_metin_listesi(*j, "zorunlu_vkn");
      ayarlar.ek_muaf_kelime = motor::json_metin_listesi(*j, "ek_muaf_kelime");
    } else {
      return arac::kullanim_hatasi("karsit");
    }
  }
  int32_t yil = 0;
  uint32_t ay = 0;
  if (!tamsayi(a[1], yil)) return arac::hata("Geçersiz yıl");
  if (!tamsayi(a[2], ay)) return arac::hata("Geçersiz ay");
  auto j = arac::json_dosyadan(a[0]);
  if (!j) return arac::hata(j.hata());
  auto satirlar = arac::indirilecek_satirlari_oku(*j);
  if (!satirlar) return arac::hata(satirlar.hata());
  const auto plan = motor::karsit_inceleme_plani(*satirlar, yil, ay, ayarlar, muaf_dahil);
  std::cout << motor::json_guzel_yaz(sonuc_json(plan)) << "\n";
  return 0;
}

const arac::AracKaydi karsit_k{"karsit", "ROWS.json YYYY MM [--ayarlar KIT.json] [--muaf-haric]", karsit};

}  // namespace
