// Declarations: recognition, the KDV-2 and KDV-1 readers on synthetic forms,
// the folder read and the choice of one declaration per period.
#include "beyanname.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "beyanname_pdf.hpp"
#include "pdf_metin.hpp"

using namespace motor;
namespace fs = std::filesystem;

namespace {

// Amounts are compared as text with their decimals. The overload for optional amounts prints
// "<yok>", which keeps an amount that was not found apart from one that reads 0.00.
std::string tl(const Ondalik& d) { return d.metin(); }
std::string tl(const std::optional<Ondalik>& d) { return d ? d->metin() : "<yok>"; }

// Reads the fixture byte for byte, keeping the form feeds that separate its pages. A file that
// cannot be opened gives an empty text, which is recognised as neither kind, so the caller's
// ASSERT_TRUE reports it.
std::string veri_metni(const std::string& ad) {
  std::ifstream f(std::string(ORVANTA_TEST_VERI) + "/beyanname/" + ad, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A folder of its own for each test, emptied first.
fs::path klasor(const std::string& ad) {
  // Placed in the directory of the other temporary files, where a finished PDF can be moved in by
  // a rename. Clearing it first keeps files of an earlier run out of the folder reads.
  fs::path k = fs::path(pdf_yardimci::gecici_yol("klasor")).parent_path() / ("beyanname_" + ad);
  fs::remove_all(k);
  fs::create_directories(k);
  return k;
}

// Writes the PDF under form_pdf's default name and then moves it into the folder as `ad`. Moving
// frees the default name for the next call, and no stray copy stays behind.
void pdf_koy(const fs::path& k, const std::string& ad, const std::vector<std::vector<std::string>>& sayfalar) {
  fs::rename(beyanname_pdf::form_pdf(sayfalar), k / ad);
}

// ---- The synthetic KDV-2 -----------------------------------------------------

const std::vector<std::vector<std::string>> kKdv2Sayfalari = {
    {
        "KATMA DEĞER VERGİSİ BEYANNAMESİ",
        "(Vergi Sorumluları İçin)",
        "Kodu\t1015B",
        "Dönem Tipi\tAylık",
        "2025\tMart",
        "Vergi Dairesi\tKOCAELİ",
        "MATRAH VE VERGİ",
        "Matrah\tOran\tTevkifat Oranı\tVergi\tİşlem Türü",
        "10.000,00\t20\t5/10\t1.000,00\tYapım işleri ile bu işlerle birlikte ifa edilen",
        "mühendislik-mimarlık ve etüt-proje hizmetleri\t[KDVGUT-(I/C-2.1.3.2.1)]",
        "5.000,00\t20\t9/10\t900,00\tTemizlik, çevre ve bahçe bakım hizmetleri\t[KDVGUT-(I/C-2.1.3.4.3)]",
    },
    {
        "VERGİ KESİNTİSİ YAPILANLAR",
        "Vergi\tAdı Soyadı / Unvanı\tVKN\tMatrah",
        "1.000,00|601\tABC YAPI İNŞAAT\tLİMİTED ŞİRKETİ\t1234567890\t10.000,00",
        "900,00|624\tTEMİZ HİZMET A.Ş.\t98765432109\t5.000,00",
        "Genel TOPLAM\t15.000,00\t1.900,00",
        "Onay Zamanı :\t26.04.2025 - 10:00:00",
    },
};

TEST(Kdv2, SentetikPdfOkunur) {
  std::string yol = beyanname_pdf::form_pdf(kKdv2Sayfalari, "kdv2_mart.pdf");
  // The layout gives the text the readers expect: cells apart read with one
  // blank, glued cells without one.
  auto sayfalar = pdf_sayfalari(yol);
  // A form whose text does not come out as laid out would make the reader checks below
  // meaningless, so the page text is compared first.
  ASSERT_TRUE(sayfalar.ok()) << sayfalar.hata();
  ASSERT_EQ(sayfalar->size(), 2u);
  EXPECT_EQ((*sayfalar)[0], beyanname_pdf::duz_metin(kKdv2Sayfalari[0]));
  EXPECT_EQ((*sayfalar)[1], beyanname_pdf::duz_metin(kKdv2Sayfalari[1]));

  auto b = beyanname_oku(yol);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tur, "KDV2");
  // The record keeps the file name without its folder.
  EXPECT_EQ(b->dosya_yolu, fs::path(yol).filename().string());
  EXPECT_EQ(b->sayfa_sayisi, 2u);
  // The pages are joined with one line break, so a pattern can run over a page boundary.
  EXPECT_EQ(b->metin, (*sayfalar)[0] + "\n" + (*sayfalar)[1]);
  EXPECT_EQ(b->yil, 2025);
  EXPECT_EQ(b->ay, 3);
  ASSERT_TRUE(b->onay_zamani);
  // Year, month, day, hour, minute, second: the printed day-first date is turned round, which lets
  // two times be compared field by field.
  EXPECT_EQ(*b->onay_zamani, (OnayZamani{2025, 4, 26, 10, 0, 0}));
  EXPECT_EQ(b->duzeltme_nedeni, "");
  // The message is built when the check fails, so the first warning is not read from an empty
  // list.
  EXPECT_TRUE(b->uyarilar.empty()) << b->uyarilar[0];

  ASSERT_EQ(b->tevkifat_satirlari.size(), 2u);
  const TevkifatSatiri& t = b->tevkifat_satirlari[0];
  EXPECT_EQ(tl(t.matrah), "10000.00");
  EXPECT_EQ(t.oran, 20);
  EXPECT_EQ(t.tevkifat_orani, "5/10");
  EXPECT_EQ(tl(t.vergi), "1000.00");
  // The operation text is printed on two lines. They are joined with one blank, and the bracketed
  // reference after them is cut off and kept as the bare section number.
  EXPECT_EQ(t.islem, "Yapım işleri ile bu işlerle birlikte ifa edilen mühendislik-mimarlık ve etüt-proje hizmetleri");
  EXPECT_EQ(t.bolum, "2.1.3.2.1");
  EXPECT_EQ(b->tevkifat_satirlari[1].tevkifat_orani, "9/10");
  EXPECT_EQ(tl(b->tevkifat_satirlari[1].vergi), "900.00");
  EXPECT_EQ(b->tevkifat_satirlari[1].bolum, "2.1.3.4.3");

  ASSERT_EQ(b->kesinti_satirlari.size(), 2u);
  // On the form the tax is glued to the code 601. The code belongs neither to the amount nor to
  // the name, and the two cells of the name are joined.
  EXPECT_EQ(b->kesinti_satirlari[0].unvan, "ABC YAPI İNŞAAT LİMİTED ŞİRKETİ");
  EXPECT_EQ(b->kesinti_satirlari[0].vkn, "1234567890");
  // Named by position, not meaning: the first amount of the row is the tax and the last is the
  // base. The grand total line has them the other way round, base first.
  EXPECT_EQ(tl(b->kesinti_satirlari[0].ilk_tutar), "1000.00");
  EXPECT_EQ(tl(b->kesinti_satirlari[0].son_tutar), "10000.00");
  EXPECT_EQ(b->kesinti_satirlari[1].vkn, "98765432109");
  EXPECT_EQ(tl(b->genel_toplam_ilk), "15000.00");
  // 1.000,00 + 900,00 = 1.900,00, the sum of the rows' first amounts, which is why no warning was
  // expected above.
  EXPECT_EQ(tl(b->genel_toplam_ikinci), "1900.00");

  // Fields of the other kind stay fresh.
  EXPECT_TRUE(b->oran_satirlari.empty());
  // Absent, not zero: a KDV-2 record has to stay distinguishable from a KDV-1 record whose totals
  // are 0.00.
  EXPECT_FALSE(b->toplam_kdv);
  EXPECT_FALSE(b->matrah_toplami);
}

TEST(Kdv2, MetinFiksturu) {
  // Year and month on two lines, a correction reason, the approval time of
  // the last second of a year, and a grand total 0.01 off the rows.
  std::string m = veri_metni("kdv2_2025_02.txt");
  // The fixture has two pages, divided by one form feed, which belongs to neither of them.
  std::vector<std::string> sayfalar = {m.substr(0, m.find('\f')), m.substr(m.find('\f') + 1)};
  auto b = beyanname_ayristir("kdv2_2025_02.txt", sayfalar);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tur, "KDV2");
  EXPECT_EQ(b->yil, 2025);
  EXPECT_EQ(b->ay, 2);
  EXPECT_EQ(b->sayfa_sayisi, 2u);
  EXPECT_EQ(*b->onay_zamani, (OnayZamani{2024, 12, 31, 23, 59, 7}));
  EXPECT_EQ(b->duzeltme_nedeni, "Eksik beyan");
  ASSERT_EQ(b->kesinti_satirlari.size(), 1u);
  EXPECT_EQ(b->kesinti_satirlari[0].unvan, "ABC YAPI İNŞAAT");
  // A difference of 0.01 is already enough for the warning, though the rows are kept as they were
  // read.
  EXPECT_EQ(b->uyarilar,
            std::vector<std::string>{
                "Kesinti satırları toplamı genel toplamla uyuşmuyor (satır ayrıştırması eksik olabilir)."});
}

TEST(Kdv2, Uyarilar) {
  // The building blocks of the cases: the phrase that makes the text a KDV-2, a readable period,
  // and two rows whose first amounts add up to 1.500,00.
  const std::string bas = "Vergi Sorumluları İçin\n";
  const std::string donem = "2025 Nisan Vergi Dairesi X\n";
  const std::string satir = "1.000,00 ABC LTD 1234567890 10.000,00\n500,00 DEF AŞ 1234567891 5.000,00\n";
  struct D {
    std::string metin;
    // The expected warnings, in order. The sum of the rows is compared with the second amount of
    // the grand total, so 1.500,01 warns. With no total or with no rows there is nothing to
    // compare and no warning. An unreadable period is reported before the total, and the unknown
    // month "Mars" counts as unreadable.
    std::vector<std::string> uyarilar;
  } durumlar[] = {
      {bas + donem + satir + "Genel TOPLAM 15.000,00 1.500,00", {}},
      {bas + donem + satir + "Genel TOPLAM 15.000,00 1.500,01",
       {"Kesinti satırları toplamı genel toplamla uyuşmuyor (satır ayrıştırması eksik olabilir)."}},
      {bas + donem + satir, {}},
      {bas + donem + "Genel TOPLAM 15.000,00 1.500,01", {}},
      {bas + satir + "Genel TOPLAM 15.000,00 1,00",
       {"Dönem (yıl/ay) okunamadı.",
        "Kesinti satırları toplamı genel toplamla uyuşmuyor (satır ayrıştırması eksik olabilir)."}},
      {bas + "2025 Mars Vergi Dairesi X", {"Dönem (yıl/ay) okunamadı."}},
  };
  for (const D& d : durumlar) {
    auto b = beyanname_ayristir("x.pdf", {d.metin});
    ASSERT_TRUE(b) << d.metin;
    EXPECT_EQ(b->uyarilar, d.uyarilar) << d.metin;
  }
}

// Every field a reader fills, except the text itself, the name and the page count.
std::string ozet(const Beyanname& b) {
  // Flattens a record into lines of text, so two records can be compared at once and a failure
  // shows the differing line. Each row begins with the name of its list, which keeps rows of
  // different lists from being mistaken for one another.
  std::ostringstream o;
  o << b.tur << " " << b.yil << "-" << b.ay << " neden=" << b.duzeltme_nedeni;
  if (b.onay_zamani)
    for (int64_t n : *b.onay_zamani) o << " " << n;
  for (const auto& u : b.uyarilar) o << "\nuyari " << u;
  for (const auto& r : b.oran_satirlari) o << "\noran " << r.oran << " " << tl(r.matrah) << " " << tl(r.vergi);
  for (const auto& r : b.alis_satirlari) o << "\nalis " << r.oran << " " << tl(r.matrah) << " " << tl(r.vergi);
  for (const auto& r : b.tevkifat_satirlari)
    o << "\ntevkifat " << tl(r.matrah) << " " << r.oran << " " << r.tevkifat_orani << " " << tl(r.vergi) << " "
      << r.islem << " " << r.bolum;
  for (const auto& r : b.ek_fatura_satirlari)
    o << "\nek " << r.vkn << " " << r.unvan << " " << r.tarih << " " << r.fatura_no << " " << r.kod << " "
      << tl(r.matrah) << " " << r.oran << " " << tl(r.kdv) << " " << r.tevkifat_orani << " " << tl(r.tevkifat);
  for (const auto& [a, c] : b.iade_satirlari) o << "\niade " << tl(a) << " " << tl(c);
  for (const auto& t : b.tecil_tutarlari) o << "\ntecil " << tl(t);
  for (const auto& r : b.kesinti_satirlari)
    o << "\nkesinti " << r.unvan << " " << r.vkn << " " << tl(r.ilk_tutar) << " " << tl(r.son_tutar);
  // The ten optional totals in a fixed order. An absent one still prints its "<yok>" line, so a
  // value that landed in the wrong field cannot pass unseen.
  for (const auto* t :
       {&b.matrah_toplami, &b.toplam_kdv, &b.toplam_kdv_ikinci, &b.toplam_kdv_ucuncu, &b.devreden, &b.satis_iade_kdv,
        &b.yurtici_alim_kdv, &b.indirimler_toplami, &b.genel_toplam_ilk, &b.genel_toplam_ikinci})
    o << "\n" << tl(*t);
  return o.str();
}

TEST(Beyanname, GercekAracinBaskisiMetinleAyniOkunur) {
  // The text fixtures printed by Chromium (uret.sh): the readers get the same
  // record from the print-out as from the text.
  for (const char* ad : {"kdv1_2025_03", "kdv2_2025_02", "kdv2_2025_06_duzeltme", "kdv1_2025_04_sarili"}) {
    std::string m = veri_metni(std::string(ad) + ".txt");
    std::vector<std::string> sayfalar;
    std::size_t bas = 0;
    // Cuts the text at each form feed. The piece after the last one is added below the loop, so
    // two form feeds give three pages and a text without any gives one.
    for (std::size_t k; (k = m.find('\f', bas)) != std::string::npos; bas = k + 1)
      sayfalar.push_back(m.substr(bas, k - bas));
    sayfalar.push_back(m.substr(bas));
    auto metinden = beyanname_ayristir(std::string(ad) + ".pdf", sayfalar);
    auto pdften = beyanname_oku(std::string(ORVANTA_TEST_VERI) + "/beyanname/" + ad + ".pdf");
    ASSERT_TRUE(metinden) << ad;
    ASSERT_TRUE(pdften) << ad;
    EXPECT_EQ(pdften->dosya_yolu, std::string(ad) + ".pdf");
    // The print-out must have as many pages as the text has pieces; otherwise the two records
    // would compare different page divisions.
    EXPECT_EQ(pdften->sayfa_sayisi, sayfalar.size()) << ad;
    EXPECT_EQ(ozet(*pdften), ozet(*metinden)) << ad;
  }
}

// ---- Recognition and the shared readers ----------------------------------------

TEST(Beyanname, TurTanima) {
  // The KDV-2 phrase wins when both phrases occur. The form code may have a blank or a line break
  // before its letter, but must stand alone: a digit before it or a letter after it rules it out.
  // Case matters, and an accrual slip is neither kind.
  struct D {
    std::string metin;
    const char* tur;  // nullptr: neither
  } durumlar[] = {
      {"Vergi Sorumluları İçin", "KDV2"},
      {"Gerçek Usulde ... Vergi Sorumluları İçin", "KDV2"},
      {"Kodu 1015B", "KDV2"},
      {"Kodu 1015 B sayfa", "KDV2"},
      {"Kodu 1015\nB", "KDV2"},
      {"Kodu 21015B", nullptr},
      {"Kodu 1015BX", nullptr},
      {"vergi sorumluları için", nullptr},
      {"Gerçek Usulde", "KDV1"},
      {"1015A", "KDV1"},
      {"1015 A", "KDV1"},
      {"1015AB", nullptr},
      {"TAHAKKUK FİŞİ Tahakkuk Fiş No: 1", nullptr},
      {"", nullptr},
  };
  for (const D& d : durumlar) {
    auto b = beyanname_ayristir("x.pdf", {d.metin});
    // Fatal in the other branch, since the record is dereferenced there.
    if (!d.tur) {
      EXPECT_FALSE(b) << d.metin;
    } else {
      ASSERT_TRUE(b) << d.metin;
      EXPECT_EQ(b->tur, d.tur) << d.metin;
    }
  }
}

TEST(Beyanname, OkunamayanDosyaVeAdsizYol) {
  // An unreadable or missing file gives no record; the caller gets neither an exception nor a
  // half-filled one.
  EXPECT_FALSE(beyanname_oku(std::string(ORVANTA_TEST_VERI) + "/pdf/pdf-degil.pdf"));
  EXPECT_FALSE(beyanname_oku("/yok/boyle/bir/dosya.pdf"));
  std::string yol = beyanname_pdf::form_pdf(kKdv2Sayfalari);
  EXPECT_TRUE(beyanname_oku(yol));
  // A path ending in ".." has no file name to put in the record, and neither has the root, so both
  // give nothing even though the part before ".." was just read.
  EXPECT_FALSE(beyanname_oku(yol + "/.."));
  EXPECT_FALSE(beyanname_oku("/"));
  // A PDF whose pages give no text is of neither kind.
  EXPECT_FALSE(beyanname_oku(beyanname_pdf::form_pdf({{}})));
}

TEST(Beyanname, DonemOnayDuzeltme) {
  // Texts given straight to the shared reader, without a form kind. A year and month of 0 mean
  // that no period was found.
  struct D {
    std::string metin;
    int64_t yil, ay;
    std::optional<OnayZamani> onay;
    std::string neden;
  } durumlar[] = {
      {"2025 Mart Vergi Dairesi", 2025, 3, std::nullopt, ""},
      {"2024\nAralık\nVergi Dairesi", 2024, 12, std::nullopt, ""},
      {"Yıl Ay 2025 Ağustos", 2025, 8, std::nullopt, ""},
      {"Yıl\nAy\n2023 Şubat", 2023, 2, std::nullopt, ""},
      // The tax-office form wins over the year-month heading.
      {"Yıl Ay 2024 Ocak 2025 Mayıs Vergi Dairesi", 2025, 5, std::nullopt, ""},
      // Month names in any case, the dotted and dotless i alike; the labels
      // around them keep their case.
      {"2025 mart Vergi Dairesi", 2025, 3, std::nullopt, ""},
      {"2025 HAZİRAN Vergi Dairesi", 2025, 6, std::nullopt, ""},
      {"2025 HAZIRAN Vergi Dairesi", 2025, 6, std::nullopt, ""},
      {"2025 NİSAN Vergi Dairesi", 2025, 4, std::nullopt, ""},
      {"2025 NISAN Vergi Dairesi", 2025, 4, std::nullopt, ""},
      {"Yıl Ay 2025 ŞUBAT", 2025, 2, std::nullopt, ""},
      {"Yıl Ay 2025 AĞUSTOS", 2025, 8, std::nullopt, ""},
      {"Yıl Ay 2025 ARALİK", 2025, 12, std::nullopt, ""},
      {"2025 MART VERGİ DAİRESİ", 0, 0, std::nullopt, ""},
      {"YIL AY 2025 MART", 0, 0, std::nullopt, ""},
      {"Onay Zamanı: 01.02.2025-03:04:05", 0, 0, OnayZamani{2025, 2, 1, 3, 4, 5}, ""},
      // One-digit day, month and hour.
      {"Onay Zamanı : 3.7.2025 - 9:05:00", 0, 0, OnayZamani{2025, 7, 3, 9, 5, 0}, ""},
      {"Onay Zamanı : 3.07.2025 - 14:05:00", 0, 0, OnayZamani{2025, 7, 3, 14, 5, 0}, ""},
      {"Onay Zamanı : 03.07.2025 - 9:5:00", 0, 0, std::nullopt, ""},
      {"Onay Zamanı :\n99.99.2025 - 99:99:99", 0, 0, OnayZamani{2025, 99, 99, 99, 99, 99}, ""},
      {"Onay Zamanı : 01.02.2025 03:04:05", 0, 0, std::nullopt, ""},
      {"Düzeltme Nedeni :   ", 0, 0, std::nullopt, "(belirtilmemiş)"},
      {"Düzeltme Nedeni:\nSonraki satır\nbaşka", 0, 0, std::nullopt, "Sonraki satır"},
      {"Düzeltme Nedeni : Matrah farkı \nX", 0, 0, std::nullopt, "Matrah farkı"},
  };
  for (const D& d : durumlar) {
    // A fresh record for each case, because the reader leaves a field alone when it finds nothing;
    // a shared one would carry values over.
    Beyanname b;
    donem_onay_duzeltme_oku(b, d.metin);
    EXPECT_EQ(b.yil, d.yil) << d.metin;
    EXPECT_EQ(b.ay, d.ay) << d.metin;
    // The time is taken as printed, without a range check: 99.99.2025 - 99:99:99 is kept as it
    // stands. The day, month and hour may have one digit but the minute needs two, and the dash
    // between date and time is required.
    EXPECT_EQ(b.onay_zamani, d.onay) << d.metin;
    // The reason is one line, taken from the next line if the label's own is empty, with blanks at
    // its end cut off. A label with nothing after it gives "(belirtilmemiş)", so a correction
    // without a reason still differs from no correction.
    EXPECT_EQ(b.duzeltme_nedeni, d.neden) << d.metin;
  }
  // Nothing found leaves what was there.
  Beyanname b;
  // Values set beforehand must survive a text that holds no period and no correction label.
  b.yil = 2020;
  b.ay = 7;
  b.duzeltme_nedeni = "önceki";
  donem_onay_duzeltme_oku(b, "boş");
  EXPECT_EQ(b.yil, 2020);
  EXPECT_EQ(b.ay, 7);
  EXPECT_EQ(b.duzeltme_nedeni, "önceki");
}

TEST(Beyanname, TutarVeKaliplar) {
  // Points are dropped and the comma is the decimal mark. Text that does not read, including
  // digits of another script, gives 0.00. Halves round away from zero, so 0,005 gives 0.01.
  // Rounding is a single step: taking 97.598,694999... to three decimals first would give ,695 and
  // then ,70 instead of ,69.
  struct D {
    const char* metin;
    const char* tutar;
  } tutarlar[] = {
      {"1.234.567,89", "1234567.89"},
      {"", "0.00"},
      {"12,5", "12.50"},
      {"0,005", "0.01"},
      {"abc", "0.00"},
      {"1,2,3", "0.00"},
      {"٣,00", "0.00"},
      {"97.598,694999999999999999999999", "97598.69"},
      {"-380.569.035,204999999999999999999999", "-380569035.20"},
  };
  for (const D& d : tutarlar) EXPECT_EQ(tl(beyan_tutari(d.metin)), d.tutar) << d.metin;

  // The names in braces are replaced by shared pattern pieces when the expression is compiled.
  // Anchoring the piece here shows exactly which texts it takes.
  Duzenli num = ifade_derle("^(?:{NUM})$");
  // Thousands points are optional, but where they stand each group has three digits, and the two
  // decimals after the comma are required. Hence "1234,56" fits and "1.23,45" does not.
  for (const char* s : {"1,00", "1.234,56", "1234,56", "12.345.678,90"}) EXPECT_TRUE(num.bulunur(s)) << s;
  for (const char* s : {"1,5", "1.23,45", "1,234", "12.34"}) EXPECT_FALSE(num.bulunur(s)) << s;

  Duzenli bolum = ifade_derle("{BOLUM}");
  struct B {
    const char* metin;
    const char* no;  // nullptr: no match
  } bolumler[] = {
      {"[KDVGUT-(I/C-2.1.3.2.1)]", "2.1.3.2.1"},
      {"[(1/C - 2.1.3.4.3))]", "2.1.3.4.3"},
      {"[KDVGUT-( I/C-2.1.3.3.6 )]", "2.1.3.3.6"},
      {"[I/C-2.1.3.2.1]", nullptr},
      {"[II/C-2.1)]", nullptr},
  };
  for (const B& b : bolumler) {
    auto e = bolum.ara(b.metin);
    if (!b.no) {
      EXPECT_FALSE(e) << b.metin;
    } else {
      ASSERT_TRUE(e) << b.metin;
      EXPECT_EQ(e->grup_ya_da_bos(1), b.no) << b.metin;
    }
  }
  EXPECT_TRUE(ifade_derle("^(?:{AY_ALT})$").bulunur("Ağustos"));
  EXPECT_EQ(ilk_grup("a(.)c", "x\nabc"), "b");
  EXPECT_EQ(ilk_grup("a(.)c", "a\nc"), "\n");  // "(?s)" is put in front
  // A group that took no part in the match gives nothing, the same as no match at all, so the
  // caller cannot mistake it for an empty text.
  EXPECT_EQ(ilk_grup("a(x)?c", "ac"), std::nullopt);
  EXPECT_EQ(ilk_grup("a(x)c", "ac"), std::nullopt);
}

TEST(Beyanname, TevkifatSatirlari) {
  // KDV-1 prints the rate glued to the tax; the operation text runs across
  // lines up to the nearest section reference.
  auto k1 = tevkifat_satirlari_oku(
      "1.000,00 7/10 60,0020 Bakım\n  onarım [KDVGUT-(I/C-2.1.3.4.4)] 2.000,00 4/10 240,0020 Diğer [I/C-2.1.3.4.9)]",
      TevkifatSutunlari::KDV1);
  // In "60,0020" the amount ends after its two decimals, and the remaining 20 is the rate.
  ASSERT_EQ(k1.size(), 2u);
  EXPECT_EQ(tl(k1[0].matrah), "1000.00");
  EXPECT_EQ(k1[0].tevkifat_orani, "7/10");
  EXPECT_EQ(tl(k1[0].vergi), "60.00");
  EXPECT_EQ(k1[0].oran, 20);
  // The line break and the indentation inside the operation text shrink to one blank.
  EXPECT_EQ(k1[0].islem, "Bakım onarım");
  EXPECT_EQ(k1[0].bolum, "2.1.3.4.4");
  // The first row's text stopped at its own reference; had it run on to the last one, it would
  // have swallowed this row.
  EXPECT_EQ(k1[1].bolum, "2.1.3.4.9");
  // The same row in the KDV-2 column order is not a KDV-1 row, and back.
  EXPECT_TRUE(
      tevkifat_satirlari_oku("1.000,00 20 7/10 140,00 Bakım [I/C-2.1.3.4.4)]", TevkifatSutunlari::KDV1).empty());
  EXPECT_TRUE(tevkifat_satirlari_oku("1.000,00 7/10 60,0020 Bakım [I/C-2.1.3.4.4)]", TevkifatSutunlari::KDV2).empty());
  auto k2 = tevkifat_satirlari_oku("1.000,00 20 7/10 140,00 Bakım [I/C-2.1.3.4.4)]", TevkifatSutunlari::KDV2);
  // In the KDV-2 order the rate stands before the withholding fraction and the tax after it, with
  // blanks between. The order is given by the caller, because a row alone does not say which form
  // it is from.
  ASSERT_EQ(k2.size(), 1u);
  EXPECT_EQ(k2[0].oran, 20);
  EXPECT_EQ(tl(k2[0].vergi), "140.00");
  // Copies share nothing.
  auto kopya = tevkifat_satirlarini_kopyala(k2);
  // Changing the copy's text must not show in the list it was made from.
  kopya[0].islem = "değişti";
  EXPECT_EQ(k2[0].islem, "Bakım");
}

// ---- KDV-1 -------------------------------------------------------------------

TEST(Kdv1, MetinFiksturu) {
  // The whole text goes in as a single page.
  auto b = beyanname_ayristir("kdv1_2025_03.txt", {veri_metni("kdv1_2025_03.txt")});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tur, "KDV1");
  EXPECT_EQ(b->yil, 2025);
  EXPECT_EQ(b->ay, 3);
  EXPECT_EQ(*b->onay_zamani, (OnayZamani{2025, 4, 21, 14, 5, 33}));
  EXPECT_TRUE(b->uyarilar.empty());

