/*
 * Checks the late-filing arithmetic from the bottom up: due dates, then daily surcharge, then the
 * fixed penalty, then whole scenarios that add these up, and their JSON form. Each layer's
 * expected figures reuse those below it, so a changed rate, tariff or holiday shows up in several
 * tests at once. Amounts are compared as text, which pins the number of decimals as well as the
 * value. The last test asks the same questions of the command-line tool in a separate process, and
 * is skipped when that program is not there.
 */
#include "ceza_hesabi.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

using namespace motor;
using namespace std::chrono;

namespace {

Tarih t(int y, unsigned m, unsigned d) { return Tarih{year{y}, month{m}, day{d}}; }
// Dereferences the parse result unchecked, so pass only text that is a valid number.
Ondalik o(const char* s) { return *Ondalik::oku(s); }

}  // namespace

TEST(CezaHesabi, SonrakiIsGunuHaftaSonuVeSabitTatilleriAtlar) {
  struct Durum {
    Tarih gun, beklenen;
  };
  // The input day itself counts when it is a working day, as 31.12.2025 shows. Otherwise days are
  // passed until neither rule applies: 30.08.2025 is a Saturday, the 31st a Sunday, so the answer
  // is Monday 1 September.
  const Durum durumlar[] = {
      {t(2025, 10, 29), t(2025, 10, 30)},  // Wednesday, Republic Day
      {t(2026, 5, 1), t(2026, 5, 4)},      // Friday, Labour Day, then the weekend
      {t(2025, 8, 30), t(2025, 9, 1)},     // Saturday and Victory Day
      {t(2026, 1, 1), t(2026, 1, 2)},
      {t(2025, 12, 31), t(2025, 12, 31)},
      {t(2025, 4, 26), t(2025, 4, 28)},  // a Saturday 26th
      {t(2026, 4, 23), t(2026, 4, 24)},
      {t(2026, 7, 15), t(2026, 7, 16)},
      {t(2026, 5, 19), t(2026, 5, 20)},
  };
  for (const auto& d : durumlar) EXPECT_EQ(sonraki_is_gunu(d.gun), d.beklenen) << tarih_yaz("%Y-%m-%d", d.gun);
}

TEST(CezaHesabi, DonemAyristirVeKdv2Vadesi) {
  struct Parca {
    const char* donem;
    int32_t yil;
    uint32_t ay;
  };
  // Parsing never refuses: an unreadable year becomes 0 and a missing month becomes 1. Signs are
  // accepted in both parts, and a leading minus belongs to the year. Month 13 comes back as it is;
  // the due date calculation is what limits it.
  const Parca parcalar[] = {
      {"2025-03", 2025, 3}, {"2025-1x", 2025, 1}, {"abcd-05", 0, 5}, {"2025", 2025, 1},
      {"", 0, 1},           {"-999-04", -999, 4}, {"+202-+7", 202, 7}, {"2025-13", 2025, 13},
  };
  for (const auto& p : parcalar) {
    const DonemParcalari d = donem_ayristir(p.donem);
    EXPECT_EQ(d.yil, p.yil) << p.donem;
    EXPECT_EQ(d.ay, p.ay) << p.donem;
  }
  struct Vade {
    const char* donem;
    Tarih vade;
  };
  // The due date is the 26th of the following month, moved on to a working day. For "2025-03" that
  // is 26.04.2025, a Saturday, hence the 28th. The empty period reads as year 0, month 1, and 26
  // February of year 0 is a Saturday too.
  const Vade vadeler[] = {
      {"2024-12", t(2025, 1, 27)},  // 26.01.2025 is a Sunday
      {"2025-04", t(2025, 5, 26)},
      {"2025-09", t(2025, 10, 27)},
      {"2025-03", t(2025, 4, 28)},
      // Malformed periods still give a date: the month is clamped into 1..12.
      {"2025-13", t(2026, 1, 26)},
      {"2025-00", t(2025, 2, 26)},
      {"2025-99", t(2026, 1, 26)},
      {"2025", t(2025, 2, 26)},
      {"", t(0, 2, 28)},
  };
  for (const auto& v : vadeler) EXPECT_EQ(kdv2_vadesi(v.donem), v.vade) << v.donem;
  // The same rule with the day of the month passed in: 28.06.2025 is a Saturday, so Monday the
  // 30th. The December case checks that the year rolls over.
  EXPECT_EQ(izleyen_ay_vadesi("2025-05", 28), t(2025, 6, 30));
  EXPECT_EQ(izleyen_ay_vadesi("2025-12", 28), t(2026, 1, 28));
}

