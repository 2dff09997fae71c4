#pragma once
// The action-plan report of a refund run: the run's tagged warnings sorted
// into fixed groups, each with its heading and the action the accountant is
// to take, the rest under "DİĞER UYARILAR". Plain UTF-8 text, CR LF.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

struct EylemGrubu {
  std::string grup_kodu;
  std::string grup_basligi;
  std::string aksiyon_metni;
  std::vector<std::string> arama_metinleri;  // case-sensitive substrings
};

// The groups in report order, which is also the order of matching.
std::span<const EylemGrubu> eylem_gruplari();

// The report with `zaman` ("%d.%m.%Y %H:%M") in its header; LF line ends.
// Repeated warnings are listed once.
std::string eylem_plani_metni(std::span<const std::string> uyarilar, std::string_view zaman);

// True when written; false, with nothing created, when there are no warnings.
Sonuc<bool> eylem_plani_raporu_yaz(std::span<const std::string> uyarilar,
                                   const std::filesystem::path& yol);

}  // namespace motor
