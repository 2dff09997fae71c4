/*
 * Tests dates and times from four sides: building them from integers, counting days, converting
 * them to and from text, and reading the current time from a clock that can be set. Rows of input
 * and expected result drive the larger tests. Expected dates are put together directly from chrono
 * parts, so they do not pass through the checks under test. The last test replaces the clock and
 * relies on scopes to put it back.
 */
#include "platform/takvim.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/yerel_saat.hpp"

using namespace motor;
using namespace std::chrono;

namespace {

// Puts the parts together without checking them, so a caller must give a day that exists in that
// month.
Tarih t(int y, unsigned m, unsigned d) { return Tarih{year{y}, month{m}, day{d}}; }

}  // namespace

TEST(Takvim, TamsayilardanTarihTakvimeUymayaniReddeder) {
  struct Durum {
    // Sixty-four bits let the row 4294969321 arrive whole. Cut to 32 bits it would become 2025,
    // since 4294969321 - 4294967296 = 2025, and 1 January 2025 would be accepted.
    int64_t yil, ay, gun;
    const char* hata;  // nullptr: a valid date
  };
  const Durum durumlar[] = {
      {2025, 4, 30, nullptr},
      {2025, 4, 31, "Geçersiz tarih: 31.04.2025"},
      {2024, 2, 29, nullptr},
      {2025, 2, 29, "Geçersiz tarih: 29.02.2025"},
      {2025, 13, 1, "Geçersiz tarih: 01.13.2025"},
      {2025, 1, 0, "Geçersiz tarih: 00.01.2025"},
      {999, 12, 31, nullptr},
      {40000, 1, 1, "Yıl takvim aralığı dışında: 40000"},
      {-40000, 1, 1, "Yıl takvim aralığı dışında: -40000"},
      // A year read from eight bytes must not wrap into a small one.
      {4294969321, 1, 1, "Yıl takvim aralığı dışında: 4294969321"},
  };
  for (const auto& d : durumlar) {
    auto r = tarih_olustur(d.yil, d.ay, d.gun);
    if (d.hata == nullptr) {
      ASSERT_TRUE(r.ok()) << d.yil << "-" << d.ay << "-" << d.gun;
      EXPECT_EQ(*r, t(static_cast<int>(d.yil), static_cast<unsigned>(d.ay), static_cast<unsigned>(d.gun)));
    } else {
      ASSERT_FALSE(r.ok()) << d.yil << "-" << d.ay << "-" << d.gun;
      EXPECT_EQ(r.hata(), d.hata);
    }
  }
  // 23:59:59 is the last time accepted. The next four lines put one field at a time out of range,
  // and the last pairs a good time with 31 June to show that the date is checked as well.
  EXPECT_TRUE(tarih_saat_olustur(2025, 7, 1, 23, 59, 59).ok());
  EXPECT_EQ(tarih_saat_olustur(2025, 7, 1, 24, 0, 0).hata(), "Geçersiz saat: 24:00:00");
  EXPECT_FALSE(tarih_saat_olustur(2025, 7, 1, 10, 60, 0).ok());
  EXPECT_FALSE(tarih_saat_olustur(2025, 7, 1, 10, 0, 60).ok());
  EXPECT_FALSE(tarih_saat_olustur(2025, 7, 1, -1, 0, 0).ok());
  EXPECT_FALSE(tarih_saat_olustur(2025, 6, 31, 10, 0, 0).ok());
}

TEST(Takvim, GunHesaplari) {
  EXPECT_EQ(gun_ekle(t(2025, 12, 31), 1), t(2026, 1, 1));
  EXPECT_EQ(gun_ekle(t(2024, 2, 28), 1), t(2024, 2, 29));
  EXPECT_EQ(gun_ekle(t(2025, 3, 1), -1), t(2025, 2, 28));
  // The result is the second date minus the first: 4 days left in January plus 26 in February make
  // 30, and swapping the dates flips the sign.
  EXPECT_EQ(gun_farki(t(2025, 1, 27), t(2025, 2, 26)), 30);
  EXPECT_EQ(gun_farki(t(2025, 2, 26), t(2025, 1, 27)), -30);
  EXPECT_EQ(gun_farki(t(2025, 5, 5), t(2025, 5, 5)), 0);
  EXPECT_EQ(hafta_gunu(t(2025, 10, 29)), Wednesday);
  EXPECT_EQ(hafta_gunu(t(2026, 5, 1)), Friday);
  EXPECT_EQ(hafta_gunu(t(2025, 8, 30)), Saturday);
  struct Son {
    int64_t yil, ay;
    Tarih son;
  };
  // 1900 divides by 100 but not by 400, so its February has 28 days, while 2000 divides by 400 and
  // has 29.
  for (const Son& s : {Son{2024, 2, t(2024, 2, 29)}, Son{2025, 2, t(2025, 2, 28)}, Son{1900, 2, t(1900, 2, 28)},
                       Son{2000, 2, t(2000, 2, 29)}, Son{2025, 4, t(2025, 4, 30)}, Son{2025, 12, t(2025, 12, 31)}})
    EXPECT_EQ(*ayin_son_gunu(s.yil, s.ay), s.son) << s.yil << "-" << s.ay;
  EXPECT_FALSE(ayin_son_gunu(2025, 0).ok());
  EXPECT_FALSE(ayin_son_gunu(99999, 1).ok());
}

