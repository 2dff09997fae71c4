// The correction chain after rejected or cancelled purchases still deducted,
// on check results built by hand.
#include "duzeltme_hesabi.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beyanname_kontrol_adimlari.hpp"

using namespace motor;
using namespace std::chrono;

namespace {

// The text must be one that Ondalik::oku accepts, since its result is dereferenced without a
// check.
Ondalik o(const char* s) { return *Ondalik::oku(s); }
Tarih t(int y, unsigned m, unsigned d) { return Tarih{year{y}, month{m}, day{d}}; }

// A null argument leaves its field unset, which stands for an amount that could not be read and is
// not the same as "0.00". The deductions total already includes the carry from the previous
// period, so a test that lowers the carry must expect the deductions to fall with it: 9000.00 with
// a carry of 2000.00 becomes 7000.00 once that carry is gone.
Beyanname kdv1(const char* indirimler, const char* devreden, const char* hesaplanan) {
  Beyanname b;
  b.tur = "KDV1";
  if (indirimler) b.indirimler_toplami = o(indirimler);
  if (devreden) b.devreden = o(devreden);
  if (hesaplanan) b.toplam_kdv = o(hesaplanan);
  return b;
}

// The words at the start of the title are what the map picks findings by, along with the HATA
// level, so changing them here would empty the map. A null `fark` gives a finding with no amount,
// whose title then has a gap where the figure would be.
Bulgu reddedilen(const std::string& donem, const char* fark, std::string seviye = "HATA") {
  Bulgu b = bulgu_olustur(donem, "KDV1", seviye,
                          "Reddedilen/iptal edilen 1 alış faturası indirim olarak defterde: " +
                              std::string(fark ? fark : "") + " TL KDV");
  if (fark) b.fark = o(fark);
  return b;
}

// A year's result with the twelve periods of `yil`, no declaration and no finding.
KontrolSonucu yil_sonucu(int yil = 2025) {
  // All twelve keys exist from the start, so the tests can reach any month with at(), which would
  // throw on a missing one. A period without a declaration is therefore present with its kdv1
  // unset, not absent from the map.
  KontrolSonucu s;
  s.yil = yil;
  for (int ay = 1; ay <= 12; ++ay) {
    DonemSonucu d;
    d.donem = donem_metni(yil, ay);
    s.donemler.emplace(d.donem, d);
  }
  return s;
}

// These close every calculated chain, in this order and after any note about a break. A result
// with nothing to correct does not carry them. They are compared as a whole vector, so a changed
// word or order fails several tests at once.
const std::vector<std::string> kKapanisNotlari = {
    "Hesap, KDV-1 beyannamelerindeki 'indirimler toplamı', 'toplam KDV' ve 'önceki dönemden devreden' tutarlarına "
    "dayanır; bu dönemlerde iade (nakden/mahsuben) alınmış veya talep edilmişse devreden tutarı ayrıca düşülmelidir.",
    "Devreden değişen sonraki dönemlerin beyannameleri de düzeltilmelidir (satırlarda 'Düzeltme gerekli').",
    "Zam, ek verginin ödeme gününün hesap tarihi olduğu varsayımıyla hesaplanmıştır; kesin tutarı GİB beyanname "
    "sistemi hesaplar.",
    "Pişmanlık ve ıslah (VUK 371) şartlarını sağlayan (idare tespitinden önce) düzeltmede vergi ziyaı cezası "
    "kesilmez.",
};

// Expected where a row needs correcting but brings no additional tax. A row whose flag is off says
// "Değişiklik yok." instead.
const char* kOdemeYok =
    "Ödenecek vergi çıkmıyor (yeterli devreden KDV var): pişmanlık zammı DOĞMAZ; sonraki döneme devreden azalır.";

// The row's amounts in field order, then vade and the flag.
std::string satir_metni(const DuzeltmeSatiri& s) {
  // Joining a whole row into one string lets a single comparison cover all its amounts, and a
  // failure shows the full row instead of one field.
  std::string r = s.donem;
  // Most amounts come as a declared value followed by its corrected one. The expected strings
  // below depend on this order, so a field added or moved here means rewriting each of them.
  for (const Ondalik* t : {&s.red_kdv, &s.onceki_devreden, &s.yeni_onceki_devreden, &s.indirimler,
                           &s.yeni_indirimler, &s.hesaplanan, &s.odenecek, &s.yeni_odenecek, &s.devreden,
                           &s.yeni_devreden, &s.ek_vergi, &s.zam})
    r += " " + t->metin();
  return r + " " + tarih_yaz("%d.%m.%Y", s.vade) + (s.duzeltme_gerekli ? " düzelt" : " aynı");
}

}  // namespace

