#include "karsit_inceleme.hpp"

#include <cerrno>
#include <system_error>

#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

std::vector<std::string> json_metin_listesi(const nlohmann::json& deger, std::string_view anahtar) {
  std::vector<std::string> liste;
  if (!deger.is_object()) return liste;
  auto it = deger.find(std::string(anahtar));
  if (it == deger.end() || !it->is_array()) return liste;
  for (const nlohmann::json& e : *it)
    if (e.is_string()) liste.push_back(e.get<std::string>());
  return liste;
}

std::string kit_ayarlari_metni(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                               const std::vector<std::string>& ek_muaf_kelime) {
  nlohmann::json j = nlohmann::json::object();
  j["ek_muaf_kelime"] = ek_muaf_kelime;
  j["muaf_vkn"] = muaf_vkn;
  j["zorunlu_vkn"] = zorunlu_vkn;
  return json_guzel_yaz(j);
}

Durum kit_ayarlarini_yaz(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                         const std::vector<std::string>& ek_muaf_kelime, const std::filesystem::path& yol) {
  const std::filesystem::path klasor = yol.parent_path().empty() ? "." : yol.parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(klasor, ec)) return hata(yollu_sistem_hatasi_metni(yol, ENOENT));
  return json_yaz_atomik(yol, kit_ayarlari_metni(muaf_vkn, zorunlu_vkn, ek_muaf_kelime));
}

KitAyarlari kit_ayarlari_yukle(const std::filesystem::path& yol) {
  KitAyarlari a;
  // No fallback to a backup copy: the settings are small and the user sees
  // them in full before each save.
  auto j = json_dosyasi_oku(yol);
  if (!j) return a;
  a.muaf_vkn = json_metin_listesi(*j, "muaf_vkn");
  a.zorunlu_vkn = json_metin_listesi(*j, "zorunlu_vkn");
  a.ek_muaf_kelime = json_metin_listesi(*j, "ek_muaf_kelime");
  return a;
}

}  // namespace motor
