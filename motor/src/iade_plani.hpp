#pragma once
// The annual refund plan: which months of a year are claimed together
// because one alone is below the minimum claim, and the plan told as text.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ondalik.hpp"

namespace motor {

// Month key ("01".."12", normalised by the caller) -> the month's refund.
using AylikIade = std::map<std::string, Ondalik>;

struct DonemGrubu {
  std::vector<std::string> aylar;  // sorted by text, at least one
  Ondalik toplam;
  std::string not_metni;  // the group's note ("not" in the JSON)
};

// The year's limit for cash refunds without documents, taken on 31 December.
Ondalik yillik_nakden_siniri(int32_t yil);
// The minimum claim of a month, taken on its first day.
Ondalik aylik_asgari_tutar(int32_t yil, std::string_view ay);

// The months above zero whose refund is below their minimum, in key order.
std::vector<std::string> asgari_alti_aylar(const AylikIade& aylik, int32_t yil);
// Months above zero, in key order, not yet grouped (`gruplanan`), not in the
// open group and keeping its total `toplam` within `sinir`.
std::vector<std::string> aday_aylar(const AylikIade& aylik, const std::vector<std::string>& gruplanan,
                                    const std::vector<std::string>& grup, const Ondalik& toplam,
                                    const Ondalik& sinir);
// True when candidate `a` is nearer the open group than `b` (ties go to the later month).
bool yakinlik_karsilastir(const std::vector<std::string>& grup, std::string_view a, std::string_view b);

// Every month above zero ends in exactly one group; the groups run by first
// month. `sinir` replaces the year's limit when given. Never fails.
std::vector<DonemGrubu> donemleri_grupla(const AylikIade& aylik, int32_t yil,
                                         const std::optional<Ondalik>& sinir = std::nullopt);

// The plan's lines; `ek_satirlar` (when not empty) go under the heading of the
// monthly refund procedure. A month of `beyannamesiz` has no KDV-1 to cap its
// claim, and its line says so instead of judging its amount.
std::vector<std::string> iade_plani_metni(int32_t yil, const AylikIade& aylik,
                                          const std::vector<DonemGrubu>& gruplar,
                                          const std::optional<std::vector<std::string>>& ek_satirlar =
                                              std::nullopt,
                                          const std::set<std::string>& beyannamesiz = {});

}  // namespace motor
