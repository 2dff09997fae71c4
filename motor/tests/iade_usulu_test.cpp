/*
 * Exercises the rules that split a VAT refund into a set-off part and a cash part, share the cash
 * part among code groups and decide which document each share needs. The tests follow the
 * calculation in order: code to group, set-off against cash, period limits, group results and the
 * ceiling on YMM reports. The same inputs then go through the text builder, whose lines are
 * checked by index, so a line added or dropped shifts the ones after it. Inputs are decimal
 * strings and period ends are ISO dates. No state is shared between tests.
 */
#include "iade_usulu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace motor;

namespace {

// Dereferences the parse result without a check, so it only suits literals known to be valid
// decimals with a dot.
Ondalik D(std::string_view s) { return *Ondalik::oku(s); }

// Keeps the input order and drops no duplicates, which the ordering checks further down rely on.
std::vector<KodTevkifati> kodlar(std::initializer_list<std::pair<const char*, const char*>> l) {
  std::vector<KodTevkifati> v;
  for (auto [k, t] : l) v.push_back({k, D(t)});
  return v;
}

// Flattens the groups to "group:result:share " so one string comparison covers their number,
// order, result code and amount. Each entry ends in a space, hence the trailing space in the
// expected values; no groups gives an empty string.
std::string sonuc_kodlari(const IadeUsulu& u) {
  std::string s;
  for (const auto& g : u.gruplar) s += std::string(1, g.grup) + ":" + g.sonuc_kodu + ":" + g.nakden_payi.metin() + " ";
  return s;
}

}  // namespace

TEST(IadeUsulu, KodGruplari) {
  for (const char* k : {"602", "603", "604", "605", "606", "608", "609", "610", "612", "613", "614", "615", "624", "625"})
    EXPECT_EQ(kod_grubu(k), 'A') << k;
  for (const char* k : {"601", "611", "616", "617", "618", "619", "620", "621", "622", "623", "626", "627"})
    EXPECT_EQ(kod_grubu(k), 'B') << k;
  // The match is on the exact text: a leading space, an extra digit, an empty string and non-ASCII
  // text all land in '?', as do 607 and the 8xx codes tried here.
  for (const char* k : {"607", "801", "825", "", " 601", "6010", "TÜMÜ"}) EXPECT_EQ(kod_grubu(k), '?') << k;
}

