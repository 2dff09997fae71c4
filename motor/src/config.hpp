#pragma once
// The fixed VAT withholding (tevkifat) data: the partial codes 601-627, the
// full codes 801-825, the ratios that changed over time and the operation
// codes of the tax-office lists. Constant data, pure lookups.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace motor {

struct TevkifatKodu {
  std::string_view kod;      // "601"
  std::string_view ad;       // title, Turkish
  std::string_view oran;     // tenths: "4/10"; ratios are compared as texts. Empty on full codes.
  std::string_view dayanak;  // communiqué section, "I/C-2.1.3.2.1"; empty for 607 and full codes
};

struct OranDonemi {
  std::string_view baslangic;  // first day the ratio applies, year-month-day
  std::string_view oran;
};

struct TevkifatOranGecmisi {
  std::string_view kod;
  std::span<const OranDonemi> donemler;  // ascending by baslangic
};

extern const std::array<TevkifatKodu, 27> kismi_tevkifat_kodlari;  // 601..627 in order
extern const std::array<TevkifatKodu, 25> tam_tevkifat_kodlari;    // 801..825 in order, ratio 10/10
extern const std::array<TevkifatOranGecmisi, 10> tevkifat_oran_gecmisi;

inline constexpr std::string_view kTamTevkifatOrani = "10/10";
// The all-codes choice; also the default withholding selection of a company.
inline constexpr std::string_view kTumTevkifatKodlariMetni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";

// The code part of a selection text: before the first " - ", trimmed;
// "601" when nothing is left.
std::string secili_tevkifat_kodu(std::string_view secim);

enum class OranDurumu {
  Tanimsiz,         // in no table
  YururlukteDegil,  // has a history, but no ratio yet on that date
  Gecerli
};
struct BeklenenOran {
  OranDurumu durum;
  std::string_view oran;  // set when durum == Gecerli
};
// The ratio a code must carry on `tarih` (year-month-day, compared as text);
// an empty date takes the latest ratio.
BeklenenOran gecerli_tevkifat_orani(std::string_view kod, std::string_view tarih);

// The partial row whose kod equals `kod` exactly; nullptr when none.
const TevkifatKodu* kismi_tevkifat_satiri(std::string_view kod);
// The section number of a partial code ("2.1.3.2.1"), without "I/C-";
// empty for 607 and for codes without a row.
std::string tevkifat_bolumu(std::string_view kod);

// The declaration operation code of a withholding code ("620" -> "409"),
// after trimming; empty when the code is in no table.
std::string_view islem_turu_kodu(std::string_view kod);

// The 53 options: the all-codes text, then "{kod} - {ad}" for 601..627 and 801..825.
std::vector<std::string> tevkifat_secenekleri_olustur();

}  // namespace motor