// Findings are summed by period, and only those of level HATA with the right title and an amount
// count. Each finding pushed below, apart from the first two, tests one of these conditions or an
// unusual amount.
TEST(DuzeltmeHesabi, ReddedilenKdvHaritasi) {
  KontrolSonucu s = yil_sonucu();
  auto& mart = s.donemler.at("2025-03").bulgular;
  mart.push_back(reddedilen("2025-03", "600.00"));
  mart.push_back(reddedilen("2025-03", "150.50"));  // two of one period add up
  mart.push_back(reddedilen("2025-03", "99.00", "UYARI"));
  mart.push_back(reddedilen("2025-03", nullptr));
  // A zero adds nothing to the 750.50 of March, whether it is skipped or summed.
  mart.push_back(reddedilen("2025-03", "0.00"));
  Bulgu baska = bulgu_olustur("2025-03", "KDV1", "HATA", "Yurtiçi alım KDV'si e-Defter 191 ile UYUŞMUYOR");
  baska.fark = o("5.00");
  mart.push_back(baska);
  Bulgu kucuk = reddedilen("2025-04", "10.00");
  kucuk.baslik = "reddedilen/iptal edilen";  // case matters
  s.donemler.at("2025-04").bulgular.push_back(kucuk);
  // A negative amount is kept with its sign, not dropped as if it were zero.
  s.donemler.at("2025-07").bulgular.push_back(reddedilen("2025-07", "-20.00"));
  // The finding's own period counts, not the one it is filed under.
  s.donemler.at("2025-08").bulgular.push_back(reddedilen("2025-09", "30.00"));

  const ReddedilenKdvHaritasi h = reddedilen_kdv_haritasi(s);
  std::vector<std::string> v;
  for (const auto& [donem, tutar] : h) v.push_back(donem + " " + tutar.metin());
  // March is 600.00 + 150.50. April is missing because of its lower-case title, and August because
  // its finding names September.
  EXPECT_EQ(v, (std::vector<std::string>{"2025-03 750.50", "2025-07 -20.00", "2025-09 30.00"}));
  EXPECT_TRUE(reddedilen_kdv_haritasi(yil_sonucu()).empty());
}