TEST(CezaHesabi, GunlukZamOranlaraGoreSayilirVeBirKezYuvarlanir) {
  struct Durum {
    const char* tutar;
    Tarih bas, bit;
    const char* beklenen;
    std::vector<std::string> notlar;
  };
  // The surcharge is amount × monthly percentage × days / 3000, summed over the rates and rounded
  // once at the end. From 10 to 20 November 2025 that is 1000 × (3.7 × 8 + 4.5 × 2) / 3000 =
  // 12.866…, so 12.87. The two single-day rows around 12 November pin where the rate changes, and
  // the two ending on 21 May 2024 where the table begins. Days without a rate add nothing to the
  // amount but are reported in a warning.
  const Durum durumlar[] = {
      {"1000.00", t(2025, 1, 27), t(2025, 2, 26), "45.00", {"%4,5 aylık oranla 30 gün"}},
      {"1000.00", t(2025, 11, 10), t(2025, 11, 20), "12.87", {"%3,7 aylık oranla 8 gün", "%4,5 aylık oranla 2 gün"}},
      {"1000.00",
       t(2024, 5, 10),
       t(2024, 5, 25),
       "7.50",
       {"%4,5 aylık oranla 5 gün", "UYARI: 10 gün için oran tablosunda kayıt yok (zam hesaplanmadı)"}},
      // Exact half cents: 25.00 × 3.7 × 30 / 3000 = 0.925, and 1.25 at 5 days of 4.5 and 75
      // of 3.7 is exactly 0.125. Summed day by day, the cut thirds of 3.7 fell below both ties.
      {"25.00", t(2025, 11, 13), t(2025, 12, 13), "0.93", {"%3,7 aylık oranla 30 gün"}},
      {"1.25", t(2025, 11, 7), t(2026, 1, 26), "0.13", {"%3,7 aylık oranla 75 gün", "%4,5 aylık oranla 5 gün"}},
      {"1000.00", t(2025, 1, 27), t(2025, 1, 28), "1.50", {"%4,5 aylık oranla 1 gün"}},
      {"1000.00", t(2025, 11, 11), t(2025, 11, 12), "1.50", {"%4,5 aylık oranla 1 gün"}},
      {"1000.00", t(2025, 11, 12), t(2025, 11, 13), "1.23", {"%3,7 aylık oranla 1 gün"}},
      {"1000.00", t(2024, 5, 20), t(2024, 5, 21), "1.50", {"%4,5 aylık oranla 1 gün"}},
      {"1000.00",
       t(2024, 5, 19),
       t(2024, 5, 21),
       "1.50",
       {"%4,5 aylık oranla 1 gün", "UYARI: 1 gün için oran tablosunda kayıt yok (zam hesaplanmadı)"}},
      {"1000.00", t(2024, 1, 1), t(2024, 2, 1), "0.00", {"UYARI: 31 gün için oran tablosunda kayıt yok (zam hesaplanmadı)"}},
      // Nothing to charge.
      {"1000.00", t(2025, 3, 1), t(2025, 3, 1), "0.00", {}},
      {"1000.00", t(2025, 3, 2), t(2025, 3, 1), "0.00", {}},
      {"0", t(2025, 1, 1), t(2025, 3, 1), "0.00", {}},
      {"-50.00", t(2025, 1, 1), t(2025, 3, 1), "0.00", {}},
  };
  for (const auto& d : durumlar) {
    const ZamSonucu z = gunluk_zam_hesapla(o(d.tutar), d.bas, d.bit);
    EXPECT_EQ(z.tutar.metin(), d.beklenen) << d.tutar << " " << tarih_yaz("%Y-%m-%d", d.bas);
    // Order matters here: the lower rate comes first even when its days are the later ones, and
    // the warning about uncovered days comes last.
    EXPECT_EQ(z.notlar, d.notlar) << d.tutar << " " << tarih_yaz("%Y-%m-%d", d.bas);
  }
  // Decades of days are counted, not walked.
  EXPECT_EQ(gunluk_zam_hesapla(o("300.00"), t(2026, 1, 1), t(9999, 12, 31)).notlar.size(), 1u);
}

