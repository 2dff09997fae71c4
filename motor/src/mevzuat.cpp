/*
 * Answers which amount of a refund rule was in force on a given day, and turns typed years, months
 * and period ends into the fixed-width texts those lookups need. The named limit functions go
 * through kural_degeri, which scans one table whose dates are compared as text. That comparison
 * holds only for padded dates, so typed input should pass through the normalising functions first.
 * Those share sayi_oku for the digits and report bad input as an error result. The rate, holiday
 * and penalty tables are only handed out as views.
 */
#include "mevzuat.hpp"

#include <array>
#include <cstdlib>

#include "platform/takvim.hpp"
#include "platform/kutuphane_gunlugu.hpp"

namespace motor {

namespace {

using K = MevzuatKurali;

// Dates are those of the changes in law: the lower limit follows the yearly
// revaluation of the procedure law's amounts, the cash limits the 2022 and
// 31.10.2024 changes of the VAT communiqué, the minimum claim 01.04.2025,
// the counter-examination limits the 2026 revaluation.
constexpr std::array<MevzuatSatiri, 17> kTablo{{
    {K::TevkifatAltSiniri, "", 0},
    {K::TevkifatAltSiniri, "2024-03-01", 6900},
    {K::TevkifatAltSiniri, "2025-01-01", 9900},
    {K::TevkifatAltSiniri, "2026-01-01", 12000},
    {K::NakdenBelgesizSinir, "", 5000},
    {K::NakdenBelgesizSinir, "2022-05-01", 10000},
    {K::NakdenBelgesizSinir, "2024-10-31", 50000},
    {K::YmmRaporuLimiti, "", 0},
    {K::YmmRaporuLimiti, "2023-01-01", 1300000},
    {K::TamTasdikGrupAYmm, "", 0},
    {K::TamTasdikGrupAYmm, "2023-04-01", 1},
    {K::AsgariIadeTutari, "", 2000},
    {K::AsgariIadeTutari, "2025-04-01", 10000},
    {K::KarsitBelgeHadi, "", 65000},
    {K::KarsitBelgeHadi, "2026-01-01", 150000},
    {K::KarsitAylikHadi, "", 195000},
    {K::KarsitAylikHadi, "2026-01-01", 450000},
}};

// The rates of 6183 m.51 as the presidential decisions set them.
constexpr std::array<ZamOraniSatiri, 2> kZamOranlari{{
    {"2024-05-21", "4.5"},
    {"2025-11-13", "3.7"},
}};

// Each row is month, day, name, in calendar order; month comes first, unlike the usual Turkish way
// of writing dates.
constexpr std::array<SabitTatil, 7> kSabitTatiller{{
    {1, 1, "Yılbaşı"},
    {4, 23, "Ulusal Egemenlik ve Çocuk Bayramı"},
    {5, 1, "Emek ve Dayanışma Günü"},
    {5, 19, "Atatürk'ü Anma, Gençlik ve Spor Bayramı"},
    {7, 15, "Demokrasi ve Millî Birlik Günü"},
    {8, 30, "Zafer Bayramı"},
    {10, 29, "Cumhuriyet Bayramı"},
}};

// The amounts of the yearly revaluation of the procedure law.
constexpr std::array<UsulsuzlukTarifesi, 2> kUsulsuzlukTarifeleri{{
    {2025, {28000, 14000, 7000}},
    {2026, {35000, 17000, 8700}},
}};

// Strips only spaces and tabs, so a line break at the end makes a number invalid. The result is a
// view into the caller's text and must not outlive it.
std::string_view kirp(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits with an optional leading "+", at most a few significant digits;
// -1 for anything else.
int64_t sayi_oku(std::string_view s) {
  s = kirp(s);
  // Done after trimming, so " +3" is read as 3, while "+ 3" fails on the blank left inside and
  // "++3" on the second sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return -1;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    // Checked after each digit, so `n` is at most 1000000 before the next multiplication and
    // cannot overflow however long the text is. "0012" gives 12.
    if (n > 1'000'000) return -1;  // leading zeros are fine, huge values are not
  }
  return n;
}

// Day count of a normalised period's month.
int son_gun(int yil, int ay) { return static_cast<int>(static_cast<unsigned>(ayin_son_gunu(yil, ay)->day())); }

// Expects 0 to 99: 3 becomes "03", 12 stays as it is.
std::string iki_hane(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::span<const MevzuatSatiri> mevzuat_tablosu() { return kTablo; }
std::span<const ZamOraniSatiri> gecikme_zammi_oranlari() { return kZamOranlari; }
std::span<const SabitTatil> sabit_tatiller() { return kSabitTatiller; }
std::span<const UsulsuzlukTarifesi> ozel_usulsuzluk_tarifeleri() { return kUsulsuzlukTarifeleri; }

uint64_t kural_degeri(MevzuatKurali kural, std::string_view tarih) {
  const MevzuatSatiri* secilen = nullptr;
  // There is no early exit: the last matching row wins, so each rule's rows must stand in
  // ascending date order. For KarsitBelgeHadi, "2025-12-01" matches only the "" row and gives
  // 65000; "2026-01-01" matches both rows and gives 150000, as the first day counts.
  for (const auto& s : mevzuat_tablosu())
    if (s.kural == kural && s.baslangic <= tarih) secilen = &s;
  if (secilen == nullptr) {
    // Every rule has a row from the beginning; a table without one is a build fault.
    ic_denetim_hatasi("mevzuat tablosunda kuralın başlangıç satırı yok");
  }
  return secilen->deger;
}

Ondalik kural_tutari(MevzuatKurali kural, std::string_view tarih) {
  return Ondalik::tam(static_cast<int64_t>(kural_degeri(kural, tarih)));
}

uint64_t tevkifat_alt_siniri(std::string_view tarih) {
  // substr from position 0 accepts a shorter or empty text. An empty date reaches only the "" row
  // and gives 0, which means no check.
  return kural_degeri(K::TevkifatAltSiniri, tarih.substr(0, 10));
}
uint64_t nakden_belgesiz_sinir(std::string_view tarih) {
  return kural_degeri(K::NakdenBelgesizSinir, tarih);
}
uint64_t ymm_raporu_limiti(std::string_view tarih) { return kural_degeri(K::YmmRaporuLimiti, tarih); }
bool tam_tasdik_grup_a_ymm_var(std::string_view tarih) {
  // The table holds this switch as 0 or 1: "2023-03-31" gives false, "2023-04-01" true.
  return kural_degeri(K::TamTasdikGrupAYmm, tarih) != 0;
}
uint64_t asgari_iade_tutari(std::string_view tarih) { return kural_degeri(K::AsgariIadeTutari, tarih); }

Sonuc<std::string> yil_normallestir(std::string_view yil) {
  int64_t n = sayi_oku(yil);
  // The -1 that sayi_oku returns for unreadable text falls below the range too, so one test covers
  // both cases. "+2025" becomes "2025"; "0012" is the year 12 and is refused.
  if (n < 1000 || n > 9999) return hata("Geçersiz yıl");
  return std::to_string(n);
}

Sonuc<std::string> ay_normallestir(std::string_view ay) {
  int64_t n = sayi_oku(ay);
  // Leading zeros are accepted here: "0012" becomes "12" and "3" becomes "03", while "0" and "13"
  // are refused.
  if (n < 1 || n > 12) return hata("Geçersiz ay");
  return iki_hane(static_cast<int>(n));
}

Sonuc<Donem> donem_normallestir(std::string_view yil, std::string_view ay) {
  // The year is checked first, so when both parts are wrong the caller sees the year's message.
  auto y = yil_normallestir(yil);
  if (!y.ok()) return y.hata_al();
  auto a = ay_normallestir(ay);
  if (!a.ok()) return a.hata_al();
  Donem d;
  d.yil = std::move(*y);
  d.ay = std::move(*a);
  // Reads the texts just moved into `d`; they hold only digits by now, so atoi has nothing to
  // reject.
  d.yil_sayi = std::atoi(d.yil.c_str());
  d.ay_sayi = std::atoi(d.ay.c_str());
  return d;
}

std::string donem_sonu(const Donem& d) {
  // Needs the number fields as well as the texts, so `d` should come from donem_normallestir; a
  // default Donem has month 0.
  return d.yil + "-" + d.ay + "-" + iki_hane(son_gun(d.yil_sayi, d.ay_sayi));
}

std::string donem_ilk_gunu(const Donem& d) { return d.yil + "-" + d.ay + "-01"; }

std::string yil_metni(int yil) {
  // Widened before the sign is turned, since the smallest int has no positive counterpart. 45
  // gives "0045" and -45 gives "-0045".
  std::string s = std::to_string(yil < 0 ? -static_cast<int64_t>(yil) : yil);
  while (s.size() < 4) s.insert(s.begin(), '0');
  return yil < 0 ? "-" + s : s;
}

Sonuc<std::string> donem_sonu_normallestir(std::string_view metin) {
  // Quotes the text as it was received, blanks included, and stands in for the year and month
  // messages.
  auto gecersiz = [&] { return hata("Geçersiz dönem sonu: " + std::string(metin)); };
  std::string_view s = kirp(metin);
  std::size_t t1 = s.find('-', s.empty() || s.front() != '+' ? 0 : 1);
  if (t1 == std::string_view::npos) return gecersiz();
  std::size_t t2 = s.find('-', t1 + 1);
  // The month is the text between the dashes, or all the rest when there is no second dash.
  // "2024-2" then ends as "2024-02-29".
  auto d = donem_normallestir(s.substr(0, t1), s.substr(t1 + 1, t2 == std::string_view::npos
                                                                     ? std::string_view::npos
                                                                     : t2 - t1 - 1));
  if (!d.ok()) return gecersiz();
  if (t2 == std::string_view::npos) return donem_sonu(*d);
  int64_t gun = sayi_oku(s.substr(t2 + 1));
  // Uses the real length of the month, so "2025-2-30" is refused. An unreadable day, as in
  // "2025-02-28-1", arrives as -1 and fails the same test.
  if (gun < 1 || gun > son_gun(d->yil_sayi, d->ay_sayi)) return gecersiz();
  return d->yil + "-" + d->ay + "-" + iki_hane(static_cast<int>(gun));
}

}  // namespace motor