  // Sales rows: tax first, glued to the base or apart.
  ASSERT_EQ(b->oran_satirlari.size(), 4u);
  // The expected values follow the printed positions: rate, tax, base. 20 percent of 1000.00 is
  // the 200.00 read as tax, so swapped columns would show here.
  EXPECT_EQ(b->oran_satirlari[0].oran, 20);
  EXPECT_EQ(tl(b->oran_satirlari[0].vergi), "200.00");
  EXPECT_EQ(tl(b->oran_satirlari[0].matrah), "1000.00");
  // 12.34 is 1 percent of 1234.00, a pair that shows the cut between two amounts falls after
  // exactly two decimals.
  EXPECT_EQ(tl(b->oran_satirlari[2].vergi), "12.34");
  EXPECT_EQ(tl(b->oran_satirlari[2].matrah), "1234.00");
  EXPECT_EQ(tl(b->oran_satirlari[3].vergi), "5.00");
  EXPECT_EQ(tl(b->oran_satirlari[3].matrah), "25.00");
  EXPECT_EQ(tl(b->matrah_toplami), "17734.00");
  // The label's three amounts go to three separate fields; the second equals the first here
  // because the third is 0.00.
  EXPECT_EQ(tl(b->toplam_kdv), "1362.34");
  EXPECT_EQ(tl(b->toplam_kdv_ikinci), "1362.34");
  EXPECT_EQ(tl(b->toplam_kdv_ucuncu), "0.00");