TEST(CezaHesabi, OzelUsulsuzlukCezasiGecikmeyeSinifaVeYilaGore) {
  struct Durum {
    Tarih vade;
    std::optional<Tarih> verilis;
    int64_t sinif;
    const char* tutar;
    const char* aciklama;
  };
  const Tarih v25 = t(2025, 4, 28), v26 = t(2026, 2, 26), v27 = t(2027, 1, 26);
  // The tariff row is picked by the year of the due date and by class, then scaled by the delay: a
  // tenth up to day 30, a fifth up to day 60, the whole beyond that or when nothing was filed.
  // Days 30, 31, 60 and 61 sit on both sides of each limit. Scaled amounts print with two decimals
  // (14000 / 10 is "1400.00") while a whole one keeps the tariff's own form, "14000".
  const Durum durumlar[] = {
      {v25, gun_ekle(v25, 30), 2, "1400.00", "Süreden 30 gün sonra (30 gün içinde): cezanın 1/10'u"},
      {v25, gun_ekle(v25, 31), 2, "2800.00", "Süreden 31 gün sonra (31-60. gün): cezanın 1/5'i"},
      {v25, gun_ekle(v25, 60), 2, "2800.00", "Süreden 60 gün sonra (31-60. gün): cezanın 1/5'i"},
      {v25, gun_ekle(v25, 61), 2, "14000", "Süreden 61 gün sonra (60 günü aştı): cezanın tamamı"},
      {v25, v25, 2, "0.00", "Süresinde verildi; ceza yok"},
      {v25, gun_ekle(v25, -3), 2, "0.00", "Süresinde verildi; ceza yok"},
      {v25, std::nullopt, 2, "14000", "Beyanname hiç verilmediğinden cezanın tamamı"},
      // Classes below 2 are class 1, above 3 class 3; a stored -5 is no huge class.
      {v25, std::nullopt, 0, "28000", "Beyanname hiç verilmediğinden cezanın tamamı"},
      {v25, std::nullopt, 1, "28000", "Beyanname hiç verilmediğinden cezanın tamamı"},
      {v25, std::nullopt, -5, "28000", "Beyanname hiç verilmediğinden cezanın tamamı"},
      {v25, std::nullopt, 3, "7000", "Beyanname hiç verilmediğinden cezanın tamamı"},
      {v25, std::nullopt, 5, "7000", "Beyanname hiç verilmediğinden cezanın tamamı"},
      {v26, gun_ekle(v26, 10), 3, "870.00", "Süreden 10 gün sonra (30 gün içinde): cezanın 1/10'u"},
      {v26, gun_ekle(v26, 45), 3, "1740.00", "Süreden 45 gün sonra (31-60. gün): cezanın 1/5'i"},
      {v26, std::nullopt, 1, "35000", "Beyanname hiç verilmediğinden cezanın tamamı"},
      // Years outside the table take the latest row and say so, except when in time.
      {v27, gun_ekle(v27, 5), 1,
       "3500.00", "Süreden 5 gün sonra (30 gün içinde): cezanın 1/10'u (2027 tarifesi tabloda yok; 2026 tarifesi kullanıldı)"},
      {v27, gun_ekle(v27, 40), 1,
       "7000.00", "Süreden 40 gün sonra (31-60. gün): cezanın 1/5'i (2027 tarifesi tabloda yok; 2026 tarifesi kullanıldı)"},
      {v27, gun_ekle(v27, 90), 1,
       "35000", "Süreden 90 gün sonra (60 günü aştı): cezanın tamamı (2027 tarifesi tabloda yok; 2026 tarifesi kullanıldı)"},
      {v27, std::nullopt, 1,
       "35000", "Beyanname hiç verilmediğinden cezanın tamamı (2027 tarifesi tabloda yok; 2026 tarifesi kullanıldı)"},
      {v27, v27, 1, "0.00", "Süresinde verildi; ceza yok"},
      {t(2024, 3, 26), std::nullopt, 2,
       "17000", "Beyanname hiç verilmediğinden cezanın tamamı (2024 tarifesi tabloda yok; 2026 tarifesi kullanıldı)"},
  };
  for (const auto& d : durumlar) {
    const UsulsuzlukCezasi c = ozel_usulsuzluk_cezasi(d.vade, d.verilis, d.sinif);
    EXPECT_EQ(c.tutar.metin(), d.tutar) << d.aciklama << " sınıf " << d.sinif;
    EXPECT_EQ(c.aciklama, d.aciklama) << " sınıf " << d.sinif;
  }
}

