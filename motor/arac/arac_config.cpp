// Subcommands for the withholding code tables.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "config.hpp"

namespace {

using arac::Argumanlar;

const arac::AracKaydi secenekler_k{"tevkifat-secenekleri", "", [](const Argumanlar& a) {
  if (!a.empty()) return arac::kullanim_hatasi("tevkifat-secenekleri");
  std::cout << nlohmann::json(motor::tevkifat_secenekleri_olustur()).dump() << '\n';
  return 0;
}};

const arac::AracKaydi oran_k{"tevkifat-orani", "KOD [TARIH]", [](const Argumanlar& a) {
  if (a.empty() || a.size() > 2) return arac::kullanim_hatasi("tevkifat-orani");
  // Without a date, an empty text goes to the lookup and is also echoed in the output as `tarih`.
  const std::string tarih = a.size() == 2 ? a[1] : "";
  auto r = motor::gecerli_tevkifat_orani(a[0], tarih);
  // `ordered_json` keeps the order of insertion, so the keys print as kod, tarih, durum, oran,
  // islem_turu_kodu.
  nlohmann::ordered_json j{{"kod", a[0]}, {"tarih", tarih}};
  switch (r.durum) {
    case motor::OranDurumu::Tanimsiz:
      j["durum"] = "tanimsiz";
      break;
    case motor::OranDurumu::YururlukteDegil:
      j["durum"] = "yururlukte_degil";
      break;
    // `oran` is written in this case alone; a reader of the output must look at `durum` before
    // expecting it.
    case motor::OranDurumu::Gecerli:
      j["durum"] = "gecerli";
      j["oran"] = std::string(r.oran);
      break;
  }
  j["islem_turu_kodu"] = std::string(motor::islem_turu_kodu(a[0]));
  // The code and date are echoed straight from the command line and may not be valid UTF-8;
  // without `replace` the dump would throw.
  std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return 0;
}};

}  // namespace
