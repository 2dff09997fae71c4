// The declaration check workbook read back with openpyxl: the four sheets of
// the test company's year, an empty year, the cut explanation and the absent
// amounts, the closing note, and how the file is named and published.
#include "beyanname_raporu.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "beyanname_kontrol_adimlari.hpp"
#include "cikti_yardimci.hpp"
#include "fatura_durum.hpp"
#include "platform/yerel_saat.hpp"
#include "utils.hpp"

namespace fs = std::filesystem;
using namespace motor;
using nlohmann::json;

namespace {

// The fixture company's folder, under the data path the build passes in ORVANTA_TEST_VERI. Its
// numbered subfolders and invoice status file are the input of test_firmasinin_yili.
const fs::path kTestFirmasi = fs::path(ORVANTA_TEST_VERI) / "kontrol_firma";

Tarih t(int y, unsigned m, unsigned d) {
  return Tarih{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}
// The literal must parse as a decimal with a point, since the result is dereferenced without a
// check.
Ondalik o(const char* s) { return *Ondalik::oku(s); }

// Every sheet as openpyxl reads it.
json oku(const fs::path& dosya) {
  const std::string betik = std::string(ORVANTA_TEST_VERI) + "/xlsx/xlsx_dok.py";
  // The error stream is folded into the output, so a Python traceback makes the JSON parse below
  // fail and is then shown in the failure message.
  const std::string c = cikti::komut_ciktisi("/usr/bin/python3 '" + betik + "' '" + dosya.string() + "' 2>&1");
  try {
    return json::parse(c)["sayfalar"];
  } catch (const std::exception&) {
    // ADD_FAILURE marks the test as failed without returning, which lets this helper still hand
    // back a value. The empty array then stops callers that assert on four sheets before they
    // index one.
    ADD_FAILURE() << "openpyxl çıktısı: " << c;
    return json::array();
  }
}

// The width Excel shows, in characters (openpyxl gives the stored one).
double karakter(const json& sayfa, const std::string& sutun) {
  // A column without a stored width gives -1, which matches none of the expected widths.
  if (!sayfa["genislik"].contains(sutun)) return -1;
  // The stored width counts 7 pixels a character plus 5 pixels of padding. A shown width of 12 is
  // 12 * 7 + 5 = 89 pixels, stored as 89 / 7 = 12.714; taking it back gives 84 pixels, so 12.
  // Rounding to whole pixels removes what the stored decimals lost.
  return std::round(sayfa["genislik"][sutun].get<double>() * 7 - 5) / 7;
}

// A two-element array, border style then ARGB colour, in the same shape as one side of a cell's
// border in the dump.
const json kInceGri = {"thin", "FFD9D9D9"};

// The cell must be present in the dump, because a const json may not be indexed with an absent
// key. That makes the check useful on blank cells too: they have to be written with their format,
// not left out.
bool kenarli(const json& h) {
  for (const char* yan : {"sol", "sag", "ust", "alt"})
    if (h["kenar"][yan] != kInceGri) return false;
  return true;
}

// The values of one row, A onwards, as far as `n` columns.
std::vector<json> satir(const json& sayfa, int r, int n) {
  std::vector<json> v;
  for (int c = 0; c < n; ++c) {
    // Builds the cell name from a single column letter, so n may go up to 26. Column 2 of row 5 is
    // "C5".
    const std::string ad = std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
    // A cell absent from the dump and a cell present without a value both come back as null, so
    // expected rows can write nullptr for either.
    v.push_back(sayfa["hucreler"].contains(ad) ? sayfa["hucreler"][ad]["v"] : json());
  }
  return v;
}

// Runs the real check over the fixture folders, so the workbook is tested with findings and
// penalties the program computes itself. The EXPECT macros are used because an ASSERT would need a
// function returning void.
KontrolSonucu test_firmasinin_yili() {
  KontrolGirdisi g;
  g.vkn = "4810273659";
  g.alis_dir = kTestFirmasi / "1_Alis_Faturalari";
  g.satis_dir = kTestFirmasi / "2_Satis_Faturalari";
  g.edefter_dir = kTestFirmasi / "3_eDefter";
  g.pdf_dir = kTestFirmasi / "4_KDV2_Beyanname_Tahakkuk";
  g.kdv1_dir = kTestFirmasi / "5_KDV1_Beyanname";
  auto durumlar = fatura_durumlari_ac(kTestFirmasi / kFaturaDurumlariDosyasi);
  EXPECT_TRUE(durumlar.ok());
  if (durumlar) g.fatura_durumlari = *durumlar;
  // Class 2 is what the closing note spells out as "İkinci sınıf tüccar / basit usul".
  g.mukellef_sinifi = 2;
  g.yil = 2025;
  // A fixed calculation date keeps the expected penalty totals and the date in the closing note
  // independent of the day the test runs.
  g.hesap_tarihi = t(2025, 6, 30);
  auto r = beyanname_kontrol_et(g, {});
  EXPECT_TRUE(r.ok()) << r.hata();
  // After a failed check the result is empty; the tests' later donemler.at() calls then throw and
  // end the test instead of comparing nothing.
  return r ? *r : KontrolSonucu{};
}

// Twelve months without data, as a check of empty folders gives them.
KontrolSonucu bos_yil(int32_t yil, uint64_t sinif) {
  KontrolSonucu s;
  s.yil = yil;
  s.mukellef_sinifi = sinif;
  s.hesap_tarihi = t(2026, 1, 5);
  for (int ay = 1; ay <= 12; ++ay) {
    DonemSonucu d;
    d.donem = donem_metni(yil, ay);
    // The key and the period's own text are the same string, such as "2025-03"; tests reach a
    // month through this key. The year 0 gives "0000-01".
    s.donemler[d.donem] = d;
  }
  return s;
}

// Matched against the whole name, so the name of a second run in the same second, which ends in
// "_2", does not fit.
const std::regex kAd(R"(Beyanname_Kontrol_2025_\d{8}_\d{6}\.xlsx)");

}  // namespace

TEST(KontrolKitabi, TestFirmasininYili) {
  // The sheets below are compared with this result rather than with copied texts, so a change in
  // the wording of a finding does not break the workbook test.
  const KontrolSonucu sonuc = test_firmasinin_yili();
  cikti::GeciciKlasor k;
  // A folder that is not there yet is made, with its parents.
  const fs::path klasor = k.yol() / "Ciktilar" / "2025";
  // Has to be set before the report is written: the date and time in the file name,
  // 20251214_153012, come from this local time.
  SabitSaat saat(yerel_an(TarihSaat{t(2025, 12, 14), 15, 30, 12}));
  auto yol = kontrol_raporu_yaz(sonuc, klasor);
  ASSERT_TRUE(yol.ok()) << yol.hata();
  EXPECT_EQ(*yol, klasor / "Beyanname_Kontrol_2025_20251214_153012.xlsx");
  // Exact equality with one name also shows that writing leaves no temporary file beside the
  // workbook.
  EXPECT_EQ(cikti::klasor_icerigi(klasor), std::vector<std::string>{"Beyanname_Kontrol_2025_20251214_153012.xlsx"});

  const json s = oku(*yol);
  // Fatal, since the sheets are indexed from 0 to 3 below.
  ASSERT_EQ(s.size(), 4u);
  std::vector<std::string> adlar;
  for (const json& x : s) adlar.push_back(x["ad"]);
  EXPECT_EQ(adlar, (std::vector<std::string>{"Dönem Özeti", "Bulgular", "Ceza ve Vergi Hesabı", "Eksik Dosyalar"}));

  // Every header row: dark fill, white bold size 10, 37 pixels high, the widths.
  const std::vector<std::vector<double>> genislikler = {
      {12, 14, 38, 17, 14, 38, 17, 8, 8, 8}, {14, 11, 10, 52, 80, 16, 16, 14, 60}, {14, 40, 48, 16, 80}, {6, 140}};
  for (std::size_t i = 0; i < 4; ++i) {
    const json& a1 = s[i]["hucreler"]["A1"];
    EXPECT_EQ(a1["dolgu"], "FF1F4E78") << adlar[i];
    EXPECT_EQ(a1["yazi_rengi"], "FFFFFFFF") << adlar[i];
    EXPECT_TRUE(a1["kalin"]) << adlar[i];
    EXPECT_EQ(a1["boyut"], 10.0) << adlar[i];
    // Row heights are stored in points: 37 pixels * 0.75 = 27.75.
    EXPECT_EQ(s[i]["yukseklik"]["1"], 27.75) << adlar[i];
    for (std::size_t c = 0; c < genislikler[i].size(); ++c)
      EXPECT_NEAR(karakter(s[i], std::string(1, static_cast<char>('A' + c))), genislikler[i][c], 0.01)
          << adlar[i] << " " << c;
    // The findings sheet, index 1, is the one with a frozen header and a filter; both are checked
    // further down.
    if (i != 1) {
      EXPECT_TRUE(s[i]["donmus"].is_null()) << adlar[i];
      EXPECT_TRUE(s[i]["suzgec"].is_null()) << adlar[i];
    }
  }

  // Period summary: labels, status fills on B and E, paths, approval times without seconds, counts.
  const json& ozet = s[0];
  EXPECT_EQ(satir(ozet, 1, 10), (std::vector<json>{"Dönem", "KDV-1 Durumu", "KDV-1 Dosyası", "KDV-1 Onay",
                                                   "KDV-2 Durumu", "KDV-2 Dosyası", "KDV-2 Onay", "Hata", "Uyarı",
                                                   "Uygun"}));
  // The header and twelve months, whether a month has data or not.
  EXPECT_EQ(ozet["en_son_satir"], 13);
  // An expected row of the summary: its sheet row, which is the month plus one, the values from A
  // to J, and the fills of the two status cells. The last three values are placeholders that the
  // loop below replaces.
  struct Donem {
    int satir;
    std::vector<json> degerler;
    const char* dolgu_b;
    const char* dolgu_e;
  } const donemler[] = {
      {2,
       {"Ocak 2025", "UYGUN", sonuc.donemler.at("2025-01").kdv1->dosya_yolu, "25.02.2025 14:05", "UYGUN",
        sonuc.donemler.at("2025-01").kdv2->dosya_yolu, "20.02.2025 10:15", 0, 0, 10},
       "FFE2EFDA",
       "FFE2EFDA"},
      {3,
       {"Şubat 2025", "UYGUN", sonuc.donemler.at("2025-02").kdv1->dosya_yolu, "15.04.2025 09:45", "HATALI",
        sonuc.donemler.at("2025-02").kdv2->dosya_yolu, "27.03.2025 15:00", 1, 0, 8},
       "FFE2EFDA",
       "FFFCE4D6"},
      {4, {"Mart 2025", "DOSYA YOK", nullptr, nullptr, "DOSYA YOK", nullptr, nullptr, 1, 1, 0}, "FFFCE4D6", "FFFCE4D6"},
      {5, {"Nisan 2025", "DOSYA YOK", nullptr, nullptr, "GEREKMİYOR", nullptr, nullptr, 0, 1, 0}, "FFFCE4D6",
       "FFF2F2F2"},
      {13, {"Aralık 2025", "\u2014", nullptr, nullptr, "\u2014", nullptr, nullptr, 0, 0, 0}, "FFF2F2F2", "FFF2F2F2"},
  };
  for (const Donem& d : donemler) {
    // Other checks add findings to the fixture year: the counts come from the result.
    std::vector<json> beklenen = d.degerler;
    // Turns the sheet row back into the period key. Row 4 gives "2025-03" and row 13 gives
    // "2025-12"; rows up to 10 need the leading zero.
    const DonemSonucu& ds = sonuc.donemler.at("2025-" + std::string(d.satir < 11 ? "0" : "") +
                                              std::to_string(d.satir - 1));
    for (int i = 0; i < 3; ++i) {
      const char* sev[] = {"HATA", "UYARI", "UYGUN"};
      const auto n = std::count_if(ds.bulgular.begin(), ds.bulgular.end(),
                                   [&](const Bulgu& b) { return b.seviye == sev[i]; });
      beklenen[7 + i] = n;
    }
    EXPECT_EQ(satir(ozet, d.satir, 10), beklenen) << d.satir;
    const json& h = ozet["hucreler"];
    const std::string r = std::to_string(d.satir);
    EXPECT_EQ(h["B" + r]["dolgu"], d.dolgu_b) << r;
    EXPECT_EQ(h["E" + r]["dolgu"], d.dolgu_e) << r;
    EXPECT_TRUE(h["B" + r]["kalin"] && h["E" + r]["kalin"]) << r;
    // Runs over the empty file and approval cells as well, such as C4 and D4 for March, so the
    // grid has no gaps.
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) EXPECT_TRUE(kenarli(h[c + r])) << c << r;
    EXPECT_FALSE(h["A" + r]["kalin"]) << r;
    // The count is stored as a number even where it is zero, not as text.
    EXPECT_EQ(h["H" + r]["t"], "n") << r;
  }

