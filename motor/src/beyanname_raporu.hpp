#pragma once
// Cell formats and helpers shared by the engine's .xlsx reports: the bordered
// body cell, the dark header cell, the header row and the status colours.
// Each format is a fresh value; callers change their copy freely.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"
#include "platform/xlsx.hpp"

namespace motor {

// Calibri 11, thin D9D9D9 borders on all four sides, General.
XlsxBicimi kenarlik_bicimi();

// Calibri 10 bold white on solid 1F4E78, centred both ways, wrapped, no border.
XlsxBicimi baslik_bicimi();

// Fill colour of a status word of the declaration-check workbook (finding
// levels and declaration states); none for any other text. Exact, byte for
// byte: "hata" or "BİLGI" has no colour.
std::optional<XlsxRenk> durum_rengi(std::string_view durum_metni);

// Writes the titles into the first row with the header format and sets each
// column's width (Excel characters), for as many columns as both lists have;
// then makes the first row 37 pixels high. Stops at the first failure, whose
// message it returns.
Durum baslik_satiri_yaz(XlsxSayfasi& sayfa, const std::vector<std::string>& basliklar,
                        const std::vector<double>& genislikler);

}  // namespace motor
