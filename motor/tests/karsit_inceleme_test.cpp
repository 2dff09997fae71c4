/*
 * Checks how purchase rows become a supplier review plan, from the stored lists that steer it down
 * to the rules that place each supplier. The settings tests call the store directly in a temporary
 * folder and read the result back through the loader. The plan tests write rows, and sometimes
 * settings, to files, run the command-line tool on them and compare its JSON, so they also cover
 * argument and file handling. They need the built tool and are skipped without it. The last group
 * calls the rule functions and word tables directly, where one title or one mark can be tried
 * alone.
 */
#include "karsit_inceleme.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "cikti_yardimci.hpp"
#include "ornek_fatura.hpp"
#include "platform/metin.hpp"

namespace {

using namespace motor;

std::string dosya(const std::filesystem::path& p) { return cikti::dosya_oku(p); }

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next load. Binary mode keeps them exactly as given, which the byte-order mark case relies on.
void yaz(const std::filesystem::path& p, std::string_view icerik) { std::ofstream(p, std::ios::binary) << icerik; }

// Pins the stored text byte for byte: keys in alphabetical order, two-space indents, an empty list
// on one line, non-ASCII letters unescaped and no newline at the end. The arguments come in
// another order than the keys: exempt numbers, required numbers, then extra words.
TEST(KitAyarlari, DosyaBicimi) {
  EXPECT_EQ(kit_ayarlari_metni({}, {}, {}),
            "{\n  \"ek_muaf_kelime\": [],\n  \"muaf_vkn\": [],\n  \"zorunlu_vkn\": []\n}");
  EXPECT_EQ(kit_ayarlari_metni({"1234567890", "Ş"}, {}, {"BANKA"}),
            "{\n  \"ek_muaf_kelime\": [\n    \"BANKA\"\n  ],\n  \"muaf_vkn\": [\n    \"1234567890\",\n    \"Ş\"\n  ],\n"
            "  \"zorunlu_vkn\": []\n}");
}

TEST(KitAyarlari, YazVeGeriOkuOldugu) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / kKitAyarlariDosyasi;
  // Blanks, a duplicate and an empty entry must all come back as given. Neither the writer nor the
  // loader tidies the lists; the marks are compared with the raw entries later on.
  const std::vector<std::string> muaf{" 1234567890 ", "1234567890", ""};
  ASSERT_TRUE(kit_ayarlarini_yaz(muaf, {"9876543210"}, {"a", "a"}, yol).ok());
  KitAyarlari a = kit_ayarlari_yukle(yol);
  EXPECT_EQ(a.muaf_vkn, muaf);
  EXPECT_EQ(a.zorunlu_vkn, std::vector<std::string>{"9876543210"});
  EXPECT_EQ(a.ek_muaf_kelime, (std::vector<std::string>{"a", "a"}));
  // Rewriting goes through a temporary file: none is left beside the store.
  ASSERT_TRUE(kit_ayarlarini_yaz({}, {}, {}, yol).ok());
  EXPECT_FALSE(std::filesystem::exists(k.yol() / "kit_ayarlari.gecici"));
  EXPECT_TRUE(kit_ayarlari_yukle(yol).muaf_vkn.empty());
}

// Saving must not create the company's folder: the write fails with the system's "no such file"
// error (2), and the folder is still absent afterwards.
TEST(KitAyarlari, KlasoruOlmayanFirmayaYazilmaz) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / "yok" / kKitAyarlariDosyasi;
  auto d = kit_ayarlarini_yaz({"1"}, {}, {}, yol);
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.hata().find("(os error 2)"), std::string::npos) << d.hata();
  EXPECT_FALSE(std::filesystem::exists(k.yol() / "yok"));
}