TEST(IadeUsulu, MahsupVeNakdenAyrimi) {
  struct Durum {
    const char* ad;
    std::string tur;
    // Absent means the set-off amount was not entered, which is a different case from an entered
    // zero or negative amount.
    std::optional<std::string> mahsup;
    std::string iade;
    // Compared as text, so the two-decimal form is checked too: an input of "12000" must come out
    // as "12000.00".
    std::string toplam, beklenen_mahsup, nakden;
    std::vector<std::string> notlar;
  };
  // With both kinds requested, set-off is clamped between zero and the refund: 15000 against 12000
  // becomes 12000 with a note, while -5 becomes 0 without one. Amounts round half away from zero:
  // 1000.005 gives 1000.01, leaving 12000 - 1000.01 = 10999.99 in cash, and 12345.665 gives
  // 12345.67, where half to even would give 12345.66. An empty or lowercase kind is treated as
  // cash only.
  const Durum durumlar[] = {
      {"yalnız mahsup", "MAHSUBEN", "500", "12000", "12000.00", "12000.00", "0.00", {}},
      {"yalnız nakden, mahsup yok sayılır", "NAKDEN", "500", "12000", "12000.00", "0.00", "12000.00", {}},
      {"ikisi, mahsup girilmemiş", "MAHSUBEN VE NAKDEN", std::nullopt, "12000", "12000.00", "0.00", "12000.00",
       {"Mahsup tutarı girilmediği için en kötü durum esas alındı: iadenin tamamı nakden istenmiş sayıldı."}},
      {"ikisi, mahsup fazla", "MAHSUBEN VE NAKDEN", "15000", "12000", "12000.00", "12000.00", "0.00",
       {"Mahsup tutarı (15.000,00 TL) iade tutarını (12.000,00 TL) aşıyor; iade tutarına indirildi."}},
      {"ikisi, mahsup eşit", "MAHSUBEN VE NAKDEN", "12000.00", "12000", "12000.00", "12000.00", "0.00", {}},
      {"ikisi, eksi mahsup", "MAHSUBEN VE NAKDEN", "-5", "12000", "12000.00", "0.00", "12000.00", {}},
      {"ikisi, mahsup yuvarlanır", "MAHSUBEN VE NAKDEN", "1000.005", "12000", "12000.00", "1000.01", "10999.99", {}},
      {"yarım sıfırdan uzak", "NAKDEN", std::nullopt, "12345.665", "12345.67", "0.00", "12345.67", {}},
      {"boş tür", "", std::nullopt, "100", "100.00", "0.00", "100.00", {}},
      {"küçük harf tutmaz", "mahsuben", std::nullopt, "100", "100.00", "0.00", "100.00", {}},
  };
  for (const auto& d : durumlar) {
    std::optional<Ondalik> m;
    if (d.mahsup) m = D(*d.mahsup);
    // A single code carries the whole refund, so proportional sharing cannot influence the set-off
    // figures under test.
    auto u = iade_usulu_belirle("2025-06-30", kodlar({{"601", d.iade.c_str()}}), D(d.iade), d.tur, false, m);
    EXPECT_EQ(u.toplam_iade.metin(), d.toplam) << d.ad;
    EXPECT_EQ(u.mahsup.metin(), d.beklenen_mahsup) << d.ad;
    EXPECT_EQ(u.nakden.metin(), d.nakden) << d.ad;
    EXPECT_EQ(u.notlar, d.notlar) << d.ad;
    // The flag records whether an amount was passed, even when the refund kind makes that amount
    // irrelevant, as in the first two rows.
    EXPECT_EQ(u.mahsup_girildi, d.mahsup.has_value()) << d.ad;
  }
  // Set-off only leaves nothing to share, so both groups stay in the list with a zero amount. B
  // comes first although the group A code was passed first, and group A needs no document when its
  // cash share is zero.
  auto u = iade_usulu_belirle("2025-06-30", kodlar({{"602", "1"}, {"601", "1"}}), D("1000"), "MAHSUBEN", false,
                              std::nullopt);
  EXPECT_EQ(sonuc_kodlari(u), "B:NAKDEN_YOK:0.00 A:NAKDEN_YOK:0.00 ");
  EXPECT_FALSE(belge_gerekir_mi(u.gruplar));
}

TEST(IadeUsulu, NakdenSiniriTarihlereGore) {
  struct Durum {
    std::string donem_sonu;
    uint64_t sinir;
  };
  // The dates sit on both sides of each change. 2024-10-30 still has 10000 and 2024-10-31 already
  // has 50000, so the comparison has to include the day of the change itself.
  const Durum durumlar[] = {{"2022-04-30", 5000},   {"2022-05-31", 10000}, {"2024-10-30", 10000},
                            {"2024-10-31", 50000}, {"2025-12-31", 50000}};
  for (const auto& d : durumlar)
    EXPECT_EQ(iade_usulu_belirle(d.donem_sonu, {}, D("1"), "NAKDEN", false, std::nullopt).nakden_siniri, d.sinir)
        << d.donem_sonu;
}