  ASSERT_EQ(b->tevkifat_satirlari.size(), 2u);
  EXPECT_EQ(b->tevkifat_satirlari[0].oran, 20);
  EXPECT_EQ(tl(b->tevkifat_satirlari[0].vergi), "1000.00");
  EXPECT_EQ(b->tevkifat_satirlari[0].islem,
            "Yapım işleri ile bu işlerle birlikte ifa edilen mühendislik-mimarlık ve etüt-proje hizmetleri");
  EXPECT_EQ(b->tevkifat_satirlari[1].tevkifat_orani, "9/10");

  EXPECT_EQ(tl(b->devreden), "300.00");
  EXPECT_EQ(tl(b->yurtici_alim_kdv), "450.00");
  // 300.00 carried forward + 450.00 of domestic purchases = 750.00, so the three labels are seen
  // not to take each other's amounts.
  EXPECT_EQ(tl(b->indirimler_toplami), "750.00");
  // Read as a zero amount; a missing label would print "<yok>".
  EXPECT_EQ(tl(b->satis_iade_kdv), "0.00");

  // Purchase rows: base first, apart; the glued row is not read.
  ASSERT_EQ(b->alis_satirlari.size(), 2u);
  // Here the base comes first, 2000.00 with a tax of 400.00, the reverse of the sales rows.
  EXPECT_EQ(tl(b->alis_satirlari[0].matrah), "2000.00");
  EXPECT_EQ(tl(b->alis_satirlari[0].vergi), "400.00");
  EXPECT_EQ(b->alis_satirlari[1].oran, 10);
  EXPECT_EQ(tl(b->alis_satirlari[1].vergi), "50.00");

