#include "platform/csv.hpp"

namespace motor {

std::vector<CsvKaydi> csv_coz(std::string_view m, char ayirici) {
  std::vector<CsvKaydi> kayitlar;
  CsvKaydi kayit;
  std::string alan;
  bool alan_var = false;  // the line has a field, even an empty one after a separator
  const size_t n = m.size();
  size_t i = 0;
  auto kayit_bitir = [&] {
    if (alan_var) {
      kayit.push_back(std::move(alan));
      kayitlar.push_back(std::move(kayit));
    }
    kayit = {};
    alan.clear();
    alan_var = false;
  };
  while (i < n) {
    const char c = m[i];
    if (c == '"' && alan.empty()) {
      // A quote opens a quoted field only at the start of a field.
      alan_var = true;
      ++i;
      for (;;) {
        const size_t q = m.find('"', i);
        if (q == std::string_view::npos) {
          alan.append(m.substr(i));
          i = n;
          break;
        }
        alan.append(m.substr(i, q - i));
        if (q + 1 < n && m[q + 1] == '"') {
          alan += '"';
          i = q + 2;
        } else {
          i = q + 1;
          break;
        }
      }
    } else if (c == ayirici) {
      kayit.push_back(std::move(alan));
      alan.clear();
      alan_var = true;
      ++i;
    } else if (c == '\n' || c == '\r') {
      kayit_bitir();
      i += (c == '\r' && i + 1 < n && m[i + 1] == '\n') ? 2 : 1;
    } else {
      // Plain characters up to the next special one in one go.
      size_t j = i + 1;
      while (j < n && m[j] != ayirici && m[j] != '\n' && m[j] != '\r') ++j;
      alan.append(m.substr(i, j - i));
      alan_var = true;
      i = j;
    }
  }
  kayit_bitir();
  return kayitlar;
}

}  // namespace motor