TEST(IadeUsulu, GrupSonuclariSinirKenarlarinda) {
  struct Durum {
    const char* ad;
    std::string donem_sonu;
    // Only the ratios of these amounts matter for the shares; they need not add up to the cash
    // amount.
    std::vector<KodTevkifati> kodlar;
    std::string nakden;
    bool tam_tasdik;
    std::string beklenen;
  };
  // Reaching the limit counts as being over it: 10000.00 needs a report, 9999.99 does not. For the
  // shared row, 4000 x 100/400 = 1000 goes to B and 4000 x 300/400 = 3000 to A. Group A needs a
  // document even for 100.00, whatever the limit. Codes 607 and 801 merge into one '?' group
  // holding the full 300. When the code amounts are all zero there is no ratio to divide by, and
  // the shares must come out as zero.
  const Durum durumlar[] = {
      {"B tam sınırda", "2023-06-30", kodlar({{"601", "1"}}), "10000.00", false, "B:VIR_YMM:10000.00 "},
      {"B bir kuruş altında", "2023-06-30", kodlar({{"601", "1"}}), "9999.99", false, "B:BELGESIZ:9999.99 "},
      {"B 30.10.2024 sınırı 10.000", "2024-10-30", kodlar({{"620", "1"}}), "20000.00", false, "B:VIR_YMM:20000.00 "},
      {"B 31.10.2024 sınırı 50.000", "2024-10-31", kodlar({{"620", "1"}}), "20000.00", false, "B:BELGESIZ:20000.00 "},
      {"oranlı paylar, B önce", "2024-03-31", kodlar({{"602", "300"}, {"601", "100"}}), "4000.00", false,
       "B:BELGESIZ:1000.00 A:TEMINAT_VIR:3000.00 "},
      {"A tam tasdikle", "2023-04-30", kodlar({{"603", "1"}}), "100.00", true, "A:YMM_TEMINAT_VIR:100.00 "},
      {"A tam tasdik 01.04.2023 öncesi", "2023-03-31", kodlar({{"603", "1"}}), "100.00", true,
       "A:TEMINAT_VIR:100.00 "},
      {"sınıflandırılamayan", "2025-06-30", kodlar({{"607", "1"}, {"801", "2"}}), "300.00", false,
       "?:TEYIT:300.00 "},
      {"hepsi sıfır", "2025-06-30", kodlar({{"601", "0"}, {"603", "0"}}), "300.00", false,
       "B:NAKDEN_YOK:0.00 A:NAKDEN_YOK:0.00 "},
      {"kod yok", "2025-06-30", {}, "300.00", false, ""},
  };
  for (const auto& d : durumlar) {
    auto u = iade_usulu_belirle(d.donem_sonu, d.kodlar, D(d.nakden), "NAKDEN", d.tam_tasdik, std::nullopt);
    EXPECT_EQ(sonuc_kodlari(u), d.beklenen) << d.ad;
  }
  // A share equal to the limit gets the extra remark in parentheses about the wording at the
  // boundary; the text is compared in full so that it cannot be lost unnoticed.
  auto tam = iade_usulu_belirle("2023-06-30", kodlar({{"601", "1"}}), D("10000"), "NAKDEN", false, std::nullopt);
  EXPECT_EQ(tam.gruplar[0].aciklama,
            "Nakden payı 10.000,00 TL, sınır (10.000,00 TL) ve üzerinde: VİR veya YMM raporu gerekir (tam tasdik "
            "şartı aranmaz); sınırı aşan kısım için teminat verilirse teminat VİR/YMM raporuna göre çözülür. (Tam "
            "sınırda Tebliğ metni 'aşmayan' ve 've üzeri' ifadelerini birlikte kullanıyor; tereddütte "
            "rapor/teminat tercih edin.)");
  EXPECT_TRUE(belge_gerekir_mi(tam.gruplar));
  auto alti = iade_usulu_belirle("2023-06-30", kodlar({{"601", "1"}}), D("9999.99"), "NAKDEN", false, std::nullopt);
  EXPECT_EQ(alti.gruplar[0].aciklama,
            "Nakden payı 9.999,99 TL, sınırın (10.000,00 TL) altında: teminat/VİR/YMM raporu aranmadan iade; ek "
            "belge gerekmez.");
  EXPECT_FALSE(belge_gerekir_mi(alti.gruplar));
  // An empty group list needs no document, so callers may ask without checking for groups first.
  EXPECT_FALSE(belge_gerekir_mi({}));
  auto oranli = iade_usulu_belirle("2024-03-31", kodlar({{"602", "300"}, {"601", "100"}}), D("4000"), "NAKDEN",
                                   false, std::nullopt);
  // The ratio is a fraction of one, not a percentage: 100 / 400 = 0.25 for B, which is listed
  // first.
  EXPECT_EQ(oranli.gruplar[0].oran, D("0.25"));
  EXPECT_EQ(oranli.gruplar[1].oran, D("0.75"));
  // Codes within a group go by text, equal codes in input order.
  auto sirali = iade_usulu_belirle("2025-06-30", kodlar({{"617", "1"}, {"616", "2"}, {"616", "3"}}), D("6"),
                                   "NAKDEN", false, std::nullopt);
  // The group and code counts are asserted before indexing, since a wrong count would make the
  // lines below read past the end.
  ASSERT_EQ(sirali.gruplar.size(), 1u);
  ASSERT_EQ(sirali.gruplar[0].kodlar.size(), 3u);
  // The two 616 entries can only be told apart by amount: 2 before 3 shows that sorting kept their
  // input order, while 617 moved from first to last.
  EXPECT_EQ(sirali.gruplar[0].kodlar[0].tutar, D("2"));
  EXPECT_EQ(sirali.gruplar[0].kodlar[1].tutar, D("3"));
  EXPECT_EQ(sirali.gruplar[0].kodlar[2].kod, "617");
}

