// The .xlsx reports read back with openpyxl: values, fills, fonts, borders,
// number formats, widths, heights and merges as Excel would show them.
#include "excel.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "beyanname_raporu.hpp"
#include "cikti_yardimci.hpp"
#include "virgullu_yerel.hpp"
#include "yetkisiz.hpp"
#include "platform/xlsx.hpp"

namespace fs = std::filesystem;
using namespace motor;
using nlohmann::json;

namespace {

using cikti::GeciciKlasor;

using cikti::komut_ciktisi;

// Every sheet of the workbook as openpyxl reads it.
json oku(const fs::path& dosya) {
  // The script path and the workbook path are each wrapped in single quotes for the shell, so
  // spaces are fine but a path holding a single quote would break the command. stderr is folded
  // into the output, so a Python traceback ends up in the text that fails to parse and is then
  // shown in the test failure.
  const std::string betik = std::string(ORVANTA_TEST_VERI) + "/xlsx/xlsx_dok.py";
  const std::string c = komut_ciktisi("/usr/bin/python3 '" + betik + "' '" + dosya.string() + "' 2>&1");
  try {
    return json::parse(c)["sayfalar"];
  } catch (const std::exception&) {
    // A non-fatal failure: the helper returns a value and so cannot use ASSERT. The empty array
    // lets the sheet count assertion in the caller stop the test before any cell is looked up.
    ADD_FAILURE() << "openpyxl çıktısı: " << c;
    return json::array();
  }
}

// openpyxl gives the stored width (Excel's padding included); this is the
// width Excel shows, in characters.
double karakter(const json& sayfa, const std::string& sutun) {
  // -1 stands for "no width stored for this column". No real width is negative, so tests can
  // compare against it to prove that a column was left alone.
  if (!sayfa["genislik"].contains(sutun)) return -1;
  // Undoes the padding of 5 pixels at 7 pixels per character: a stored 12.7109375 gives 83.98,
  // rounded to 84 pixels, and 84 / 7 is exactly 12. Whole widths can therefore be compared with
  // ==, while a half character falls between two pixels and needs a tolerance.
  return std::round(sayfa["genislik"][sutun].get<double>() * 7 - 5) / 7;
}

// Dereferences the parse result without checking it, so it is meant only for number literals that
// are known to be valid.
Ondalik d(const char* s) { return *Ondalik::oku(s); }

// Lists one level only, and directory_iterator promises no order. The tests compare the result
// with an empty or one-element list; expecting two or more names would need a sort first.
std::vector<std::string> klasordekiler(const fs::path& k) {
  std::vector<std::string> adlar;
  for (const auto& e : fs::directory_iterator(k)) adlar.push_back(e.path().filename().string());
  return adlar;
}

// Line style, then colour as ARGB. Two plain strings in the braces make a JSON array, which is the
// shape each side has under "kenar".
const json kInceGri = {"thin", "FFD9D9D9"};

// Checks all four sides against the thin grey line; the cell name and the side go into the message
// because callers run this inside loops.
void kenarli(const json& h, const std::string& ad) {
  for (const char* yan : {"sol", "sag", "ust", "alt"}) EXPECT_EQ(h["kenar"][yan], kInceGri) << ad << " " << yan;
}

// ---- shared formats ----

TEST(RaporBicimleri, DurumRenkleriTamEslesmeyle) {
  // nullopt means no fill at all. The match is exact: lower case, a trailing space, a plain hyphen
  // instead of the em dash, or a dotted İ where the table has a plain I (and the reverse in
  // GEREKMIYOR) all give no colour.
  struct Durum_ {
    const char* metin;
    std::optional<XlsxRenk> renk;
  } const kTablo[] = {
      {"HATA", 0xFCE4D6},           {"UYGUN", 0xE2EFDA},        {"BILGI", 0xDDEBF7},
      {"UYARI", 0xFFF2CC},          {"HATALI", 0xFCE4D6},       {"DOSYA YOK", 0xFCE4D6},
      {"GEREKMİYOR", 0xF2F2F2},     {"\xE2\x80\x94", 0xF2F2F2},  // em dash
      {"-", std::nullopt},          {"hata", std::nullopt},     {"HATA ", std::nullopt},
      {"", std::nullopt},           {"BİLGİ", std::nullopt},    {"BİLGI", std::nullopt},
      {"GEREKMIYOR", std::nullopt},
  };
  for (const auto& t : kTablo) EXPECT_EQ(durum_rengi(t.metin), t.renk) << t.metin;
}

// Callers adjust the returned format for their own cells, so one caller's change must not show up
// in the next call. A shared static handed out by reference would fail here.
TEST(RaporBicimleri, HerCagriBagimsizDeger) {
  XlsxBicimi a = kenarlik_bicimi();
  a.dolgu = 0xFF0000;
  a.kalin = true;
  const XlsxBicimi b = kenarlik_bicimi();
  EXPECT_FALSE(b.dolgu);
  EXPECT_FALSE(b.kalin);
  EXPECT_EQ(b.sol.cizgi, XlsxCizgi::Ince);
  EXPECT_EQ(b.alt.renk, XlsxRenk{0xD9D9D9});
  XlsxBicimi c = baslik_bicimi();
  c.dolgu.reset();
  EXPECT_EQ(baslik_bicimi().dolgu, XlsxRenk{0x1F4E78});
}

TEST(RaporBicimleri, BaslikSatiriKisaListeKadarYazilirYukseklikHepAyni) {
  // The two sheets try both mismatches: three titles with two widths, and one title with three
  // widths. In each case the shorter list decides how many columns are touched, so C1 on the first
  // sheet and column B on the second stay unset.
  GeciciKlasor k;
  const fs::path yol = k.yol() / "baslik.xlsx";
  {
    auto kitap = XlsxKitabi::ac(yol);
    ASSERT_TRUE(kitap) << kitap.hata();
    auto s1 = kitap->sayfa_ekle("Üç başlık");
    ASSERT_TRUE(s1);
    ASSERT_TRUE(baslik_satiri_yaz(*s1, {"Dönem", "Durum", "Fazla"}, {12, 30.5}));
    auto s2 = kitap->sayfa_ekle("Tek");
    ASSERT_TRUE(s2);
    ASSERT_TRUE(baslik_satiri_yaz(*s2, {"=A1"}, {8, 9, 10}));
    ASSERT_TRUE(kitap->kaydet());
  }
  // The inner block has ended, so the workbook object is gone before Python opens the file.
  const json s = oku(yol);
  ASSERT_EQ(s.size(), 2u);
  const json& h = s[0]["hucreler"];
  EXPECT_EQ(h["A1"]["v"], "Dönem");
  EXPECT_EQ(h["B1"]["v"], "Durum");
  EXPECT_FALSE(h.contains("C1"));
  EXPECT_EQ(h["A1"]["dolgu"], "FF1F4E78");
  EXPECT_EQ(h["A1"]["yazi_rengi"], "FFFFFFFF");
  EXPECT_TRUE(h["A1"]["kalin"]);
  EXPECT_EQ(h["A1"]["boyut"], 10.0);
  EXPECT_EQ(h["A1"]["yatay"], "center");
  EXPECT_EQ(h["A1"]["dikey"], "center");
  EXPECT_TRUE(h["A1"]["kaydir"]);
  // A side without a border reads back as a null style and a null colour, so the plain title row
  // has no lines.
  EXPECT_EQ(h["A1"]["kenar"]["sol"], json({nullptr, nullptr}));
  EXPECT_EQ(karakter(s[0], "A"), 12);
  // Excel keeps whole pixels (7 per character), so half a character moves by a pixel.
  EXPECT_NEAR(karakter(s[0], "B"), 30.5, 0.1);
  EXPECT_EQ(karakter(s[0], "C"), -1);
  // Heights come back in points, at 0.75 point per pixel: 27.75 points is 37 pixels. Both sheets
  // must have it, whatever the number of titles.
  EXPECT_EQ(s[0]["yukseklik"]["1"], 27.75);
  // A title is text even when it looks like a formula.
  EXPECT_EQ(s[1]["hucreler"]["A1"]["v"], "=A1");
  EXPECT_EQ(s[1]["hucreler"]["A1"]["t"], "s");
  EXPECT_EQ(karakter(s[1], "B"), -1);
  EXPECT_EQ(s[1]["yukseklik"]["1"], 27.75);
}

// ---- incurred-VAT list ----

TEST(GorunenUzunluk, SayilarPythonGosterimiKadar) {
  // Lengths are in characters, not bytes: "Şişli" is 5. Zeros count as empty, both integer and
  // floating, -0.0 included. Other doubles follow Python's repr: 1234.0 is "1234.0" (6), 1e15 is
  // written out with ".0" (18), 1e16 becomes "1e+16" (5), 0.000015 becomes "1.5e-05" (7) and 0.1 +
  // 0.2 is "0.30000000000000004" (19).
  struct Durum_ {
    ListeHucresi deger;
    size_t uzunluk;
  } const kTablo[] = {
      {std::string("Şişli"), 5},
      {std::string(), 0},
      {int64_t{0}, 0},
      {int64_t{12}, 2},
      {int64_t{-305}, 4},
      {0.0, 0},
      {-0.0, 0},
      {1234.0, 6},
      {1234.56, 7},
      {1000000.0, 9},
      {-12.5, 5},
      {0.0001, 6},
      {0.000015, 7},
      {1e16, 5},
      {-1e16, 6},
      {1e15, 18},
      {123456789.12, 12},
      {0.1 + 0.2, 19},
  };
  // The message shows only which alternative of the variant the row holds (text, integer or
  // double), so a failing row has to be found from that and the two lengths.
  for (const auto& t : kTablo) EXPECT_EQ(gorunen_uzunluk(t.deger), t.uzunluk) << t.deger.index();
}

Fatura fatura(const char* tarih, const char* seri, const char* sira, const char* unvan, const char* matrah,
              const char* kdv, const char* yuklenilen) {
  // Fields not passed in are chosen to be checked later: the tax number starts with a zero, which
  // is lost if the cell becomes a number, and the description holds a tab, which must come out as
  // a space.
  Fatura f;
  f.tarih_gib = tarih;
  f.seri = seri;
  f.sira_no = sira;
  f.karsi_unvan = unvan;
  f.karsi_vkn = "0123456789";
  f.aciklama_ozet = "Nakliye\thizmeti";
  f.miktar_ozet = "1 Adet";
  f.matrah = d(matrah);
  f.toplam_kdv = d(kdv);
  f.yuklenilen_kdv = d(yuklenilen);
  return f;
}

TEST(YuklenilenKdvListesi, BasliklarBicimlerSatirlarVeGenislikler) {
  GeciciKlasor k;
  const std::string uzun(150, 'x');
  // Each row has its own purpose: whitespace to collapse, a zero and a negative incurred VAT, an
  // empty series with a 150-character name, and texts that start like formulas. Only the first,
  // fourth and fifth reach the sheet, as rows 2, 3 and 4.
  const std::vector<Fatura> faturalar = {
      fatura("05.03.2025", "ABC", "2025000000001", "Çağdaş\n  Gıda   A.Ş.", "1000000.00", "200000.00", "200000.00"),
      fatura("06.03.2025", "XYZ", "7", "Sıfır Yük", "100.00", "20.00", "0.00"),
      fatura("07.03.2025", "XYZ", "8", "Eksi Yük", "100.00", "20.00", "-1.00"),
      fatura("08.03.2025", "", "9", uzun.c_str(), "50.50", "10.10", "10.10"),
      fatura("09.03.2025", "=X", "10", "=HYPERLINK(\"a\")", "1.00", "0.20", "0.01"),
  };
  // Neither "alt" nor "klasor" exists yet, so the writer has to create the missing folders itself.
  const fs::path yol = k.yol() / "alt" / "klasor" / "2_Yuklenilen_KDV.xlsx";
  const Durum sonuc = yuklenilen_kdv_listesi_yaz(faturalar, yol);
  ASSERT_TRUE(sonuc) << sonuc.hata();
  // Only the finished workbook may remain in the folder; a leftover working file would show up as
  // a second name.
  EXPECT_EQ(klasordekiler(yol.parent_path()), std::vector<std::string>{"2_Yuklenilen_KDV.xlsx"});

  const json s = oku(yol);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["ad"], "Yuklenilen_KDV");
  EXPECT_TRUE(s[0]["birlesik"].empty());
  EXPECT_TRUE(s[0]["yukseklik"].empty());
  const json& h = s[0]["hucreler"];
  EXPECT_EQ(h["A1"]["v"], "Sıra No");
  EXPECT_EQ(h["K1"]["v"], "Bünyeye Giren KDV (Yüklenilen)");
  for (const char* c : {"A1", "F1", "K1"}) {
    EXPECT_EQ(h[c]["dolgu"], "FF1F4E78") << c;
    EXPECT_TRUE(h[c]["kalin"]) << c;
    EXPECT_EQ(h[c]["yazi_rengi"], "FFFFFFFF") << c;
  }

