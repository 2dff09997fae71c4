#pragma once
// Calendar dates and times of day on <chrono>, with the few text patterns the
// program writes and reads. g++ 12 has neither std::format nor chrono::parse,
// so the patterns are done here, on digits, never through the C locale.
//
// A date is a valid `year_month_day` within the years the type can hold
// (-32767..32767); the builders refuse anything else with a Turkish message,
// so no caller ever converts an outside integer unchecked.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sonuc.hpp"

namespace motor {

using Tarih = std::chrono::year_month_day;

struct TarihSaat {
  Tarih tarih;
  int saat = 0;
  int dakika = 0;
  int saniye = 0;
  friend bool operator==(const TarihSaat&, const TarihSaat&) = default;
  friend auto operator<=>(const TarihSaat&, const TarihSaat&) = default;
};

// The date of the integers. Fails with "Geçersiz tarih: 31.04.2025" when the
// month has no such day (or the month is not 1 to 12), and with
// "Yıl takvim aralığı dışında: 40000" for a year the type cannot hold.
Sonuc<Tarih> tarih_olustur(int64_t yil, int64_t ay, int64_t gun);
// The same with a time of day: hour below 24, minute and second below 60
// ("Geçersiz saat: 24:00:00").
Sonuc<TarihSaat> tarih_saat_olustur(int64_t yil, int64_t ay, int64_t gun, int64_t saat, int64_t dakika,
                                    int64_t saniye);

// `gun` days later (earlier when negative). A result beyond the calendar's
// years is not ok(); the engine's dates stay far inside it.
Tarih gun_ekle(const Tarih& tarih, int64_t gun);
// Whole days from `bas` to `son`: positive when `son` is later.
int64_t gun_farki(const Tarih& bas, const Tarih& son);
std::chrono::weekday hafta_gunu(const Tarih& tarih);
// Fails as tarih_olustur for a month outside 1 to 12 or a year outside the calendar.
Sonuc<Tarih> ayin_son_gunu(int64_t yil, int64_t ay);

// Writes the pattern: %Y the year with at least four digits (a "-" before a
// negative one), %m %d %H %M %S two digits, %% a percent sign; every other
// character as it stands. The program's patterns: "%d.%m.%Y",
// "%d.%m.%Y %H:%M", "%Y-%m-%d", "%Y-%m-%d %H:%M", "%Y%m%d_%H%M%S".
std::string zaman_yaz(std::string_view bicim, const TarihSaat& zaman);
std::string tarih_yaz(std::string_view bicim, const Tarih& tarih);

// Reads a whole text in the pattern: %Y exactly four ASCII digits, %m %d %H
// %M %S exactly two, every other character itself. Nothing when the text does
// not fit the pattern or names no calendar date or clock time (31.04.2025,
// 10:60). Fields the pattern lacks are 0 (the time) or 1 (month, day).
std::optional<TarihSaat> zaman_oku(std::string_view bicim, std::string_view metin);
std::optional<Tarih> tarih_oku(std::string_view bicim, std::string_view metin);

// Today and now in local time, from the engine's clock (`simdi_zamani`).
Tarih bugun();
TarihSaat simdi();
// The clock value of a local time, for tests that fix "now" (`SabitSaat`).
std::time_t yerel_an(const TarihSaat& zaman);

}  // namespace motor