TEST(CezaHesabi, VerilmediSenaryolariAVeB) {
  // The period is due on 27.01.2025 and the calculation date is 30 days later, so both scenarios
  // carry the same 45.00 surcharge and differ in the penalties.
  const auto s = kdv2_verilmedi_senaryolari("2024-12", o("1000.00"), t(2025, 2, 26), 1);
  ASSERT_EQ(s.size(), 2u);
  const CezaSenaryosu& a = s[0];
  EXPECT_EQ(a.donem, "2024-12");
  EXPECT_EQ(a.senaryo, "VERILMEDI");
  EXPECT_EQ(a.vade, t(2025, 1, 27));
  EXPECT_EQ(a.tarih, t(2025, 2, 26));
  // 1000.00 tax + 45.00 surcharge + 2800.00, a tenth of the 28000 for class 1 in 2025.
  EXPECT_EQ(a.toplam.metin(), "3845.00");
  ASSERT_EQ(a.kalemler.size(), 3u);
  EXPECT_EQ(a.kalemler[0].ad, "Tevkif edilen KDV (ödenecek vergi)");
  EXPECT_EQ(a.kalemler[0].aciklama, "KDV-2 ile beyan edilip ödenmesi gereken tutar");
  EXPECT_EQ(a.kalemler[1].ad, "Pişmanlık zammı (VUK 371)");
  EXPECT_EQ(a.kalemler[1].tutar.metin(), "45.00");
  EXPECT_EQ(a.kalemler[1].aciklama, "%4,5 aylık oranla 30 gün");
  EXPECT_EQ(a.kalemler[2].tutar.metin(), "2800.00");
  EXPECT_EQ(a.kalemler[2].aciklama, "Süreden 30 gün sonra (30 gün içinde): cezanın 1/10'u");
  EXPECT_EQ(a.notlar, (std::vector<std::string>{
                          "SENARYO A — Mükellef kendiliğinden (idare tespitinden önce) pişmanlıkla beyan eder: vergi "
                          "ziyaı cezası kesilmez.",
                          "Hesap tarihi 26.02.2025, vade 27.01.2025. Ödeme günü ilerledikçe pişmanlık zammı artar."}));
  const CezaSenaryosu& b = s[1];
  // 1000.00 tax + 45.00 surcharge + 1000.00 tax-loss penalty, equal to the tax, + the full 28000.
  // The delay does not reduce the last item here, because B treats the return as never filed.
  EXPECT_EQ(b.toplam.metin(), "30045.00");
  ASSERT_EQ(b.kalemler.size(), 4u);
  EXPECT_EQ(b.kalemler[0].ad, "Tevkif edilen KDV (re'sen/ikmalen tarh edilir)");
  EXPECT_EQ(b.kalemler[0].aciklama, "");
  EXPECT_EQ(b.kalemler[1].ad, "Gecikme zammı (6183 m.51)");
  EXPECT_EQ(b.kalemler[1].tutar.metin(), "45.00");
  EXPECT_EQ(b.kalemler[2].ad, "Vergi ziyaı cezası (VUK 344: 1 kat)");
  EXPECT_EQ(b.kalemler[2].tutar.metin(), "1000.00");
  EXPECT_EQ(b.kalemler[3].tutar.metin(), "28000");
  EXPECT_EQ(b.kalemler[3].aciklama, "Beyanname hiç verilmediğinden cezanın tamamı");
  EXPECT_EQ(b.notlar.size(), 1u);

  // Before the due date: no surcharge, no penalty in A; B still carries both.
  const auto erken = kdv2_verilmedi_senaryolari("2025-03", o("500.00"), t(2025, 4, 10), 2);
  EXPECT_EQ(erken[0].kalemler[1].tutar.metin(), "0.00");
  EXPECT_EQ(erken[0].kalemler[1].aciklama, "Vadeden önce");
  EXPECT_EQ(erken[0].kalemler[2].aciklama, "Süresinde verildi; ceza yok");
  EXPECT_EQ(erken[0].toplam.metin(), "500.00");
  // 500.00 tax + 0.00 surcharge + 500.00 tax-loss penalty + 14000 for class 2.
  EXPECT_EQ(erken[1].toplam.metin(), "15000.00");
  // December is due in January: the next year's tariff.
  EXPECT_EQ(kdv2_verilmedi_senaryolari("2025-12", o("10.00"), t(2026, 1, 2), 1)[1].kalemler[3].tutar.metin(), "35000");
  // A tax of zero still carries the penalties.
  const auto sifir = kdv2_verilmedi_senaryolari("2025-03", o("0.00"), t(2025, 6, 1), 3);
  EXPECT_EQ(sifir[0].kalemler[1].aciklama, "Vadeden önce");
  // From 28 April to 1 June is 34 days, so a fifth of the 7000 for class 3; with no tax, that
  // penalty is the whole total.
  EXPECT_EQ(sifir[0].toplam.metin(), "1400.00");
}

