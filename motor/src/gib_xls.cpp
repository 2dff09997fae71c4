/*
 * Turns date cells and signed integers written as text into values, giving nothing on bad input
 * instead of an error. liste_tarihi_ayristir trims and cuts the cell, then tries dots, dashes and
 * slashes in turn; the attempts share the splitter, the integer reader and the calendar check.
 * Nothing is kept between calls.
 */
#include "gib_xls.hpp"

#include <charconv>
#include <vector>

#include "platform/metin.hpp"

namespace motor {

namespace {

// Empty pieces are kept, so the result has one more entry than there are separators: "5..2025"
// gives "5", "" and "2025". The pieces point into the caller's text.
std::vector<std::string_view> bol(std::string_view metin, char ayirici) {
  std::vector<std::string_view> parcalar;
  size_t bas = 0;
  for (;;) {
    const size_t i = metin.find(ayirici, bas);
    if (i == std::string_view::npos) {
      parcalar.push_back(metin.substr(bas));
      return parcalar;
    }
    parcalar.push_back(metin.substr(bas, i - bas));
    bas = i + 1;
  }
}

bool gecerli_mi(int64_t yil, int64_t ay, int64_t gun) {
  if (ay < 1 || ay > 12 || gun < 1) return false;
  static constexpr int64_t kAyUzunlugu[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool artik = (yil % 4 == 0 && yil % 100 != 0) || yil % 400 == 0;
  const int64_t son = ay == 2 && artik ? 29 : kAyUzunlugu[ay - 1];
  return gun <= son;
}

std::optional<ListeTarihi> dogrula(int64_t yil, int64_t ay, int64_t gun) {
  if (!gecerli_mi(yil, ay, gun)) return std::nullopt;
  return ListeTarihi{yil, ay, gun};
}

}  // namespace

std::optional<int64_t> isaretli_tamsayi_oku(std::string_view m) {
  bool eksi = false;
  if (!m.empty() && (m[0] == '+' || m[0] == '-')) {
    eksi = m[0] == '-';
    m.remove_prefix(1);
  }
  if (m.empty()) return std::nullopt;
  for (char c : m)
    if (c < '0' || c > '9') return std::nullopt;
  // Read as negative so that the smallest int64 fits too.
  int64_t deger = 0;
  for (char c : m) {
    const int64_t r = c - '0';
    // Division truncates toward zero, so the test is exact: at -922337203685477580 a next digit 8
    // still fits, while 9 gives the limit -922337203685477579 and is refused before the
    // multiplication could overflow.
    if (deger < (INT64_MIN + r) / 10) return std::nullopt;
    deger = deger * 10 - r;
  }
  if (!eksi) {
    // The smallest int64 has no positive counterpart, so without a minus sign it is refused.
    if (deger == INT64_MIN) return std::nullopt;
    deger = -deger;
  }
  return deger;
}

std::optional<ListeTarihi> noktali_tarih_ayristir(std::string_view metin, char ayirici,
                                                  std::array<int, 3> sira) {
  const auto p = bol(metin, ayirici);
  if (p.size() != 3) return std::nullopt;
  for (int s : sira)
    if (s < 0 || s > 2) return std::nullopt;
  const std::string_view g = p[sira[0]], a = p[sira[1]], y = p[sira[2]];
  const auto gun = isaretli_tamsayi_oku(g), ay = isaretli_tamsayi_oku(a), yil = isaretli_tamsayi_oku(y);
  if (!gun || !ay || !yil) return std::nullopt;
  // Lengths are those of the text, not the value: "005" is refused as a day though it reads as 5.
  if (g.size() > 2 || a.size() > 2 || y.size() != 4) return std::nullopt;
  return dogrula(*yil, *ay, *gun);
}

std::optional<ListeTarihi> liste_tarihi_ayristir(std::string_view metin) {
  const std::string_view m = ilk_karakterler(kirp(metin), 10);
  if (auto t = noktali_tarih_ayristir(m, '.')) return t;
  const auto p = bol(m, '-');
  // The year must come first with dashes, so "05-03-2025" is not read.
  if (p.size() == 3 && p[0].size() == 4 && p[1].size() <= 2 && p[2].size() <= 2) {
    const auto yil = isaretli_tamsayi_oku(p[0]), ay = isaretli_tamsayi_oku(p[1]),
               gun = isaretli_tamsayi_oku(p[2]);
    if (yil && ay && gun)
      if (auto t = dogrula(*yil, *ay, *gun)) return t;
  }
  return noktali_tarih_ayristir(m, '/');
}

}  // namespace motor