TEST(DuzeltmeHesabi, OrnekZincir) {
  KontrolSonucu s = yil_sonucu();
  s.donemler.at("2025-02").kdv1 = kdv1("3000.00", "0.00", "0.00");  // before the first affected: no row
  // Declared: 8000.00 computed less 10000.00 deducted leaves 2000.00 to carry, which is what April
  // declares as its incoming carry. The months have to link up like this, or the chain would
  // differ for reasons other than the rejected VAT.
  s.donemler.at("2025-03").kdv1 = kdv1("10000.00", "3000.00", "8000.00");
  s.donemler.at("2025-03").bulgular.push_back(reddedilen("2025-03", "4000.00"));
  s.donemler.at("2025-04").kdv1 = kdv1("9000.00", "2000.00", "5000.00");
  // May pays: the corrected chain meets the declared one there, with more tax.
  s.donemler.at("2025-05").kdv1 = kdv1("4500.00", "4000.00", "6000.00");
  // June is a usable declaration but gets no row: May has no rejected VAT of its own and ends with
  // the same carry, 0.00, declared and corrected, so the chain stops there.
  s.donemler.at("2025-06").kdv1 = kdv1("100.00", "0.00", "0.00");

  const DuzeltmeSonucu z = duzeltme_zinciri_hesapla(s, t(2025, 6, 30));
  ASSERT_EQ(z.satirlar.size(), 3u);
  std::vector<std::string> v;
  for (const DuzeltmeSatiri& r : z.satirlar) v.push_back(satir_metni(r));
  // March loses 4000.00 of deductions: 6000.00 against 8000.00 computed turns a carry of 2000.00
  // into a payment of 2000.00. April then starts with 0.00 instead of 2000.00, so its deductions
  // fall to 7000.00 and its carry from 4000.00 to 2000.00, still with no tax. May's deductions
  // drop by the same 2000.00 to 2500.00, raising its payment from 1500.00 to 3500.00. The
  // surcharge for March is 2000.00 × 4.5 % × 63 / 30 = 189.00.
  EXPECT_EQ(v, (std::vector<std::string>{
                   "2025-03 4000.00 3000.00 3000.00 10000.00 6000.00 8000.00 0.00 2000.00 2000.00 0.00 2000.00 "
                   "189.00 28.04.2025 düzelt",
                   "2025-04 0.00 2000.00 0.00 9000.00 7000.00 5000.00 0.00 0.00 4000.00 2000.00 0.00 0.00 "
                   "28.05.2025 düzelt",
                   "2025-05 0.00 4000.00 2000.00 4500.00 2500.00 6000.00 1500.00 3500.00 0.00 0.00 2000.00 0.00 "
                   "30.06.2025 düzelt",
               }));
  // 63 days at 4.5 % from 28.04.2025 to 30.06.2025; May is due that very day.
  EXPECT_EQ(z.satirlar[0].aciklama,
            "Devreden KDV yetmediği için 2.000,00 TL ek ödenecek vergi doğar; vade 28.04.2025'den itibaren pişmanlık "
            "zammı: %4,5 aylık oranla 63 gün");
  EXPECT_EQ(z.satirlar[1].aciklama, kOdemeYok);
  EXPECT_EQ(z.satirlar[2].aciklama,
            "Devreden KDV yetmediği için 2.000,00 TL ek ödenecek vergi doğar; vade 30.06.2025'den itibaren pişmanlık "
            "zammı: ");
  EXPECT_EQ(z.notlar, kKapanisNotlari);

  const nlohmann::json j = duzeltme_json(z);
  // The total is 2000.00 for March and 2000.00 for May, although only 4000.00 of VAT was rejected
  // in March alone: the carry spreads that one amount over two payments.
  EXPECT_EQ(j["toplam_ek_vergi"], "4000.00");
  EXPECT_EQ(j["toplam_zam"], "189.00");
  EXPECT_EQ(j["notlar"], kKapanisNotlari);
  ASSERT_EQ(j["satirlar"].size(), 3u);
  // The whole text is compared: keys come out in alphabetical order, amounts are strings with two
  // decimals, and the due date is in ISO form, unlike the day-first form in the explanation.
  EXPECT_EQ(j["satirlar"][0].dump(),
            "{\"aciklama\":\"Devreden KDV yetmediği için 2.000,00 TL ek ödenecek vergi doğar; vade 28.04.2025'den "
            "itibaren pişmanlık zammı: %4,5 aylık oranla 63 gün\",\"devreden\":\"2000.00\",\"donem\":\"2025-03\","
            "\"duzeltme_gerekli\":true,\"ek_vergi\":\"2000.00\",\"hesaplanan\":\"8000.00\",\"indirimler\":"
            "\"10000.00\",\"odenecek\":\"0.00\",\"onceki_devreden\":\"3000.00\",\"red_kdv\":\"4000.00\",\"vade\":"
            "\"2025-04-28\",\"yeni_devreden\":\"0.00\",\"yeni_indirimler\":\"6000.00\",\"yeni_odenecek\":\"2000.00\","
            "\"yeni_onceki_devreden\":\"3000.00\",\"zam\":\"189.00\"}");

  // Without a calculation date the chain runs to today.
  const DuzeltmeSonucu bugunku = duzeltme_zinciri_hesapla(s, std::nullopt);
  // The surcharge grows with the calculation date, so no fixed figure can stand here; the expected
  // one is computed for the same day.
  EXPECT_EQ(bugunku.satirlar[0].zam, gunluk_zam_hesapla(o("2000.00"), t(2025, 4, 28), bugun()).tutar);
}

TEST(DuzeltmeHesabi, BulgusuzSonucTekNot) {
  // Without rejected VAT there is no chain to explain, so one note replaces the closing ones, and
  // the JSON still carries an empty row list and zero totals.
  const DuzeltmeSonucu z = duzeltme_zinciri_hesapla(yil_sonucu(), t(2025, 6, 30));
  EXPECT_TRUE(z.satirlar.empty());
  EXPECT_EQ(z.notlar, (std::vector<std::string>{"Düzeltme gerektiren reddedilen/iptal fatura bulunamadı."}));
  const nlohmann::json j = duzeltme_json(z);
  EXPECT_EQ(j.dump(),
            "{\"notlar\":[\"Düzeltme gerektiren reddedilen/iptal fatura bulunamadı.\"],\"satirlar\":[],"
            "\"toplam_ek_vergi\":\"0.00\",\"toplam_zam\":\"0.00\"}");
  // An empty map given by the caller is the same.
  EXPECT_EQ(duzeltme_zinciri_hesapla(yil_sonucu(), t(2025, 6, 30), ReddedilenKdvHaritasi{}).notlar, z.notlar);
}

