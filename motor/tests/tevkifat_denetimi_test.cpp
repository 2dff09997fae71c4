// The withholding code, ratio and lower-limit checks of a refund run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tevkifat_denetimi.hpp"

using namespace motor;

namespace {

// Dereferences the parse result at once, so the text must be a valid number.
Ondalik D(std::string_view s) { return *Ondalik::oku(s); }

// An invoice left at the default amounts comes to 1000 + 200 = 1200 with tax, the figure the
// grouping test adds up. The withheld tax and the subtotals are not set here; tests that need them
// fill them in afterwards.
Fatura fatura(std::string no, std::string tarih, std::string kod, std::string oran = "",
              std::string vkn = "1234567890", std::string matrah = "1000.00", std::string kdv = "200.00") {
  Fatura f;
  f.fatura_no = std::move(no);
  f.tarih_iso = tarih;
  // Turns 2025-03-10 into 10.03.2025 by cutting out fixed positions. A text that is not ten
  // characters long, such as the empty date, gives an empty string, which also keeps substr from
  // starting past the end and throwing.
  f.tarih_gib = tarih.size() == 10 ? tarih.substr(8, 2) + "." + tarih.substr(5, 2) + "." + tarih.substr(0, 4) : "";
  f.tevkifat_kodu = std::move(kod);
  f.tevkifat_orani = std::move(oran);
  f.karsi_vkn = std::move(vkn);
  f.matrah = D(matrah);
  f.toplam_kdv = D(kdv);
  return f;
}

std::vector<std::string> kod_denetimi(const std::vector<Fatura>& f) {
  std::vector<std::string> u;
  tevkifat_kodlarini_denetle(f, u);
  return u;
}

std::vector<std::string> alt_sinir(const std::vector<Fatura>& f) {
  std::vector<std::string> u;
  tevkifat_alt_sinirini_denetle(f, u);
  return u;
}

}  // namespace

TEST(TevkifatKodDenetimi, KodVeOranTablosu) {
  struct Durum {
    std::string tarih, kod, oran;
    std::string uyari;  // empty: no line
  };
  // Neighbouring days pin where a ratio changes: 601 is 3/10 on 28 February 2021 and 4/10 the next
  // day, and 627 begins at 4/10 on 1 May 2022 and moves to 5/10 on 1 November. Codes and ratios
  // are compared as written, so 40/100 does not match 4/10 though the values are equal. An empty
  // code is skipped even when a ratio is given, and an empty ratio leaves just the code to be
  // checked.
  const Durum durumlar[] = {
      {"2025-03-10", "", "4/10", ""},
      {"2025-03-10", "603", "7/10", ""},
      {"2025-03-10", "603", "", ""},
      {"2025-03-10", "60", "", "[TEVKİFAT KODU TANIMSIZ] F1: '60' kodu resmî tevkifat kodları arasında yok."},
      {"2025-03-10", "628", "9/10", "[TEVKİFAT KODU TANIMSIZ] F1: '628' kodu resmî tevkifat kodları arasında yok."},
      {"2025-03-10", " 601", "4/10", "[TEVKİFAT KODU TANIMSIZ] F1: ' 601' kodu resmî tevkifat kodları arasında yok."},
      {"2021-02-28", "601", "4/10",
       "[TEVKİFAT ORANI UYUŞMAZ] F1 (28.02.2021): faturada 601 kodu 4/10, o tarihte geçerli resmî oran 3/10."},
      {"2021-03-01", "601", "4/10", ""},
      {"2025-03-10", "601", "40/100",
       "[TEVKİFAT ORANI UYUŞMAZ] F1 (10.03.2025): faturada 601 kodu 40/100, o tarihte geçerli resmî oran 4/10."},
      {"2021-02-28", "624", "2/10",
       "[TEVKİFAT KODU YÜRÜRLÜKTE DEĞİL] F1: 624 kodu 28.02.2021 tarihinde henüz yürürlükte değildi."},
      {"2022-04-30", "627", "4/10",
       "[TEVKİFAT KODU YÜRÜRLÜKTE DEĞİL] F1: 627 kodu 30.04.2022 tarihinde henüz yürürlükte değildi."},
      {"2022-05-01", "627", "4/10", ""},
      {"2022-10-31", "627", "5/10",
       "[TEVKİFAT ORANI UYUŞMAZ] F1 (31.10.2022): faturada 627 kodu 5/10, o tarihte geçerli resmî oran 4/10."},
      {"2022-11-01", "627", "5/10", ""},
      {"", "627", "5/10", ""},  // no date: the latest ratio
      {"", "601", "3/10", "[TEVKİFAT ORANI UYUŞMAZ] F1 (): faturada 601 kodu 3/10, o tarihte geçerli resmî oran 4/10."},
      {"2025-03-10", "801", "9/10",
       "[TEVKİFAT ORANI UYUŞMAZ] F1 (10.03.2025): faturada 801 kodu 9/10, o tarihte geçerli resmî oran 10/10."},
      {"2025-03-10", "801", "", ""},
      {"2025-03-10", "825", "10/10", ""},
  };
  for (const auto& d : durumlar) {
    auto u = kod_denetimi({fatura("F1", d.tarih, d.kod, d.oran)});
    if (d.uyari.empty()) {
      EXPECT_TRUE(u.empty()) << d.kod << " " << d.tarih << ": " << (u.empty() ? "" : u[0]);
    } else {
      ASSERT_EQ(u.size(), 1u) << d.kod << " " << d.tarih;
      EXPECT_EQ(u[0], d.uyari);
    }
  }
}

