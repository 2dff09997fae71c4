#pragma once
// Reads the cells of BIFF8 .xls workbooks (Excel 97 to 2003 and what other
// programs save in that format): texts, numbers, dates, booleans, errors and
// the cached results of formulas. Formatting is read only as far as it tells
// a date from a number.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

enum class XlsHucreTuru : uint8_t {
  Bos,        // a blank cell that carries only a format
  Metin,
  Sayi,
  Tarih,      // a number shown with a date or time format
  Mantiksal,
  Hata,
};

struct XlsOkunanHucre {
  uint32_t satir = 0;  // 0-based
  uint32_t sutun = 0;
  XlsHucreTuru tur = XlsHucreTuru::Bos;
  std::string metin;    // Metin: the text; Hata: the code ("#DIV/0!")
  double sayi = 0;      // Sayi; Tarih: the serial in the 1900 date system
  bool mantik = false;  // Mantiksal
  uint16_t xf = 0;
};

struct XlsOkunanSayfa {
  std::string ad;
  bool gizli = false;
  std::vector<XlsOkunanHucre> hucreler;  // by row, then column
  // The used range over all cells (blank ones included); bos when none.
  bool bos = true;
  uint32_t ilk_satir = 0, son_satir = 0, ilk_sutun = 0, son_sutun = 0;
};

struct XlsOkunanKitap {
  bool tarih_1904 = false;  // the file's date system; Tarih values are 1900-based anyway
  std::vector<XlsOkunanSayfa> sayfalar;  // worksheets in workbook order
};

// From the bytes of a compound file. Damaged, encrypted or pre-BIFF8 files
// give a Turkish message.
Sonuc<XlsOkunanKitap> xls_oku(std::string_view dosya);
Sonuc<XlsOkunanKitap> xls_dosyasi_oku(const std::filesystem::path& yol);

// The text of a BIFF8 error code: 0x07 -> "#DIV/0!".
std::string xls_hata_metni(uint8_t kod);
// Whether a number format shows dates or times (built-in index or text).
bool tarih_bicimi_mi(uint16_t dizin, std::string_view metin);
// The shortest decimal text that reads back to the same double, never with
// an exponent: 12345.0 -> "12345", 0.1 -> "0.1", -2.5e-7 -> "-0.00000025".
std::string sayi_metni(double v);

}  // namespace motor
