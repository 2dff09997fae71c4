#pragma once
// The refund rules' amounts that change on a date (lower limit of partial
// withholding, cash limit without documents, YMM report limit, YMM report for
// group A under full certification, minimum claim, counter-examination
// limits), kept in one dated table, and the period texts every rule lookup is
// made with.
//
// Rule dates are compared with engine date texts byte by byte, so a date must
// be normalised first (four-digit year, two-digit month): "2025-0012-31" or
// "+2025-12-31" would fall before every change and pick the oldest rule.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"

namespace motor {

enum class MevzuatKurali {
  TevkifatAltSiniri,     // VAT-inclusive amount up to which partial withholding must not apply; 0 = no check
  NakdenBelgesizSinir,   // cash share of a group B refund that needs no evidence
  YmmRaporuLimiti,       // YMM report limit without full certification; 0 = no limit
  TamTasdikGrupAYmm,     // 1 once group A may use a YMM report under full certification
  AsgariIadeTutari,      // smallest refund that may be claimed alone
  KarsitBelgeHadi,       // one document (VAT excluded) above which its seller must be examined
  KarsitAylikHadi,       // a month's purchases from one seller (VAT excluded) above which it must be
};

struct MevzuatSatiri {
  MevzuatKurali kural;
  std::string_view baslangic;  // first day in force, year-month-day; "" = from the beginning
  uint64_t deger;              // whole lira (or 0/1 for a switch)
};

// Every row of every rule, each rule's rows ascending by `baslangic`.
std::span<const MevzuatSatiri> mevzuat_tablosu();

// The value of `kural` on `tarih`: the last row whose `baslangic` is not
// after `tarih` (byte-wise, a prefix is the smaller). Never fails: every
// rule has a row from the beginning.
uint64_t kural_degeri(MevzuatKurali kural, std::string_view tarih);
// The same as an exact amount of scale 0.
Ondalik kural_tutari(MevzuatKurali kural, std::string_view tarih);

// The named lookups the refund rules use.
// Lower limit on the first ten characters of `tarih`; 0 means no check.
uint64_t tevkifat_alt_siniri(std::string_view tarih);
uint64_t nakden_belgesiz_sinir(std::string_view tarih);
uint64_t ymm_raporu_limiti(std::string_view tarih);
bool tam_tasdik_grup_a_ymm_var(std::string_view tarih);
uint64_t asgari_iade_tutari(std::string_view tarih);

// ---- Late payment and penalties -------------------------------------------

// Monthly late-payment surcharge rate in percent (a decimal text) in force
// from `baslangic` (year-month-day) on; a day before the first row earns none.
struct ZamOraniSatiri {
  std::string_view baslangic;
  std::string_view aylik_oran;
};
// Ascending by `baslangic`.
std::span<const ZamOraniSatiri> gecikme_zammi_oranlari();

// Public holidays on a fixed day of every year. Only these move a due date:
// the religious holidays follow the lunar calendar and are left out, so a due
// date that one of them moves is missed; rows may be added.
struct SabitTatil {
  unsigned ay;
  unsigned gun;
  std::string_view ad;
};
std::span<const SabitTatil> sabit_tatiller();

// Base amounts in lira of the special irregularity penalty (VUK 355) by the
// calendar year of the due date, for taxpayer classes 1, 2 and 3.
struct UsulsuzlukTarifesi {
  int yil;
  std::array<uint64_t, 3> siniflar;
};
// Ascending by `yil`.
std::span<const UsulsuzlukTarifesi> ozel_usulsuzluk_tarifeleri();

// A normalised period: `yil` four digits (1000-9999), `ay` two digits (01-12).
struct Donem {
  std::string yil;
  std::string ay;
  int yil_sayi = 0;
  int ay_sayi = 0;
  bool operator==(const Donem&) const = default;
};

// Year and month as typed or received ("2025", "+2025", " 3", "0012"): ASCII
// blanks at the ends and one leading "+" allowed, decimal digits only.
// Failures: "Geçersiz yıl" / "Geçersiz ay".
Sonuc<std::string> yil_normallestir(std::string_view yil);
Sonuc<std::string> ay_normallestir(std::string_view ay);
Sonuc<Donem> donem_normallestir(std::string_view yil, std::string_view ay);

// "2025-02-28": the period's last day.
std::string donem_sonu(const Donem& d);
// "2025-02-01": the period's first day.
std::string donem_ilk_gunu(const Donem& d);
// A year written for the rule dates: at least four digits, zero-padded.
std::string yil_metni(int yil);

// A period end given as "YYYY-MM-DD" (any day of the month is checked against
// the calendar) or as "YYYY-MM" (its last day), normalised like a period.
// Failure: "Geçersiz dönem sonu: {}".
Sonuc<std::string> donem_sonu_normallestir(std::string_view metin);

}  // namespace motor
