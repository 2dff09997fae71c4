/*
 * Checks the date-dependent limits and the normalising of the periods used to look them up. A
 * limit is found by comparing dates as text, which only works when year, month and day have fixed
 * widths, so user input has to pass through donem_normallestir or donem_sonu_normallestir first.
 * The tests pin values on both sides of a change date, the shape of the table itself, and the
 * normalised text or error message for each input.
 */
#include "mevzuat.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace motor;

TEST(Mevzuat, KurallarDegisimTarihlerininIkiYaninda) {
  struct Durum {
    MevzuatKurali kural;
    std::string tarih;
    uint64_t deger;
  };
  using K = MevzuatKurali;
  // A new value applies from its start date on: 2024-02-29 still gives 0 and 2024-03-01 gives
  // 6900. An empty date sorts before all others and so gets the earliest value.
  const Durum durumlar[] = {
      {K::TevkifatAltSiniri, "", 0},
      {K::TevkifatAltSiniri, "2024-02-29", 0},
      {K::TevkifatAltSiniri, "2024-03-01", 6900},
      {K::TevkifatAltSiniri, "2024-12-31", 6900},
      {K::TevkifatAltSiniri, "2025-01-01", 9900},
      {K::TevkifatAltSiniri, "2025-12-31", 9900},
      {K::TevkifatAltSiniri, "2026-01-01", 12000},
      {K::NakdenBelgesizSinir, "2022-04-30", 5000},
      {K::NakdenBelgesizSinir, "2022-05-01", 10000},
      {K::NakdenBelgesizSinir, "2024-10-30", 10000},
      {K::NakdenBelgesizSinir, "2024-10-31", 50000},
      {K::YmmRaporuLimiti, "2022-12-31", 0},
      {K::YmmRaporuLimiti, "2023-01-01", 1300000},
      {K::TamTasdikGrupAYmm, "2023-03-31", 0},
      {K::TamTasdikGrupAYmm, "2023-04-01", 1},
      {K::AsgariIadeTutari, "2025-03-31", 2000},
      {K::AsgariIadeTutari, "2025-04-01", 10000},
      // A prefix is the smaller text: "2025-04" is before "2025-04-01".
      {K::AsgariIadeTutari, "2025-04", 2000},
      {K::KarsitBelgeHadi, "2025-12-01", 65000},
      {K::KarsitBelgeHadi, "2026-01-01", 150000},
      {K::KarsitAylikHadi, "2025-12-01", 195000},
      {K::KarsitAylikHadi, "2026-01-01", 450000},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(kural_degeri(d.kural, d.tarih), d.deger) << static_cast<int>(d.kural) << " " << d.tarih;
  EXPECT_EQ(kural_tutari(K::YmmRaporuLimiti, "2024-01-01"), Ondalik::tam(1300000));
  // The lower limit reads only the date part of a date with a time.
  EXPECT_EQ(tevkifat_alt_siniri("2024-03-01T10:00:00"), 6900u);
  // The time is ignored, so the last second of a day still belongs to that day and not to the next
  // value.
  EXPECT_EQ(tevkifat_alt_siniri("2024-02-29T23:59:59"), 0u);
  EXPECT_EQ(nakden_belgesiz_sinir("2024-10-31"), 50000u);
  EXPECT_EQ(ymm_raporu_limiti("2023-01-01"), 1300000u);
  // This rule is a yes or no kept in the same table as the amounts: its value 1 reads as true and
  // 0 as false.
  EXPECT_TRUE(tam_tasdik_grup_a_ymm_var("2023-04-01"));
  EXPECT_FALSE(tam_tasdik_grup_a_ymm_var("2023-03-31"));
  EXPECT_EQ(asgari_iade_tutari("2025-04-30"), 10000u);
}

TEST(Mevzuat, TabloHerKuraliBastanKapsarVeSiralidir) {
  using K = MevzuatKurali;
  // The rules are listed by hand, so a new MevzuatKurali has to be added here to be checked.
  for (K k : {K::TevkifatAltSiniri, K::NakdenBelgesizSinir, K::YmmRaporuLimiti, K::TamTasdikGrupAYmm,
              K::AsgariIadeTutari, K::KarsitBelgeHadi, K::KarsitAylikHadi}) {
    // Started afresh for each rule: rows must be in date order within one rule, but rows of
    // different rules may be mixed.
    std::string onceki;
    bool bastan = false;
    for (const auto& s : mevzuat_tablosu()) {
      if (s.kural != k) continue;
      // An empty start sorts before any date; without such a row, an early or empty date would
      // have no value to find.
      if (s.baslangic.empty()) bastan = true;
      EXPECT_LE(onceki, std::string(s.baslangic));
      onceki = std::string(s.baslangic);
    }
    EXPECT_TRUE(bastan) << static_cast<int>(k);
  }
}

TEST(Mevzuat, DonemNormallestirme) {
  struct Durum {
    std::string yil, ay;
    std::string beklenen;  // "YYYY-MM" or "!" + message
  };
  // Spaces at the ends, one plus sign and leading zeros are accepted, and the number is then
  // written at fixed width. The year is judged by its value, not its length: "02025" is 2025 and
  // passes, while "0012" is 12 and fails. Full-width digits are refused.
  const Durum durumlar[] = {
      {"2025", "3", "2025-03"},
      {"2025", "03", "2025-03"},
      {"+2025", "12", "2025-12"},
      {" 2025 ", " 0012", "2025-12"},  // "0012" would otherwise sort before "04"
      {"02025", "1", "2025-01"},
      {"2025", "0", "!Geçersiz ay"},
      {"2025", "13", "!Geçersiz ay"},
      {"2025", "", "!Geçersiz ay"},
      {"2025", "-3", "!Geçersiz ay"},
      {"2025", "3a", "!Geçersiz ay"},
      {"2025", "++3", "!Geçersiz ay"},
      {"0012", "01", "!Geçersiz yıl"},
      {"25", "01", "!Geçersiz yıl"},
      {"10000", "01", "!Geçersiz yıl"},
      {"-2025", "01", "!Geçersiz yıl"},
      {"20 25", "01", "!Geçersiz yıl"},
      {"２０２５", "01", "!Geçersiz yıl"},
  };
  for (const auto& d : durumlar) {
    auto r = donem_normallestir(d.yil, d.ay);
    // Success and failure are folded into one string, the "!" marking an error, so one comparison
    // covers both and a wrong outcome shows its text.
    std::string alinan = r.ok() ? r->yil + "-" + r->ay : "!" + r.hata();
    EXPECT_EQ(alinan, d.beklenen) << "'" << d.yil << "' '" << d.ay << "'";
  }
  auto d = *donem_normallestir("+2025", "0012");
  EXPECT_EQ(d.yil_sayi, 2025);
  EXPECT_EQ(d.ay_sayi, 12);
  // The normalised period takes the new minimum claim; the raw texts did not.
  EXPECT_EQ(asgari_iade_tutari(donem_sonu(d)), 10000u);
  // As text "2025-0012-31" is before "2025-04-01", because '0' is less than '4' in the second
  // month digit; December would thus get the amount from before April.
  EXPECT_EQ(asgari_iade_tutari("2025-0012-31"), 2000u);
}

TEST(Mevzuat, DonemSonuVeIlkGun) {
  struct Durum {
    std::string yil, ay, son;
  };
  // 2100 divides by 100 but not by 400, so its February has 28 days; 2000 divides by 400 and has
  // 29.
  const Durum durumlar[] = {
      {"2024", "2", "2024-02-29"}, {"2100", "2", "2100-02-28"}, {"2000", "2", "2000-02-29"},
      {"2025", "2", "2025-02-28"}, {"2025", "4", "2025-04-30"}, {"2025", "12", "2025-12-31"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(donem_sonu(*donem_normallestir(d.yil, d.ay)), d.son);
  EXPECT_EQ(donem_ilk_gunu(*donem_normallestir("2025", "4")), "2025-04-01");
  // Years are padded to four digits, with a minus sign put in front of the padding and not counted
  // in it.
  EXPECT_EQ(yil_metni(2025), "2025");
  EXPECT_EQ(yil_metni(999), "0999");
  EXPECT_EQ(yil_metni(-5), "-0005");
}

TEST(Mevzuat, DonemSonuMetni) {
  struct Durum {
    std::string girdi, beklenen;
  };
  const std::string hatali = "!Geçersiz dönem sonu: ";
  // A day that is given is kept, so 2025-03-15 does not move to the month's end; only a missing
  // day is filled with the last one. A day the month does not have is an error, not cut back:
  // 2025-02-29 fails. Messages repeat the input as it was typed.
  const Durum durumlar[] = {
      {"2025-03-31", "2025-03-31"},
      {"2025-3-31", "2025-03-31"},
      {"+2025-03-15", "2025-03-15"},
      {"2025-0012-31", "2025-12-31"},
      {"2025-02", "2025-02-28"},
      {"2024-2", "2024-02-29"},
      {"2025-02-29", hatali + "2025-02-29"},
      {"2025-13-01", hatali + "2025-13-01"},
      {"2025-04-00", hatali + "2025-04-00"},
      {"2025", hatali + "2025"},
      {"", hatali},
      {"31.03.2025", hatali + "31.03.2025"},
      {"2025-03-3x", hatali + "2025-03-3x"},
  };
  for (const auto& d : durumlar) {
    auto r = donem_sonu_normallestir(d.girdi);
    EXPECT_EQ(r.ok() ? *r : "!" + r.hata(), d.beklenen) << d.girdi;
  }
}
