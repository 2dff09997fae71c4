#include "platform/csv.hpp"

namespace motor {
namespace {

// Line breaks in a piece of text: CR LF counts once.
size_t satir_sonlari(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') ++n;
    else if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) ++n;
  }
  return n;
}

}  // namespace

std::vector<CsvKaydi> csv_coz(std::string_view m, char ayirici) { return csv_oku(m, ayirici).kayitlar; }

CsvOkumasi csv_oku(std::string_view m, char ayirici) {
  CsvOkumasi okuma;
  okuma.tirnak_satiri = csv_kayitlari(m, ayirici, [&](CsvKaydi& k) { okuma.kayitlar.push_back(std::move(k)); });
  return okuma;
}

size_t csv_kayitlari(std::string_view m, char ayirici, const std::function<void(CsvKaydi&)>& al) {
  size_t tirnak_satiri = 0;
  size_t satir = 1;  // the line the scan is on
  CsvKaydi kayit;
  std::string alan;
  bool alan_var = false;  // the line has a field, even an empty one after a separator
  const size_t n = m.size();
  size_t i = 0;
  auto kayit_bitir = [&] {
    // A record is mostly as long as the one before: one allocation for it,
    // not one per doubling.
    size_t uzunluk = kayit.size() + 1;
    if (alan_var) {
      kayit.push_back(std::move(alan));
      al(kayit);
    } else {
      uzunluk = 0;
    }
    kayit = {};
    if (uzunluk) kayit.reserve(uzunluk);
    alan.clear();
    alan_var = false;
  };
  while (i < n) {
    const char c = m[i];
    if (c == '"' && alan.empty()) {
      // A quote opens a quoted field only at the start of a field.
      alan_var = true;
      ++i;
      const size_t acilis_satiri = satir;
      for (;;) {
        const size_t q = m.find('"', i);
        const std::string_view parca = m.substr(i, q == std::string_view::npos ? std::string_view::npos : q - i);
        satir += satir_sonlari(parca);
        if (satir != acilis_satiri && tirnak_satiri == 0) tirnak_satiri = acilis_satiri;
        alan.append(parca);
        if (q == std::string_view::npos) {
          i = n;
          break;
        }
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
      ++satir;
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
  return tirnak_satiri;
}

}  // namespace motor