  // Findings: one row each, periods in order and the check's order within one.
  const json& bulgular = s[1];
  // Pointers into sonuc, which outlives them. The "YYYY-MM" keys sort as the calendar does, so
  // this flat list has the order the sheet's rows must have.
  std::vector<const Bulgu*> hepsi;
  for (const auto& [donem, d] : sonuc.donemler)
    for (const Bulgu& b : d.bulgular) hepsi.push_back(&b);
  // Guards the row loop below: with few or no findings it would pass while checking next to
  // nothing.
  ASSERT_GT(hepsi.size(), 20u);
  EXPECT_EQ(bulgular["en_son_satir"], static_cast<int>(hepsi.size()) + 1);
  EXPECT_EQ(bulgular["donmus"], "A2");
  // The filter takes in the header and the last finding; 25 findings would give "A1:I26".
  EXPECT_EQ(bulgular["suzgec"], "A1:I" + std::to_string(hepsi.size() + 1));
  // Looked up with at(), so a finding with a severity outside these four throws and fails the
  // test.
  const std::map<std::string, json> seviye_dolgusu = {
      {"HATA", "FFFCE4D6"}, {"UYARI", "FFFFF2CC"}, {"BILGI", "FFDDEBF7"}, {"UYGUN", "FFE2EFDA"}};
  // The words of the findings' screen, not the codes.
  const std::map<std::string, json> seviye_adi = {
      {"HATA", "Hata"}, {"UYARI", "İnceleyin"}, {"BILGI", "Bilgi"}, {"UYGUN", "Uygun"}};
  const std::map<std::string, json> donem_adi = {{"2025-01", "Ocak 2025"},  {"2025-02", "Şubat 2025"},
                                                 {"2025-03", "Mart 2025"},  {"2025-04", "Nisan 2025"},
                                                 {"2025-05", "Mayıs 2025"}, {"2025-06", "Haziran 2025"},
                                                 {"2025-07", "Temmuz 2025"}, {"2025-08", "Ağustos 2025"},
                                                 {"2025-09", "Eylül 2025"}, {"2025-10", "Ekim 2025"},
                                                 {"2025-11", "Kasım 2025"}, {"2025-12", "Aralık 2025"}};
  for (std::size_t i = 0; i < hepsi.size(); ++i) {
    const Bulgu& b = *hepsi[i];
    // Row 1 is the header, so finding 0 is in row 2.
    const std::string r = std::to_string(i + 2);
    const json& h = bulgular["hucreler"];
    EXPECT_EQ(h["A" + r]["v"], donem_adi.at(b.donem)) << r;
    EXPECT_EQ(h["B" + r]["v"], b.beyanname) << r;
    EXPECT_EQ(h["C" + r]["v"], seviye_adi.at(b.seviye)) << r;
    EXPECT_EQ(h["C" + r]["dolgu"], seviye_dolgusu.at(b.seviye)) << r;
    EXPECT_TRUE(h["C" + r]["kalin"]) << r;
    EXPECT_EQ(h["D" + r]["v"], b.baslik) << r;
    EXPECT_TRUE(h["D" + r]["kaydir"]) << r;
    EXPECT_EQ(h["A" + r]["dikey"], "top") << r;
    // An empty explanation is written as a blank cell, which reads back as null; it is turned into
    // empty text to be compared.
    const std::string aciklama = h["E" + r]["v"].is_null() ? "" : h["E" + r]["v"].get<std::string>();
    EXPECT_EQ(aciklama, metni_sadelestir(b.aciklama, 1000)) << r;
    EXPECT_EQ(aciklama.find('\n'), std::string::npos) << r;
    // Columns F, G and H in this order. An absent amount must leave its cell blank, not 0, and
    // still carry the number format and the border.
    const std::optional<Ondalik>* tutarlar[] = {&b.beyan, &b.hesap, &b.fark};
    for (int c = 0; c < 3; ++c) {
      const json& hc = h[std::string(1, static_cast<char>('F' + c)) + r];
      if (*tutarlar[c]) EXPECT_EQ(hc["v"].get<double>(), (*tutarlar[c])->ondaliga()) << r << c;
      else EXPECT_TRUE(hc["v"].is_null()) << r << c;
      EXPECT_EQ(hc["nf"], "#,##0.00") << r << c;
      EXPECT_EQ(hc["dikey"], "top") << r << c;
      EXPECT_TRUE(kenarli(hc)) << r << c;
    }
    EXPECT_EQ(h["I" + r]["v"].is_null() ? "" : h["I" + r]["v"].get<std::string>(), b.dayanak) << r;
  }