  // Two zero-or-negative invoices are left out; the running number does not skip.
  EXPECT_EQ(s[0]["en_son_satir"], 4);
  EXPECT_EQ(h["A2"]["v"], 1);
  EXPECT_EQ(h["A3"]["v"], 2);
  EXPECT_EQ(h["A4"]["v"], 3);
  EXPECT_EQ(h["A3"]["nf"], "General");
  EXPECT_EQ(h["B3"]["v"], "08.03.2025");
  // The newline and the runs of spaces each collapse to a single space, so the name stays on one
  // line.
  EXPECT_EQ(h["E2"]["v"], "Çağdaş Gıda A.Ş.");
  EXPECT_EQ(h["G2"]["v"], "Nakliye hizmeti");
  // The 150-character name is cut to 100 before it is written.
  EXPECT_EQ(h["E3"]["v"], std::string(100, 'x'));
  EXPECT_EQ(h["I2"]["v"], 1000000);
  EXPECT_EQ(h["I2"]["nf"], "#,##0.00");
  EXPECT_EQ(h["K3"]["v"], 10.1);
  // Stored as text, so the leading zero survives.
  EXPECT_EQ(h["F2"]["v"], "0123456789");
  // Texts that look like formulas stay text.
  EXPECT_EQ(h["C4"]["v"], "=X");
  EXPECT_EQ(h["C4"]["t"], "s");
  EXPECT_EQ(h["E4"]["v"], "=HYPERLINK(\"a\")");
  EXPECT_EQ(h["E4"]["t"], "s");
  // An empty series is a blank cell that keeps the text format and its borders.
  ASSERT_TRUE(h.contains("C3"));
  EXPECT_TRUE(h["C3"]["v"].is_null());
  EXPECT_EQ(h["C3"]["nf"], "@");
  kenarli(h["C3"], "C3");