TEST(IadeUsulu, YmmLimitiVeTamTasdik) {
  struct Durum {
    const char* ad;
    std::string donem_sonu;
    std::string iade;
    bool tam_tasdik;
    // Zero stands for a period without a ceiling, not for a ceiling of nothing.
    uint64_t limit;
    // The first is the cash amount that needs a report, the second the part of it above the
    // ceiling.
    std::string belge, asan;
    std::size_t not_adedi;
  };
  // Group B alone, above the cash limit: the whole share needs a report.
  const Durum durumlar[] = {
      {"2022 sonu limit yok", "2022-12-31", "2000000.00", false, 0, "2000000.00", "0.00", 0},
      {"limit tam", "2023-01-31", "1300000.00", false, 1300000, "1300000.00", "0.00", 0},
      {"bir kuruş üstü", "2023-01-31", "1300000.01", false, 1300000, "1300000.01", "0.01", 1},
      {"tam tasdikle limit aranmaz", "2023-06-30", "2000000.00", true, 1300000, "2000000.00", "0.00", 0},
  };
  // A limit of 0 must not turn 2000000 into excess. The ceiling is inclusive: 1300000.00 leaves no
  // excess, and one kuruş more gives 0.01 and one note. With a contract the ceiling is still
  // reported but neither excess nor note follows.
  for (const auto& d : durumlar) {
    auto u = iade_usulu_belirle(d.donem_sonu, kodlar({{"601", "1"}}), D(d.iade), "NAKDEN", d.tam_tasdik,
                                std::nullopt);
    EXPECT_EQ(u.ymm_limiti, d.limit) << d.ad;
    EXPECT_EQ(u.belge_gerektiren.metin(), d.belge) << d.ad;
    EXPECT_EQ(u.ymm_asan.metin(), d.asan) << d.ad;
    EXPECT_EQ(u.notlar.size(), d.not_adedi) << d.ad;
  }
  auto u = iade_usulu_belirle("2023-01-31", kodlar({{"601", "1"}}), D("1300000.01"), "NAKDEN", false, std::nullopt);
  EXPECT_EQ(u.notlar[0],
            "YMM raporu limiti aşılıyor: belge gerektiren iade 1.300.000,01 TL, tam tasdik sözleşmesi olmadığından "
            "YMM raporuyla en fazla 1.300.000,00 TL alınabilir; kalan 0,01 TL için YMM raporu KULLANILAMAZ: bu "
            "kısım MAHSUBEN (tutar sınırı ve YMM/VİR/teminat şartı yok) alınabilir veya nakden için vergi inceleme "
            "raporu (VİR) sonucuna göre (teminat verilirse teminat VİR ile çözülür) iade edilir.");
  // Before 01.04.2023 the contract gives group A no YMM report, but the
  // limit still does not apply to a company with a contract.
  auto once = iade_usulu_belirle("2023-03-31", kodlar({{"603", "1"}}), D("2000000"), "NAKDEN", true, std::nullopt);
  // Exactly one note: the one about the unavailable option. A second one would mean the ceiling
  // was applied to the 2000000 despite the contract.
  ASSERT_EQ(once.notlar.size(), 1u);
  EXPECT_EQ(once.notlar[0],
            "Tam tasdik ile YMM raporu seçeneği 01.04.2023'te eklendi; bu dönemde Grup A için YMM raporu "
            "kullanılamaz.");
  EXPECT_EQ(once.gruplar[0].sonuc_kodu, "TEMINAT_VIR");
  EXPECT_EQ(once.ymm_limiti, 1300000u);
  // Group A's 2000000 stays out of this total although its result is TEMINAT_VIR, so there is
  // nothing to measure against the ceiling.
  EXPECT_EQ(once.belge_gerektiren.metin(), "0.00");
  EXPECT_EQ(once.ymm_asan.metin(), "0.00");
}

