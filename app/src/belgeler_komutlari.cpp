// The document commands as the interface calls them: each loads the company
// and hands its arguments to the work in belgeler.cpp on a blocking worker.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "belgeler.hpp"
#include "iade_komutlari.hpp"
#include "komutlar.hpp"

namespace orvanta {

using nlohmann::json;

namespace {

// The company is looked up first; when that fails, its error is returned as the command's own and
// the paths are never looked at. The other commands here begin the same way.
motor::Sonuc<json> belge_onizle(Uygulama& u, std::string firma_id, std::vector<std::string> yollar) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  return belge_onizleme(*f, yollar);
}

// Reads the list as all or nothing: a value that is not an array, or one element that
// ekle_ogesi_oku refuses, gives nullopt and discards the items already read. An empty array is
// accepted and gives an empty list, which is not the same as nullopt.
std::optional<std::vector<EkleOge>> ekle_ogeleri_oku(const json& d) {
  if (!d.is_array()) return std::nullopt;
  std::vector<EkleOge> v;
  v.reserve(d.size());
  for (const auto& e : d) {
    auto o = ekle_ogesi_oku(e);
    if (!o) return std::nullopt;
    v.push_back(std::move(*o));
  }
  return v;
}

motor::Sonuc<json> belge_ekle(Uygulama& u, std::string firma_id, std::vector<EkleOge> ogeler) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  return belgeleri_ekle(*f, ogeler);
}

motor::Sonuc<json> dosya_al(Uygulama& u, std::string firma_id, std::vector<std::string> yollar) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  return dosyalari_al(*f, yollar);
}

motor::Sonuc<json> belge_ozeti(Uygulama& u, std::string firma_id, int32_t yil) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  // The summary must be a JSON object (or null) for the key added below, since nlohmann throws a
  // type error when operator[] is given a key on an array or a number.
  json j = belge_ozeti_hesapla(*f, yil);
  // Twelve empty months read as a company with nothing yet; say which
  // folders the counts came without.
  j["eksik_klasorler"] = klasor_eksikleri(*f, {GirdiKlasoru::Alis, GirdiKlasoru::Satis, GirdiKlasoru::Edefter,
                                               GirdiKlasoru::Kdv2, GirdiKlasoru::Kdv1});
  return j;
}

motor::Sonuc<json> belge_dosyalari(Uygulama& u, std::string firma_id, std::string tur) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  return belge_dosyalari_listele(*f, tur);
}

using komut::Bicim;
// The argument descriptors stand in the order of the function's parameters after `u`, so a change
// to one side needs the same change to the other.
const komut::Kayit k1{"belge_onizle", Bicim::B, belge_onizle, komut::metin{"firmaId"},
                      komut::metin_dizisi{"yollar"}};
const komut::Kayit k2{"belge_ekle", Bicim::B, belge_ekle, komut::metin{"firmaId"},
                      komut::kayit<std::vector<EkleOge>>{"ogeler", "EkleOge[]", ekle_ogeleri_oku}};
const komut::Kayit k3{"dosya_al", Bicim::B, dosya_al, komut::metin{"firmaId"}, komut::metin_dizisi{"yollar"}};
const komut::Kayit k4{"belge_ozeti", Bicim::B, belge_ozeti, komut::metin{"firmaId"}, komut::tamsayi{"yil"}};
const komut::Kayit k5{"belge_dosyalari", Bicim::B, belge_dosyalari, komut::metin{"firmaId"}, komut::metin{"tur"}};

}  // namespace
}  // namespace orvanta