  // Only the first returns line counts.
  ASSERT_EQ(b->iade_satirlari.size(), 1u);
  EXPECT_EQ(tl(b->iade_satirlari[0].first), "20.00");
  EXPECT_EQ(tl(b->iade_satirlari[0].second), "100.00");
  ASSERT_EQ(b->tecil_tutarlari.size(), 2u);
  EXPECT_EQ(tl(b->tecil_tutarlari[0]), "1000.00");
  EXPECT_EQ(tl(b->tecil_tutarlari[1]), "250.00");

  // The annex: a name broken over two lines, series and number apart.
  ASSERT_EQ(b->ek_fatura_satirlari.size(), 2u);
  const EkFaturaSatiri& e = b->ek_fatura_satirlari[0];
  EXPECT_EQ(e.vkn, "1234567890");
  EXPECT_EQ(e.unvan, "ABC YAPI İNŞAAT LİMİTED ŞİRKETİ");
  EXPECT_EQ(e.tarih, "15/03/2025");
  // The two parts of the number, printed apart, are joined without the blank.
  EXPECT_EQ(e.fatura_no, "GIB2025000000123");
  EXPECT_EQ(e.kod, "601");
  EXPECT_EQ(tl(e.matrah), "10000.00");
  EXPECT_EQ(e.oran, 20);
  EXPECT_EQ(tl(e.kdv), "2000.00");
  EXPECT_EQ(e.tevkifat_orani, "5/10");
  // 5/10 of the tax of 2000.00.
  EXPECT_EQ(tl(e.tevkifat), "1000.00");
  // An 11-digit number is accepted in this column beside the 10-digit ones.
  EXPECT_EQ(b->ek_fatura_satirlari[1].vkn, "98765432109");
  EXPECT_EQ(b->ek_fatura_satirlari[1].unvan, "TEMİZ HİZMET A.Ş.");
  EXPECT_EQ(b->ek_fatura_satirlari[1].fatura_no, "EAR2025000000045");

  EXPECT_TRUE(b->kesinti_satirlari.empty());
  EXPECT_FALSE(b->genel_toplam_ikinci);

  // Works on a copy to show that neither its lists nor its text are tied to the original.
  Beyanname kopya = beyanname_kopyala(*b);
  kopya.oran_satirlari.clear();
  kopya.metin += "x";
  EXPECT_EQ(b->oran_satirlari.size(), 4u);
  EXPECT_NE(b->metin, kopya.metin);
}

TEST(Kdv1, EkSatiriBaslikVknsiniAlmaz) {
  // The header carries the taxpayer's own number, and the first annex row
  // has a one-decimal amount, so it does not read: neither may lend its
  // number (or the text after it) to the next row.
  std::string m =
      "Gerçek Usulde\nYıl Ay 2025 Mart\nVergi Kimlik Numarası 5555555555\nOnay Zamanı : 21.04.2025 - 14:05:33\n"
      "EK\n1111111111 BOZUK SATIR 01/03/2025 ABC 1 601 10.000,0 20 2.000,00 5/10 1.000,00\n"
      "1234567890 ABC YAPI\nİNŞAAT 15/03/2025 E-Fatura GIB2025 000000123 601 10.000,00 20 2.000,00 5/10 "
      "1.000,00\n";
  // Called directly, past the recognition of the kind. The row that does not read is dropped
  // whole, and the next one begins at its own number, so its name holds nothing of "BOZUK SATIR".
  Beyanname b = kdv1_ayristir("x.pdf", m, 1);
  ASSERT_EQ(b.ek_fatura_satirlari.size(), 1u);
  EXPECT_EQ(b.ek_fatura_satirlari[0].vkn, "1234567890");
  EXPECT_EQ(b.ek_fatura_satirlari[0].unvan, "ABC YAPI İNŞAAT");
  EXPECT_EQ(b.ek_fatura_satirlari[0].fatura_no, "GIB2025000000123");
  EXPECT_EQ(tl(b.ek_fatura_satirlari[0].tevkifat), "1000.00");
}