TEST(KitAyarlari, OkunamayanDosyaBosListeler) {
  cikti::GeciciKlasor k;
  const auto yol = k.yol() / kKitAyarlariDosyasi;
  // Four kinds of bad store: an empty file, broken JSON, a root that is not an object, and a list
  // key holding plain text. Each loads as three empty lists instead of an error.
  for (const char* icerik : {"", "{", "[\"1\"]", "{\"muaf_vkn\": \"123\"}"}) {
    yaz(yol, icerik);
    KitAyarlari a = kit_ayarlari_yukle(yol);
    EXPECT_TRUE(a.muaf_vkn.empty() && a.zorunlu_vkn.empty() && a.ek_muaf_kelime.empty()) << icerik;
  }
  // A text editor's byte-order mark does not empty the lists.
  yaz(yol, "\xEF\xBB\xBF{\"muaf_vkn\":[\"1\"]}");
  EXPECT_EQ(kit_ayarlari_yukle(yol).muaf_vkn, std::vector<std::string>{"1"});
  // Damage stays local. The key of the wrong type gives an empty list, the number and the null
  // drop out of their list while "1" and "2" stay in order, and the intact list is unaffected.
  yaz(yol, R"({"muaf_vkn": "123", "zorunlu_vkn": ["1", 5, null, "2"], "ek_muaf_kelime": ["x"]})");
  KitAyarlari a = kit_ayarlari_yukle(yol);
  EXPECT_TRUE(a.muaf_vkn.empty());
  EXPECT_EQ(a.zorunlu_vkn, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(a.ek_muaf_kelime, std::vector<std::string>{"x"});
  EXPECT_TRUE(kit_ayarlari_yukle(k.yol() / "hic.json").muaf_vkn.empty());
}

// Strings are kept in order and untrimmed, and values of other types are skipped without
// conversion. A missing key, a value that is no list and a root that is no object all give an
// empty list, so callers need no check of their own.
TEST(KitAyarlari, JsonMetinListesi) {
  struct Durum {
    const char* json;
    std::vector<std::string> beklenen;
  };
  const Durum durumlar[] = {
      {R"({"l": ["a", 1, true, null, [], {}, " b "]})", {"a", " b "}},
      {R"({"l": []})", {}},
      {R"({"l": "a"})", {}},
      {R"({"m": ["a"]})", {}},
      {R"(["a"])", {}},
      {R"("l")", {}},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(json_metin_listesi(nlohmann::json::parse(d.json), "l"), d.beklenen) << d.json;
}

}  // namespace

// ---------------------------------------------------------------------------
// The plan, through the developer tool on ROWS.json files
// ---------------------------------------------------------------------------

namespace {

using nlohmann::json;

// One purchase row as a test states it. Amounts are text because the tool refuses a JSON number
// for them; `m` fills both the "kdv" and the "m" field of the row.
struct Satir {
  std::string vkn;
  std::string unvan;
  std::string matrah;
  std::string m;
  std::string belge_kodu = "01";
};

// The supplier a case is about, when the case adds one: a "BELGE" supplier
// holding more than 80 % of the VAT, so neither the one-third nor the 80 %
// step touches the others.
Satir baskin() { return {"9000000001", "Baskın Makine A.Ş.", "900000.00", "100000.00"}; }

// Runs `motor_arac karsit` and gives its JSON, or null with the failure in `hata`.
json plan(const std::vector<Satir>& satirlar, const std::string& yil, const std::string& ay,
          const std::string& kit = "", bool muaf_haric = false) {
  // The folder lives until this function returns, so the rows and settings files exist for as long
  // as the tool runs.
  cikti::GeciciKlasor k;
  json dizi = json::array();
  int n = 0;
  // The counter gives the rows the numbers F1, F2 and so on, so rows of one supplier stay separate
  // documents.
  for (const Satir& s : satirlar)
    dizi.push_back({{"belge_kodu", s.belge_kodu}, {"fatura_no", "F" + std::to_string(++n)},
                    {"tarih", "15.03.2025"}, {"unvan", s.unvan}, {"vkn", s.vkn}, {"matrah", s.matrah},
                    {"kdv", s.m}, {"m", s.m}});
  cikti::dosya_yaz(k.yol() / "rows.json", dizi.dump());
  std::string komut = "'" + cikti::motor_arac_yolu().string() + "' karsit '" + (k.yol() / "rows.json").string() +
                      "' " + yil + " " + ay;
  if (!kit.empty()) {
    cikti::dosya_yaz(k.yol() / "kit.json", kit);
    komut += " --ayarlar '" + (k.yol() / "kit.json").string() + "'";
  }
  if (muaf_haric) komut += " --muaf-haric";
  // Error output is merged into the result, so when the tool fails its message is what fails to
  // parse and ends up in the test's failure text.
  const std::string cikti_metni = cikti::komut_ciktisi(komut + " 2>&1");
  try {
    return json::parse(cikti_metni);
  } catch (const json::exception&) {
    // Adds a failure without ending the test and returns a JSON null. Callers assert `is_object()`
    // before they index the plan further.
    ADD_FAILURE() << cikti_metni;
    return nullptr;
  }
}

// "unvan sinif" per supplier in the plan's order.
std::vector<std::string> siniflar(const json& p) {
  std::vector<std::string> r;
  for (const auto& f : p["firmalar"]) r.push_back(f["unvan"].get<std::string>() + " " + f["sinif"].get<std::string>());
  return r;
}

// Finds a supplier by its exact title, as written in the plan. The pointer leads into `p`, so the
// plan must be held in a variable that outlives it; it is null when no supplier has that title.
const json* satici(const json& p, const std::string& unvan) {
  for (const auto& f : p["firmalar"])
    if (f["unvan"] == unvan) return &f;
  return nullptr;
}

// A skip in SetUp keeps the test body from running, so a build without the tool reports these
// tests as skipped, not failed.
class KarsitPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(cikti::motor_arac_yolu())) GTEST_SKIP() << "motor_arac yok";
  }
};