  // Penalties: February's late KDV-2 in one block, March's and May's missing
  // one in two, each ending in its total row; a blank row, then the note.
  const json& ceza = s[2];
  std::vector<std::string> bloklar;
  // Declared outside the loop because its end value is used later: r stops at the blank row after
  // the last block, and the closing note is in r + 1.
  int r = 2;
  for (; !satir(ceza, r, 1)[0].is_null(); ++r) {
    const auto v = satir(ceza, r, 5);
    const json& h = ceza["hucreler"];
    const std::string rs = std::to_string(r);
    // A total row is known by its text in column C. It closes its block, so collecting the period
    // and scenario here gives the blocks in sheet order.
    if (v[2] == "TOPLAM (tahmini)") {
      bloklar.push_back(v[0].get<std::string>() + " " + v[1].get<std::string>());
      for (const char* c : {"A", "B", "C", "D", "E"}) {
        EXPECT_EQ(h[c + rs]["dolgu"], "FFF2F2F2") << c << rs;
        EXPECT_TRUE(h[c + rs]["kalin"]) << c << rs;
      }
    } else {
      EXPECT_EQ(h["A" + rs]["dolgu"], nullptr) << rs;
      EXPECT_FALSE(h["C" + rs]["kalin"]) << rs;
    }
    EXPECT_EQ(h["D" + rs]["nf"], "#,##0.00") << rs;
    EXPECT_EQ(h["D" + rs]["t"], "n") << rs;
  }
  EXPECT_EQ(bloklar, (std::vector<std::string>{"Şubat 2025 Geç verildi (tahmini)", "Mart 2025 A) Pişmanlıkla beyan",
                                               "Mart 2025 B) İdarece tarh", "Mayıs 2025 A) Pişmanlıkla beyan",
                                               "Mayıs 2025 B) İdarece tarh"}));
  // February: the two items and the total holding the notes joined.
  const CezaSenaryosu& subat = sonuc.donemler.at("2025-02").ceza.at(0);
  // Fatal because the rows follow from it: two items take rows 2 and 3, which puts February's
  // total in row 4.
  ASSERT_EQ(subat.kalemler.size(), 2u);
  EXPECT_EQ(satir(ceza, 2, 5), (std::vector<json>{"Şubat 2025", "Geç verildi (tahmini)", subat.kalemler[0].ad,
                                                  subat.kalemler[0].tutar.ondaliga(), subat.kalemler[0].aciklama}));
  EXPECT_EQ(satir(ceza, 4, 5), (std::vector<json>{"Şubat 2025", "Geç verildi (tahmini)", "TOPLAM (tahmini)", 1400.45,
                                                  subat.notlar.at(0) + " | " + subat.notlar.at(1)}));
  // May's KDV-2 was filed in time, 30.00 short: no VUK 355 penalty in either block.
  std::vector<std::vector<json>> mayis;
  // Picks the VUK 355 row and the total row out of both May scenarios. The note of a total row is
  // replaced by null, as its wording is not under test here.
  for (int i = 2; i < r; ++i)
    if (const auto v = satir(ceza, i, 5); v[0] == "Mayıs 2025" && (v[2] == "Özel usulsüzlük cezası (VUK 355)" ||
                                                                 v[2] == "TOPLAM (tahmini)"))
      mayis.push_back({v[1], v[2], v[3], v[2] == "TOPLAM (tahmini)" ? json() : v[4]});
  EXPECT_EQ(mayis, (std::vector<std::vector<json>>{
                       {"A) Pişmanlıkla beyan", "Özel usulsüzlük cezası (VUK 355)", 0, "Süresinde verildi; ceza yok"},
                       {"A) Pişmanlıkla beyan", "TOPLAM (tahmini)", 30.18, nullptr},
                       {"B) İdarece tarh", "Özel usulsüzlük cezası (VUK 355)", 0, "Süresinde verildi; ceza yok"},
                       {"B) İdarece tarh", "TOPLAM (tahmini)", 60.18, nullptr}}));
  // Parentheses give five null values. Braces would make a vector with the single element 5.
  EXPECT_TRUE(satir(ceza, r, 5) == std::vector<json>(5));
  EXPECT_EQ(satir(ceza, r + 1, 1)[0],
            "Not: Hesaplar tahminidir; kesin tutarı vergi dairesi belirler. Oranlar 13.11.2025 tarihli 10556 sayılı "
            "Karar'a kadar doğrulanmıştır; sonrasında değişiklik olduysa tabloyu güncelleyin. Mükellef sınıfı: İkinci "
            "sınıf tüccar / basit usul; hesap tarihi 30.06.2025.");
  // The note stands outside the table: its border side has neither style nor colour.
  EXPECT_EQ(ceza["hucreler"]["A" + std::to_string(r + 1)]["kenar"]["sol"], json({nullptr, nullptr}));
  EXPECT_EQ(ceza["en_son_satir"], r + 1);

