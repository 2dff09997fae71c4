#pragma once
// Accrual slips (tahakkuk fişi): the PDF the tax administration issues when a
// declaration is accepted, with the slip number, the accrual date, the tax
// period and the amount to pay. The company keeps them beside its KDV-2
// declarations; every PDF of that folder is tried as a slip.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf_metin.hpp"
#include "platform/ondalik.hpp"

namespace motor {

struct TahakkukFisi {
  std::string dosya_adi;   // last path component, lossy UTF-8
  std::string dosya_yolu;  // full path, lossy UTF-8
  std::string fis_no;      // digits after "Tahakkuk Fiş No"
  std::string tarih;       // DD.MM.YYYY as on the slip; empty when it shows none (with a warning)
  std::string vkn;         // the caller's tax number, "1111111111" when it gave none
  std::string unvan;       // the caller's title ("KENDİ ŞİRKETİMİZ" when none), one line, at most 100 characters
  std::string donem;       // "2025-03", or empty when neither the text nor the file name tells
  Ondalik tutar;           // two places, zero or above
};

struct TahakkukOkumasi {
  std::vector<TahakkukFisi> fisler;   // accepted slips, in path order
  // One per file read but not used (not for other periods, nor for the KDV-2
  // declarations kept in the same folder), and one per accepted slip without a date.
  std::vector<std::string> uyarilar;
  // Positions in `uyarilar` of the warnings about a slip with nothing to pay
  // (its period or date unread), for a caller that leaves such slips out.
  std::vector<std::size_t> sifir_fis_uyarilari;
};

// Reads every PDF of the folder as a slip. With `beklenen_donem` (year text,
// month text; the month is padded to two digits) only that period's slips are
// kept; one without a readable period is dropped with "[PDF DÖNEM BELİRSİZ]".
// A slip whose printed tax number reads and differs from `vkn` (digits
// compared) is dropped with a warning; one without a readable number is kept.
// Never fails: a missing folder gives an empty result.
// `depo`, when given, serves the files' page texts (and keeps those it reads).
TahakkukOkumasi tahakkuk_fislerini_oku(const std::string& klasor, std::string_view vkn, std::string_view unvan,
                                       const std::optional<std::pair<std::string, std::string>>& beklenen_donem,
                                       PdfSayfaDeposu* depo = nullptr);

// Leaves out the slips with nothing to pay and the warnings about their
// reading: such a slip proves no payment, so what could not be read of it
// tells the user nothing.
void odenecegi_olmayanlari_birak(TahakkukOkumasi& okuma);

// Whether a PDF's text is a slip: it shows a slip number and an amount to
// pay (zero included), as the reader above asks before it reads the rest.
bool tahakkuk_fisi_mi(std::string_view metin);

// Period of a slip: from the rest of its "Dönem" label's line (after the
// colon, when there is one), else from the next line that is not blank, else
// from the file name without its extension; "2025-03" or empty.
std::string tahakkuk_donemi(std::string_view metin, std::string_view dosya_adi);

// Period written in a text: "2025/03", "03.2025", "Mart 2025", "2025 MART",
// "202503"; "2025-03" or empty.
std::string metinden_donem(std::string_view metin);

// 1..12 for a Turkish month name in any case, with or without Turkish
// letters, the dotted and dotless i alike ("Şubat", "SUBAT", "ağustos",
// "NİSAN", "NISAN"); 0 for anything else.
unsigned ay_numarasi(std::string_view ad);

}  // namespace motor