// The annex's invoice number column: the e-invoice number (three characters,
// thirteen digits) printed with or without a blank between the two, beside
// the older series-and-number forms; what is neither stays unread.
TEST(Kdv1, EkSatirindakiFaturaNumarasi) {
  // The form as printed in the annex row, and the number expected from it. The two parts are
  // joined without a blank, and a document word such as "E-Fatura" in front is left out.
  const struct {
    const char *yazilan, *okunan;  // nullptr: the row does not read
  } durumlar[] = {
      {"KRY 2025090000001", "KRY2025090000001"},
      {"KRY2025090000001", "KRY2025090000001"},
      {"E2A 2025000000123", "E2A2025000000123"},
      {"E-Fatura KRY 2025090000001", "KRY2025090000001"},
      {"GIB2025 000000123", "GIB2025000000123"},
      {"A12 345", "A12345"},
      {"KRY 20250900000012", nullptr},  // fourteen digits
      {"KR 2025090000001", nullptr},    // two characters
  };
  for (const auto& d : durumlar) {
    // Names the printed form in each failure below, since the cases share the same checks.
    SCOPED_TRACE(d.yazilan);
    // The rest of the row is the same valid text for all cases, so whether it reads depends on the
    // invoice number alone.
    const std::string m = std::string("Gerçek Usulde\nYıl Ay 2025 Eylül\nEK\n1234567890 ABC YAPI İNŞAAT 15/09/2025 ") +
                          d.yazilan + " 601 10.000,00 20 2.000,00 4/10 800,00\n";
    Beyanname b = kdv1_ayristir("x.pdf", m, 1);
    if (!d.okunan) {
      // A bad invoice number drops the whole row; it is not kept with an empty number.
      EXPECT_TRUE(b.ek_fatura_satirlari.empty());
      continue;
    }
    ASSERT_EQ(b.ek_fatura_satirlari.size(), 1u);
    const EkFaturaSatiri& e = b.ek_fatura_satirlari[0];
    EXPECT_EQ(e.fatura_no, d.okunan);
    EXPECT_EQ(e.vkn, "1234567890");
    // The name must end before the date, whichever form of the invoice number follows.
    EXPECT_EQ(e.unvan, "ABC YAPI İNŞAAT");
    EXPECT_EQ(e.kod, "601");
    EXPECT_EQ(tl(e.matrah), "10000.00");
    EXPECT_EQ(e.tevkifat_orani, "4/10");
    // 4/10 of the tax of 2.000,00.
    EXPECT_EQ(tl(e.tevkifat), "800.00");
  }
}

TEST(Kdv1, SariliEtiketlerVeAyriHucreler) {
  // Printed by Chromium with labels wrapped in their cells ("Matrah" /
  // "Toplamı", "E-" / "Fatura"), the sales row and the returns line with
  // their amounts in cells apart, and a month in capitals.
  auto b = beyanname_ayristir("kdv1_2025_04_sarili.txt", {veri_metni("kdv1_2025_04_sarili.txt")});
  // The values below are those of a form with plain labels; a label wrapped in its cell has a line
  // break where the pattern expects a blank.
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tur, "KDV1");
  EXPECT_EQ(b->yil, 2025);
  // April comes from a month name in capitals.
  EXPECT_EQ(b->ay, 4);
  EXPECT_EQ(*b->onay_zamani, (OnayZamani{2025, 5, 6, 8, 15, 0}));
  EXPECT_TRUE(b->uyarilar.empty());
  ASSERT_EQ(b->oran_satirlari.size(), 2u);
  // Tax first also holds when the two amounts are in cells apart, so the blank between them does
  // not change which is which.
  EXPECT_EQ(tl(b->oran_satirlari[0].vergi), "200.00");
  EXPECT_EQ(tl(b->oran_satirlari[0].matrah), "1000.00");
  EXPECT_EQ(tl(b->oran_satirlari[1].vergi), "50.00");
  EXPECT_EQ(tl(b->matrah_toplami), "11500.00");
  EXPECT_EQ(tl(b->toplam_kdv), "250.00");
  EXPECT_EQ(tl(b->toplam_kdv_ikinci), "250.00");
  // The third amount is present and zero, not absent.
  EXPECT_EQ(tl(b->toplam_kdv_ucuncu), "0.00");
  EXPECT_EQ(tl(b->devreden), "300.00");
  EXPECT_EQ(tl(b->yurtici_alim_kdv), "450.00");
  // The sum of the two amounts above, 300.00 + 450.00.
  EXPECT_EQ(tl(b->indirimler_toplami), "750.00");
  ASSERT_EQ(b->alis_satirlari.size(), 1u);
  EXPECT_EQ(tl(b->alis_satirlari[0].matrah), "2000.00");
  ASSERT_EQ(b->iade_satirlari.size(), 1u);
  EXPECT_EQ(tl(b->iade_satirlari[0].first), "20.00");
  EXPECT_EQ(tl(b->iade_satirlari[0].second), "100.00");
  EXPECT_EQ(b->tecil_tutarlari.size(), 1u);
  ASSERT_EQ(b->ek_fatura_satirlari.size(), 2u);
  EXPECT_EQ(b->ek_fatura_satirlari[0].vkn, "1234567890");
  EXPECT_EQ(b->ek_fatura_satirlari[0].unvan, "ABC YAPI İNŞAAT");
  // The document word wrapped after its hyphen must not end up in the number.
  EXPECT_EQ(b->ek_fatura_satirlari[0].fatura_no, "GIB2025000000123");
  EXPECT_EQ(tl(b->ek_fatura_satirlari[0].tevkifat), "1000.00");
  EXPECT_EQ(b->ek_fatura_satirlari[1].vkn, "98765432109");
  EXPECT_EQ(b->ek_fatura_satirlari[1].fatura_no, "EAR2025000000045");
}

TEST(Kdv1, SatirDesenleriSatirSonunuKorur) {
  // A sales row is one line: its two amounts split over two lines are no
  // row. The annex is read from the flat copy, where a document word broken
  // after its hyphen reads whole.
  const std::string m =
      "Gerçek Usulde\nYıl Ay 2025 Ocak\nTEVKİFAT UYGULANMAYAN İŞLEMLER\n20 200,00\n1.000,00\n10\t50,00\t500,00\n"
      "KISMİ TEVKİFAT\n"
      "EK\n1234567890 ABC 15/01/2025 E-\nArşiv Fatura ABC 1 601 10.000,00 20 2.000,00 5/10 1.000,00\n";
  Beyanname b = kdv1_ayristir("x.pdf", m, 1);
  // The row with rate 20 is lost to its line break; the tab-separated row with rate 10 is the one
  // that remains.
  ASSERT_EQ(b.oran_satirlari.size(), 1u);
  EXPECT_EQ(b.oran_satirlari[0].oran, 10);
  // The second amount of "50,00 500,00" is the base.
  EXPECT_EQ(tl(b.oran_satirlari[0].matrah), "500.00");
  ASSERT_EQ(b.ek_fatura_satirlari.size(), 1u);
  // The series "ABC" and the number "1" joined, without the broken "E-Arşiv Fatura" before them.
  EXPECT_EQ(b.ek_fatura_satirlari[0].fatura_no, "ABC1");
}