TEST(IadeUsuluMetni, MahsubenEskiDonem) {
  auto s = iade_usulu_metni("2022-06-30", kodlar({{"601", "500"}}), D("500"), "MAHSUBEN", false, std::nullopt);
  // Set-off only yields the header, the set-off line and the general line; the cash, group and
  // ceiling lines are left out.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0],
            "İADE USULÜ (KDV GUT I/C-2.1.5.2) — dönem sonu 30.06.2022 | toplam iade: 500,00 TL | tam tasdik "
            "sözleşmesi: YOK");
  // rfind with start position 0 can only match at the beginning, so this is a prefix test and the
  // rest of the line is not pinned.
  EXPECT_EQ(s[1].rfind("• MAHSUBEN iade (500,00 TL): TL sınırı yoktur.", 0), 0u);
  EXPECT_EQ(s[2].rfind("• Genel: iade her vergilendirme dönemi için ayrı talep edilir;", 0), 0u);
}

TEST(IadeUsuluMetni, NakdenKodsuz) {
  auto s = iade_usulu_metni("2024-03-31", {}, D("0"), "NAKDEN", false, std::nullopt);
  // Cash only has no set-off line, so the cash line moves up to index 1. The last of the six lines
  // is not checked here.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[1],
            "• NAKDEN iade (0,00 TL) — işlemin dönemindeki sınır: 10.000,00 TL (5.000 TL → 10.000 TL: 01.05.2022; "
            "10.000 TL → 50.000 TL: RG 31.10.2024). Mahsup edilen kısım sınır hesabına katılmaz; toplam iade "
            "tevkifat tutarlarına orantılı dağıtılarak kod gruplarına göre değerlendirilmiştir.");
  // With no codes a placeholder takes the place of the group lines, and the result line still
  // follows it.
  EXPECT_EQ(s[2], "   - Tevkifatlı satış kodu bulunamadığından grup belirlenemedi.");
  EXPECT_EQ(s[3], "   => SONUÇ: ek belge (VİR/YMM/teminat) gerekmez.");
  EXPECT_EQ(s[4],
            "• YMM RAPORU LİMİTİ: 1.300.000,00 TL (tevkifat iadesinde mal ihracı limitleri geçerli; 46 Sıra No.lu "
            "SMMM-YMM Tebliği). Belge gerektiren nakden iade: 0,00 TL. Limit aşılmıyor.");
}