// The amounts belong to the first coverage case: 600 + 300 + 100 = 1.000,00 below the limits, half
// of which is 500,00.
const std::string kUcteBirNedeni =
    "Had altı alımların KDV'si (1.000,00 TL) toplamın 1/3'ünü aşıyor; yarısı (500,00 TL) için inceleme";
const std::string kYuzde80Nedeni =
    "İncelenen alımlar indirilecek KDV'nin %80'ine ulaşsın diye eklendi (en yüksek KDV'li firmalardan)";
const std::string kAltiNedeni = "Belge ve aylık toplam hadlerinin altında";
const std::string kMuafNotu = "Muaf (kamu/kurum) alımlar %80 kapsama hesabına katılmadı.";
const std::string kIpucu =
    " | İPUCU: unvan belediye/kamu iştiraki olabilir ('{}'); sermayesinin %51'i kamuya aitse sağ tıkla muaf "
    "işaretleyin";

// Puts the matched word into the hint. The text starts with the " | " separator because it is
// appended to a supplier's reason; `unvan_ipucu` returns it in the same form.
std::string ipucu(const std::string& kelime) {
  std::string s = kIpucu;
  return s.replace(s.find("{}"), 2, kelime);
}

// The coverage rules: one third below the limits, completion to 80 %, the
// exempt purchases in or out of the coverage.
TEST_F(KarsitPlan, KapsamKurallari) {
  struct Durum {
    const char* ad;
    std::vector<Satir> satirlar;
    bool muaf_haric;
    std::vector<std::string> siniflar;
    const char* kapsam;
    const char* inceleme;
    const char* ucte_bir_tutari;
    bool ucte_bir_aktif;
    std::vector<std::string> notlar;
  };
  // The first two cases straddle one third. With 1000 of 3000 below the limits the rule applies,
  // at equality too, and A's 600 alone covers the half of 500; coverage is 2600 / 3000 = 86.67 %.
  // One kuruş more on "Belge" makes the third 1000.0033, so the rule stays off and A comes in
  // through the 80 % step. The exempt pair shares a total of 1000: counted, 600 + 150 + A's 150
  // reaches 90 %; left out, A only reaches 75 %, so B is needed for 85 %. The total keeps the
  // exempt VAT either way.
  const Durum durumlar[] = {
      {"ucte bir",
       {{"1000000001", "Belge", "70000.00", "2000.00"}, {"1000000002", "A", "100.00", "600.00"}, {"1000000003", "B", "100.00", "300.00"},
        {"1000000004", "C", "100.00", "100.00"}},
       false, {"Belge BELGE", "A UCTE_BIR", "B ALTI", "C ALTI"}, "86.67", "86.67", "1000.00", true, {}},
      {"ucte birin hemen altı: yerine %80",
       {{"1000000001", "Belge", "70000.00", "2000.01"}, {"1000000002", "A", "100.00", "600.00"},
        {"1000000003", "B", "100.00", "300.00"}, {"1000000004", "C", "100.00", "100.00"}},
       false, {"Belge BELGE", "A YUZDE80", "B ALTI", "C ALTI"}, "86.67", "86.67", "1000.00", false, {}},
      {"yuzde 80",
       {{"1000000001", "Belge", "70000.00", "700.00"}, {"1000000002", "A", "100.00", "150.00"},
        {"1000000003", "B", "100.00", "100.00"}, {"1000000004", "C", "100.00", "50.00"}},
       false, {"Belge BELGE", "A YUZDE80", "B ALTI", "C ALTI"}, "85.00", "85.00", "300.00", false, {}},
      {"muaf kapsamda",
       {{"1000000001", "Belge", "70000.00", "600.00"}, {"1000000005", "Ankara Büyükşehir Belediyesi", "100.00", "150.00"},
        {"1000000002", "A", "100.00", "150.00"}, {"1000000003", "B", "100.00", "100.00"}},
       false, {"Belge BELGE", "A YUZDE80", "Ankara Büyükşehir Belediyesi MUAF", "B ALTI"}, "90.00", "75.00", "250.00",
       false, {}},
      {"muaf kapsam dışı",
       {{"1000000001", "Belge", "70000.00", "600.00"}, {"1000000005", "Ankara Büyükşehir Belediyesi", "100.00", "150.00"},
        {"1000000002", "A", "100.00", "150.00"}, {"1000000003", "B", "100.00", "100.00"}},
       true, {"Belge BELGE", "A YUZDE80", "B YUZDE80", "Ankara Büyükşehir Belediyesi MUAF"}, "85.00", "85.00", "250.00",
       false, {kMuafNotu}},
      {"bos liste", {}, true, {}, "0.00", "0.00", "0.00", false, {kMuafNotu}},
      {"toplam sifir", {{"1000000002", "A", "100.00", "0.00"}}, false, {"A ALTI"}, "0.00", "0.00", "0.00", false, {}},
      {"yalniz ayrilan satirlar",
       {{" 1111111111 ", "Tahakkuk", "0.00", "100.00"}, {"1000000002", "KDV-2", "0.00", "250.50", "08"}},
       false, {}, "0.00", "0.00", "0.00", false,
       {"2 No'lu KDV (kendi beyanımız) kaynaklı indirim 350,50 TL karşıt inceleme dışında bırakıldı."}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const json p = plan(d.satirlar, "2025", "03", "", d.muaf_haric);
    ASSERT_TRUE(p.is_object());
    EXPECT_EQ(siniflar(p), d.siniflar);
    EXPECT_EQ(p["kapsam_orani"], d.kapsam);
    EXPECT_EQ(p["inceleme_orani"], d.inceleme);
    EXPECT_EQ(p["ucte_bir_tutari"], d.ucte_bir_tutari);
    EXPECT_EQ(p["ucte_bir_aktif"], d.ucte_bir_aktif);
    // The whole list is compared, so a case with no expected notes also fails on an unexpected
    // one.
    EXPECT_EQ(p["notlar"], json(d.notlar));
  }
  // The checks from here on pick cases of the table by position (0, 2 and 7), so a case inserted
  // earlier in the table shifts them.
  const json p = plan(durumlar[0].satirlar, "2025", "03");
  EXPECT_EQ((*satici(p, "A"))["neden"], kUcteBirNedeni);
  EXPECT_EQ((*satici(p, "B"))["neden"], kAltiNedeni);
  EXPECT_EQ(p["toplam_indirilen"], "3000.00");
  const json y = plan(durumlar[2].satirlar, "2025", "03");
  EXPECT_EQ((*satici(y, "A"))["neden"], kYuzde80Nedeni);
  // The set-apart rows count in the total, never as a supplier.
  EXPECT_EQ(plan(durumlar[7].satirlar, "2025", "03")["toplam_indirilen"], "350.50");
}

// Only a tax number of 1111111111 (trimmed) or the code "08" as written sets a row apart.
TEST_F(KarsitPlan, AyrilanSatirlar) {
  // The near misses stay suppliers: code "8" lacks the zero and " 08" has a blank, as codes are
  // not trimmed. The tax number is trimmed, so the one with a tab and a blank is still set apart.
  const json p = plan({baskin(), {"1000000002", "Sekiz", "100.00", "10.00", "8"},
                       {"1000000003", "Boşluklu", "100.00", "20.00", " 08"},
                       {"\t1111111111 ", "Tahakkuk", "0.00", "1500.00", "01"}},
                      "2025", "03");
  EXPECT_EQ(siniflar(p), (std::vector<std::string>{"Baskın Makine A.Ş. BELGE", "Boşluklu ALTI", "Sekiz ALTI"}));
  EXPECT_EQ(p["notlar"][0],
            "2 No'lu KDV (kendi beyanımız) kaynaklı indirim 1.500,00 TL karşıt inceleme dışında bırakıldı.");
  // 100000 + 10 + 20 + 1500: the row set apart still counts in the total.
  EXPECT_EQ(p["toplam_indirilen"], "101530.00");
}

// The limits of the period of the purchases: one document, or the month's
// total, strictly above the limit.
TEST_F(KarsitPlan, Hadler) {
  struct Durum {
    const char* yil;
    const char* ay;
    std::vector<std::string> matrahlar;
    const char* sinif;
    std::string neden;
    const char* belge_hadi;
    const char* aylik_hadi;
  };
  // The limits are 65000 and 195000 for 2025, 150000 and 450000 for 2026, and an amount equal to
  // the limit stays below it. Month "1" works like "01". Three documents of 70000 break both
  // limits (210000 in the month), and the document rule gives the reason. Three of 60000 make
  // 180000 and pass; a fourth makes 240000 and breaks only the monthly limit.
  const Durum durumlar[] = {
      {"2025", "12", {"65000.00"}, "ALTI", kAltiNedeni, "65000", "195000"},
      {"2025", "12", {"65000.01"}, "BELGE", "En büyük belge 65.000,01 TL > 65.000,00 TL (KDV hariç)", "65000", "195000"},
      {"2026", "01", {"150000.00"}, "ALTI", kAltiNedeni, "150000", "450000"},
      {"2026", "1", {"150000.01"}, "BELGE", "En büyük belge 150.000,01 TL > 150.000,00 TL (KDV hariç)", "150000",
       "450000"},
      {"2025", "06", {"70000.00", "70000.00", "70000.00"}, "BELGE",
       "En büyük belge 70.000,00 TL > 65.000,00 TL (KDV hariç)", "65000", "195000"},
      {"2025", "06", {"60000.00", "60000.00", "60000.00"}, "ALTI", kAltiNedeni, "65000", "195000"},
      {"2025", "06", {"60000.00", "60000.00", "60000.00", "60000.00"}, "AYLIK",
       "Aylık alım toplamı 240.000,00 TL > 195.000,00 TL (KDV hariç)", "65000", "195000"},
      {"2026", "02", {"120000.00", "120000.00", "120000.00", "120000.00"}, "AYLIK",
       "Aylık alım toplamı 480.000,00 TL > 450.000,00 TL (KDV hariç)", "150000", "450000"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yil) + "-" + d.ay + " " + d.matrahlar[0]);
    // The supplier under test has at most 4 x 10 of VAT against this one's 1000000, far from one
    // third, and the 80 % is already covered. Only the limits can then decide its class.
    std::vector<Satir> satirlar{{"9000000001", "Baskın Makine A.Ş.", "1900000.00", "1000000.00"}};
    for (const auto& m : d.matrahlar) satirlar.push_back({"1000000002", "Sınanan", m, "10.00"});
    const json p = plan(satirlar, d.yil, d.ay);
    ASSERT_TRUE(p.is_object());
    const json* s = satici(p, "Sınanan");
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)["sinif"], d.sinif);
    EXPECT_EQ((*s)["neden"], d.neden);
    EXPECT_EQ((*s)["belgeler"].size(), d.matrahlar.size());
    EXPECT_EQ(p["belge_hadi"], d.belge_hadi);
    EXPECT_EQ(p["aylik_hadi"], d.aylik_hadi);
  }
}