TEST(Kdv1, BolumSinirlariVeEtiketler) {
  // Makes the period readable, so the cases can expect no warnings at all.
  const std::string bas = "Gerçek Usulde\nYıl Ay 2025 Ocak\n";
  // The text after the heading, the number of sales rows expected, and the totals as tl() prints
  // them, where "<yok>" means that the label was not found or had no such amount.
  struct D {
    std::string govde;
    size_t oran_adedi;
    std::string toplam, ikinci, ucuncu, devreden;
  } durumlar[] = {
      // The sales section also ends at the computed-VAT label.
      {"TEVKİFAT UYGULANMAYAN İŞLEMLER\n20 200,001.000,00\nHesaplanan Katma Değer Vergisi\n18 9,0050,00\n", 1, "<yok>",
       "<yok>", "<yok>", "<yok>"},
      // Without an end label there is no section.
      {"TEVKİFAT UYGULANMAYAN İŞLEMLER\n20 200,001.000,00\n", 0, "<yok>", "<yok>", "<yok>", "<yok>"},
      // One amount only; the carried-forward label without its trailing words.
      {"Toplam Katma Değer Vergisi 500,00\nÖnceki Dönemden Devreden 12,00\n", 0, "500.00", "<yok>", "<yok>", "12.00"},
      // The first occurrence gives the total, the first with three amounts the rest.
      {"Toplam Katma Değer Vergisi 500,00\nx\nToplam Katma Değer Vergisi 600,00 550,00 50,00\n", 0, "500.00", "550.00",
       "50.00", "<yok>"},
  };
  for (const D& d : durumlar) {
    Beyanname b = kdv1_ayristir("x.pdf", bas + d.govde, 1);
    // In the first case the row with rate 18 comes after the end label and is not counted. In the
    // second the one row reads well but its section has no end, so nothing is taken.
    EXPECT_EQ(b.oran_satirlari.size(), d.oran_adedi) << d.govde;
    EXPECT_EQ(tl(b.toplam_kdv), d.toplam) << d.govde;
    // The second and third amounts come as a pair: in the last case they are from the second
    // occurrence, while the total stays at the first one's 500,00.
    EXPECT_EQ(tl(b.toplam_kdv_ikinci), d.ikinci) << d.govde;
    EXPECT_EQ(tl(b.toplam_kdv_ucuncu), d.ucuncu) << d.govde;
    EXPECT_EQ(tl(b.devreden), d.devreden) << d.govde;
    EXPECT_TRUE(b.uyarilar.empty());
  }
  // Without a period the period warning is the only one.
  Beyanname b = kdv1_ayristir("x.pdf", "Gerçek Usulde\nTecil Edilecek Katma Değer Vergisi 1.000,00", 1);
  EXPECT_EQ(b.uyarilar, std::vector<std::string>{"Dönem (yıl/ay) okunamadı."});
  // The deferred amount is there, but its section is not closed, so it is left out in the same way
  // as the sales rows without an end label.
  EXPECT_TRUE(b.tecil_tutarlari.empty());  // no end label
}

TEST(Kdv1, PdfYapisikHucreler) {
  // The same numbers read differently in the two sections: glued in the
  // sales section (tax, base), apart in the purchases section (base, tax).
  std::vector<std::vector<std::string>> sayfa = {{
      "KATMA DEĞER VERGİSİ BEYANNAMESİ",
      "Gerçek Usulde Vergilendirilen Mükellefler İçin",
      "Yıl\tAy\t2025\tHaziran",
      "TEVKİFAT UYGULANMAYAN İŞLEMLER",
      "20\t200,00|1.000,00",
      "18\t9,00\t45,00",
      "Hesaplanan Katma Değer Vergisi\t200,00",
      "Alınan Mal\tve Hizmete Ait Bedel",
      "20\t200,00\t1.000,00",
      "20\t9,00|45,00",
      "Toplam\t200,00",
  }};
  // "|" glues two cells and a tab sets them apart, so the page holds both spacings in each of the
  // two sections.
  std::string yol = beyanname_pdf::form_pdf(sayfa, "kdv1_haziran.pdf");
  auto b = beyanname_oku(yol);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tur, "KDV1");
  EXPECT_EQ(b->ay, 6);
  // Sales amounts read glued and in cells apart alike.
  ASSERT_EQ(b->oran_satirlari.size(), 2u);
  // "200,001.000,00" is cut after the first two decimals, into the tax 200,00 and the base
  // 1.000,00.
  EXPECT_EQ(b->oran_satirlari[0].oran, 20);
  EXPECT_EQ(tl(b->oran_satirlari[0].vergi), "200.00");
  EXPECT_EQ(tl(b->oran_satirlari[0].matrah), "1000.00");
  EXPECT_EQ(b->oran_satirlari[1].oran, 18);
  EXPECT_EQ(tl(b->oran_satirlari[1].vergi), "9.00");
  EXPECT_EQ(tl(b->oran_satirlari[1].matrah), "45.00");
  // The glued purchase row "9,0045,00" is skipped, leaving one of the two.
  ASSERT_EQ(b->alis_satirlari.size(), 1u);
  // The position decides, not the size: in the purchases section the first amount is the base even
  // though it is the smaller one here.
  EXPECT_EQ(tl(b->alis_satirlari[0].matrah), "200.00");
  EXPECT_EQ(tl(b->alis_satirlari[0].vergi), "1000.00");
}

// ---- Folders and the period map ------------------------------------------------

std::vector<std::string> kdv2(const std::string& ay, const std::string& onay) {
  // The lines of one KDV-2 page for 2025, with the fewest fields that give a kind and a period. An
  // empty approval text leaves its line out, for a declaration without a time.
  std::vector<std::string> s = {"(Vergi Sorumluları İçin)", "2025\t" + ay + "\tVergi Dairesi\tX"};
  if (!onay.empty()) s.push_back("Onay Zamanı :\t" + onay);
  return s;
}

// Drops the folder, so that expected lists need not know the temporary path.
std::vector<std::string> adlar(const std::vector<std::string>& yollar) {
  std::vector<std::string> r;
  for (const auto& y : yollar) r.push_back(fs::path(y).filename().string());
  return r;
}

TEST(BeyannameKlasoru, PdfDosyalariVeSira) {
  fs::path k = klasor("sira");
  // The extension counts in any case but has to be the last one, so "d.pdf.txt" and "e.pdfx" are
  // left out. A file named just ".pdf" has no name before the extension and is left out too.
  for (const char* ad : {"c.Pdf", "b.pdf", "a.PDF", "d.pdf.txt", ".pdf", "B.pdf", "x1.pdf", "x.pdf", "e.pdfx"})
    std::ofstream(k / ad) << "x";
  // A folder is no document, whatever its name.
  fs::create_directory(k / "alt.pdf");
  // A link to a file is listed under the link's own name; a link that leads nowhere is not.
  fs::create_symlink(k / "b.pdf", k / "bag.pdf");
  fs::create_symlink(k / "yok", k / "kirik.pdf");
  std::vector<std::string> yollar = pdf_dosyalari(k);
  // Sorted by bytes, so the result does not depend on the order of the directory: capital B comes
  // before a, and "x.pdf" before "x1.pdf" because the point sorts before the digit.
  yollari_sirala(yollar);
  EXPECT_EQ(adlar(yollar),
            (std::vector<std::string>{"B.pdf", "a.PDF", "b.pdf", "bag.pdf", "c.Pdf", "x.pdf", "x1.pdf"}));
  EXPECT_TRUE(pdf_dosyalari(k / "yok").empty());
}

TEST(BeyannameKlasoru, DuzeltmeDonemiDegistirir) {
  // The correction is the period's declaration whichever file comes first.
  for (bool duzeltme_once : {false, true}) {
    // A folder for each round, since the two rounds give the same roles to different file names.
    fs::path k = klasor(duzeltme_once ? "duzeltme1" : "duzeltme2");
    pdf_koy(k, duzeltme_once ? "b_asil.pdf" : "a_asil.pdf", {kdv2("Mart", "26.04.2025 - 10:00:00")});
    pdf_koy(k, duzeltme_once ? "a_duzeltme.pdf" : "b_duzeltme.pdf", {kdv2("Mart", "15.05.2025 - 09:30:00")});
    auto okuma = beyanname_klasorunu_oku(k.string(), "KDV2");
    ASSERT_EQ(okuma.beyannameler.size(), 2u);
    EXPECT_TRUE(okuma.uyarilar.empty());
    auto harita = donemlere_gore_beyannameler(okuma.beyannameler);
    ASSERT_EQ(harita.size(), 1u);
    ASSERT_EQ(harita.count("2025-03"), 1u);
    // The approval of 15.05.2025 is later than that of 26.04.2025. The swapped names show that
    // neither the reading order nor the name decides while the times differ.
    EXPECT_EQ(harita.at("2025-03").dosya_yolu, duzeltme_once ? "a_duzeltme.pdf" : "b_duzeltme.pdf");
    EXPECT_EQ(okuma.beyannameler.size(), 2u);  // the input is left as it was
  }
}