TEST(DuzeltmeHesabi, KullanilamayanKdv1ZinciriKeser) {
  struct Durum {
    const char* ad;
    std::optional<Beyanname> mart;
    std::optional<Beyanname> nisan;
    std::size_t satir;
    std::string not_;
  };
  // The chain needs every amount it reads: a missing declaration and one with an unread field end
  // it with the same note, which names the period where it stopped. In the first case April is
  // usable but still gets no row.
  const Durum durumlar[] = {
      {"ilk dönemde KDV-1 yok", std::nullopt, kdv1("10.00", "0.00", "0.00"), 0,
       "2025-03: KDV-1 okunamadığı/bulunamadığı için zincir burada kesildi; sonraki dönemler hesaplanamadı."},
      {"ilk dönemde devreden okunmamış", kdv1("10000.00", nullptr, "8000.00"), std::nullopt, 0,
       "2025-03: KDV-1 okunamadığı/bulunamadığı için zincir burada kesildi; sonraki dönemler hesaplanamadı."},
      {"sonraki dönemde indirimler okunmamış", kdv1("10000.00", "3000.00", "8000.00"),
       kdv1(nullptr, "2000.00", "5000.00"), 1,
       "2025-04: KDV-1 okunamadığı/bulunamadığı için zincir burada kesildi; sonraki dönemler hesaplanamadı."},
  };
  for (const Durum& c : durumlar) {
    KontrolSonucu s = yil_sonucu();
    s.donemler.at("2025-03").kdv1 = c.mart;
    s.donemler.at("2025-04").kdv1 = c.nisan;
    s.donemler.at("2025-03").bulgular.push_back(reddedilen("2025-03", "4000.00"));
    const DuzeltmeSonucu z = duzeltme_zinciri_hesapla(s, t(2025, 6, 30));
    // Rows finished before the break are kept: in the last case March stays and only April is
    // lost.
    EXPECT_EQ(z.satirlar.size(), c.satir) << c.ad;
    std::vector<std::string> notlar = {c.not_};
    notlar.insert(notlar.end(), kKapanisNotlari.begin(), kKapanisNotlari.end());
    EXPECT_EQ(z.notlar, notlar) << c.ad;
  }
}