TEST(TevkifatKodDenetimi, ListeSirasiVeEklemeYalnizca) {
  std::vector<std::string> u{"önceki uyarı"};
  // B has no code and adds nothing, so the expected size is the earlier entry plus one line each
  // for A and C, in list order.
  std::vector<Fatura> f{fatura("A", "2025-01-05", "699"), fatura("B", "2025-01-05", ""),
                        fatura("C", "2025-01-05", "602", "5/10")};
  tevkifat_kodlarini_denetle(f, u);
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0], "önceki uyarı");
  // With a start position of 0, rfind can match at the front only, so a result of 0 means the line
  // begins with this text.
  EXPECT_EQ(u[1].rfind("[TEVKİFAT KODU TANIMSIZ] A:", 0), 0u);
  EXPECT_EQ(u[2].rfind("[TEVKİFAT ORANI UYUŞMAZ] C (05.01.2025)", 0), 0u);
}

TEST(TevkifatAltSiniri, SinirlarKenarlarinda) {
  struct Durum {
    std::string tarih;
    std::vector<std::pair<std::string, std::string>> tutarlar;  // matrah, kdv per invoice
    std::string uyari;
  };
  const std::string son = " TL'yi aşmıyor; kısmi tevkifat uygulanmamalıydı (işlem bazında kontrol edin).";
  // A total equal to the limit still warns: 2500 + 500 + 3250 + 650 = 6900 gives a line, and 0.01
  // more gives none. The date picks the limit, so 6900.01 is silent on 31 December 2024 but
  // reported on 1 January 2025, when the limit is 9900. A negative total is reported as well, and
  // an invoice without a date gives no line.
  const Durum durumlar[] = {
      {"2024-05-10", {{"2500.00", "500.00"}, {"3250.00", "650.00"}},
       "[TEVKİFAT ALT SINIRI] F1, F2 (10.05.2024): KDV dahil 6.900,00 TL, o tarihteki alt sınır 6.900,00" + son},
      {"2024-05-10", {{"2500.00", "500.00"}, {"3250.01", "650.00"}}, ""},
      {"2024-02-29", {{"2500.00", "500.00"}, {"3250.00", "650.00"}}, ""},
      {"2024-03-01", {{"5750.00", "1150.00"}},
       "[TEVKİFAT ALT SINIRI] F1 (01.03.2024): KDV dahil 6.900,00 TL, o tarihteki alt sınır 6.900,00" + son},
      {"2024-12-31", {{"5750.00", "1150.01"}}, ""},
      {"2025-01-01", {{"5750.00", "1150.01"}},
       "[TEVKİFAT ALT SINIRI] F1 (01.01.2025): KDV dahil 6.900,01 TL, o tarihteki alt sınır 9.900,00" + son},
      {"2025-06-01", {{"8250.00", "1650.00"}},
       "[TEVKİFAT ALT SINIRI] F1 (01.06.2025): KDV dahil 9.900,00 TL, o tarihteki alt sınır 9.900,00" + son},
      {"2025-06-01", {{"8250.01", "1650.00"}}, ""},
      {"2026-01-01", {{"9999.99", "2000.00"}},
       "[TEVKİFAT ALT SINIRI] F1 (01.01.2026): KDV dahil 11.999,99 TL, o tarihteki alt sınır 12.000,00" + son},
      {"2026-01-01", {{"10000.00", "2000.01"}}, ""},
      {"2026-01-01", {{"-100.00", "0.00"}},
       "[TEVKİFAT ALT SINIRI] F1 (01.01.2026): KDV dahil -100,00 TL, o tarihteki alt sınır 12.000,00" + son},
      {"", {{"1.00", "0.20"}}, ""},
  };
  for (const auto& d : durumlar) {
    std::vector<Fatura> f;
    // The invoices of a row share one day and one counterparty, so their amounts are added
    // together before the limit is applied.
    for (std::size_t i = 0; i < d.tutarlar.size(); ++i)
      f.push_back(fatura("F" + std::to_string(i + 1), d.tarih, "603", "7/10", "1111111111",
                         d.tutarlar[i].first, d.tutarlar[i].second));
    auto u = alt_sinir(f);
    if (d.uyari.empty()) {
      EXPECT_TRUE(u.empty()) << d.tarih << ": " << (u.empty() ? "" : u[0]);
    } else {
      ASSERT_EQ(u.size(), 1u) << d.tarih;
      EXPECT_EQ(u[0], d.uyari);
    }
  }
}