  // Missing files, numbered; the reading warnings are not written.
  const json& eksik = s[3];
  // The loop below indexes four entries, and the row count of 5 is these four plus the header.
  ASSERT_EQ(sonuc.eksik_dosyalar.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(satir(eksik, i + 2, 2), (std::vector<json>{i + 1, sonuc.eksik_dosyalar[i]}));
  EXPECT_EQ(eksik["en_son_satir"], 5);
  EXPECT_EQ(eksik["hucreler"]["B2"]["kenar"]["sol"], json({nullptr, nullptr}));

  // LibreOffice opens the same file: every sheet as CSV, amounts as shown.
  const fs::path csv = k.yol() / "csv";
  fs::create_directories(csv);
  const std::string kok = yol->stem().string();
  // The closing -1 of the filter options writes a CSV for each sheet, named after the workbook and
  // the sheet. The separator code 59 is the semicolon seen in the expected lines. The last
  // argument is the CSV of the fourth sheet.
  cikti::libreoffice(k.yol() / "lo",
                     "--convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,false,false,-1' "
                     "--outdir '" + csv.string() + "' '" + yol->string() + "'",
                     csv / (kok + "-Eksik Dosyalar.csv"));
  const std::string ozet_csv = cikti::dosya_oku(csv / (kok + "-Dönem Özeti.csv"));
  // Empty path and approval cells leave nothing between the semicolons.
  EXPECT_NE(ozet_csv.find("\nMart 2025;DOSYA YOK;;;DOSYA YOK;;;1;1;0\n"), std::string::npos) << ozet_csv;
  const std::string ceza_csv = cikti::dosya_oku(csv / (kok + "-Ceza ve Vergi Hesabı.csv"));
  // The number format shows in the export: 1400.45 comes out with a thousands comma.
  EXPECT_NE(ceza_csv.find("\nŞubat 2025;Geç verildi (tahmini);TOPLAM (tahmini);1,400.45;"),
            std::string::npos)
      << ceza_csv;
  const std::string bulgu_csv = cikti::dosya_oku(csv / (kok + "-Bulgular.csv"));
  // One line for each finding and one for the header; a line break inside a cell would raise the
  // count.
  EXPECT_EQ(std::count(bulgu_csv.begin(), bulgu_csv.end(), '\n'), static_cast<long>(hepsi.size()) + 1);
  // Both sides are cut at 40 bytes. The header line and "1;" take 35 of them, so the first 5 bytes
  // of the first entry are compared as well.
  EXPECT_EQ(cikti::dosya_oku(csv / (kok + "-Eksik Dosyalar.csv")).substr(0, 40),
            ("#;Kullanıcıdan istenen / eksik\n1;" + sonuc.eksik_dosyalar[0]).substr(0, 40));
}

TEST(KontrolKitabi, BulgusuzVeCezasizYil) {
  cikti::GeciciKlasor k;
  struct Durum {
    int32_t yil;
    uint64_t sinif;
    const char* ad_oneki;
    const char* ilk_donem;
    const char* sinif_metni;
  } const durumlar[] = {
      {2025, 1, "Beyanname_Kontrol_2025_", "Ocak 2025", "Birinci sınıf tüccar / serbest meslek erbabı"},
      {1999, 2, "Beyanname_Kontrol_1999_", "Ocak 1999", "İkinci sınıf tüccar / basit usul"},
      {0, 3, "Beyanname_Kontrol_0_", "Ocak 0000", "Diğer mükellefler"},
  };
  for (const Durum& d : durumlar) {
    auto yol = kontrol_raporu_yaz(bos_yil(d.yil, d.sinif), k.yol());
    ASSERT_TRUE(yol.ok()) << yol.hata();
    // The clock is not fixed here, so the name is checked up to the year and no further.
    EXPECT_EQ(yol->filename().string().rfind(d.ad_oneki, 0), 0u) << *yol;
    const json s = oku(*yol);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]["hucreler"]["A2"]["v"], d.ilk_donem);
    EXPECT_EQ(s[0]["hucreler"]["B2"]["v"], "\u2014");
    // Findings: the header row alone, its filter over one more row.
    EXPECT_EQ(s[1]["en_son_satir"], 1);
    EXPECT_EQ(s[1]["suzgec"], "A1:I2");
    EXPECT_EQ(s[1]["donmus"], "A2");
    // Penalties: row 2 empty, the note in row 3.
    EXPECT_TRUE(satir(s[2], 2, 5) == std::vector<json>(5));
    EXPECT_NE(satir(s[2], 3, 1)[0].get<std::string>().find(std::string("Mükellef sınıfı: ") + d.sinif_metni +
                                                           "; hesap tarihi 05.01.2026."),
              std::string::npos);
    // Missing files: one row.
    EXPECT_EQ(satir(s[3], 2, 2), (std::vector<json>{1, "Eksik dosya yok."}));
    EXPECT_EQ(s[3]["en_son_satir"], 2);
  }
}