TEST(BeyannameKlasoru, BuyukHarfliAyVeTekHaneliOnay) {
  // Capital months, with and without the dot on the i, and a correction
  // (printed by Chromium) approved at "3.08.2025 - 9:05:00": each period
  // gets its own file, the correction beats the earlier original.
  fs::path k = klasor("buyuk_harf");
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/beyanname/kdv2_2025_06_duzeltme.pdf", k / "a_haziran_duzeltme.pdf");
  pdf_koy(k, "b_haziran_asil.pdf", {kdv2("Haziran", "20.07.2025 - 14:00:00")});
  pdf_koy(k, "c_nisan.pdf", {kdv2("NİSAN", "20.05.2025 - 10:00:00")});
  pdf_koy(k, "d_mayis.pdf", {kdv2("MAYIS", "20.06.2025 - 10:00:00")});
  pdf_koy(k, "e_mars.pdf", {kdv2("MARS", "20.04.2025 - 10:00:00")});

  auto okuma = beyanname_klasorunu_oku(k.string(), "KDV2");
  // The file with the unknown month is read and kept in the list; it is the period map that leaves
  // it out, as the warning says.
  EXPECT_EQ(okuma.beyannameler.size(), 5u);
  EXPECT_EQ(okuma.uyarilar, std::vector<std::string>{"e_mars.pdf: beyannamenin dönemi (yıl/ay) okunamadı; dönem "
                                                     "eşleştirmesine alınmadı."});
  auto harita = donemlere_gore_beyannameler(okuma.beyannameler);
  std::map<std::string, std::string> secilen;
  for (const auto& [donem, b] : harita) secilen[donem] = b.dosya_yolu;
  // Two June files shrink to one entry, and the file without a period has none.
  EXPECT_EQ(secilen, (std::map<std::string, std::string>{{"2025-04", "c_nisan.pdf"},
                                                         {"2025-05", "d_mayis.pdf"},
                                                         {"2025-06", "a_haziran_duzeltme.pdf"}}));
  // Printed as 3.08.2025 - 9:05:00. If the one-digit form did not read, the correction would have
  // no time and would lose to the original of 20.07.2025.
  EXPECT_EQ(harita.at("2025-06").onay_zamani, (OnayZamani{2025, 8, 3, 9, 5, 0}));
  EXPECT_EQ(harita.at("2025-06").duzeltme_nedeni, "Matrah farkı");
}

TEST(BeyannameKlasoru, UyarilarVeAtlananlar) {
  fs::path k = klasor("uyarilar");
  // Two unrecognised documents that differ in their page count alone: the one with 3 pages gets a
  // warning, the one with 12 is passed over in silence.
  std::vector<std::vector<std::string>> bos3(3, {"sayfa"});
  std::vector<std::vector<std::string>> bos12(12, {"sayfa"});
  pdf_koy(k, "1_uc_sayfa.pdf", bos3);
  pdf_koy(k, "2_on_iki_sayfa.pdf", bos12);
  fs::copy_file(std::string(ORVANTA_TEST_VERI) + "/pdf/pdf-degil.pdf", k / "3_bozuk.pdf");
  // A valid declaration of the other kind: warned about and left out while KDV2 is expected, kept
  // when no kind is given.
  pdf_koy(k, "4_kdv1.pdf", {{"Gerçek Usulde", "Yıl Ay 2025 Mart"}});
  // Recognised but without a period: it stays in the list with its own warning and adds one to the
  // folder's.
  pdf_koy(k, "5_donemsiz.pdf", {{"Vergi Sorumluları İçin"}});
  pdf_koy(k, "6_nisan.pdf", {kdv2("Nisan", "")});
  // Accrual slips share the folder and are no fault of it, however they
  // spell their labels; a zero amount still makes a slip.
  pdf_koy(k, "7_tahakkuk_KDV2_2025_01.pdf",
          {{"TAHAKKUK FİŞİ", "Vergilendirme Dönemi: 2025/01", "Tahakkuk Fiş No: 1234567", "Ödenecek Net Tutar: 0,00"}});
  pdf_koy(k, "8_tahakkuk.pdf", {{"TAHAKKUK FIS NO 99", "TOPLAM 1.250,00"}});
  // A slip number with no amount is not enough.
  pdf_koy(k, "9_fis_no_yalniz.pdf", {{"Tahakkuk Fiş No: 5"}});

  auto okuma = beyanname_klasorunu_oku(k.string(), "KDV2");
  // In file order. The long document and the two accrual slips are missing from the list because
  // they cause no warning.
  EXPECT_EQ(okuma.uyarilar,
            (std::vector<std::string>{
                "1_uc_sayfa.pdf: KDV-1/KDV-2 beyannamesi olarak tanınmadı.",
                "3_bozuk.pdf: KDV-1/KDV-2 beyannamesi olarak tanınmadı.",
                "4_kdv1.pdf: KDV1 beyannamesi, 'KDV2' klasöründe olmamalı.",
                "5_donemsiz.pdf: beyannamenin dönemi (yıl/ay) okunamadı; dönem eşleştirmesine alınmadı.",
                "9_fis_no_yalniz.pdf: KDV-1/KDV-2 beyannamesi olarak tanınmadı.",
            }));
  // Files 5 and 6 remain; the period map then drops 5 and keeps April.
  ASSERT_EQ(okuma.beyannameler.size(), 2u);
  EXPECT_EQ(okuma.beyannameler[0].dosya_yolu, "5_donemsiz.pdf");
  EXPECT_EQ(okuma.beyannameler[0].uyarilar, std::vector<std::string>{"Dönem (yıl/ay) okunamadı."});
  auto harita = donemlere_gore_beyannameler(okuma.beyannameler);
  ASSERT_EQ(harita.size(), 1u);
  EXPECT_EQ(harita.begin()->first, "2025-04");

  // Without an expected kind both kinds are kept.
  auto hepsi = beyanname_klasorunu_oku(k.string(), std::nullopt);
  // Files 4, 5 and 6. The warning about file 4 falls away, which takes the list from five to four.
  EXPECT_EQ(hepsi.beyannameler.size(), 3u);
  EXPECT_EQ(hepsi.uyarilar.size(), 4u);

  // A folder that does not exist counts as an empty one and gives no warning.
  auto bos = beyanname_klasorunu_oku((k / "yok").string(), "KDV2");
  EXPECT_TRUE(bos.beyannameler.empty());
  EXPECT_TRUE(bos.uyarilar.empty());
  EXPECT_TRUE(donemlere_gore_beyannameler({}).empty());
}

TEST(BeyannameKlasoru, DonemSecimi) {
  // Makes a record with just the fields the choice looks at, so these cases need no PDF.
  auto b = [](const std::string& ad, int64_t yil, int64_t ay, std::optional<OnayZamani> onay) {
    Beyanname r;
    r.tur = "KDV2";
    r.dosya_yolu = ad;
    r.yil = yil;
    r.ay = ay;
    r.onay_zamani = onay;
    return r;
  };
  // One second apart, the smallest difference the printed time can show.
  const OnayZamani t1{2025, 4, 26, 10, 0, 0}, t2{2025, 4, 26, 10, 0, 1};
  // The declarations of one period and the file name expected to win. The approval time decides
  // first, and any time beats none; then the greater name in byte order decides.
  struct D {
    std::vector<Beyanname> girdi;
    std::string secilen;
  } durumlar[] = {
      {{b("b.pdf", 2025, 3, t1), b("a.pdf", 2025, 3, t1)}, "b.pdf"},            // equal times: greater name
      {{b("x.pdf", 2025, 3, t1), b("x", 2025, 3, t1)}, "x.pdf"},                // a prefix sorts first
      {{b("z.pdf", 2025, 3, std::nullopt), b("a.pdf", 2025, 3, t1)}, "a.pdf"},  // a time beats none
      {{b("a.pdf", 2025, 3, t2), b("b.pdf", 2025, 3, t1)}, "a.pdf"},            // one second later
      {{b("a.pdf", 2025, 3, std::nullopt), b("a.pdf", 2025, 3, std::nullopt)}, "a.pdf"},
  };
  for (const D& d : durumlar) {
    auto h = donemlere_gore_beyannameler(d.girdi);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h.at("2025-03").dosya_yolu, d.secilen);
  }
  // Equal in both: the later input wins.
  std::vector<Beyanname> esit = {b("a.pdf", 2025, 3, t1), b("a.pdf", 2025, 3, t1)};
  // The text is the one difference between the two, so it tells which of them was kept.
  esit[1].metin = "ikinci";
  EXPECT_EQ(donemlere_gore_beyannameler(esit).at("2025-03").metin, "ikinci");

  // Map order and the other declarations of each period.
  auto tum = donemlere_gore_tum_beyannameler({b("x.pdf", 2025, 11, t1), b("c.pdf", 2025, 3, t2),
                                              b("d.pdf", 2025, 3, std::nullopt), b("e.pdf", 2025, 3, t1),
                                              b("f.pdf", 2025, 0, t1), b("g.pdf", 2024, 12, t1)});
  std::vector<std::string> anahtarlar;
  // The keys come out in calendar order, and the record with month 0 has no key.
  for (const auto& [k, v] : tum.secilenler) anahtarlar.push_back(k);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"2024-12", "2025-03", "2025-11"}));
  EXPECT_EQ(tum.secilenler.at("2025-03").dosya_yolu, "c.pdf");
  // The declarations not chosen keep their input order, so d.pdf stays before e.pdf although it
  // has no approval time.
  ASSERT_EQ(tum.digerleri.at("2025-03").size(), 2u);
  EXPECT_EQ(tum.digerleri.at("2025-03")[0].dosya_yolu, "d.pdf");
  EXPECT_EQ(tum.digerleri.at("2025-03")[1].dosya_yolu, "e.pdf");
  // A period with a single declaration still has an entry, an empty one, so at() can be used with
  // any chosen period.
  EXPECT_TRUE(tum.digerleri.at("2025-11").empty());
  // Padding to four and two digits makes the text order of the keys the calendar order: without it
  // "2025-11" would sort before "2025-3".
  EXPECT_EQ(donem_metni(2025, 3), "2025-03");
  EXPECT_EQ(donem_metni(2025, 12), "2025-12");
  EXPECT_EQ(donem_metni(0, 1), "0000-01");
  EXPECT_EQ(donem_metni(999, 7), "0999-07");
  EXPECT_EQ(donem_metni(9999, 12), "9999-12");
}

}  // namespace