TEST(IadeUsuluMetni, IkisiBirdenGrupSatirlariVeNot) {
  auto s = iade_usulu_metni("2025-03-31", kodlar({{"602", "300"}, {"601", "100"}, {"617", "0"}}), D("400"),
                            "MAHSUBEN VE NAKDEN", false, std::nullopt);
  // Nine lines: header, set-off, cash, two groups, result, ceiling, one note and the general line.
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[0],
            "İADE USULÜ (KDV GUT I/C-2.1.5.2) — dönem sonu 31.03.2025 | toplam iade: 400,00 TL | tam tasdik "
            "sözleşmesi: YOK");
  EXPECT_EQ(s[1].rfind("• MAHSUBEN iade (0,00 TL)", 0), 0u);
  EXPECT_EQ(s[2].rfind("• NAKDEN iade (400,00 TL) — işlemin dönemindeki sınır: 50.000,00 TL", 0), 0u);
  // 617 has a zero amount and is still listed, but adds nothing to the ratio: 100 / 400 gives
  // 25,0.
  EXPECT_EQ(s[3],
            "   - Grup B [601 (100,00 TL), 617 (0,00 TL)] pay %25,0: Nakden payı 100,00 TL, sınırın (50.000,00 TL) "
            "altında: teminat/VİR/YMM raporu aranmadan iade; ek belge gerekmez.");
  EXPECT_EQ(s[4],
            "   - Grup A [602 (300,00 TL)] pay %75,0: Nakden payı 300,00 TL: tutara bakılmaksızın münhasıran "
            "teminat ve/veya VİR gerekir. Tam tasdik sözleşmesi olmadığından YMM raporu KULLANILAMAZ.");
  // One group that needs a document is enough to change the overall result, even though group B
  // needs none.
  EXPECT_EQ(s[5], "   => SONUÇ: nakden iade için teminat/VİR/YMM raporu da gerekebilir (yukarıya bakın).");
  EXPECT_EQ(s[6].rfind("• YMM RAPORU LİMİTİ: 1.300.000,00 TL", 0), 0u);
  EXPECT_EQ(s[7],
            "   ! Mahsup tutarı girilmediği için en kötü durum esas alındı: iadenin tamamı nakden istenmiş sayıldı.");
  EXPECT_EQ(s[8].rfind("• Genel:", 0), 0u);
}

TEST(IadeUsuluMetni, YuzdeYarimCiftVeTamTasdikSatiri) {
  auto s = iade_usulu_metni("2023-02-28", kodlar({{"601", "1"}, {"603", "2"}}), D("3000"), "NAKDEN", true,
                            std::nullopt);
  // 1/3 = 33.33...%, 2/3 = 66.66...%
  EXPECT_NE(s[2].find("] pay %33,3: "), std::string::npos) << s[2];
  // Percentages are shown with one decimal and a comma; 66.66... rounds up, so the two figures
  // still add up to 100.
  EXPECT_NE(s[3].find("] pay %66,7: "), std::string::npos) << s[3];
  // Compares only the end of the line. Lengths are in bytes on both sides, so the multi-byte
  // letters do not upset the cut.
  EXPECT_EQ(s[5].substr(s[5].size() - std::string("Tam tasdik sözleşmesi VAR: limit aranmaz.").size()),
            "Tam tasdik sözleşmesi VAR: limit aranmaz.");
  EXPECT_EQ(s[6].rfind("   ! Tam tasdik ile YMM raporu seçeneği 01.04.2023'te eklendi", 0), 0u);
  EXPECT_NE(s[0].find("tam tasdik sözleşmesi: VAR"), std::string::npos);

  // 0.125 and 0.875 of the codes: 12.5 % exactly; halves go to even.
  auto y = iade_usulu_metni("2025-06-30", kodlar({{"601", "0.0125"}, {"603", "0.9875"}}), D("100"), "NAKDEN",
                            false, std::nullopt);
  // The code amounts add up to 1, so the ratios are 1.25 % and 98.75 %. Both are exact halves at
  // one decimal and go to the even digit, 1,2 and 98,8; rounding away from zero would print 1,3.
  // Percentages thus round differently from the money amounts.
  EXPECT_NE(y[2].find("] pay %1,2: "), std::string::npos) << y[2];
  EXPECT_NE(y[3].find("] pay %98,8: "), std::string::npos) << y[3];

  auto asan = iade_usulu_metni("2024-06-30", kodlar({{"601", "1"}}), D("1300000.01"), "NAKDEN", false,
                               std::nullopt);
  // With a single group the ceiling line is at index 4. The excess is 1300000.01 - 1300000 = 0.01.
  EXPECT_NE(asan[4].find("Tam tasdik YOK: limit aşılıyor; aşan 0,01 TL mahsuben (belgesiz) veya nakden VİR (veya "
                         "teminat→VİR) ile alınır, YMM raporu bu kısım için kullanılamaz."),
            std::string::npos)
      << asan[4];
}