TEST(CezaHesabi, GecVerilenBeyanSenaryosu) {
  // Due on 28.04.2025 and filed 7 days later, so the surcharge is 500 × 4.5 × 7 / 3000 = 5.25 and
  // the penalty a tenth of 14000.
  auto s = gec_verilen_beyan_senaryosu("2025-03", o("500.00"), t(2025, 5, 5), 2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->senaryo, "GEC_VERILDI");
  // 5.25 + 1400.00: unlike the unfiled scenarios, the tax itself is neither an item nor part of
  // the total.
  EXPECT_EQ(s->toplam.metin(), "1405.25");
  EXPECT_EQ(s->vade, t(2025, 4, 28));
  EXPECT_EQ(s->tarih, t(2025, 5, 5));
  ASSERT_EQ(s->kalemler.size(), 2u);
  EXPECT_EQ(s->kalemler[0].ad, "Pişmanlık/gecikme zammı");
  EXPECT_EQ(s->kalemler[0].tutar.metin(), "5.25");
  EXPECT_EQ(s->kalemler[0].aciklama, "%4,5 aylık oranla 7 gün");
  EXPECT_EQ(s->kalemler[1].tutar.metin(), "1400.00");
  EXPECT_EQ(s->notlar, (std::vector<std::string>{
                           "Vade 28.04.2025, beyan 05.05.2025 (7 gün gecikme); verginin beyan gününde ödendiği "
                           "varsayıldı.",
                           "Gerçek ödeme tarihi farklıysa zam değişir."}));
  // Filing on the due date itself gives no scenario at all, rather than one with zero amounts.
  EXPECT_FALSE(gec_verilen_beyan_senaryosu("2025-03", o("500.00"), t(2025, 4, 28), 2));
  auto bir_gun = gec_verilen_beyan_senaryosu("2025-03", o("1000.00"), t(2025, 4, 29), 1);
  ASSERT_TRUE(bir_gun);
  EXPECT_EQ(bir_gun->kalemler[0].aciklama, "%4,5 aylık oranla 1 gün");
  EXPECT_EQ(bir_gun->kalemler[1].tutar.metin(), "2800.00");
  auto vergisiz = gec_verilen_beyan_senaryosu("2025-03", o("0.00"), t(2025, 4, 29), 1);
  // With no tax there is no surcharge to explain, so the text stays empty, yet the scenario still
  // exists because the penalty does not depend on the tax.
  EXPECT_EQ(vergisiz->kalemler[0].aciklama, "");
}