  const struct {
    const char* sutun;
    const char* nf;
  } kBicimler[] = {{"A", "General"},  {"B", "@"},        {"C", "@"},       {"D", "@"},
                   {"E", "General"},  {"F", "@"},        {"G", "General"}, {"H", "General"},
                   {"I", "#,##0.00"}, {"J", "#,##0.00"}, {"K", "#,##0.00"}};
  for (const auto& b : kBicimler) {
    const std::string ad = std::string(b.sutun) + "2";
    EXPECT_EQ(h[ad]["nf"], b.nf) << ad;
    EXPECT_EQ(h[ad]["boyut"], 11.0) << ad;
    EXPECT_EQ(h[ad]["yazi_tipi"], "Calibri") << ad;
    EXPECT_FALSE(h[ad]["kalin"]) << ad;
    // No fill pattern at all, which is different from a white fill: data rows must not inherit the
    // blue of the titles.
    EXPECT_EQ(h[ad]["desen"], nullptr) << ad;
    kenarli(h[ad], ad);
  }

  // Title length or widest value, plus 4, at most 42: D's "2025000000001" is
  // shorter than its title; I's 1000000 is measured as "1000000.0".
  const struct {
    const char* sutun;
    double genislik;
  } kGenislikler[] = {{"A", 11}, {"B", 27}, {"C", 27}, {"D", 31}, {"E", 42}, {"F", 21},
                      {"G", 37}, {"H", 39}, {"I", 20}, {"J", 12}, {"K", 34}};
  // Two columns are widened by their data. J's 200000 is measured as "200000.0", 8 characters plus
  // 4, giving 12 where the title alone gives 10. E holds the cut name of 100 characters, and 104
  // is capped at 42.
  for (const auto& g : kGenislikler) EXPECT_EQ(karakter(s[0], g.sutun), g.genislik) << g.sutun;
}

TEST(XlsxMetinleri, XmlDisiKarakterlerVeKacisGibiGorunenMetin) {
  GeciciKlasor k;
  // U+FFFE and U+FFFF are valid UTF-8 but not XML: one of them used to make
  // the workbook unreadable. A run "_xHHHH_" is how the format escapes a
  // character, so a text holding one must not come back as that character.
  Fatura f = fatura("05.03.2025", "A\x01" "B\x1F", "1", "ÇELİKYOL\xEF\xBF\xBFHIRDAVAT\xEF\xBF\xBE", "10.00", "2.00",
                    "2.00");
  // The length 6 is given because the embedded NUL would otherwise end the string after "12". The
  // literal is split after \x0B so that the digit 4 is not read as part of the hex escape; "A\x01"
  // "B\x1F" above is split for the same reason.
  f.karsi_vkn = std::string("12\0" "3\x0B" "4", 6);
  // Two complete escape runs, then two near misses: _x12G4_ has a G, which is not a hex digit, and
  // _x00e7 lacks the closing underscore. All four must read back letter for letter.
  f.aciklama_ozet = "_x0041_ ve _x005f_ ve _x12G4_ ve _x00e7";
  const fs::path yol = k.yol() / "2_Yuklenilen_KDV.xlsx";
  ASSERT_TRUE(yuklenilen_kdv_listesi_yaz(std::vector<Fatura>{f}, yol).ok());

  const json h = oku(yol)[0]["hucreler"];
  // Each forbidden character is replaced by one U+FFFD instead of being dropped, so the text keeps
  // its length and the place of the damage stays visible.
  EXPECT_EQ(h["C2"]["v"], "A\uFFFDB\uFFFD");
  EXPECT_EQ(h["E2"]["v"], "ÇELİKYOL\uFFFDHIRDAVAT\uFFFD");
  EXPECT_EQ(h["F2"]["v"], "12\uFFFD3\uFFFD4");
  EXPECT_EQ(h["G2"]["v"], "_x0041_ ve _x005f_ ve _x12G4_ ve _x00e7");

  // Both readers take the escaped underscore back: the text reads as written.
  if (komut_ciktisi("command -v soffice").empty()) GTEST_SKIP() << "LibreOffice kurulu değil";
  // LibreOffice names its output after the workbook's stem, hence the .csv path expected in the
  // same folder. This second reader runs after the openpyxl checks, so a machine without it still
  // gets those before the skip.
  cikti::libreoffice(k.yol() / "lo",
                     "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir '" + k.yol().string() + "' '" +
                         yol.string() + "'",
                     k.yol() / "2_Yuklenilen_KDV.csv");
  const std::string csv = cikti::dosya_oku(k.yol() / "2_Yuklenilen_KDV.csv");
  EXPECT_NE(csv.find("_x0041_ ve _x005f_ ve _x12G4_ ve _x00e7"), std::string::npos) << csv;
  EXPECT_NE(csv.find("ÇELİKYOL\uFFFDHIRDAVAT\uFFFD"), std::string::npos) << csv;
}