TEST(KontrolKitabi, AciklamaTekSatirTutarsizHucrelerKenarli) {
  KontrolSonucu s = bos_yil(2025, 1);
  DonemSonucu& mart = s.donemler.at("2025-03");
  // Marks March as a month with data. Together with its KDV1 finding of severity HATA, its KDV-1
  // status reads "HATALI" below instead of the dash of an empty month.
  mart.veri_var = true;
  Bulgu b = bulgu_olustur("2025-03", "KDV1", "HATA", "=HYPERLINK(\"http://ornek.invalid\")");
  // Line breaks, tabs and runs of blanks must shrink to one blank, and the 1500 letters run past
  // the limit of 1000, so both steps are tried in one text.
  b.aciklama = "satır 1\n\n   satır\t2 " + std::string(1500, 'x');
  b.dayanak = "KDV Kanunu m.29";
  mart.bulgular.push_back(b);
  // The word is spelled with dotted capitals and so differs from the code BILGI. Its cell stays
  // bold but gets no fill.
  Bulgu tutarli = bulgu_olustur("2025-03", "KDV2", "BİLGİ", "renksiz seviye");  // no colour for this word
  // Three decimals, one more than the format shows: the cell must keep 1234.565 unrounded. The
  // computed amount is left out, which makes G3 the blank among filled cells.
  tutarli.beyan = o("1234.565");
  tutarli.fark = o("-0.5");
  mart.bulgular.push_back(tutarli);
  // Approval times that are no real ones leave the cell empty; seconds are not looked at.
  Beyanname kdv1;
  kdv1.tur = "KDV1";
  kdv1.dosya_yolu = "/x/KDV1.pdf";
  // 30 February does not exist, so D4 stays empty.
  kdv1.onay_zamani = OnayZamani{2025, 2, 30, 10, 0, 0};
  mart.kdv1 = kdv1;
  Beyanname kdv2 = kdv1;
  kdv2.tur = "KDV2";
  // Second 60 is out of range but is not looked at; G4 still shows 23:59.
  kdv2.onay_zamani = OnayZamani{2025, 4, 10, 23, 59, 60};
  mart.kdv2 = kdv2;
  Beyanname nisan = kdv1;
  // Hour 24 is out of range, so April's D5 stays empty while keeping its border.
  nisan.onay_zamani = OnayZamani{2025, 5, 2, 24, 0, 0};
  s.donemler.at("2025-04").kdv1 = nisan;
  s.eksik_dosyalar = {"=1+1"};
  s.okuma_uyarilari = {"okunmadı"};

  cikti::GeciciKlasor k;
  const fs::path yol = k.yol() / "kitap.xlsx";
  // Takes the full path of the file, unlike kontrol_raporu_yaz, which takes a folder and makes the
  // name itself.
  ASSERT_TRUE(kontrol_kitabi_yaz(s, yol).ok());
  const json j = oku(yol);
  const json& h = j[1]["hucreler"];
  const std::string e2 = h["E2"]["v"];
  // "satır 1 satır 2 " is 16 characters, leaving 984 of the letters. The limit counts characters,
  // not bytes: the dotless i takes two bytes each time.
  EXPECT_EQ(e2, "satır 1 satır 2 " + std::string(1000 - 16, 'x'));
  EXPECT_EQ(h["D2"]["v"], "=HYPERLINK(\"http://ornek.invalid\")");  // a text, never a formula
  EXPECT_EQ(h["D2"]["t"], "s");
  EXPECT_EQ(h["I2"]["v"], "KDV Kanunu m.29");
  for (const char* c : {"F2", "G2", "H2", "G3"}) {
    EXPECT_TRUE(h[c]["v"].is_null()) << c;
    EXPECT_TRUE(kenarli(h[c])) << c;
    EXPECT_EQ(h[c]["nf"], "#,##0.00") << c;
  }
  EXPECT_EQ(h["F3"]["v"], 1234.565);
  EXPECT_EQ(h["H3"]["v"], -0.5);
  EXPECT_EQ(h["C2"]["dolgu"], "FFFCE4D6");
  EXPECT_EQ(h["C3"]["dolgu"], nullptr);
  EXPECT_TRUE(h["C3"]["kalin"]);
  EXPECT_EQ(j[1]["suzgec"], "A1:I3");
  const json& ozet = j[0]["hucreler"];
  EXPECT_EQ(ozet["C4"]["v"], "/x/KDV1.pdf");
  EXPECT_TRUE(ozet["D4"]["v"].is_null());
  EXPECT_EQ(ozet["G4"]["v"], "10.04.2025 23:59");
  EXPECT_TRUE(ozet["D5"]["v"].is_null());
  EXPECT_TRUE(kenarli(ozet["D5"]));
  EXPECT_EQ(ozet["B4"]["v"], "HATALI");
  EXPECT_EQ(satir(j[3], 2, 2), (std::vector<json>{1, "=1+1"}));
  EXPECT_EQ(j[3]["en_son_satir"], 2);
}

