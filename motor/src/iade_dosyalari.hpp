#pragma once
// The six refund files of a run: the lists, the petition, the action plan
// and the reconciliation report, written at once and published in a fixed
// order under one stamp. The run uses it; callers use iade_pipeline.hpp.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "iade_donemi.hpp"
#include "iade_pipeline.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"

namespace motor::iade_ic {

// The run's figures, everything before its files: the result without its
// folder, files and distinct warnings, and what only the files need.
struct IadeHesabi {
  IadeSonucu sonuc;
  std::vector<Fatura> yuklenilen_alislar;  // file 2
  Uyarilar uyarilar;                       // in arrival order, repeats kept: file 5 counts them
  bool fatura_var = false;                 // either folder held an invoice of the period
};

struct YazilanDosyalar {
  std::vector<std::filesystem::path> dosyalar;        // in the order 1 to 6
  std::optional<std::string> eylem_plani;             // file name of file 5, when the run had warnings
  std::vector<std::filesystem::path> yarim_kalanlar;  // files of a killed run's unfinished set, removed
};

// One suffix for all six, chosen while all six names are free; each file is
// written under a temporary name and published whole. The petition and the
// action plan come last, so a run stopped by a list or by the reconciliation
// report leaves no petition for a refund its lists do not back.
Sonuc<YazilanDosyalar> dosyalari_yaz(const IadeGirdisi& girdi, const IadeDonemi& d,
                                     const std::filesystem::path& klasor, const std::string& zaman_damgasi,
                                     const IadeHesabi& h, const IadeCalismaAyari& ayar);

}  // namespace motor::iade_ic