TEST(TevkifatAltSiniri, GruplarKarsiTarafVeGuneGore) {
  // A1 and A3 share counterparty 111 and the day, so they join in one line at 1200 + 1200 = 2400,
  // although their codes differ and other invoices stand between them. A2 stays out of that sum by
  // its day and B1 by its counterparty.
  std::vector<Fatura> f{
      fatura("A1", "2025-02-01", "603", "", "111"),  // 1200 each
      fatura("B1", "2025-02-01", "620", "", "222"),
      fatura("A2", "2025-02-02", "699", "", "111"),  // unknown 6xx code still counts
      fatura("A3", "2025-02-01", "609", "", "111"),
      fatura("X", "2025-02-01", "801", "", "111"),   // full withholding: no lower limit
      fatura("Y", "2025-02-01", "", "", "111"),      // no withholding
      fatura("Z", "2025-02-01", "06", "", "111"),    // must begin with "6"
  };
  const std::vector<Fatura> once = f;
  auto u = alt_sinir(f);
  // X, Y and Z have the same counterparty and day as A1; counting even one of them there would
  // raise the 2400 below to 3600.
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0].rfind("[TEVKİFAT ALT SINIRI] A1, A3 (01.02.2025): KDV dahil 2.400,00 TL", 0), 0u);
  EXPECT_EQ(u[1].rfind("[TEVKİFAT ALT SINIRI] B1 (01.02.2025): KDV dahil 1.200,00 TL", 0), 0u);
  EXPECT_EQ(u[2].rfind("[TEVKİFAT ALT SINIRI] A2 (02.02.2025): KDV dahil 1.200,00 TL", 0), 0u);
  // 699 is also outside the tables.
  auto k = kod_denetimi(f);
  // The known codes carry no ratio here and so raise nothing, and Y has no code to look up.
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0], "[TEVKİFAT KODU TANIMSIZ] A2: '699' kodu resmî tevkifat kodları arasında yok.");
  EXPECT_EQ(k[1], "[TEVKİFAT KODU TANIMSIZ] Z: '06' kodu resmî tevkifat kodları arasında yok.");
  // Both checks only read the list.
  ASSERT_EQ(f.size(), once.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(f[i].fatura_no, once[i].fatura_no);
    EXPECT_EQ(f[i].matrah, once[i].matrah);
    EXPECT_EQ(f[i].tevkifat_kodu, once[i].tevkifat_kodu);
  }
}

