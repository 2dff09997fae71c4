#pragma once
// The invoice reader's currency: an invoice in another currency is taken in
// TL at its own rate. For the reader's own modules (ubl_*) only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl_ogeleri.hpp"

namespace motor::ubl_ic {

inline Ondalik iki_basamak(const Ondalik& d) { return d.yuvarla(2, Yuvarlama::YarimSifirdanUzak); }

// Every amount is converted, to two places, before anything is summed or
// compared, so the lists, the petition and the ledger's TL lines meet.
struct Kur {
  std::string para;             // the currency as written; empty for lira
  std::optional<Ondalik> oran;  // the rate as written, when one gives TL
  bool bolunur = false;         // TL = amount / oran
  // The codes of a rate that gives no TL (another pair of currencies), as written.
  std::optional<std::pair<std::string, std::string>> yon;
  bool yabanci() const { return !para.empty(); }
};

Kur kuru_oku(const Okuyucu& o);

// An amount as read, in TL.
Sonuc<Ondalik> tl_tutar(const Kur& kur, Dugum d, std::string_view varsayilan);

}  // namespace motor::ubl_ic