TEST(CezaHesabi, SenaryoJsonu) {
  const auto s = kdv2_verilmedi_senaryolari("2024-12", o("1000.00"), t(2025, 2, 26), 1);
  const nlohmann::json j = ceza_senaryosu_json(s[0]);
  EXPECT_EQ(j["senaryo"], "VERILMEDI");
  EXPECT_EQ(j["vergi"], "1000.00");
  EXPECT_EQ(j["vade"], "2025-01-27");
  EXPECT_EQ(j["toplam"], "3845.00");
  ASSERT_EQ(j["kalemler"].size(), 3u);
  EXPECT_EQ(j["kalemler"][1], (nlohmann::json{{"ad", "Pişmanlık zammı (VUK 371)"},
                                               {"aciklama", "%4,5 aylık oranla 30 gün"},
                                               {"tutar", "45.00"}}));
  EXPECT_EQ(j["notlar"].size(), 2u);
  // The six keys read above are the whole object, so a key added to the JSON must be added here
  // too. The period and the calculation date have no key of their own.
  EXPECT_EQ(j.size(), 6u);
}

namespace {

// Finds the tool beside the running test binary through Linux's /proc. If the link can't be read,
// the result is just the relative name "motor_arac".
std::filesystem::path arac_yolu() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "motor_arac";
}

struct AracCiktisi {
  std::string cikti;
  // Stays -1 when the tool could not be started, and is also -1 when it did not exit normally, so
  // it can't be mistaken for a real exit code.
  int kod = -1;
};

AracCiktisi arac(const std::string& argumanlar) {
  // The path is quoted so that spaces in it survive, while the arguments are left for the shell to
  // split. Standard error is merged in because the refusal messages are checked through the same
  // text.
  const std::string komut = "'" + arac_yolu().string() + "' " + argumanlar + " 2>&1";
  AracCiktisi c;
  FILE* p = ::popen(komut.c_str(), "r");
  if (!p) return c;
  char b[4096];
  std::size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) c.cikti.append(b, n);
  // Called only after reading to the end of the output: closing the pipe earlier could cut the
  // tool off while it is still writing.
  const int durum = ::pclose(p);
  c.kod = WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
  return c;
}

}  // namespace

