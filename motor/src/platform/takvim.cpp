/*
 * Builds, shifts, writes and reads calendar dates and clock times. Outside integers pass through
 * the two checking builders, and the pattern reader ends in them too, so the range rules stand in
 * one place. Day arithmetic goes through the day count of sys_days, and the pattern writer and
 * reader walk their pattern one character at a time. The date-only functions call the
 * date-and-time ones and drop or default the clock part.
 */
#include "platform/takvim.hpp"

#include "platform/yerel_saat.hpp"

namespace motor {

namespace {

using namespace std::chrono;

// Pads but never cuts, so error messages show a wrong number whole: 5 gives "05", 123 stays "123".
std::string iki_hane(int64_t n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

std::string yil_hanesi(int yil) {
  // Widened before the sign is turned, since the lowest int has no positive counterpart. The sign
  // goes on after the padding: -44 gives "-0044".
  std::string s = std::to_string(yil < 0 ? -static_cast<int64_t>(yil) : yil);
  while (s.size() < 4) s.insert(s.begin(), '0');
  return yil < 0 ? "-" + s : s;
}

bool yil_takvimde(int64_t yil) {
  return yil >= static_cast<int>(year::min()) && yil <= static_cast<int>(year::max());
}

// Exactly `n` ASCII digits at `konum`; advances it.
std::optional<int> haneler(std::string_view metin, std::size_t& konum, std::size_t n) {
  // The position is compared first because the unsigned subtraction would wrap if it lay past the
  // end.
  if (konum > metin.size() || metin.size() - konum < n) return std::nullopt;
  int deger = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = metin[konum + i];
    if (c < '0' || c > '9') return std::nullopt;
    deger = deger * 10 + (c - '0');
  }
  konum += n;
  return deger;
}

}  // namespace

Sonuc<Tarih> tarih_olustur(int64_t yil, int64_t ay, int64_t gun) {
  // This must come first: the message lambda below and the date itself narrow the year to int.
  if (!yil_takvimde(yil)) return hata("Yıl takvim aralığı dışında: " + std::to_string(yil));
  auto gecersiz = [&] {
    return hata("Geçersiz tarih: " + iki_hane(gun) + "." + iki_hane(ay) + "." + yil_hanesi(static_cast<int>(yil)));
  };
  // Checked on the wide integers, because chrono's month and day do not define what they hold for
  // a number above 255.
  if (ay < 1 || ay > 12 || gun < 1 || gun > 31) return gecersiz();
  const Tarih t{year{static_cast<int>(yil)}, month{static_cast<unsigned>(ay)}, day{static_cast<unsigned>(gun)}};
  // Catches the days a given month lacks, such as 31.04 or 29.02 outside a leap year.
  if (!t.ok()) return gecersiz();
  return t;
}

Sonuc<TarihSaat> tarih_saat_olustur(int64_t yil, int64_t ay, int64_t gun, int64_t saat, int64_t dakika,
                                    int64_t saniye) {
  auto t = tarih_olustur(yil, ay, gun);
  if (!t) return t.hata_al();
  if (saat < 0 || saat > 23 || dakika < 0 || dakika > 59 || saniye < 0 || saniye > 59)
    return hata("Geçersiz saat: " + iki_hane(saat) + ":" + iki_hane(dakika) + ":" + iki_hane(saniye));
  return TarihSaat{*t, static_cast<int>(saat), static_cast<int>(dakika), static_cast<int>(saniye)};
}

// Counting in days carries over months and leap years: 31.01.2025 plus 1 is 01.02.2025.
Tarih gun_ekle(const Tarih& tarih, int64_t gun) { return Tarih{sys_days{tarih} + days{gun}}; }

int64_t gun_farki(const Tarih& bas, const Tarih& son) { return (sys_days{son} - sys_days{bas}).count(); }

weekday hafta_gunu(const Tarih& tarih) { return weekday{sys_days{tarih}}; }

Sonuc<Tarih> ayin_son_gunu(int64_t yil, int64_t ay) {
  // Every month has a day 1, so this fails only for a bad year or month. For 2024 and 2 the result
  // is 29.02.2024.
  auto ilk = tarih_olustur(yil, ay, 1);
  if (!ilk) return ilk.hata_al();
  return Tarih{year_month_day_last{ilk->year(), month_day_last{ilk->month()}}};
}

std::string zaman_yaz(std::string_view bicim, const TarihSaat& z) {
  std::string s;
  s.reserve(bicim.size() + 8);
  for (std::size_t i = 0; i < bicim.size(); ++i) {
    // A percent sign that ends the pattern has no letter after it and is copied as it stands.
    if (bicim[i] != '%' || i + 1 == bicim.size()) {
      s += bicim[i];
      continue;
    }
    switch (bicim[++i]) {
      case 'Y': s += yil_hanesi(static_cast<int>(z.tarih.year())); break;
      case 'm': s += iki_hane(static_cast<unsigned>(z.tarih.month())); break;
      case 'd': s += iki_hane(static_cast<unsigned>(z.tarih.day())); break;
      case 'H': s += iki_hane(z.saat); break;
      case 'M': s += iki_hane(z.dakika); break;
      case 'S': s += iki_hane(z.saniye); break;
      case '%': s += '%'; break;
      // An unknown letter keeps its percent sign, so "%q" comes out unchanged.
      default:
        s += '%';
        s += bicim[i];
    }
  }
  return s;
}

std::string tarih_yaz(std::string_view bicim, const Tarih& tarih) { return zaman_yaz(bicim, TarihSaat{tarih}); }

// Walks pattern and text together, with k as the place in the text. For "%d.%m.%Y" and
// "05.03.2024", k goes 2, 3, 5, 6, 10 and the fields become 2024, 3, 5, 0, 0, 0.
std::optional<TarihSaat> zaman_oku(std::string_view bicim, std::string_view metin) {
  int64_t alan[6] = {1, 1, 1, 0, 0, 0};  // year, month, day, hour, minute, second
  bool yil_var = false;
  std::size_t k = 0;
  for (std::size_t i = 0; i < bicim.size(); ++i) {
    int sira = -1;
    std::size_t uzunluk = 2;
    if (bicim[i] == '%' && i + 1 < bicim.size()) {
      switch (bicim[i + 1]) {
        case 'Y': sira = 0, uzunluk = 4; break;
        case 'm': sira = 1; break;
        case 'd': sira = 2; break;
        case 'H': sira = 3; break;
        case 'M': sira = 4; break;
        case 'S': sira = 5; break;
        default: break;
      }
    }
    if (sira >= 0) {
      // Fixed widths let neighbouring fields be split without a separator, as in "%Y%m%d".
      auto n = haneler(metin, k, uzunluk);
      if (!n) return std::nullopt;
      alan[sira] = *n;
      yil_var = yil_var || sira == 0;
      ++i;
      continue;
    }
    // A literal, or "%%" standing for one percent sign.
    const char beklenen = bicim[i] == '%' && i + 1 < bicim.size() && bicim[i + 1] == '%' ? (++i, '%') : bicim[i];
    if (k >= metin.size() || metin[k] != beklenen) return std::nullopt;
    ++k;
  }
  // Leftover text is refused, and so is a pattern without %Y, because the default year 1 is only a
  // filler.
  if (k != metin.size() || !yil_var) return std::nullopt;
  // The digits fit the pattern by now, but 31.04 or 10:60 is turned away only here.
  auto z = tarih_saat_olustur(alan[0], alan[1], alan[2], alan[3], alan[4], alan[5]);
  if (!z) return std::nullopt;
  return *z;
}

std::optional<Tarih> tarih_oku(std::string_view bicim, std::string_view metin) {
  auto z = zaman_oku(bicim, metin);
  if (!z) return std::nullopt;
  return z->tarih;
}

TarihSaat simdi() {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  const std::tm y = yerel_zaman(simdi_zamani());
  // localtime gives a leap second as 60; the clock of a date has none.
  return TarihSaat{Tarih{year{y.tm_year + 1900}, month{static_cast<unsigned>(y.tm_mon + 1)},
                         day{static_cast<unsigned>(y.tm_mday)}},
                   y.tm_hour, y.tm_min, y.tm_sec > 59 ? 59 : y.tm_sec};
}

Tarih bugun() { return simdi().tarih; }

std::time_t yerel_an(const TarihSaat& z) {
  std::tm y{};
  y.tm_year = static_cast<int>(z.tarih.year()) - 1900;
  y.tm_mon = static_cast<int>(static_cast<unsigned>(z.tarih.month())) - 1;
  y.tm_mday = static_cast<int>(static_cast<unsigned>(z.tarih.day()));
  y.tm_hour = z.saat;
  y.tm_min = z.dakika;
  y.tm_sec = z.saniye;
  // A negative value lets mktime find out whether summer time applies; 0 would claim standard time
  // and could move a summer hour.
  y.tm_isdst = -1;
  return std::mktime(&y);
}

}  // namespace motor