TEST(YuklenilenKdvListesi, BosListeYalnizBaslikVeBaslikGenislikleri) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "bos.xlsx";
  // No invoices is not an error: the file is still written, with the title row alone.
  ASSERT_TRUE(yuklenilen_kdv_listesi_yaz({}, yol));
  const json s = oku(yol);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["en_son_satir"], 1);
  // With no data the title decides each width, as its length in characters plus 4: "Sıra No" is 7
  // and gives 11, and K's 30-character title gives 34. Counting bytes would make the Turkish
  // titles wider.
  const std::pair<const char*, double> kBeklenen[] = {{"A", 11}, {"B", 27}, {"C", 27}, {"D", 31}, {"E", 33}, {"F", 21},
                                                      {"G", 37}, {"H", 39}, {"I", 20}, {"J", 10}, {"K", 34}};
  for (const auto& [sutun, g] : kBeklenen) EXPECT_EQ(karakter(s[0], sutun), g) << sutun;
}

// ---- reconciliation report ----

MutabakatSatiri satir(const char* no, MutabakatDurumu durum, const char* etiket, const char* fark) {
  // The name has a double space and a newline to collapse. The note begins with a space and a bar,
  // which must be kept as they are, so the two fields show that cleaning applies to one and not
  // the other.
  MutabakatSatiri r;
  r.fatura_no = no;
  r.fatura_tarihi = "05.03.2025";
  r.cari_unvan = "Öztürk  İnşaat\nLtd.";
  r.cari_vkn = "1234567890";
  r.xml_matrah = d("1000.00");
  r.xml_kdv = d("200.00");
  r.defter_kdv = d("200.00");
  r.fark = d(fark);
  r.durum = durum;
  r.durum_etiketi = etiket;
  r.aciklama = " | not";
  r.yevmiye_no = "12, 13";
  r.hesap_kodu = "191.01";
  return r;
}

MutabakatSonucu ornek_mutabakat() {
  // The totals are set by hand and do not agree with the rows below: two rows are XmlYok while
  // xml_olmayan_adet is 1. The summary sheet must print the figures it is given, so a report that
  // recounted the rows would fail.
  MutabakatSonucu m;
  m.yil = "2025";
  m.ay = "03";
  m.toplam_xml_adet = 5;
  m.toplam_xml_kdv = d("1000.00");
  m.toplam_defter_adet = 4;
  m.toplam_defter_borc = d("1200.50");
  m.tam_eslesen_adet = 1;
  m.tam_eslesen_kdv = d("200.00");
  m.tutar_farki_adet = 2;
  m.toplam_fark = d("0.05");
  m.defterde_olmayan_adet = 1;
  m.defterde_olmayan_kdv = d("18.00");
  m.xml_olmayan_adet = 1;
  m.xml_olmayan_kdv = d("300.00");
  m.yok_sayilan_adet = 1;
  m.tam_uyumlu_mu = false;
  m.satirlar = {
      satir("ABC2025000000001", MutabakatDurumu::TamEslesti, "Tam Eşleşti", "0.02"),
      satir("ABC2025000000002", MutabakatDurumu::TutarFarki, "Tutar Farkı", "0.03"),
      satir("ABC2025000000003", MutabakatDurumu::TutarFarki, "Tutar Farkı", "-0.03"),
      satir("ABC2025000000004", MutabakatDurumu::DefterdeYok, "Defterde Yok", "-0.02"),
      satir("YEV-77", MutabakatDurumu::XmlYok, "XML Yok", "0.00"),
      satir("ABC2025000000005", MutabakatDurumu::TamEslesti, "Tam Eşleşti", "0.00"),
      satir("=1+1", MutabakatDurumu::XmlYok, "", "0.00"),
  };
  // Element i lands in row i + 2 of the detail sheet, so these edits show up in row 7 (ignored,
  // with a reason), row 6 (empty tax number) and row 2 (overlong name). Inserting a row in the
  // list above shifts these indices and the cell names in the tests.
  m.satirlar[5].yok_sayildi = true;
  m.satirlar[5].yok_neden = "şahsi gider";
  m.satirlar[4].cari_vkn = "";
  m.satirlar[0].cari_unvan = std::string(300, 'y');
  return m;
}

// The sheet XML of a workbook, as its own part of the package.
std::string sayfa_xml(const fs::path& kitap, int no) {
  // openpyxl gives the same text whether it is stored in the cell or in the shared table, so
  // telling the two apart takes the raw XML. Sheet numbers start at 1 here, unlike the JSON array
  // from oku.
  return komut_ciktisi("/usr/bin/python3 -c \"import sys, zipfile; "
                       "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet%s.xml' % sys.argv[2])"
                       ".decode())\" '" +
                       kitap.string() + "' " + std::to_string(no));
}

