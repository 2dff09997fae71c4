// The check result as the declaration-check command answers it.
#include <cstdint>

#include "beyanname_kontrol.hpp"

namespace motor {

namespace {

// Amounts go out as text, so the decimal digits do not pass through a binary floating-point
// number. An absent amount becomes null, which keeps it apart from a real zero.
nlohmann::json tutar_json(const std::optional<Ondalik>& t) {
  return t ? nlohmann::json(t->metin()) : nlohmann::json(nullptr);
}

nlohmann::json dosya_json(const std::optional<Beyanname>& b) {
  // Only the path stands for the declaration; null tells the reader that none was taken for the
  // period.
  return b ? nlohmann::json(b->dosya_yolu) : nlohmann::json(nullptr);
}

nlohmann::json donem_json(const DonemSonucu& d) {
  uint64_t hata = 0, uyari = 0, uygun = 0;
  nlohmann::json bulgular = nlohmann::json::array();
  // Information findings enter the array but none of the three counters, so the counters can add
  // up to less than the array's length. Two errors and one note give hata 2 with three findings.
  for (const Bulgu& b : d.bulgular) {
    hata += b.seviye == "HATA";
    uyari += b.seviye == "UYARI";
    uygun += b.seviye == "UYGUN";
    bulgular.push_back(bulgu_json(b));
  }
  nlohmann::json ceza = nlohmann::json::array();
  for (const CezaSenaryosu& s : d.ceza) ceza.push_back(ceza_senaryosu_json(s));
  return {{"donem", d.donem},
          {"kdv1", dosya_json(d.kdv1)},
          {"kdv2", dosya_json(d.kdv2)},
          {"veri_var", d.veri_var},
          {"durum_kdv1", beyanname_durumu(d, "KDV1", d.kdv1.has_value())},
          {"durum_kdv2", beyanname_durumu(d, "KDV2", d.kdv2.has_value())},
          {"hata", hata},
          {"uyari", uyari},
          {"uygun", uygun},
          {"bulgular", std::move(bulgular)},
          {"ceza", std::move(ceza)}};
}

}  // namespace

nlohmann::json bulgu_json(const Bulgu& b) {
  return {{"seviye", b.seviye},          {"beyanname", b.beyanname},    {"baslik", b.baslik},
          {"aciklama", b.aciklama},      {"beyan", tutar_json(b.beyan)}, {"hesap", tutar_json(b.hesap)},
          {"fark", tutar_json(b.fark)},  {"dayanak", b.dayanak}};
}

nlohmann::json kontrol_sonucu_json(const KontrolSonucu& sonuc) {
  nlohmann::json donemler = nlohmann::json::array();
  // Keeps the container's order of periods. The key is not written, because donem_json takes the
  // period from the result itself.
  for (const auto& [donem, d] : sonuc.donemler) donemler.push_back(donem_json(d));
  // The two penalty totals are the sums for scenario indexes 0 and 1, again as text.
  return {{"yil", sonuc.yil},
          {"donemler", std::move(donemler)},
          {"eksik_dosyalar", sonuc.eksik_dosyalar},
          {"okuma_uyarilari", sonuc.okuma_uyarilari},
          {"toplam_ceza_a", ceza_toplami(sonuc, 0).metin()},
          {"toplam_ceza_b", ceza_toplami(sonuc, 1).metin()}};
}

}  // namespace motor
