#pragma once
// Reads the cells of Office Open XML workbooks (.xlsx, .xlsm): the sheets in
// workbook order, shared and inline strings (rich runs joined, phonetic runs
// dropped), numbers, booleans, errors and the cached results of formulas.
// Styles are read only as far as they tell a date from a number; dates are
// serials of the 1900 date system, as from the .xls reader.
//
// The cells come in the same records as those of the .xls reader, so that a
// caller handles both formats alike.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"
#include "platform/xls_okuyucu.hpp"

namespace motor {

// Guards against hostile files (a zip bomb, a sheet of millions of cells).
struct XlsxSinirlari {
  uint64_t parca_boyutu = 256ull << 20;  // uncompressed bytes of one part
  uint64_t girdi_sayisi = 10'000;        // entries of the zip
  // Cells over all sheets read, and shared strings: a portal export holds
  // 100,000 invoices of a few columns. The whole reading keeps every cell
  // (some 80 bytes and its text), the row-by-row reading only one row's;
  // both stop at the same count.
  size_t hucre_sayisi = 1'000'000;
};

// From the bytes of the file. `en_fazla_sayfa` stops after that many sheets
// (the rest keep only their names and stay empty). Damaged, encrypted or
// non-workbook files give a Turkish message.
Sonuc<XlsOkunanKitap> xlsx_oku(std::string_view dosya, size_t en_fazla_sayfa = SIZE_MAX,
                               const XlsxSinirlari& sinir = {});
Sonuc<XlsOkunanKitap> xlsx_dosyasi_oku(const std::filesystem::path& yol,
                                       size_t en_fazla_sayfa = SIZE_MAX,
                                       const XlsxSinirlari& sinir = {});

// One row element of a sheet as it is read: its row (0-based) and its cells
// in file order, as the whole reading would give them before its sort (the
// callee may take them over). False stops the reading there.
using XlsxSatirAlici = std::function<bool(uint32_t satir, std::vector<XlsOkunanHucre>& hucreler)>;

// The rows of sheet `sayfa` (0: the first in workbook order) handed to `al`
// one at a time as the sheet unpacks: only the shared strings and one row
// are held. The same checks, limits and messages as `xlsx_oku`; false when
// the workbook has no such sheet.
Sonuc<bool> xlsx_satirlari_oku(std::string_view dosya, const XlsxSatirAlici& al, size_t sayfa = 0,
                               const XlsxSinirlari& sinir = {});
Sonuc<bool> xlsx_dosyasi_satirlari_oku(const std::filesystem::path& yol, const XlsxSatirAlici& al,
                                       size_t sayfa = 0, const XlsxSinirlari& sinir = {});

// "B12" -> row 11, column 1 (0-based); false when the text is no cell reference.
bool hucre_basvurusu_coz(std::string_view r, uint32_t& satir, uint32_t& sutun);

}  // namespace motor