TEST(KontrolRaporu, AyniSaniyedekiIkinciCalismaKendiAdiyla) {
  cikti::GeciciKlasor k;
  const KontrolSonucu s = bos_yil(2025, 1);
  // Holds the clock still for both runs, so they would ask for the same file name.
  SabitSaat saat(yerel_an(TarihSaat{t(2025, 12, 14), 15, 30, 12}));
  auto ilk = kontrol_raporu_yaz(s, k.yol());
  auto ikinci = kontrol_raporu_yaz(s, k.yol());
  ASSERT_TRUE(ilk.ok() && ikinci.ok());
  EXPECT_EQ(cikti::klasor_icerigi(k.yol()),
            (std::vector<std::string>{"Beyanname_Kontrol_2025_20251214_153012.xlsx",
                                      "Beyanname_Kontrol_2025_20251214_153012_2.xlsx"}));
  EXPECT_EQ(ikinci->filename(), "Beyanname_Kontrol_2025_20251214_153012_2.xlsx");
  // Both files still open with four sheets, so the second run has not damaged the first.
  for (const fs::path& p : {*ilk, *ikinci}) EXPECT_EQ(oku(p).size(), 4u) << p;
  EXPECT_TRUE(std::regex_match(ilk->filename().string(), kAd));
}

TEST(KontrolRaporu, HatalarTurkceVeYoluAdlandirir) {
  cikti::GeciciKlasor k;
  const fs::path dosya = k.yol() / "dosya";
  cikti::dosya_yaz(dosya, "x");
  // An ordinary file used as the output folder, and a folder asked for beneath that file. The
  // message names the path that was asked for in both cases.
  struct Durum {
    fs::path klasor;
    std::string mesaj;
  } const durumlar[] = {
      {dosya, dosya.string() + ": Bir dizin değil (os error 20)"},
      {dosya / "alt", (dosya / "alt").string() + ": Bir dizin değil (os error 20)"},
  };
  for (const Durum& d : durumlar) {
    auto r = kontrol_raporu_yaz(bos_yil(2025, 1), d.klasor);
    ASSERT_FALSE(r.ok()) << d.klasor;
    EXPECT_EQ(r.hata(), d.mesaj);
  }

  // A cell text past Excel's limit: the writer's Turkish text, naming the
  // workbook's own name, and nothing left in the folder.
  KontrolSonucu s = bos_yil(2025, 1);
  // The title is used because the explanation is cut to 1000 characters before it is written. The
  // first finding's title lands in D2, the cell the message names.
  s.donemler.at("2025-01").bulgular.push_back(bulgu_olustur("2025-01", "KDV1", "HATA", std::string(40000, 'a')));
  const fs::path klasor = k.yol() / "c";
  SabitSaat saat(yerel_an(TarihSaat{t(2025, 12, 14), 15, 30, 12}));
  auto r = kontrol_raporu_yaz(s, klasor);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.hata(), (klasor / "Beyanname_Kontrol_2025_20251214_153012.xlsx").string() +
                          ": Excel dosyası yazılamadı: hücre metni Excel'in 32.767 karakter sınırını aşıyor "
                          "(Bulgular sayfası, D2 hücresi)");
  EXPECT_TRUE(cikti::klasor_icerigi(klasor).empty());
}