TEST(Takvim, MetinBicimleriYazilir) {
  const TarihSaat z{t(2025, 3, 7), 9, 5, 3};
  struct Durum {
    const char* bicim;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {"%d.%m.%Y", "07.03.2025"},
      {"%d.%m.%Y %H:%M", "07.03.2025 09:05"},
      {"%Y-%m-%d", "2025-03-07"},
      {"%Y-%m-%d %H:%M", "2025-03-07 09:05"},
      {"%Y%m%d_%H%M%S", "20250307_090503"},
      {"%%Y %Y", "%Y 2025"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(zaman_yaz(d.bicim, z), d.beklenen) << d.bicim;
  // Short and negative years keep four digits, as the engine's date texts compare by bytes.
  EXPECT_EQ(tarih_yaz("%Y-%m-%d", t(999, 1, 2)), "0999-01-02");
  EXPECT_EQ(tarih_yaz("%d.%m.%Y", t(-5, 1, 2)), "02.01.-0005");
}

TEST(Takvim, MetinBicimleriTamOkunur) {
  struct Durum {
    const char* bicim;
    const char* metin;
    bool okunur;
    TarihSaat beklenen;
  };
  // Fields have fixed widths and take digits alone: +025 fills the four places of the year and is
  // still refused, as are spaces at either end.
  const Durum durumlar[] = {
      {"%Y-%m-%d", "2025-03-26", true, {t(2025, 3, 26)}},
      {"%Y-%m-%d", "2024-02-29", true, {t(2024, 2, 29)}},
      {"%Y-%m-%d", "2025-02-29", false, {}},
      {"%Y-%m-%d", "26.03.2025", false, {}},
      {"%Y-%m-%d", "2025-3-26", false, {}},
      {"%Y-%m-%d", "2025-03-26 ", false, {}},
      {"%Y-%m-%d", " 2025-03-26", false, {}},
      {"%Y-%m-%d", "+025-03-26", false, {}},
      {"%Y-%m-%d", "", false, {}},
      {"%d.%m.%Y", "30.06.2025", true, {t(2025, 6, 30)}},
      {"%d.%m.%Y", "31.04.2025", false, {}},
      {"%d.%m.%Y", "1.7.2025", false, {}},
      {"%d.%m.%Y %H:%M", "01.07.2025 23:59", true, {t(2025, 7, 1), 23, 59, 0}},
      {"%d.%m.%Y %H:%M", "01.07.2025 24:00", false, {}},
      {"%d.%m.%Y %H:%M", "01.07.2025", false, {}},
      {"%d.%m.%Y %H:%M", "01.07.2025 12:3x", false, {}},
  };
  for (const auto& d : durumlar) {
    auto z = zaman_oku(d.bicim, d.metin);
    ASSERT_EQ(z.has_value(), d.okunur) << d.bicim << " '" << d.metin << "'";
    if (z) {
      EXPECT_EQ(*z, d.beklenen) << d.metin;
    }
  }
  // What is written is read back.
  const TarihSaat z{t(2026, 1, 28), 14, 5, 0};
  // Two of these formats carry no time, so 14:05 is lost in them and just the date can be
  // compared.
  for (const char* b : {"%d.%m.%Y", "%d.%m.%Y %H:%M", "%Y-%m-%d"}) {
    auto geri = zaman_oku(b, zaman_yaz(b, z));
    ASSERT_TRUE(geri) << b;
    EXPECT_EQ(geri->tarih, z.tarih);
  }
  EXPECT_EQ(tarih_oku("%Y-%m-%d", "2025-12-31"), t(2025, 12, 31));
}

TEST(Takvim, BugunVeSimdiAyarlanabilirSaattenGelir) {
  const TarihSaat an{t(2025, 2, 26), 10, 30, 15};
  {
    SabitSaat saat(yerel_an(an));
    EXPECT_EQ(bugun(), t(2025, 2, 26));
    EXPECT_EQ(simdi(), an);
    EXPECT_EQ(simdi_metni("%d.%m.%Y %H:%M"), "26.02.2025 10:30");
    {
      // The inner clock hides the outer one until its block ends; after that the date must return
      // to 2025, not to the system's.
      SabitSaat ic(yerel_an(TarihSaat{t(2030, 1, 1), 0, 0, 0}));
      EXPECT_EQ(bugun(), t(2030, 1, 1));
    }
    EXPECT_EQ(bugun(), t(2025, 2, 26));
  }
  // Back on the system clock.
  EXPECT_NE(simdi_zamani(), yerel_an(an));
}