// The refund workbooks are written row by row, texts in their cells, unless
// a text holds a literal "_xHHHH_" run, which some readers give back from a
// cell of its own as its escape: then the shared table keeps it as written.
TEST(XlsxMetinleri, KacisGibiGorunenMetinYoksaSatirSirasiyla) {
  GeciciKlasor k;
  Fatura f = fatura("05.03.2025", "A", "1", "ÇELİKYOL HIRDAVAT", "10.00", "2.00", "2.00");
  // Near misses only: a non-hex G, a missing closing underscore and a capital X. None of them is a
  // complete escape, so the texts must stay in their cells.
  f.aciklama_ozet = "_x12G4_ ve _x00e7 ve _X0041_";
  const fs::path duz = k.yol() / "duz.xlsx", kacisli = k.yol() / "kacisli.xlsx";
  ASSERT_TRUE(yuklenilen_kdv_listesi_yaz(std::vector<Fatura>{f}, duz).ok());
  f.aciklama_ozet = "önce _x0041_ sonra";
  ASSERT_TRUE(yuklenilen_kdv_listesi_yaz(std::vector<Fatura>{f}, kacisli).ok());
  EXPECT_NE(sayfa_xml(duz, 1).find("inlineStr"), std::string::npos);
  // A single text with a complete run switches the whole sheet: no cell at all is stored inline
  // any more, not just the one that holds the run.
  EXPECT_EQ(sayfa_xml(kacisli, 1).find("inlineStr"), std::string::npos);
  EXPECT_EQ(oku(duz)[0]["hucreler"]["G2"]["v"], "_x12G4_ ve _x00e7 ve _X0041_");
  EXPECT_EQ(oku(kacisli)[0]["hucreler"]["G2"]["v"], "önce _x0041_ sonra");

  MutabakatSonucu m = ornek_mutabakat();
  ASSERT_FALSE(m.satirlar.empty());
  // Overwrites the invoice list written above, so the same path now holds the two-sheet report,
  // and sheet 2 is the detail sheet.
  ASSERT_TRUE(mutabakat_raporu_yaz(m, duz).ok());
  EXPECT_NE(sayfa_xml(duz, 2).find("inlineStr"), std::string::npos);
  // Element 5 is the ignored row, whose reason is printed as part of its note. The run must be
  // noticed in this text too, although it is not a cell of its own.
  m.satirlar[5].yok_neden = "neden _x0041_";
  ASSERT_TRUE(mutabakat_raporu_yaz(m, kacisli).ok());
  EXPECT_EQ(sayfa_xml(kacisli, 2).find("inlineStr"), std::string::npos);
}

TEST(MutabakatRaporu, OzetSayfasi) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "6_EDefter_191_Mutabakat_Raporu.xlsx";
  const Durum sonuc = mutabakat_raporu_yaz(ornek_mutabakat(), yol);
  ASSERT_TRUE(sonuc) << sonuc.hata();
  const json s = oku(yol);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["ad"], "Mutabakat Özeti");
  EXPECT_EQ(s[1]["ad"], "Detaylı Karşılaştırma");
  const json& o = s[0];
  const json& h = o["hucreler"];

  // The title is the only merged range, and row 2 below it is left without any cells as a gap.
  EXPECT_EQ(o["birlesik"], json::array({"A1:E1"}));
  EXPECT_EQ(h["A1"]["v"], "E-DEFTER 191 İNDİRİLECEK KDV MUTABAKAT VE UYGUNLUK RAPORU (2025 / 03)");
  EXPECT_EQ(h["A1"]["dolgu"], "FF1F497D");
  EXPECT_EQ(h["A1"]["yazi_rengi"], "FFFFFFFF");
  EXPECT_EQ(h["A1"]["boyut"], 13.0);
  EXPECT_TRUE(h["A1"]["kalin"]);
  EXPECT_EQ(h["A1"]["yatay"], "center");
  EXPECT_EQ(h["A1"]["dikey"], "center");
  EXPECT_EQ(o["yukseklik"]["1"], 32.25);
  EXPECT_FALSE(h.contains("A2"));

  EXPECT_EQ(h["A3"]["v"], "Dönem");
  EXPECT_EQ(h["B3"]["v"], "2025 / 03");
  EXPECT_EQ(h["B4"]["v"], "FARKLILIKLAR TESPİT EDİLDİ");
  EXPECT_EQ(h["B5"]["v"], "5 Adet");
  EXPECT_EQ(h["C5"]["v"], 1000);
  EXPECT_EQ(h["D5"]["v"], "TL (XML İndirilecek KDV)");
  EXPECT_EQ(h["C6"]["v"], 1200.5);
  // XML total minus ledger total: 1000.00 - 1200.50 = -200.50. A negative figure means the ledger
  // holds more than the invoices do.
  EXPECT_EQ(h["C7"]["v"], -200.5);
  EXPECT_EQ(h["C7"]["nf"], "#,##0.00");
  EXPECT_EQ(h["C7"]["yatay"], "right");
  EXPECT_EQ(h["C7"]["dikey"], "center");
  EXPECT_EQ(h["B8"]["v"], "1 Adet");
  EXPECT_EQ(h["D10"]["v"], "Açıklama / Yasal Kural");
  // Bold rows 1, 2, 5 and 8 of the table; the others plain; empty cells still bordered.
  const std::pair<const char*, bool> kKalin[] = {{"A3", true},  {"A4", true},  {"A5", false}, {"A6", false},
                                                 {"A7", true},  {"C7", true},  {"A8", false}, {"A9", false},
                                                 {"E9", false}, {"A10", true}, {"E10", true}};
  for (const auto& [ad, kalin] : kKalin) {
    EXPECT_EQ(h[ad]["kalin"], kalin) << ad;
    EXPECT_EQ(h[ad]["boyut"], 9.0) << ad;
    kenarli(h[ad], ad);
  }
  EXPECT_TRUE(h["B7"]["v"].is_null());
  EXPECT_TRUE(h["E9"]["v"].is_null());

  const struct {
    int satir;
    const char* baslik;
    double adet, tutar;
    const char* renk;
  } kKategoriler[] = {
      {11, "Tam Eşleşen Faturalar", 1, 200, "FFE2EFDA"},
      {12, "Tutar Farkı Olan Faturalar", 2, 0.05, "FFFFF2CC"},
      {13, "Defterde Olmayan Faturalar (Sadece XML)", 1, 18, "FFFCE4D6"},
      {14, "XML'i Olmayan Kayıtlar (Sadece Defter)", 1, 300, "FFDDEBF7"},
  };
  // Category rows stop at column D: no E cell is created, unlike the bordered table above them.
  // The fill and the bold cover all four cells, and 24 points is 32 pixels.
  for (const auto& kt : kKategoriler) {
    const std::string n = std::to_string(kt.satir);
    EXPECT_EQ(h["A" + n]["v"], kt.baslik);
    EXPECT_EQ(h["B" + n]["v"], kt.adet);
    EXPECT_EQ(h["C" + n]["v"], kt.tutar);
    EXPECT_EQ(h["C" + n]["nf"], "#,##0.00");
    EXPECT_EQ(h["B" + n]["yatay"], "center");
    for (const char* c : {"A", "B", "C", "D"}) {
      EXPECT_EQ(h[c + n]["dolgu"], kt.renk) << c << n;
      EXPECT_TRUE(h[c + n]["kalin"]) << c << n;
    }
    EXPECT_FALSE(h.contains("E" + n));
    EXPECT_EQ(o["yukseklik"][n], 24.0);
  }
  EXPECT_EQ(h["D13"]["v"], "DİKKAT: Deftere kaydedilmeyen faturalar GİB iade listesine konulamaz!");
  const std::pair<const char*, double> kGenislik[] = {{"A", 32}, {"B", 16}, {"C", 22}, {"D", 55}, {"E", 15}};
  // The widths are fixed ones: the long title in A1 and the warning in D13 do not change them.
  for (const auto& [c, g] : kGenislik) EXPECT_EQ(karakter(o, c), g) << c;
}

