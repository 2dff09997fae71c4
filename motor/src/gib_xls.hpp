#pragma once
// Dates of the tax-office list cells. The lists take dates written by hand or
// by other programs, so day.month.year, year-month-day (with a time after it)
// and day/month/year all read; anything else leaves the cell blank.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace motor {

struct ListeTarihi {
  int64_t yil = 0, ay = 0, gun = 0;
  bool operator==(const ListeTarihi&) const = default;
};

// Trimmed, first 10 characters: "05.03.2025", "2025-03-05", "05/03/2025";
// none for anything else or for a day the calendar does not have.
std::optional<ListeTarihi> liste_tarihi_ayristir(std::string_view metin);

// Three parts split at `ayirici`; `sira` gives the positions of day, month and
// year among them. Day and month at most 2 bytes, the year exactly 4.
std::optional<ListeTarihi> noktali_tarih_ayristir(std::string_view metin, char ayirici,
                                                  std::array<int, 3> sira = {0, 1, 2});

// An optional sign, then one or more ASCII digits; none on anything else or
// when the value does not fit.
std::optional<int64_t> isaretli_tamsayi_oku(std::string_view metin);

}  // namespace motor
