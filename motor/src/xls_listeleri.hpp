#pragma once
// The two refund lists the tax office's online service takes in its legacy
// .xls template: the deductible-VAT list and the withheld-sales invoice list.
// Both are laid out on the workbook model of xls.hpp and written whole.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "indirilecek.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"
#include "xls.hpp"

namespace motor {

// The template's cell format: Calibri 10; a header (`baslik`) is bold,
// centred, wrapped and filled; `kenarlik` 1 draws thin borders all round.
HucreBicimi liste_bicimi(std::string sayi_bicimi, bool kalin, bool baslik, uint8_t kenarlik);

// year * 100 + month ("2025", "03" -> 202503); none when either is no
// signed integer.
std::optional<int64_t> donem_sayisi(std::string_view yil, std::string_view ay);

// The template's sheet holds 65,531 data rows: none when `adet` rows fit,
// else the message the writer fails with.
Durum indirilecek_listesi_siniri(size_t adet);
Durum tevkifatli_satis_listesi_siniri(size_t adet);

// Sheet "İndirilecek KDV Listesi": title in H2, 15 headers in row 4, one row
// per input row from row 5, then the totals row. `yil` and `ay` fill column P.
// The parent folder is created first; the file appears only when complete.
Durum indirilecek_kdv_listesi_yaz(std::span<const IndirilecekSatir> satirlar,
                                  const std::filesystem::path& yol, std::string_view yil,
                                  std::string_view ay);

// Sheet "Tablo": merged title B2:M2, 12 headers in row 4, one row per sales
// invoice from row 5, then the totals row.
Durum tevkifatli_satis_listesi_yaz(std::span<const Fatura> faturalar,
                                   const std::filesystem::path& yol);

}  // namespace motor