TEST(MutabakatRaporu, DetaySayfasiDurumRenkleriVeKalinFark) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "rapor.xlsx";
  const Durum sonuc = mutabakat_raporu_yaz(ornek_mutabakat(), yol);
  ASSERT_TRUE(sonuc) << sonuc.hata();
  const json s = oku(yol);
  ASSERT_EQ(s.size(), 2u);
  const json& t = s[1];
  const json& h = t["hucreler"];

  const struct {
    const char* sutun;
    const char* baslik;
    double genislik;
  } kSutunlar[] = {
      {"A", "S.No", 6},
      {"B", "Durum", 16},
      {"C", "Fatura / Belge No", 20},
      {"D", "Belge Tarihi", 13},
      {"E", "Cari Unvan", 35},
      {"F", "Cari VKN/TCKN", 16},
      {"G", "XML Matrah", 15},
      {"H", "XML KDV", 15},
      {"I", "Defter 191 KDV", 15},
      {"J", "Fark (XML-Defter)", 15},
      {"K", "Yevmiye No", 14},
      {"L", "Hesap Kodu", 15},
      {"M", "Açıklama / Mutabakat Notu", 45},
  };
  // Every title cell is checked for its border as well, since this title row has lines while the
  // shared one has none.
  for (const auto& c : kSutunlar) {
    const std::string ad = std::string(c.sutun) + "1";
    EXPECT_EQ(h[ad]["v"], c.baslik);
    EXPECT_EQ(h[ad]["dolgu"], "FF1F497D") << ad;
    EXPECT_EQ(h[ad]["boyut"], 10.0) << ad;
    EXPECT_TRUE(h[ad]["kaydir"]) << ad;
    kenarli(h[ad], ad);
    EXPECT_EQ(karakter(t, c.sutun), c.genislik) << c.sutun;
  }
  EXPECT_EQ(t["yukseklik"]["1"], 27.75);
  // The title row plus seven entries: ignored entries and those without a label still take a row.
  EXPECT_EQ(t["en_son_satir"], 8);

  // The colour follows the status, not the label: row 8 has an empty label yet gets the same blue
  // as row 6, as both are XmlYok. Row 7 was matched, but being ignored overrides both its label
  // and its colour. Differences of 0.03 and -0.03 are expected bold; 0.02, -0.02 and 0.00 plain.
  const struct {
    int satir;
    const char* durum;
    const char* renk;
    bool kalin_fark;
  } kSatirlar[] = {
      {2, "Tam Eşleşti", "FFE2EFDA", false}, {3, "Tutar Farkı", "FFFFF2CC", true},
      {4, "Tutar Farkı", "FFFFF2CC", true},  {5, "Defterde Yok", "FFFCE4D6", false},
      {6, "XML Yok", "FFDDEBF7", false},     {7, "GÖRMEZDEN GELİNDİ", "FFE0E0E0", false},
      {8, nullptr, "FFDDEBF7", false},
  };
  for (const auto& r : kSatirlar) {
    const std::string n = std::to_string(r.satir);
    EXPECT_EQ(h["A" + n]["v"], r.satir - 1) << n;  // ignored rows are counted too
    if (r.durum)
      EXPECT_EQ(h["B" + n]["v"], r.durum) << n;
    else
      EXPECT_TRUE(h["B" + n]["v"].is_null()) << n;
    EXPECT_EQ(h["B" + n]["dolgu"], r.renk) << n;
    EXPECT_TRUE(h["B" + n]["kalin"]) << n;
    // The status colour stays in column B; cells on either side of it have no fill.
    for (const char* c : {"A", "C", "J", "M"}) EXPECT_EQ(h[c + n]["dolgu"], nullptr) << c << n;
    EXPECT_EQ(h["J" + n]["kalin"], r.kalin_fark) << n;
    EXPECT_EQ(h["J" + n]["nf"], "#,##0.00") << n;
    EXPECT_EQ(t["yukseklik"][n], 20.25) << n;
  }
  EXPECT_EQ(h["J3"]["v"], 0.03);
  EXPECT_EQ(h["J4"]["v"], -0.03);
  // The limit for names here is 255 characters, not the 100 of the invoice list, so 300 letters
  // come back as 255.
  EXPECT_EQ(h["E2"]["v"], std::string(255, 'y'));
  EXPECT_EQ(h["E3"]["v"], "Öztürk İnşaat Ltd.");
  EXPECT_EQ(h["E3"]["yatay"], "left");
  EXPECT_EQ(h["C3"]["yatay"], "center");
  EXPECT_EQ(h["G3"]["yatay"], "right");
  EXPECT_EQ(h["G3"]["v"], 1000);
  EXPECT_EQ(h["K3"]["v"], "12, 13");
  EXPECT_EQ(h["L3"]["v"], "191.01");
  EXPECT_EQ(h["M3"]["v"], " | not");
  // Two spaces before the bar are right: one ends the reason's prefix and the other is the note's
  // own first character.
  EXPECT_EQ(h["M7"]["v"], "[Görmezden gelindi - neden: şahsi gider]  | not");
  // An empty tax number gives a blank cell, not an empty text, and the cell keeps its border.
  EXPECT_TRUE(h["F6"]["v"].is_null());
  kenarli(h["F6"], "F6");
  EXPECT_EQ(h["C8"]["v"], "=1+1");
  EXPECT_EQ(h["C8"]["t"], "s");
}

