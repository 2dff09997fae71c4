// portal-ice-aktar: imports a portal status export into a status store file
// and prints the result as the screen receives it.
// tablo-oku: the cells of a workbook or CSV file as the import sees them,
// one row per line, cells separated by tabs.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "fatura_durum.hpp"

namespace {

const arac::AracKaydi k_aktar{
    "portal-ice-aktar", "DEPO.json DOSYA", [](const arac::Argumanlar& a) {
      if (a.size() != 2) return arac::kullanim_hatasi("portal-ice-aktar");
      motor::FaturaDurumlari depo = motor::fatura_durumlari_yukle(a[0]);
      auto s = motor::portal_ice_aktar(depo, a[1]);
      if (!s) return arac::hata(s.hata());
      std::cout << motor::portal_aktarim_json(*s).dump(2) << "\n";
      return 0;
    }};

const arac::AracKaydi k_tablo{"tablo-oku", "DOSYA", [](const arac::Argumanlar& a) {
                                if (a.size() != 1) return arac::kullanim_hatasi("tablo-oku");
                                auto t = motor::tablo_oku(a[0]);
                                if (!t) return arac::hata(t.hata());
                                for (const auto& satir : *t) {
                                  for (size_t i = 0; i < satir.size(); ++i)
                                    std::cout << (i ? "\t" : "") << satir[i];
                                  std::cout << "\n";
                                }
                                return 0;
                              }};

}  // namespace