// Exempt titles and hints; grouping of rows without a tax number by title.
TEST_F(KarsitPlan, Unvanlar) {
  struct Durum {
    std::string unvan;
    const char* sinif;
    std::string neden;
  };
  // Order matters here: the first title is also a bank's, yet the public word "T.C." gives the
  // reason. "Örnekbank" has no bank word of its own and stays an ordinary supplier. "Kent Yönetim"
  // only earns a hint, which adds to the reason without changing the class.
  const Durum durumlar[] = {
      {"T.C. Örnek Bankası A.Ş.", "MUAF", "Kamu idaresi/kuruluşu görünümlü unvan ('T.C.'); teyit edin"},
      {"Örnekbank T.A.Ş.", "ALTI", kAltiNedeni},
      {"Örnek Katılım Bankası A.Ş.", "MUAF", "Banka/sigorta (düzenlemeye tabi finans kuruluşu): teyit edin"},
      {"Ankara Büyükşehir Belediyesi", "MUAF", "Kamu idaresi/kuruluşu görünümlü unvan ('BELEDIYE'); teyit edin"},
      {"Kent Yönetim Hizmetleri A.Ş.", "ALTI", kAltiNedeni + ipucu("KENT YONETIM")},
      {"Örnek Vakfı İktisadi İşletmesi", "MUAF", "Kamu idaresi/kuruluşu görünümlü unvan ('VAKFI'); teyit edin"},
      {"Boztepe Elektrik Dağıtım A.Ş.", "MUAF",
       "Özelleştirilen elektrik/doğalgaz dağıtım-perakende kuruluşu: karşıt inceleme yapılmaz"},
  };
  std::vector<Satir> satirlar{baskin()};
  int n = 0;
  // Each title gets its own tax number, from 2000000001 up, so no two of them are grouped.
  for (const auto& d : durumlar) satirlar.push_back({std::to_string(2000000000 + ++n), d.unvan, "100.00", "1.00"});
  // Without a tax number, rows are grouped by simplified title. "Ayşe  Gıda" and "AYSE GIDA" both
  // become "AYSE GIDA", so they form one supplier with two documents and a base of 300, shown
  // under the title that came first. The row with no title either is listed as "(unvan yok)".
  satirlar.push_back({"", "Ayşe  Gıda", "100.00", "1.00"});
  satirlar.push_back({" ", "AYSE GIDA", "200.00", "2.00"});
  satirlar.push_back({"", "", "100.00", "1.00"});
  // The blank word must be ignored: if it matched, "Örnekbank" would turn exempt. The word " vakfı
  // " is trimmed and simplified before the search, so the reason shows 'VAKFI'.
  const json p = plan(satirlar, "2025", "03", R"({"ek_muaf_kelime": ["   ", " vakfı "]})");
  ASSERT_TRUE(p.is_object());
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.unvan);
    const json* s = satici(p, d.unvan);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)["sinif"], d.sinif);
    EXPECT_EQ((*s)["neden"], d.neden);
  }
  const json* ayse = satici(p, "Ayşe  Gıda");
  ASSERT_TRUE(ayse);
  EXPECT_EQ((*ayse)["vkn"], "");
  EXPECT_EQ((*ayse)["belgeler"].size(), 2u);
  EXPECT_EQ((*ayse)["matrah"], "300.00");
  EXPECT_EQ((*ayse)["en_buyuk"], "200.00");
  EXPECT_EQ(satici(p, "AYSE GIDA"), nullptr);
  EXPECT_TRUE(satici(p, "(unvan yok)"));
  // The three extra suppliers are the dominant one, the merged "Ayşe  Gıda" and the one without a
  // title.
  EXPECT_EQ(p["firmalar"].size(), std::size(durumlar) + 3);

  // Alone, a supplier below the limits is taken by the one-third rule and its hint goes.
  const json yalniz = plan({{"2000000005", "Kent Yönetim Hizmetleri A.Ş.", "100.00", "10.00"}}, "2025", "03");
  EXPECT_EQ(yalniz["firmalar"][0]["sinif"], "UCTE_BIR");
  EXPECT_EQ(yalniz["firmalar"][0]["neden"],
            "Had altı alımların KDV'si (10,00 TL) toplamın 1/3'ünü aşıyor; yarısı (5,00 TL) için inceleme");
}

