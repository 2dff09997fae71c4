// The refund petition: escaping, the wording by refund method and the
// enclosures, the written bytes, and LibreOffice's reading of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cikti_yardimci.hpp"
#include "dilekce.hpp"

namespace fs = std::filesystem;
using namespace motor;

namespace {

// Dereferences without a check, so the text must be a number that Ondalik::oku accepts, written
// with a decimal point.
Ondalik d(const char* m) { return *Ondalik::oku(m); }

// The base case, from which the tests change single fields. The title has braces and a backslash,
// which RTF reserves, and both Turkish i letters, which have different capitals. The amount
// 3210.555 has a third decimal so that rounding shows.
DilekceBilgisi bilgi() {
  DilekceBilgisi b;
  b.vergi_dairesi = "Beşiktaş";
  b.unvan = "Işıklı {Gıda} \\ Ticaret A.Ş.";
  b.vkn = "1234567890";
  b.donem = "2025 / 03";
  b.iade_turu = "NAKDEN";
  b.tevkifat_metni = "603 - Makine, Teçhizat, Demirbaş ve Taşıtlara Ait Tadil, Bakım ve Onarım Hizmetleri";
  b.iade = d("5000");
  b.tevkifat = d("5000");
  b.yuk_kdv = d("3210.555");
  b.satis_adet = 3;
  b.yuklenilen_adet = 12;
  return b;
}

// The fixed date keeps the text independent of the day of the run. On failure the error is
// recorded and an empty text returned, so the caller's own checks fail instead of reading a
// missing value.
std::string metin(const DilekceBilgisi& b) {
  auto m = iade_dilekcesi_metni(b, "15.12.2026");
  EXPECT_TRUE(m.ok());
  return m.ok() ? *m : std::string();
}

bool iceriyor(const std::string& m, const std::string& parca) { return m.find(parca) != std::string::npos; }

TEST(RtfKacis, Karakterler) {
  struct Durum {
    const char* girdi;
    const char* beklenen;
  };
  // RTF writes a character as a signed 16-bit number, so units above 32767 appear minus 65536:
  // U+FB01 is 64257 and becomes -1279. U+1F600 does not fit 16 bits and goes out as two
  // surrogates, 55357 and 56832, which become -10179 and -8704. The question mark after each is
  // what a reader without Unicode support shows.
  const Durum durumlar[] = {
      {"abc 123", "abc 123"},
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"İ", "\\u304?"},
      {"Ş ş Ğ ı", "\\u350? \\u351? \\u286? \\u305?"},
      {"\xEF\xAC\x81", "\\u-1279?"},              // U+FB01
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},  // U+1F600 as its surrogates
      {"\xFF", "\\u-3?"},                         // ill-formed: U+FFFD
      {"a\tb\n", "a\tb\n"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(rtf_kacis(d.girdi), d.beklenen) << d.girdi;
}

TEST(Dilekce, TalepIfadesiVeEkler) {
  struct Durum {
    const char* iade_turu;
    bool mahsup, belge, tam_tasdik;
    const char* talep;  // plain text of the wording
    const char* ek5;    // nullptr when there is no enclosure 5
  };
  // Enclosure 5 needs both a refund type with NAKDEN in capitals and belge set; "" and "nakden"
  // get the cash wording but no enclosure. With tam_tasdik the enclosure names the YMM report as
  // well. The mixed type splits the amount when mahsup is set, 5000 - 1000 = 4.000,00 in cash, and
  // otherwise only states the order, offset first.
  const Durum durumlar[] = {
      {"MAHSUBEN", false, true, true, "vergi borçlarımıza / SGK prim borçlarımıza MAHSUBEN iadesini", nullptr},
      {"NAKDEN", false, true, false, "tarafımıza NAKDEN iadesini",
       "5- Nakden iade için Vergi İnceleme Raporu ve/veya Teminat (KDV GUT I/C-2.1.5.2.2 uyarınca)"},
      {"NAKDEN", false, true, true, "tarafımıza NAKDEN iadesini",
       "5- Nakden iade için Yeminli Mali Müşavir (YMM) Raporu, Vergi İnceleme Raporu"},
      {"NAKDEN", false, false, true, "tarafımıza NAKDEN iadesini", nullptr},
      {"MAHSUBEN VE NAKDEN", true, true, false,
       "1.000,00 TL'sinin vergi ve SGK prim borçlarımıza MAHSUBEN, kalan 4.000,00 TL'sinin ise "
       "şirketimizin banka hesabına NAKDEN iadesini",
       "5- Nakden iade için Vergi"},
      {"MAHSUBEN VE NAKDEN", false, false, false,
       "vergi ve SGK prim borçlarımıza öncelikle MAHSUBEN, mahsup sonrası kalan tutarın ise "
       "şirketimizin banka hesabına NAKDEN iadesini",
       nullptr},
      {"", false, true, false, "tarafımıza NAKDEN iadesini", nullptr},
      {"nakden", false, true, false, "tarafımıza NAKDEN iadesini", nullptr},
  };
  for (const auto& c : durumlar) {
    DilekceBilgisi b = bilgi();
    b.iade_turu = c.iade_turu;
    if (c.mahsup) b.mahsup = d("1000");
    b.belge_gerekir = c.belge;
    b.tam_tasdik = c.tam_tasdik;
    const std::string m = metin(b);
    // The expected wording goes through rtf_kacis too, so the table can hold plain Turkish. The
    // paragraph marks are added after that, because escaping would turn their backslashes into
    // visible text.
    EXPECT_TRUE(iceriyor(m, rtf_kacis(std::string("çerçevesinde ") + c.talep + " arz ve talep ederiz.") +
                                "\\par\\par\n"))
        << c.iade_turu;
    const std::string ek4 = rtf_kacis("4- Alıcıların 2 No'lu KDV Beyannamesi Tahakkuk ve Ödeme Belgeleri");
    if (c.ek5) {
      // The table may give just the beginning of enclosure 5, so its end is checked separately. In
      // both branches ends_with also proves that nothing follows the last enclosure.
      EXPECT_TRUE(iceriyor(m, ek4 + "\\line\n" + rtf_kacis(c.ek5))) << c.iade_turu;
      EXPECT_TRUE(m.ends_with(rtf_kacis("uyarınca)") + "\\par}")) << c.iade_turu;
    } else {
      EXPECT_TRUE(m.ends_with(ek4 + "\\par}")) << c.iade_turu;
    }
  }
}

// The operations the petition names: the company's one code as chosen; with
// the all-codes choice the month's own codes and titles, never the option's label.
TEST(Dilekce, TevkifatIslemleri) {
  const std::string tum = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  const std::string k603 = "603 - Makine, Teçhizat, Demirbaş ve Taşıtlara Ait Tadil, Bakım ve Onarım Hizmetleri";
  const std::string k620 = "620 - İstisnadan Vazgeçenlerin Hurda ve Atık Teslimi";
  const std::string k624 = "624 - Yük Taşımacılığı Hizmeti";
  const std::string k801 =
      "801 - Yapım İşleri ile Bu İşlerle Birlikte İfa Edilen Mühendislik-Mimarlık ve Etüt-Proje Hizmetleri";
  // With the all-codes choice the codes may arrive unsorted and repeated: 624, 603, 620, 603 must
  // read 603, 620 and 624, with commas and "ve" before the last. An empty list falls back to a
  // general phrase, so the sentence never has a gap.
  struct D {
    std::string secim;
    std::vector<std::string> kodlar;
    std::string beklenen;
  } durumlar[] = {
      {tum, {"603"}, k603},
      {tum, {"620", "603"}, k603 + " ve " + k620},
      {tum, {"624", "603", "620", "603"}, k603 + ", " + k620 + " ve " + k624},
      {tum, {"801", "624"}, k624 + " ve " + k801},
      {tum, {"699"}, "699"},  // a code the tables do not know keeps its number
      {tum, {}, "tevkifata tabi"},
      {k603, {"620"}, k603},  // one code chosen: as the company chose it
  };
  for (const D& d : durumlar)
    EXPECT_EQ(tevkifat_islemleri_metni(d.secim, d.kodlar), d.beklenen) << d.secim << " " << d.kodlar.size();
}

TEST(Dilekce, BaslikTabloVeKonu) {
  const std::string m = metin(bilgi());
  // The uc1 in this header tells the reader that one replacement character follows each Unicode
  // escape. That is the question mark rtf_kacis writes, so the two can only change together.
  EXPECT_TRUE(m.starts_with("{\\rtf1\\ansi\\ansicpg1254\\deff0\\nouicompat\\deflang1055\n"
                            "{\\fonttbl{\\f0\\fnil\\fcharset162 Times New Roman;}}\n"
                            "\\paperw11906\\paperh16838\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\n"
                            "\\pard\\qr 15.12.2026\\par\n"));
  // Turkish capitals: dotted İ in BEŞİKTAŞ and TİCARET, braces escaped.
  EXPECT_TRUE(iceriyor(m, "\\pard\\qc\\b T.C.\\line BE\\u350?\\u304?KTA\\u350? VERG\\u304? DA\\u304?RES\\u304? "
                          "M\\u220?D\\u220?RL\\u220?\\u286?\\u220?NE\\b0\\par\n\\par\n"));
  // The dotless ı must become a plain I, the other half of the Turkish pair, so no code 304 may
  // appear in the first word.
  EXPECT_TRUE(iceriyor(m, "\\line I\\u350?IKLI \\{GIDA\\} \\\\ T\\u304?CARET A.\\u350?.\\line "));
  EXPECT_TRUE(iceriyor(m, "\\pard\\qj\\b Konu:\\b0  2025 / 03 D\\u246?nemi"));
  EXPECT_TRUE(iceriyor(m, "\\pard\\intbl \\b \\u304?ade Hesaplama Kalemi\\cell Tutar / Adet\\b0\\cell\\row\n"));
  EXPECT_TRUE(iceriyor(m, "\\pard\\intbl Tevkifatl\\u305? Sat\\u305?\\u351? Faturas\\u305? Adedi\\cell 3 Adet\\cell\\row\n"));
  // 3210.555 is rounded to two decimals and written with a dot between thousands and a comma
  // before the decimals.
  EXPECT_TRUE(iceriyor(m, "\\cell 3.210,56 TL\\cell\\row\n"));
  EXPECT_TRUE(iceriyor(m, "Net KDV Tutar\\u305?\\cell 5.000,00 TL\\b0\\cell\\row\n"));
  size_t satirlar = 0;
  // Each trowd opens a table row, so this counts the rows. Searching on from i + 1 keeps the loop
  // from finding the same one again.
  for (size_t i = m.find("\\trowd"); i != std::string::npos; i = m.find("\\trowd", i + 1)) ++satirlar;
  EXPECT_EQ(satirlar, 6u);
}

TEST(Dilekce, DosyaSafAsciiVeCrLf) {
  cikti::GeciciKlasor k;
  // The folder "yeni" does not exist yet, so the writer has to create it.
  const fs::path yol = k.yol() / "yeni" / "4_KDV_Iade_Talep_Dilekcesi.rtf";
  DilekceBilgisi b = bilgi();
  // Adds a character beyond 16 bits and one with a negative code, so the ASCII check below covers
  // these escapes as well as the Turkish letters.
  b.unvan += " \xF0\x9F\x98\x80 \xEF\xAC\x81";
  ASSERT_TRUE(iade_dilekcesi_yaz(b, yol).ok());
  const std::string bayt = cikti::dosya_oku(yol);
  ASSERT_FALSE(bayt.empty());
  for (size_t i = 0; i < bayt.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(bayt[i]), 128u) << i;
    // The text itself has bare line feeds, as the other tests show, so the carriage returns must
    // be added when the file is written.
    if (bayt[i] == '\n') ASSERT_TRUE(i > 0 && bayt[i - 1] == '\r') << i;
  }
  EXPECT_TRUE(bayt.ends_with("\\par}"));
  // The petition must be alone in its folder, with no temporary file left beside it.
  EXPECT_EQ(cikti::klasor_icerigi(yol.parent_path()), std::vector<std::string>{yol.filename().string()});