TEST(MutabakatRaporu, TamUyumluVeSatirsiz) {
  GeciciKlasor k;
  // Everything except the period keeps its default, so this also pins what an untouched result
  // means: fully compliant, zero totals and a detail sheet with titles only.
  MutabakatSonucu m;
  m.yil = "2026";
  m.ay = "11";
  const fs::path yol = k.yol() / "bos.xlsx";
  ASSERT_TRUE(mutabakat_raporu_yaz(m, yol));
  const json s = oku(yol);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["hucreler"]["B4"]["v"], "TAM UYUMLU");
  EXPECT_EQ(s[0]["hucreler"]["C7"]["v"], 0);
  EXPECT_EQ(s[0]["hucreler"]["B8"]["v"], "0 Adet");
  EXPECT_EQ(s[1]["en_son_satir"], 1);
  EXPECT_EQ(s[1]["hucreler"]["M1"]["v"], "Açıklama / Mutabakat Notu");
}

// ---- failures: Turkish, naming the file, nothing left behind ----

void turkce_ve_yollu(const std::string& mesaj, const fs::path& yol) {
  // The full path must appear in the message. The English words are typical of system and library
  // error texts, so finding one means such a text was passed on untranslated.
  EXPECT_NE(mesaj.find(yol.string()), std::string::npos) << mesaj;
  for (const char* ingilizce : {"Error", "Usually", "permission", "No such", "directory"})
    EXPECT_EQ(mesaj.find(ingilizce), std::string::npos) << mesaj;
}

TEST(XlsxHatalari, KlasorOlusturulamayincaDosyaYok) {
  GeciciKlasor k;
  // "dosya" is a regular file, so no folder can be created beneath it, whoever runs the test. The
  // message is only required to contain that path, which the longer target path also does.
  std::ofstream(k.yol() / "dosya") << "x";
  const fs::path yol = k.yol() / "dosya" / "alt" / "liste.xlsx";
  const Durum a = yuklenilen_kdv_listesi_yaz({}, yol);
  ASSERT_FALSE(a);
  turkce_ve_yollu(a.hata(), k.yol() / "dosya");
  const Durum b = mutabakat_raporu_yaz(MutabakatSonucu{}, yol);
  ASSERT_FALSE(b);
  turkce_ve_yollu(b.hata(), k.yol() / "dosya");
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"dosya"});
}

TEST(XlsxHatalari, SistemKlasorunaYazilamaz) {
  // Even root cannot create files there, so this runs everywhere.
  const fs::path yol = "/proc/self/liste.xlsx";
  // Only the presence of an error number is checked here, not which one, as it depends on how the
  // system refuses.
  const Durum a = yuklenilen_kdv_listesi_yaz({}, yol);
  ASSERT_FALSE(a);
  turkce_ve_yollu(a.hata(), yol);
  EXPECT_NE(a.hata().find("(os error "), std::string::npos) << a.hata();
  EXPECT_FALSE(fs::exists(yol));
}

TEST(XlsxHatalari, YazilamayanKlasor) {
  yetkisiz::Surec surec;  // under root, the rest runs as nobody
  // The parent process stops here and only the other one goes on. The temporary folder is created
  // after this point, so it belongs to the user the rest of the test runs as.
  if (surec.ebeveyn()) return;
  GeciciKlasor k;
  // Read and execute without write: no file can be created, which is error 13 (EACCES) on Linux,
  // while the listing at the end still works.
  fs::permissions(k.yol(), fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path yol = k.yol() / "liste.xlsx";
  const Durum a = yuklenilen_kdv_listesi_yaz({}, yol);
  ASSERT_FALSE(a);
  turkce_ve_yollu(a.hata(), yol);
  EXPECT_NE(a.hata().find("(os error 13)"), std::string::npos) << a.hata();
  EXPECT_TRUE(klasordekiler(k.yol()).empty());
}

TEST(XlsxHatalari, HedefYerineKlasorVarsaGeciciSilinir) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "rapor.xlsx";
  // A folder already stands under the target's own name, so a file cannot take its place. The
  // write must fail, leave the folder as it was and leave no working file beside it.
  fs::create_directory(yol);
  const Durum a = mutabakat_raporu_yaz(ornek_mutabakat(), yol);
  ASSERT_FALSE(a);
  turkce_ve_yollu(a.hata(), yol);
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"rapor.xlsx"});
  EXPECT_TRUE(fs::is_directory(yol));
}

TEST(XlsxHatalari, CokUzunMetinEskiDosyayiBozmaz) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "liste.xlsx";
  std::vector<Fatura> f = {fatura("05.03.2025", "A", "1", "Ad", "1.00", "0.20", "0.20")};
  ASSERT_TRUE(yuklenilen_kdv_listesi_yaz(f, yol));
  // Taken before the failing write, to show that the earlier workbook is still there unchanged.
  const auto eski_boyut = fs::file_size(yol);

  // The tax number is used because it is not shortened; the name is cut to 100 characters and
  // could never reach the limit.
  f[0].karsi_vkn = std::string(40000, '1');  // over Excel's 32,767 characters per cell
  const Durum a = yuklenilen_kdv_listesi_yaz(f, yol);
  ASSERT_FALSE(a);
  turkce_ve_yollu(a.hata(), yol);
  EXPECT_NE(a.hata().find("32.767"), std::string::npos) << a.hata();
  // Naming the cell lets the user find the bad value: F is the tax number column and row 2 the
  // first invoice.
  EXPECT_NE(a.hata().find("F2"), std::string::npos) << a.hata();
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"liste.xlsx"});
  EXPECT_EQ(fs::file_size(yol), eski_boyut);
  EXPECT_EQ(oku(yol)[0]["hucreler"]["F2"]["v"], "0123456789");

  MutabakatSonucu m = ornek_mutabakat();
  // Element 2 is row 4 and the note is column M, hence M4 below. Notes are not cut to a length
  // either, so 33,000 characters go over the limit.
  m.satirlar[2].aciklama = std::string(33000, 'a');
  const Durum b = mutabakat_raporu_yaz(m, k.yol() / "rapor.xlsx");
  ASSERT_FALSE(b);
  EXPECT_NE(b.hata().find("M4"), std::string::npos) << b.hata();
  // The second report had no earlier version to protect, so after its failure nothing named
  // rapor.xlsx may exist.
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"liste.xlsx"});
}

