#pragma once
// Counter-examination (karşıt inceleme): which suppliers of a period's
// deductible-VAT list the refund report must or should examine, by the legal
// limits, the one-third and 80 % rules and the exemptions; and the company's
// own settings, kept in `kit_ayarlari.json` in its data folder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "indirilecek.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"

namespace motor {

// Entries are kept exactly as the user gave them: tax numbers compare as
// stored, so nothing here trims, de-duplicates or checks them.
struct KitAyarlari {
  std::vector<std::string> muaf_vkn;        // exempt suppliers; wins over zorunlu_vkn
  std::vector<std::string> zorunlu_vkn;     // always examined
  std::vector<std::string> ek_muaf_kelime;  // extra title words that make a supplier exempt
};

inline constexpr const char* kKitAyarlariDosyasi = "kit_ayarlari.json";

// The strings of the array under `anahtar`, in order; other elements are
// skipped. Anything but an object holding an array there gives an empty list.
std::vector<std::string> json_metin_listesi(const nlohmann::json& deger, std::string_view anahtar);

// The file text: {"ek_muaf_kelime", "muaf_vkn", "zorunlu_vkn"} pretty-printed.
std::string kit_ayarlari_metni(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                               const std::vector<std::string>& ek_muaf_kelime);

// Replaces the file whole through the atomic write, so a crash never leaves
// half a settings file. The company's folder is not created: settings of a
// company that is gone must not bring its folder back.
Durum kit_ayarlarini_yaz(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                         const std::vector<std::string>& ek_muaf_kelime, const std::filesystem::path& yol);

// Never fails: a missing, unreadable or damaged file gives three empty lists.
KitAyarlari kit_ayarlari_yukle(const std::filesystem::path& yol);

// ---------------------------------------------------------------------------
// The plan
// ---------------------------------------------------------------------------

// One document of a supplier: one row of the deductible-VAT list.
struct KarsitBelge {
  std::string fatura_no;
  std::string tarih;  // as the list holds it, day.month.year
  Ondalik matrah;
  Ondalik kdv;
  Ondalik indirilen;  // the row's column M
};

// Classes: "BELGE", "AYLIK" and "UCTE_BIR" must be examined, "YUZDE80" is
// proposed, "MUAF" is exempt and "ALTI" below the limits.
struct KarsitSatici {
  std::string vkn;    // trimmed; empty when the rows carry none
  std::string unvan;  // of the first row; "(unvan yok)" when empty
  std::vector<KarsitBelge> belgeler;  // in list order
  std::string sinif;
  std::string neden;
  std::string elle;  // "MUAF", "ZORUNLU" or empty
  Ondalik matrah;
  Ondalik kdv;
  Ondalik indirilen;
  Ondalik en_buyuk;  // the largest single matrah
};

struct KarsitIncelemeSonucu {
  std::vector<KarsitSatici> firmalar;  // to be examined first, each group by indirilen, largest first
  std::vector<std::string> notlar;
  Ondalik belge_hadi;
  Ondalik aylik_hadi;
  Ondalik toplam_indirilen;  // the set-apart rows included
  Ondalik kapsam_orani;      // two places; exempt suppliers counted when asked to
  Ondalik inceleme_orani;    // two places; exempt suppliers never counted
  Ondalik ucte_bir_tutari;   // below-limit VAT before the one-third and 80 % steps
  bool ucte_bir_aktif = false;
};

// A pure computation with no failure: the limits are those of the period of
// the purchases. The row of the KDV-2 accrual (tax number "1111111111" or
// document code "08") belongs to no supplier: it is our own declaration.
KarsitIncelemeSonucu karsit_inceleme_plani(std::span<const IndirilecekSatir> satirlar, int32_t yil, uint32_t ay,
                                           const KitAyarlari& ayarlar, bool muaf_yuzdeye_dahil);

// True for "BELGE", "AYLIK", "UCTE_BIR" and "YUZDE80", exactly as written.
bool yapilacak_mi(std::string_view sinif);
// 0.00 plus the indirilen of the suppliers to be examined, and of the exempt
// ones when `muaf_dahil`.
Ondalik incelenen_kdv_toplami(std::span<const KarsitSatici> firmalar, bool muaf_dahil);
// 0.00 plus the indirilen of the suppliers of the given classes.
Ondalik siniflara_gore_topla(std::span<const KarsitSatici> firmalar, std::initializer_list<std::string_view> siniflar);
// Those to be examined first, then by indirilen, largest first.
bool satici_onceligi(const KarsitSatici& a, const KarsitSatici& b);
// Stable: equals keep the order in which they first appeared.
void satici_sirala(std::vector<KarsitSatici>& firmalar);

// ---------------------------------------------------------------------------
// Exemptions and marks
// ---------------------------------------------------------------------------

// Words of public administrations and bodies, in their comparison form.
extern const std::array<std::string_view, 18> kamu_unvan_kelimeleri;
struct OzelMuafUnvan {
  std::string_view kelime;
  std::string_view neden;
};
// Privatised utilities, regulated financial institutions, the postal service.
extern const std::array<OzelMuafUnvan, 23> ozel_muaf_unvanlar;
// Title parts of companies that may be municipal subsidiaries.
extern const std::array<std::string_view, 6> ipucu_kelimeleri;

// Comparison form of a title: Turkish upper case, Ç Ğ İ Ö Ş Ü folded to
// ASCII, white-space runs made one space, the ends trimmed.
std::string unvan_sadelestir(std::string_view unvan);
// "MUAF" when the tax number is in muaf_vkn, else "ZORUNLU" when it is in
// zorunlu_vkn, else empty (always empty without a tax number). Exact match.
std::string elle_isareti(std::string_view vkn, const KitAyarlari& ayarlar);
// Why the supplier is exempt: a manual mark, a public word (the table's, then
// the user's extra words), a row of the special table; nothing otherwise.
// Words match as plain substrings of the comparison form of the title.
std::optional<std::string> muafiyet_nedeni(std::string_view vkn, std::string_view unvan, const KitAyarlari& ayarlar);
// The text appended to the reason of a title that may be a municipal company.
std::optional<std::string> unvan_ipucu(std::string_view unvan);

}  // namespace motor