  // A plain file stands where a folder is needed, so the write cannot succeed. The failure has to
  // come back in the returned Durum, with no file created.
  const fs::path engel = k.yol() / "dosya";
  cikti::dosya_yaz(engel, "x");
  const Durum h = iade_dilekcesi_yaz(b, engel / "d.rtf");
  ASSERT_FALSE(h.ok());
  EXPECT_FALSE(fs::exists(engel / "d.rtf"));
}

// LibreOffice must read the escapes back into Turkish text, and print them:
// the text conversion checks the words, the PDF that the glyphs survive.
TEST(Dilekce, LibreOfficeTurkceMetniOkur) {
  if (cikti::komut_ciktisi("command -v soffice").empty()) GTEST_SKIP() << "LibreOffice kurulu değil";
  cikti::GeciciKlasor k;
  DilekceBilgisi b = bilgi();
  b.iade_turu = "MAHSUBEN VE NAKDEN";
  b.mahsup = d("1000");
  b.belge_gerekir = true;
  b.tam_tasdik = true;
  const fs::path yol = k.yol() / "dilekce.rtf";
  ASSERT_TRUE(iade_dilekcesi_yaz(b, yol).ok());
  cikti::libreoffice(k.yol() / "lo", "--convert-to txt:Text --outdir '" + k.yol().string() + "' '" + yol.string() + "'",
                     k.yol() / "dilekce.txt");
  std::string t = cikti::dosya_oku(k.yol() / "dilekce.txt");
  ASSERT_FALSE(t.empty()) << "LibreOffice çıktı vermedi";
  if (t.starts_with("\xEF\xBB\xBF")) t.erase(0, 3);
  // Pieces with Turkish letters exist in the file only as escapes, so a wrong code or a
  // replacement character that is not skipped shows up as a missing piece.
  for (const char* parca : {
           "T.C.\n", "BEŞİKTAŞ VERGİ DAİRESİ MÜDÜRLÜĞÜNE",
           "Konu: 2025 / 03 Dönemi KDV Tevkifatı İade Talebi Hk.",
           "Dairenizin 1234567890 vergi kimlik numarasında kayıtlı mükellefiyiz. 2025 / 03 vergilendirme",
           "kapsamında 603 - Makine, Teçhizat, Demirbaş ve Taşıtlara Ait Tadil, Bakım ve Onarım Hizmetleri işlemlerimiz",
           "İşlemin Bünyesine Giren Toplam Yüklenilen KDV", "3.210,56 TL",
           "1.000,00 TL'sinin vergi ve SGK prim borçlarımıza MAHSUBEN, kalan 4.000,00 TL'sinin",
           "IŞIKLI {GIDA} \\ TİCARET A.Ş.", "Kaşe / İmza",
           "5- Nakden iade için Yeminli Mali Müşavir (YMM) Raporu, Vergi İnceleme Raporu"}) {
    EXPECT_NE(t.find(parca), std::string::npos) << parca << "\n---\n" << t;
  }

  // A plain return, not a skip: without pdftotext the test still passes on the strength of the
  // text conversion above.
  if (cikti::komut_ciktisi("command -v pdftotext").empty()) return;
  cikti::libreoffice(k.yol() / "lo", "--convert-to pdf --outdir '" + k.yol().string() + "' '" + yol.string() + "'",
                     k.yol() / "dilekce.pdf");
  // Error output is merged into the text, so when pdftotext fails its message appears in the
  // report of the missing piece.
  const std::string pdf = cikti::komut_ciktisi("pdftotext -layout '" + (k.yol() / "dilekce.pdf").string() + "' - 2>&1");
  for (const char* parca : {"BEŞİKTAŞ VERGİ DAİRESİ MÜDÜRLÜĞÜNE", "Konu: 2025 / 03 Dönemi",
                            "İadesi Talep Edilen Net KDV Tutarı", "IŞIKLI {GIDA} \\ TİCARET A.Ş."})
    EXPECT_NE(pdf.find(parca), std::string::npos) << parca << "\n---\n" << pdf;
}

}  // namespace