TEST(XlsxHatalari, GecersizSayfaAdiVeKaydedilmeyenKitap) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "k.xlsx";
  {
    auto kitap = XlsxKitabi::ac(yol);
    ASSERT_TRUE(kitap) << kitap.hata();
    // Excel does not allow a slash in a sheet name. The refusal must not spoil the workbook: a
    // valid name is accepted right after it, and the same name a second time is refused.
    auto s = kitap->sayfa_ekle("a/b");
    ASSERT_FALSE(s);
    turkce_ve_yollu(s.hata(), yol);
    ASSERT_TRUE(kitap->sayfa_ekle("Sayfa"));
    EXPECT_FALSE(kitap->sayfa_ekle("Sayfa"));
  }
  // Dropped without saving: nothing on disk.
  EXPECT_TRUE(klasordekiler(k.yol()).empty());
}

// Written row by row, a workbook keeps its texts in their cells: they read
// back as written, and a row already left cannot be written again.
TEST(XlsxSatirSirasiyla, MetinlerAyniDonerGeriDonulmez) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "s.xlsx";
  auto kitap = XlsxKitabi::ac(yol, XlsxYazim::SatirSirasiyla);
  ASSERT_TRUE(kitap) << kitap.hata();
  auto s = kitap->sayfa_ekle("Sayfa");
  ASSERT_TRUE(s) << s.hata();
  XlsxBicimi kalin;
  kalin.kalin = true;
  auto h = s->hazirla(kalin);
  ASSERT_TRUE(h) << h.hata();
  // Each text breaks in its own way if stored carelessly: outer spaces, which XML readers may
  // drop, a line break, a formula look-alike, Turkish letters, and characters that XML must
  // escape.
  const std::string metinler[] = {"  baştaki ve sondaki boşluk  ", "iki\nsatır", "=1+1", "Ğüşİöç", "A&B <c>"};
  for (uint32_t i = 0; i < std::size(metinler); ++i) ASSERT_TRUE(s->metin_yaz(i, 0, metinler[i], *h));
  // First row and column, then last row and column, counted from 0: row 5, columns 0 to 2, is
  // A6:C6. Rows must keep rising from here, so the number goes to row 6.
  ASSERT_TRUE(s->birlestir(5, 0, 5, 2, "birleşik", XlsxBicimi{}));
  ASSERT_TRUE(s->sayi_yaz(6, 1, 2.5, XlsxBicimi{}));
  // Row index 1 was left behind long before row 6 was reached, so the write is refused even though
  // B2 itself was never filled.
  const Durum geri = s->metin_yaz(1, 1, "geç", *h);
  ASSERT_FALSE(geri);
  turkce_ve_yollu(geri.hata(), yol);
  EXPECT_NE(geri.hata().find("geride kalmış bir satır"), std::string::npos) << geri.hata();
  EXPECT_NE(geri.hata().find("B2 hücresi"), std::string::npos) << geri.hata();
  // The refused write does no lasting harm: the workbook still saves, with every other cell intact
  // and no B2.
  ASSERT_TRUE(kitap->kaydet());

  const json sayfa = oku(yol)[0];
  for (uint32_t i = 0; i < std::size(metinler); ++i) {
    const json& hucre = sayfa["hucreler"][xlsx_hucre_adi(i, 0)];
    EXPECT_EQ(hucre["v"], metinler[i]) << i;
    EXPECT_EQ(hucre["kalin"], true) << i;
  }
  EXPECT_EQ(sayfa["hucreler"]["A6"]["v"], "birleşik");
  EXPECT_EQ(sayfa["birlesik"], json::array({"A6:C6"})) << sayfa.dump();
  EXPECT_EQ(sayfa["hucreler"]["B7"]["v"], 2.5);
  EXPECT_FALSE(sayfa["hucreler"].contains("B2"));
}

// Under a desktop locale with a decimal comma (the window's toolkit sets it
// on the process) a workbook keeps its numbers, widths, heights and sizes
// with a point, either way it is written: the library formats with printf.
TEST(XlsxVirgulluYerel, SayilarNoktaylaYazilir) {
  // Declared before the loop so that the comma locale is in force for both ways of writing. Where
  // it cannot be set up the test is skipped with the reason, since passing under a point locale
  // would prove nothing.
  virgullu_yerel::Kapsam yerel;
  if (!yerel.kuruldu()) GTEST_SKIP() << yerel.neden();
  for (XlsxYazim yazim : {XlsxYazim::Serbest, XlsxYazim::SatirSirasiyla}) {
    SCOPED_TRACE(yazim == XlsxYazim::Serbest ? "serbest" : "satır sırasıyla");
    GeciciKlasor k;
    const fs::path yol = k.yol() / "v.xlsx";
    auto kitap = XlsxKitabi::ac(yol, yazim);
    ASSERT_TRUE(kitap) << kitap.hata();
    auto s = kitap->sayfa_ekle("Sayfa");
    ASSERT_TRUE(s) << s.hata();
    XlsxBicimi kucuk;
    // Values with a fraction, because a whole number prints the same in any locale. Even the width
    // of 13 counts: it is stored with its padding, about 13.71.
    kucuk.boyut = 10.5;
    ASSERT_TRUE(s->sutun_genisligi(0, 13));
    ASSERT_TRUE(s->satir_yuksekligi_piksel(0, 30));
    ASSERT_TRUE(s->sayi_yaz(0, 0, 125.5, kucuk));
    ASSERT_TRUE(kitap->kaydet());

    const json sayfalar = oku(yol);
    ASSERT_EQ(sayfalar.size(), 1u);
    const json& sayfa = sayfalar[0];
    EXPECT_EQ(sayfa["hucreler"]["A1"]["v"], 125.5) << sayfa.dump();
    EXPECT_EQ(sayfa["hucreler"]["A1"]["boyut"], 10.5);
    EXPECT_DOUBLE_EQ(karakter(sayfa, "A"), 13);
    // 30 pixels at 0.75 point each.
    EXPECT_EQ(sayfa["yukseklik"]["1"], 22.5);
  }
}

TEST(XlsxHucreAdi, SutunHarfleri) {
  // Row and column count from 0. The letters have no zero digit, so Z (25) is followed by AA (26),
  // and the two-letter names end at 26 + 26 * 26 - 1 = 701, which is ZZ; 702 starts AAA.
  EXPECT_EQ(xlsx_hucre_adi(0, 0), "A1");
  EXPECT_EQ(xlsx_hucre_adi(9, 25), "Z10");
  EXPECT_EQ(xlsx_hucre_adi(0, 26), "AA1");
  EXPECT_EQ(xlsx_hucre_adi(1, 701), "ZZ2");
  EXPECT_EQ(xlsx_hucre_adi(1, 702), "AAA2");
}

}  // namespace