TEST(DuzeltmeHesabi, ZincirKenarDurumlari) {
  // Enough carried forward: no tax, only a smaller carry; the first row's flag
  // rests on the rejected VAT alone; the chain meets again in April.
  {
    KontrolSonucu s = yil_sonucu();
    s.donemler.at("2025-03").kdv1 = kdv1("10000.00", "9000.00", "2000.00");
    s.donemler.at("2025-03").bulgular.push_back(reddedilen("2025-03", "1000.00"));
    s.donemler.at("2025-04").kdv1 = kdv1("8000.00", "8000.00", "9000.00");
    const DuzeltmeSonucu z = duzeltme_zinciri_hesapla(s, t(2025, 7, 9));
    // March's carry falls from 8000.00 to 7000.00. April then deducts 7000.00 against 9000.00 and
    // pays 2000.00 instead of 1000.00. From 28.05.2025 to 09.07.2025 is 42 days, so the surcharge
    // is 1000.00 × 4.5 % × 42 / 30 = 63.00.
    ASSERT_EQ(z.satirlar.size(), 2u);
    EXPECT_EQ(satir_metni(z.satirlar[0]),
              "2025-03 1000.00 9000.00 9000.00 10000.00 9000.00 2000.00 0.00 0.00 8000.00 7000.00 0.00 0.00 "
              "28.04.2025 düzelt");
    EXPECT_EQ(z.satirlar[0].aciklama, kOdemeYok);
    EXPECT_EQ(satir_metni(z.satirlar[1]),
              "2025-04 0.00 8000.00 7000.00 8000.00 7000.00 9000.00 1000.00 2000.00 0.00 0.00 1000.00 63.00 "
              "28.05.2025 düzelt");
  }
  // A later period with its own rejected VAT goes on even where the carry
  // agrees; one with a computed VAT equal to its deductions pays and carries nothing.
  {
    KontrolSonucu s = yil_sonucu();
    s.donemler.at("2025-03").kdv1 = kdv1("1000.00", "0.00", "5000.00");
    s.donemler.at("2025-03").bulgular.push_back(reddedilen("2025-03", "100.00"));
    s.donemler.at("2025-04").kdv1 = kdv1("3000.00", "0.00", "3000.00");
    s.donemler.at("2025-04").bulgular.push_back(reddedilen("2025-04", "50.00"));
    s.donemler.at("2025-05").kdv1 = kdv1("500.00", "0.00", "100.00");
    const DuzeltmeSonucu z = duzeltme_zinciri_hesapla(s, t(2025, 4, 28));
    ASSERT_EQ(z.satirlar.size(), 3u);
    // The calculation date on the due date: no surcharge yet, nothing after the colon.
    EXPECT_EQ(satir_metni(z.satirlar[0]),
              "2025-03 100.00 0.00 0.00 1000.00 900.00 5000.00 4000.00 4100.00 0.00 0.00 100.00 0.00 28.04.2025 "
              "düzelt");
    EXPECT_TRUE(z.satirlar[0].aciklama.ends_with("vade 28.04.2025'den itibaren pişmanlık zammı: "))
        << z.satirlar[0].aciklama;
    // The calculation date is a month before this due date, and the surcharge is 0.00 rather than
    // negative.
    EXPECT_EQ(satir_metni(z.satirlar[1]),
              "2025-04 50.00 0.00 0.00 3000.00 2950.00 3000.00 0.00 50.00 0.00 0.00 50.00 0.00 28.05.2025 düzelt");
    // The carry already agrees after April, but April has rejected VAT of its own, so one more
    // period is worked out. May changes nothing and ends the chain.
    EXPECT_EQ(satir_metni(z.satirlar[2]),
              "2025-05 0.00 0.00 0.00 500.00 500.00 100.00 0.00 0.00 400.00 400.00 0.00 0.00 30.06.2025 aynı");
    EXPECT_EQ(z.satirlar[2].aciklama, "Değişiklik yok.");
  }
  // A December period is due on the 28th of January, moved over a weekend;
  // a chain that never meets again ends with the year, without a further note.
  {
    KontrolSonucu s = yil_sonucu(2022);
    s.donemler.at("2022-11").kdv1 = kdv1("9000.00", "9000.00", "1000.00");
    s.donemler.at("2022-11").bulgular.push_back(reddedilen("2022-11", "500.00"));
    s.donemler.at("2022-12").kdv1 = kdv1("8000.00", "8000.00", "1000.00");
    const DuzeltmeSonucu z = duzeltme_zinciri_hesapla(s, t(2023, 3, 1));
    ASSERT_EQ(z.satirlar.size(), 2u);
    EXPECT_EQ(z.satirlar[1].vade, t(2023, 1, 30));  // 28.01.2023 is a Saturday
    // November's corrected carry is 8500.00 - 1000.00 = 7500.00 instead of 8000.00. December's
    // deductions fall to that 7500.00, and less 1000.00 computed they leave 6500.00 against a
    // declared 7000.00.
    EXPECT_EQ(z.satirlar[1].yeni_devreden, o("6500.00"));
    EXPECT_EQ(z.notlar, kKapanisNotlari);
  }
}

TEST(DuzeltmeHesabi, VerilenHaritaKullanilir) {
  KontrolSonucu s = yil_sonucu();
  s.donemler.at("2025-03").kdv1 = kdv1("1000.00", "0.00", "5000.00");
  s.donemler.at("2025-03").bulgular.push_back(reddedilen("2025-03", "4000.00"));  // not read: the map is given
  s.donemler.at("2025-04").kdv1 = kdv1("2000.00", "0.00", "5000.00");
  // A negative amount lowers the tax: the totals add it as it is.
  const DuzeltmeSonucu z =
      duzeltme_zinciri_hesapla(s, t(2025, 6, 30), ReddedilenKdvHaritasi{{"2025-04", o("-500.00")}});
  // The chain starts at the first period of the given map, so March has no row despite its
  // finding.
  ASSERT_EQ(z.satirlar.size(), 1u);
  EXPECT_EQ(z.satirlar[0].donem, "2025-04");
  // Taking away -500.00 raises the deductions from 2000.00 to 2500.00, and the payment falls from
  // 3000.00 to 2500.00. The flag stays off and the explanation reports no change, even though the
  // amounts differ.
  EXPECT_EQ(z.satirlar[0].ek_vergi, o("-500.00"));
  EXPECT_FALSE(z.satirlar[0].duzeltme_gerekli);
  EXPECT_EQ(z.satirlar[0].aciklama, "Değişiklik yok.");
  EXPECT_EQ(duzeltme_json(z)["toplam_ek_vergi"], "-500.00");
}
