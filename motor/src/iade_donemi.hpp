#pragma once
// What the refund run fixes from its input before it reads anything: the
// period, the names made of it and the company's filters. The run's steps
// share it; callers use iade_pipeline.hpp.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fatura_klasoru.hpp"
#include "iade_pipeline.hpp"
#include "mevzuat.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "utils.hpp"

namespace motor::iade_ic {

// Warnings in arrival order, repeats kept (the action plan counts them).
using Uyarilar = std::vector<std::string>;

void uyarilari_ekle(Uyarilar& uyarilar, std::vector<std::string>& yeniler);

inline bool sifirdan_buyuk(const Ondalik& d) { return d > Ondalik::tam(0); }

// What the run fixes from its input before it reads anything.
struct IadeDonemi {
  Donem donem;              // normalised: "2025", "03"
  std::string donem_metni;  // "2025 / 03"
  std::string klasor_adi;   // "2025_03", the run folder and part of every file name
  std::optional<FaturaDonemi> donem_filtresi;  // none when every invoice of the folders is read
  std::string firma_vkn;
  std::vector<std::string> red_kelimeleri;
  std::set<std::string> riskli_vknler;
  std::string secili_kod;  // "TÜMÜ" or one code
};

// Fails with "Geçersiz yıl" / "Geçersiz ay".
Sonuc<IadeDonemi> donemi_kur(const IadeGirdisi& girdi);

// The invoice filter of another month `ay` of the period's year.
FaturaDonemi ay_filtresi(const IadeDonemi& d, unsigned ay);

}  // namespace motor::iade_ic
