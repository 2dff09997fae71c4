#include "beyanname_raporu.hpp"

#include <algorithm>
#include <utility>

namespace motor {

XlsxBicimi kenarlik_bicimi() {
  XlsxBicimi b;
  b.kenarlari_ciz(XlsxCizgi::Ince, 0xD9D9D9);
  return b;
}

XlsxBicimi baslik_bicimi() {
  XlsxBicimi b;
  b.boyut = 10;
  b.kalin = true;
  b.yazi_rengi = 0xFFFFFF;
  b.dolgu = 0x1F4E78;
  b.yatay = XlsxYatay::Orta;
  b.dikey = XlsxDikey::Orta;
  b.kaydir = true;
  return b;
}

std::optional<XlsxRenk> durum_rengi(std::string_view durum_metni) {
  static constexpr std::pair<std::string_view, XlsxRenk> kRenkler[] = {
      {"\xE2\x80\x94", 0xF2F2F2},  // an em dash alone: nothing to check
      {"HATA", 0xFCE4D6},         {"UYGUN", 0xE2EFDA},     {"BILGI", 0xDDEBF7},      {"UYARI", 0xFFF2CC},
      {"HATALI", 0xFCE4D6},       {"DOSYA YOK", 0xFCE4D6}, {"GEREKMİYOR", 0xF2F2F2},
  };
  for (const auto& [kelime, renk] : kRenkler)
    if (kelime == durum_metni) return renk;
  return std::nullopt;
}

Durum baslik_satiri_yaz(XlsxSayfasi& sayfa, const std::vector<std::string>& basliklar,
                        const std::vector<double>& genislikler) {
  const XlsxBicimi bicim = baslik_bicimi();
  const size_t n = std::min(basliklar.size(), genislikler.size());
  for (size_t i = 0; i < n; ++i) {
    const auto sutun = static_cast<uint16_t>(i);
    if (auto d = sayfa.metin_yaz(0, sutun, basliklar[i], bicim); !d) return d;
    if (auto d = sayfa.sutun_genisligi(sutun, genislikler[i]); !d) return d;
  }
  return sayfa.satir_yuksekligi_piksel(0, 37);
}

}  // namespace motor