// The developer tool answers what the functions answer, and refuses a date
// that is not on the calendar in Turkish with exit code 1.
TEST(CezaHesabi, Arac) {
  if (!std::filesystem::exists(arac_yolu())) GTEST_SKIP() << "motor_arac yok";
  struct Durum {
    const char* argumanlar;
    const char* cikti;
    int kod;
  };
  // Output is compared whole, including the final newline. A date must both exist and be in
  // year-month-day form: 2025-04-31 and 05.05.2025 are refused alike. An on-time return is no
  // error; it prints an empty list and exits with 0.
  const Durum durumlar[] = {
      {"is-gunu 2025-10-29", "2025-10-30\n", 0},
      {"is-gunu 2026-05-01", "2026-05-04\n", 0},
      {"is-gunu 2025-08-30", "2025-09-01\n", 0},
      {"is-gunu 2026-01-01", "2026-01-02\n", 0},
      {"is-gunu 2025-12-31", "2025-12-31\n", 0},
      {"kdv2-vadesi 2024-12", "2025-01-27\n", 0},
      {"kdv2-vadesi 2025-04", "2025-05-26\n", 0},
      {"kdv2-vadesi 2025-09", "2025-10-27\n", 0},
      {"is-gunu 2025-04-31", "Geçersiz tarih: 2025-04-31 (YYYY-AA-GG bekleniyor)\n", 1},
      {"zam 1000.00 2025-02-30 2025-03-01", "Geçersiz tarih: 2025-02-30 (YYYY-AA-GG bekleniyor)\n", 1},
      {"ceza-gec 2025-03 500.00 05.05.2025 2", "Geçersiz tarih: 05.05.2025 (YYYY-AA-GG bekleniyor)\n", 1},
      {"ceza-gec 2025-03 500.00 2025-04-28 2", "[]\n", 0},
  };
  for (const auto& d : durumlar) {
    const AracCiktisi c = arac(d.argumanlar);
    EXPECT_EQ(c.cikti, d.cikti) << d.argumanlar;
    EXPECT_EQ(c.kod, d.kod) << d.argumanlar;
  }

  struct Zam {
    const char* argumanlar;
    const char* tutar;
    std::vector<std::string> notlar;
  };
  const Zam zamlar[] = {
      {"1000.00 2025-01-27 2025-02-26", "45.00", {"%4,5 aylık oranla 30 gün"}},
      {"1000.00 2025-11-10 2025-11-20", "12.87", {"%3,7 aylık oranla 8 gün", "%4,5 aylık oranla 2 gün"}},
      {"1000.00 2024-05-10 2024-05-25",
       "7.50",
       {"%4,5 aylık oranla 5 gün", "UYARI: 10 gün için oran tablosunda kayıt yok (zam hesaplanmadı)"}},
      {"25.00 2025-11-13 2025-12-13", "0.93", {"%3,7 aylık oranla 30 gün"}},
  };
  for (const auto& z : zamlar) {
    const AracCiktisi c = arac(std::string("zam ") + z.argumanlar);
    // Stops here on failure, since parsing an error message as JSON would throw and hide the
    // tool's own text.
    ASSERT_EQ(c.kod, 0) << c.cikti;
    const nlohmann::json j = nlohmann::json::parse(c.cikti);
    EXPECT_EQ(j["tutar"], z.tutar) << z.argumanlar;
    EXPECT_EQ(j["notlar"], z.notlar) << z.argumanlar;
  }

  const AracCiktisi verilmedi = arac("ceza-verilmedi 2024-12 1000.00 2025-02-26 1");
  ASSERT_EQ(verilmedi.kod, 0) << verilmedi.cikti;
  const nlohmann::json v = nlohmann::json::parse(verilmedi.cikti);
  // Both scenarios come in one array, A first; the size is asserted before the elements are
  // indexed.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]["toplam"], "3845.00");
  EXPECT_EQ(v[0]["kalemler"][1]["tutar"], "45.00");
  EXPECT_EQ(v[0]["kalemler"][2]["tutar"], "2800.00");
  EXPECT_EQ(v[0]["kalemler"][2]["aciklama"], "Süreden 30 gün sonra (30 gün içinde): cezanın 1/10'u");
  EXPECT_EQ(v[1]["toplam"], "30045.00");
  const AracCiktisi gec = arac("ceza-gec 2025-03 500.00 2025-05-05 2");
  ASSERT_EQ(gec.kod, 0) << gec.cikti;
  const nlohmann::json g = nlohmann::json::parse(gec.cikti);
  // One late return still comes wrapped in an array, the same shape as the empty list given for an
  // on-time one.
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0]["senaryo"], "GEC_VERILDI");
  EXPECT_EQ(g[0]["toplam"], "1405.25");
  EXPECT_EQ(g[0]["notlar"][0],
            "Vade 28.04.2025, beyan 05.05.2025 (7 gün gecikme); verginin beyan gününde ödendiği varsayıldı.");
}