// The final order and the manual marks.
TEST_F(KarsitPlan, SiraVeElleIsaretler) {
  // The exempt supplier comes last despite the largest VAT, because suppliers picked for review go
  // first. With the exempt VAT left out, the 80 % cannot be reached (810 of 5810), so the
  // completion step takes what there is and ends.
  const json p = plan({{"1000000001", "Belge", "70000.00", "800.00"},
                       {"1000000002", "Ankara Büyükşehir Belediyesi", "100.00", "5000.00"},
                       {"1000000003", "Küçük", "100.00", "10.00"}},
                      "2025", "03", "", true);
  EXPECT_EQ(siniflar(p), (std::vector<std::string>{"Belge BELGE", "Küçük YUZDE80",
                                                    "Ankara Büyükşehir Belediyesi MUAF"}));
  // Equal VAT does not fall back on the title: B, given first, stays ahead of A.
  const json esit = plan({baskin(), {"1000000002", "B", "100.00", "50.00"}, {"1000000003", "A", "100.00", "50.00"}},
                         "2025", "03");
  EXPECT_EQ(siniflar(esit), (std::vector<std::string>{"Baskın Makine A.Ş. BELGE", "B ALTI", "A ALTI"}));

  // The exempt mark wins when a number is in both lists. A required mark overrides the exemption
  // that the title alone would give, so the İzmir municipality is reviewed and its reason carries
  // the hint. The last row's tax number is trimmed on reading while the stored entry keeps its
  // blank, so the two differ.
  const json elle = plan({baskin(), {"1000000002", "İki Listede", "100.00", "1.00"},
                          {"1000000003", "İzmir Büyükşehir Belediyesi", "100.00", "1.00"},
                          {"1000000004", "Zorunlu Ltd.", "100.00", "1.00"},
                          {" 1000000005", "Boşluklu Kayıt", "100.00", "1.00"}},
                         "2025", "03",
                         R"({"muaf_vkn": ["1000000002", " 1000000005"],
                             "zorunlu_vkn": ["1000000002", "1000000003", "1000000004"]})");
  struct Durum {
    const char* unvan;
    const char* sinif;
    const char* elle;
    std::string neden;
  };
  const Durum durumlar[] = {
      {"İki Listede", "MUAF", "MUAF", "Elle muaf işaretlendi (kamu/%51 kamu iştiraki vb.)"},
      {"İzmir Büyükşehir Belediyesi", "BELGE", "ZORUNLU", "Elle zorunlu işaretlendi" + ipucu("BUYUKSEHIR")},
      {"Zorunlu Ltd.", "BELGE", "ZORUNLU", "Elle zorunlu işaretlendi"},
      // Entries are compared as stored: one with a blank never equals a trimmed tax number.
      {"Boşluklu Kayıt", "ALTI", "", kAltiNedeni},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.unvan);
    const json* s = satici(elle, d.unvan);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)["sinif"], d.sinif);
    EXPECT_EQ((*s)["elle"], d.elle);
    EXPECT_EQ((*s)["neden"], d.neden);
  }
  EXPECT_EQ((*satici(elle, "Boşluklu Kayıt"))["vkn"], "1000000005");
}

