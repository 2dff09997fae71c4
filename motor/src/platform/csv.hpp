#pragma once
// CSV records from decoded text: a one-byte field separator, the quotation
// mark as the only quote character (a doubled one inside quotes stands for
// one), records ending at CR, LF or CR LF, fields kept as they are (no
// trimming), records of any length.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace motor {

using CsvKaydi = std::vector<std::string>;

// Never fails: a quote left open runs to the end of the text, a quote inside
// an unquoted field is an ordinary character and a character after a closing
// quote joins the field. Empty lines give no record.
std::vector<CsvKaydi> csv_coz(std::string_view metin, char ayirici);

struct CsvOkumasi {
  std::vector<CsvKaydi> kayitlar;
  // The line (from 1) on which the first quoted field holding a line break
  // opens, 0 when none does. In a list of one-line rows that is a quote left
  // open, which swallows the rows after it.
  std::size_t tirnak_satiri = 0;
};
CsvOkumasi csv_oku(std::string_view metin, char ayirici);

// The same records handed to `al` one at a time, which may take the record
// over: a large file's rows need not all be held at once. Gives the line of
// an open quote as `tirnak_satiri`.
std::size_t csv_kayitlari(std::string_view metin, char ayirici, const std::function<void(CsvKaydi&)>& al);

}  // namespace motor
