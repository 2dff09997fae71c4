#pragma once
// How a withholding refund is taken: the offset (mahsup) and cash (nakden)
// parts, the cash share of each group of withholding codes and the evidence
// each share needs (none, guarantee, tax inspection report, YMM report).
// Pure computation; the amounts that change by date come from `mevzuat`.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ondalik.hpp"

namespace motor {

// One withholding code of a period's (or claim's) withheld sales.
struct KodTevkifati {
  std::string kod;
  Ondalik tutar;
};

// Result codes of a group.
inline constexpr std::string_view kNakdenYok = "NAKDEN_YOK";
inline constexpr std::string_view kYmmTeminatVir = "YMM_TEMINAT_VIR";
inline constexpr std::string_view kTeminatVir = "TEMINAT_VIR";
inline constexpr std::string_view kBelgesiz = "BELGESIZ";
inline constexpr std::string_view kVirYmm = "VIR_YMM";
inline constexpr std::string_view kTeyit = "TEYIT";

struct UsulGrubu {
  std::vector<KodTevkifati> kodlar;  // ascending by code text
  std::string sonuc_kodu;
  std::string aciklama;
  Ondalik oran;         // the group's share of all withheld VAT, full precision
  Ondalik nakden_payi;  // two decimals
  char grup = '?';      // 'A', 'B' or '?'
};

struct IadeUsulu {
  std::string donem_sonu;
  std::vector<UsulGrubu> gruplar;  // B, A, unclassified; only groups with codes
  std::vector<std::string> notlar;
  uint64_t nakden_siniri = 0;
  Ondalik toplam_iade;
  Ondalik mahsup;
  Ondalik nakden;
  uint64_t ymm_limiti = 0;  // 0: no limit in force
  Ondalik belge_gerektiren;
  Ondalik ymm_asan;
  bool mahsup_girildi = false;
  bool tam_tasdik = false;
};

// The refusal of an offset amount that does not read as money, with the text
// as the user wrote it.
std::string mahsup_tutari_hatasi(std::string_view yazilan);

// 'A', 'B' or '?' for a code text, exactly as written.
char kod_grubu(std::string_view kod);

// `donem_sonu` is the normalised last day of the period (or of a claim's last
// month), year-month-day. `mahsup_tutari` is the offset amount the company
// entered, absent when empty. The code totals are not changed.
IadeUsulu iade_usulu_belirle(std::string_view donem_sonu, std::span<const KodTevkifati> kodlar,
                             const Ondalik& iade_tutari, std::string_view iade_turu, bool tam_tasdik,
                             const std::optional<Ondalik>& mahsup_tutari);

// True when some group's cash share needs a guarantee or a report.
bool belge_gerekir_mi(std::span<const UsulGrubu> gruplar);

// The decision told as the lines of the refund screen's "İade usulü".
std::vector<std::string> iade_usulu_metni(std::string_view donem_sonu,
                                          std::span<const KodTevkifati> kodlar,
                                          const Ondalik& iade_tutari, std::string_view iade_turu,
                                          bool tam_tasdik, const std::optional<Ondalik>& mahsup_tutari);

}  // namespace motor