// The rows file itself holds a wrong amount (a number, not text), yet the first call reports only
// the month, so the month is checked before the amounts. A settings file named on the command line
// must exist, although the loader gives empty lists for a missing file.
TEST_F(KarsitPlan, AracHatalari) {
  cikti::GeciciKlasor k;
  const std::string arac = "'" + cikti::motor_arac_yolu().string() + "' karsit ";
  cikti::dosya_yaz(k.yol() / "r.json", R"([{"vkn": "1", "m": 1.5}])");
  const std::string r = "'" + (k.yol() / "r.json").string() + "'";
  EXPECT_EQ(cikti::komut_ciktisi(arac + r + " 2025 13x 2>&1"), "Geçersiz ay\n");
  EXPECT_EQ(cikti::komut_ciktisi(arac + r + " 2025 03 2>&1"), "\"m\" tutarı metin olarak yazılmalı\n");
  EXPECT_NE(cikti::komut_ciktisi(arac + r + " 2025 03 --ayarlar '" + (k.yol() / "yok.json").string() + "' 2>&1")
                .find("Dosya açılamadı"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// The rules one by one
// ---------------------------------------------------------------------------

TEST(KarsitKurallar, UnvanSadelestir) {
  // The no-break space, the tab and the ideographic space count as white space: runs shrink to one
  // blank and the ends are trimmed. Turkish letters fold to plain capitals, with both "ı" and "i"
  // giving "I", while "Â" keeps its accent and "ß" becomes "SS".
  const std::pair<const char*, const char*> durumlar[] = {
      {"  Ayşe\u00A0 Gıda\tLtd.  Şti. \u3000", "AYSE GIDA LTD. STI."},
      {"istanbul büyükşehir belediyesi", "ISTANBUL BUYUKSEHIR BELEDIYESI"},
      {"çğıöşü ÇĞİÖŞÜ", "CGIOSU CGIOSU"},
      {"Âli straße", "ÂLI STRASSE"},
      {"(unvan yok)", "(UNVAN YOK)"},
      {"a\u200Bb", "A\u200BB"},  // a zero-width space is not white space
      {"", ""},
      {" \n ", ""},
  };
  for (const auto& [girdi, beklenen] : durumlar) EXPECT_EQ(unvan_sadelestir(girdi), beklenen) << girdi;
}

TEST(KarsitKurallar, MuafiyetNedeni) {
  const std::string r1 = "Özelleştirilen kamu kuruluşu (telefon/internet): karşıt inceleme yapılmaz";
  const std::string r4 = "Kamu kuruluşu (PTT): karşıt inceleme yapılmaz";
  auto kamu = [](const char* k) { return std::string("Kamu idaresi/kuruluşu görünümlü unvan ('") + k + "'); teyit edin"; };
  const KitAyarlari ayar{{"123"}, {}, {"", "  ", "belediyesi", "TC"}};
  // The built-in words "TC " and "AVEA " end in a blank, so they do not match at the end of a
  // title; "Örnek TC" is caught only by the user's own "TC". Matching is by substring, hence
  // 'KAMU' in "Kamulaştırma". In the last case the built-in 'BELEDIYE' is reported although the
  // user's "belediyesi" fits too, so the built-in words come first.
  const std::pair<const char*, std::optional<std::string>> durumlar[] = {
      {"Türk Telekomünikasyon A.Ş.", r1},
      {"Örnek Avea", std::nullopt},
      {"Örnek Avea İletişim", r1},
      {"Örnek TC", kamu("TC")},  // the user's own word has no blank after it
      {"TC Örnek Ltd.", kamu("TC")},
      {"Kamulaştırma Danışmanlık", kamu("KAMU")},
      {"Posta ve Telgraf Teşkilatı", r4},
      {"(unvan yok)", std::nullopt},
      {"Köy Belediyesi", kamu("BELEDIYE")},
  };
  for (const auto& [unvan, beklenen] : durumlar) EXPECT_EQ(muafiyet_nedeni("999", unvan, ayar), beklenen) << unvan;
  // The same title without the user's words is not exempt, which shows that the match above came
  // from them.
  EXPECT_EQ(muafiyet_nedeni("", "Örnek TC", {}), std::nullopt);
  // A manual mark on the tax number decides without any help from the title.
  EXPECT_EQ(muafiyet_nedeni("123", "Örnek", ayar), "Elle muaf işaretlendi (kamu/%51 kamu iştiraki vb.)");
  EXPECT_EQ(unvan_ipucu("Ankara Büyükşehir Belediyesi"), ipucu("BUYUKSEHIR"));
  EXPECT_EQ(unvan_ipucu("Örnek İmar San. Tic."), ipucu("IMAR SAN"));
  EXPECT_EQ(unvan_ipucu("Örnek Ltd."), std::nullopt);
}

TEST(KarsitKurallar, ElleIsaretiVeSinifler) {
  const KitAyarlari ayar{{"1", " 2"}, {"1", "3"}, {}};
  // Entries are compared untrimmed, so " 2" in the list marks " 2" but not "2". "1" is in both
  // lists and counts as exempt.
  const std::pair<const char*, const char*> isaretler[] = {{"1", "MUAF"}, {"3", "ZORUNLU"}, {"2", ""}, {" 2", "MUAF"},
                                                           {"", ""},      {"4", ""}};
  for (const auto& [vkn, beklenen] : isaretler) EXPECT_EQ(elle_isareti(vkn, ayar), beklenen) << vkn;
  // Suppliers without a tax number carry an empty one, so an empty entry in the lists must not
  // mark them all.
  KitAyarlari bos_vkn{{""}, {""}, {}};
  EXPECT_EQ(elle_isareti("", bos_vkn), "");

  // Class names are matched exactly; lower case or a leading blank does not count as a class to
  // review.
  for (const char* s : {"BELGE", "AYLIK", "UCTE_BIR", "YUZDE80"}) EXPECT_TRUE(yapilacak_mi(s)) << s;
  for (const char* s : {"MUAF", "ALTI", "KENDI", "belge", "yuzde80", "", " BELGE"}) EXPECT_FALSE(yapilacak_mi(s)) << s;

  // The result of `oku` is dereferenced unchecked, so the literals passed here must be valid
  // amounts.
  auto tutar = [](const char* t) { return *Ondalik::oku(t); };
  std::vector<KarsitSatici> f(4);
  f[0].sinif = "ALTI", f[0].indirilen = tutar("50.00");
  f[1].sinif = "MUAF", f[1].indirilen = tutar("5000.00");
  f[2].sinif = "YUZDE80", f[2].indirilen = tutar("10.00");
  f[3].sinif = "BELGE", f[3].indirilen = tutar("7.5");
  // 10.00 + 7.5 from the two reviewed classes, printed with two decimals. The flag adds the exempt
  // 5000.00; the ALTI supplier's 50.00 is counted in neither sum.
  EXPECT_EQ(incelenen_kdv_toplami(f, false).metin(), "17.50");
  EXPECT_EQ(incelenen_kdv_toplami(f, true).metin(), "5017.50");
  EXPECT_EQ(siniflara_gore_topla(f, {"BELGE", "AYLIK", "UCTE_BIR"}).metin(), "7.50");
  EXPECT_EQ(siniflara_gore_topla(f, {"KENDI"}).metin(), "0.00");
  // Reviewed suppliers come first and the rest follow, each group by falling VAT. Among the
  // reviewed the class does not matter: YUZDE80 with 10.00 precedes BELGE with 7.5.
  satici_sirala(f);
  std::vector<std::string> sira;
  for (const auto& k : f) sira.push_back(k.sinif);
  EXPECT_EQ(sira, (std::vector<std::string>{"YUZDE80", "BELGE", "MUAF", "ALTI"}));
}

TEST(KarsitKurallar, Tablolar) {
  // Fixed positions pin the order of the tables, and the trailing blanks in "TC " and "AVEA " are
  // part of the words. An entry added before one of these positions makes the check fail.
  EXPECT_EQ(kamu_unvan_kelimeleri[12], "TC ");
  EXPECT_EQ(ozel_muaf_unvanlar[4].kelime, "AVEA ");
  EXPECT_EQ(ozel_muaf_unvanlar[22].kelime, "PTT");
  EXPECT_EQ(ipucu_kelimeleri[5], "BUYUKSEHIR");
  // Every word is already in comparison form, so it can ever match.
  for (std::string_view k : kamu_unvan_kelimeleri) EXPECT_EQ(unvan_sadelestir(k), kirp(k)) << k;
  // The simplified form has no outer blanks, so the word is trimmed before the comparison. The
  // hint words below are compared untrimmed and so may not have any.
  for (const auto& o : ozel_muaf_unvanlar) EXPECT_EQ(unvan_sadelestir(o.kelime), kirp(o.kelime)) << o.kelime;
  for (std::string_view k : ipucu_kelimeleri) EXPECT_EQ(unvan_sadelestir(k), k);
}

}  // namespace