// ---- The taxpayer's tax number ----------------------------------------------

TEST(MukellefVkn, IlkSayfaninBasindakiNumara) {
  // A page text and the number expected from it; an empty text means that none was found.
  struct Durum {
    const char* metin;
    const char* vkn;
  };
  const Durum durumlar[] = {
      {"Vergi Kimlik Numarası 1234567890\nSoyadı (Unvanı) ÖRNEK A.Ş.", "1234567890"},
      {"VERGİ KİMLİK NUMARASI\n1234567890", "1234567890"},
      {"Vergi\nKimlik Numarası\t0123456789", "0123456789"},
      {"T.C. Kimlik Numarası 12345678901\nAdı AHMET", "12345678901"},
      // The label found first decides; the number may come some lines later.
      {"T.C. Kimlik No\nAdı Soyadı\n11122233344\nVergi Kimlik No 5556667778", "11122233344"},
      // Only 10 or 11 digits, never part of an amount or a date.
      {"Vergi Kimlik Numarası 123456789012 987654321", ""},
      {"Vergi Kimlik Numarası 1234567890,00 Matrah", ""},
      {"Vergi Kimlik Numarası 12.1234567890", ""},
      // No number before the first amount: the rows after it are the annex's.
      {"Vergi Kimlik Numarası\nMatrah 1.000,00\n1.000,00|601 ABC YAPI 1234567890 10.000,00", ""},
      {"Alıcının VKN 1234567890", ""},
      {"", ""},
  };
  // A label has to come first: "Alıcının VKN" is not one of those accepted, so the number after it
  // is not taken as the taxpayer's.
  for (const auto& d : durumlar) EXPECT_EQ(mukellef_vkn_oku(d.metin), d.vkn) << d.metin;
}

// The lines of a KDV-1 first page. An empty vkn leaves out the label as well as the number, and
// the title changes with the number so that the foreign declaration looks like another company's.
// The amounts come last, below the block in which the number is looked for.
std::vector<std::string> kdv1_sayfasi(const std::string& ay, const std::string& vkn, const std::string& onay) {
  std::vector<std::string> s = {"KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Gerçek Usulde Vergilendirilen Mükellefler İçin)",
                                "Yıl Ay 2025 " + ay, "Vergi Dairesi\tOSTİM"};
  if (!vkn.empty()) s.push_back("Vergi Kimlik Numarası\t" + vkn);
  s.push_back("Soyadı (Unvanı)\t" + std::string(vkn == "9998887776" ? "BAŞKA FİRMA" : "ÖRNEK A.Ş."));
  s.push_back("Onay Zamanı :\t" + onay);
  s.push_back("Matrah Toplamı\t10.000,00");
  s.push_back("Yurtiçi Alımlara İlişkin KDV\t700,00");
  return s;
}

TEST(BeyannameKlasoru, BaskaVergiKimlikNumarasininBeyannamesiAlinmaz) {
  fs::path k = klasor("baska_vkn");
  pdf_koy(k, "a_ocak.pdf", {kdv1_sayfasi("Ocak", "1234567890", "25.02.2025 - 14:05:33")});
  // The later approval of the two January files: by time alone this one would win the period.
  pdf_koy(k, "b_ocak_baska.pdf", {kdv1_sayfasi("Ocak", "9998887776", "26.02.2025 - 10:00:00")});
  pdf_koy(k, "c_subat_numarasiz.pdf", {kdv1_sayfasi("Şubat", "", "25.03.2025 - 09:00:00")});
  // The number on the second page is an annex row's, not the taxpayer's.
  pdf_koy(k, "d_mart_ekli.pdf",
          {kdv1_sayfasi("Mart", "", "25.04.2025 - 09:00:00"),
           {"KISMİ TEVKİFAT UYGULANAN İŞLEMLERE AİT BİLDİRİM", "Alıcının Vergi Kimlik Numarası",
            "9998887776 BAŞKA FİRMA 20/03/2025 E-Fatura SAT2025 000000002 414 5.000,00 20 1.000,00 7/10 700,00"}});

  // The company number passed to the folder read, the warnings expected, and the file expected for
  // January. The number with blanks in it must act like the plain one.
  struct Durum {
    const char* firma_vkn;
    std::vector<std::string> uyarilar;
    std::string ocak;
  };
  const Durum durumlar[] = {
      {"1234567890",
       {"b_ocak_baska.pdf: beyanname başka bir vergi kimlik numarasına (9998887776) ait; dönem eşleştirmesine "
        "alınmadı."},
       "a_ocak.pdf"},
      {" 123 456 7890 ",
       {"b_ocak_baska.pdf: beyanname başka bir vergi kimlik numarasına (9998887776) ait; dönem eşleştirmesine "
        "alınmadı."},
       "a_ocak.pdf"},
      // Without the company's number nothing is compared: the later approval wins.
      {"", {}, "b_ocak_baska.pdf"},
  };
  for (const auto& d : durumlar) {
    const BeyannameOkumasi okuma = beyanname_klasorunu_oku(k.string(), "KDV1", d.firma_vkn);
    EXPECT_EQ(okuma.uyarilar, d.uyarilar) << d.firma_vkn;
    const auto harita = donemlere_gore_beyannameler(okuma.beyannameler);
    // January, February and March are there in each case; leaving out the foreign file does not
    // cost its period, since a_ocak.pdf covers it.
    ASSERT_EQ(harita.size(), 3u) << d.firma_vkn;
    EXPECT_EQ(harita.at("2025-01").dosya_yolu, d.ocak) << d.firma_vkn;
    EXPECT_EQ(harita.at("2025-02").dosya_yolu, "c_subat_numarasiz.pdf");
    // A declaration without a readable number is kept, because there is nothing to compare and so
    // no proof that it is another company's.
    EXPECT_EQ(harita.at("2025-02").vkn, "");
    EXPECT_EQ(harita.at("2025-03").dosya_yolu, "d_mart_ekli.pdf");
    // The second page holds a number label and 9998887776. Taking it would have dropped March as
    // another company's declaration.
    EXPECT_EQ(harita.at("2025-03").vkn, "");
  }
  // The KDV-2 reader takes the number from its own taxpayer block, not from
  // the parties withheld from.
  const fs::path k2 = klasor("baska_vkn_kdv2");
  std::vector<std::vector<std::string>> numarasiz = kKdv2Sayfalari, baska = kKdv2Sayfalari;
  // Index 6 is just before "MATRAH VE VERGİ", inside the taxpayer block. This copy gets the label
  // without a number, the other the label with a foreign one.
  numarasiz[0].insert(numarasiz[0].begin() + 6, "Vergi Kimlik Numarası");
  baska[0].insert(baska[0].begin() + 6, "Vergi Kimlik Numarası\t9998887776");
  pdf_koy(k2, "a_kdv2.pdf", numarasiz);
  pdf_koy(k2, "b_kdv2_baska.pdf", baska);
  const BeyannameOkumasi kdv2ler = beyanname_klasorunu_oku(k2.string(), "KDV2", "1234567890");
  ASSERT_EQ(kdv2ler.beyannameler.size(), 1u);
  EXPECT_EQ(kdv2ler.beyannameler[0].dosya_yolu, "a_kdv2.pdf");
  // The page after it lists 1234567890 among the parties withheld from, which equals the company's
  // number; an empty field shows that it was not picked up from there.
  EXPECT_EQ(kdv2ler.beyannameler[0].vkn, "");
  EXPECT_EQ(kdv2ler.uyarilar,
            std::vector<std::string>{"b_kdv2_baska.pdf: beyanname başka bir vergi kimlik numarasına (9998887776) "
                                     "ait; dönem eşleştirmesine alınmadı."});
}
