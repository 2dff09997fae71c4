#pragma once
// The refund petition to the company's tax office, as RTF: date, addressee,
// subject, the period's summary table, the request worded after the refund
// method, the signature block and the enclosures. The file is pure ASCII
// (Turkish letters as \uN? escapes, code page 1254 declared) with CR LF.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"

namespace motor {

struct DilekceBilgisi {
  std::string vergi_dairesi;
  std::string unvan;
  std::string vkn;
  std::string donem;           // "2025 / 03"
  std::string iade_turu;       // "MAHSUBEN", "NAKDEN" or "MAHSUBEN VE NAKDEN"
  std::string tevkifat_metni;  // the kind of operations (tevkifat_islemleri_metni)
  Ondalik iade;                // net VAT refund requested
  Ondalik tevkifat;            // VAT withheld by the buyers
  Ondalik yuk_kdv;             // incurred VAT that went into the operations
  uint64_t satis_adet = 0;
  uint64_t yuklenilen_adet = 0;
  std::optional<Ondalik> mahsup;  // offset amount, when the procedure had one
  bool belge_gerekir = false;     // the cash part needs a report or a guarantee
  bool tam_tasdik = false;        // full-certification contract with a YMM
};

// The kind of operations the petition names for a withholding choice
// `secim`: a one-code choice as it stands; with the all-codes choice, the
// codes of the month's withheld sales, each "{kod} - {başlık}" from the code
// tables, in code order, joined with ", " and " ve " before the last. The
// all-codes label is the program's own option, never a text for the tax office.
std::string tevkifat_islemleri_metni(std::string_view secim, std::span<const std::string> kodlar);

// "\", "{" and "}" get a backslash; every character above 127 becomes
// \uN? with N its UTF-16 unit as a signed 16-bit number (characters above
// U+FFFF as their two surrogates). Ill-formed UTF-8 reads as U+FFFD.
std::string rtf_kacis(std::string_view metin);

// The whole document with `tarih` (day.month.year) as its date; LF line ends.
// Fails only when the offset cannot be taken from the refund amount.
Sonuc<std::string> iade_dilekcesi_metni(const DilekceBilgisi& b, std::string_view tarih);

// Writes the petition dated today (local time), replacing the file at `yol`.
Durum iade_dilekcesi_yaz(const DilekceBilgisi& b, const std::filesystem::path& yol);

}  // namespace motor