// Each withholding subtotal is checked under its own code; an invoice whose
// subtotals do not add up is checked under its first code only, as before.
TEST(TevkifatKodDenetimi, AltToplamBasina) {
  Fatura f = fatura("F7", "2025-03-10", "613", "9/10");
  f.tevkif_edilen_kdv = D("3200.00");
  // 2700 + 500 + 0 = 3200 matches the withheld tax, so the three shares are checked one by one.
  // 699 is reported even though its amount is zero.
  f.tevkifat_alt_toplamlari = {{"613", "9/10", D("2700.00")}, {"627", "4/10", D("500.00")}, {"699", "", D("0.00")}};
  EXPECT_EQ(kod_denetimi({f}),
            (std::vector<std::string>{
                "[TEVKİFAT ORANI UYUŞMAZ] F7 (10.03.2025): faturada 627 kodu 4/10, o tarihte geçerli resmî oran 5/10.",
                "[TEVKİFAT KODU TANIMSIZ] F7: '699' kodu resmî tevkifat kodları arasında yok."}));
  // The shares still sum to 3200 against 4000 now, so the check falls back to the invoice's own
  // 613 at 9/10, and the lines for 627 and 699 must disappear.
  f.tevkif_edilen_kdv = D("4000.00");
  EXPECT_TRUE(kod_denetimi({f}).empty());

  std::vector<std::string> u;
  // Puts the matching total back before the multi-code report is tested. F8 has no subtotals and
  // must not be listed.
  f.tevkif_edilen_kdv = D("3200.00");
  coklu_tevkifat_kodlarini_bildir(std::vector<Fatura>{f, fatura("F8", "2025-03-10", "603", "7/10")}, "TÜMÜ", u);
  EXPECT_EQ(u, (std::vector<std::string>{"[ÇOKLU TEVKİFAT] F7: faturada 3 ayrı tevkifat kodu var (613, 627, 699); "
                                         "tutarlar kod kod ayrıldı, listede ilk kod gösterildi."}));
  // The tag must stay out of the action plan's code-rate group.
  EXPECT_EQ(u[0].find("TEVKİFAT KODU"), std::string::npos);
}

// A share without a code counts under the selected code, as the per-code
// totals take it: the list names what the count counts.
TEST(TevkifatKodDenetimi, KodsuzPaySeciliKodla) {
  Fatura f = fatura("F9", "2025-03-10", "", "");
  f.tevkif_edilen_kdv = D("800.00");
  // 500 + 300 = 800 keeps the shares equal to the withheld tax while the first of them has no
  // code.
  f.tevkifat_alt_toplamlari = {{"", "", D("500.00")}, {"624", "2/10", D("300.00")}};
  struct Durum {
    const char* secili;
    std::vector<std::string> uyarilar;
  } durumlar[] = {
      {"TÜMÜ", {"[ÇOKLU TEVKİFAT] F9: faturada 2 ayrı tevkifat kodu var (TÜMÜ, 624); tutarlar kod kod ayrıldı, "
                "listede ilk kod gösterildi."}},
      {"603", {"[ÇOKLU TEVKİFAT] F9: faturada 2 ayrı tevkifat kodu var (603, 624); tutarlar kod kod ayrıldı, "
               "listede ilk kod gösterildi."}},
      {"624", {}},  // both shares under 624: one code
  };
  for (const Durum& d : durumlar) {
    std::vector<std::string> u;
    // The share without a code takes the selected text before codes are counted: 603 gives 603 and
    // 624, two codes, while 624 gives the same code twice and so no line.
    coklu_tevkifat_kodlarini_bildir(std::vector<Fatura>{f}, d.secili, u);
    EXPECT_EQ(u, d.uyarilar) << d.secili;
  }
}
