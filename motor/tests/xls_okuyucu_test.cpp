// The .xls writer's files read back by real readers: xlrd with formatting
// information, olefile and LibreOffice's CSV conversion.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cikti_yardimci.hpp"
#include "platform/biff.hpp"
#include "xls.hpp"

namespace fs = std::filesystem;
using namespace motor;
using nlohmann::json;

namespace {

using cikti::GeciciKlasor;

using cikti::komut_ciktisi;

// Runs a Python script on the file and parses its last line as JSON.
json python(const fs::path& klasor, const std::string& betik, const fs::path& dosya) {
  // The temporary stream is closed at the end of the next statement, so the script is complete on
  // disk before Python starts. The whole output is parsed, standard error included: a script must
  // print its JSON and nothing else.
  const fs::path b = klasor / "oku.py";
  std::ofstream(b) << betik;
  const std::string c = komut_ciktisi("/usr/bin/python3 '" + b.string() + "' '" + dosya.string() + "' 2>&1");
  try {
    return json::parse(c);
  } catch (const std::exception&) {
    ADD_FAILURE() << "python çıktısı: " << c;
    // A null value, not an object. Callers check is_object() first, so that a failed run ends the
    // test there.
    return json();
  }
}

std::string oku(const fs::path& p) { return cikti::dosya_oku(p); }

// A list like the tax office's: merged title, headers, dates, amounts, totals.
XlsKitabi liste_kitabi() {
  // The two tests that use this workbook expect its cells at fixed places, and the Python script
  // reads them by the same zero-based indices. Moving a row or column here means changing the
  // script, the formulas below and the expected CSV lines too.
  XlsKitabi k = xls_kitabi_olustur("Tablo");
  HucreBicimi baslik;
  baslik.kalin = 1;
  // In twentieths of a point: 280 is 14 points.
  baslik.yazi_yuksekligi = 280;
  baslik.yatay_hizalama = 2;
  baslik.dikey_hizalama = 1;
  HucreBicimi metin;
  metin.sayi_bicimi = "@";
  metin.yazi_tipi = "Times New Roman";
  metin.sol_kenarlik = metin.sag_kenarlik = metin.ust_kenarlik = metin.alt_kenarlik = 1;
  // The amount, date and integer formats are copies of the text format, taken after its font and
  // borders are set, so they differ from it in the number format only.
  HucreBicimi tutar = metin;
  tutar.sayi_bicimi = "#,##0.00";
  HucreBicimi tarih = metin;
  tarih.sayi_bicimi = "DD.MM.YYYY";
  HucreBicimi tamsayi = metin;
  tamsayi.sayi_bicimi = "0";
  const StilNo sb = bicim_ekle(k, baslik), sm = bicim_ekle(k, metin), st = bicim_ekle(k, tutar),
               sd = bicim_ekle(k, tarih), si = bicim_ekle(k, tamsayi);
  // Reports a refused call without stopping, since a fatal assertion cannot be used in a function
  // that returns a value.
  auto tamam = [](const Durum& d) { EXPECT_TRUE(d.ok()) << d.hata(); };
  // Row 2, columns B to M. The cells right of B become blank fillers, which the script checks at
  // column 5.
  tamam(birlesik_yaz(k, 1, 1, 12, HucreDegeri::metin("TEVKİFATLI SATIŞ LİSTESİ"), sb));
  tamam(satir_yuksekligi_ata(k, 1, 600));
  tamam(sutun_genisligi_ata(k, 1, 1500));
  tamam(sutun_genisligi_ata(k, 3, 3218));
  tamam(sutun_genisligi_ata(k, 9, 3254));
  tamam(hucre_yaz(k, 3, 1, HucreDegeri::metin("Sıra No"), sm));
  tamam(hucre_yaz(k, 3, 3, HucreDegeri::metin("Tarih"), sm));
  tamam(hucre_yaz(k, 3, 9, HucreDegeri::metin("Matrah"), sm));
  // They add up to 12348679.51; the mix of 0.30 and twelve million would show a total that loses
  // its last decimals.
  const char* tutarlar[] = {"1000.10", "2000.20", "0.30", "12345678.91"};
  // Indices 4 to 7 are sheet rows 5 to 8, the range the two sums below refer to.
  for (uint32_t i = 0; i < 4; ++i) {
    tamam(hucre_yaz(k, 4 + i, 1, HucreDegeri::sayi(i + 1), si));
    tamam(hucre_yaz(k, 4 + i, 2, HucreDegeri::metin(i % 2 ? "Şahin Gıda" : "Öz Çelik"), sm));
    tamam(hucre_yaz(k, 4 + i, 3, HucreDegeri::tarih(2025, 3, 5 + i), sd));
    tamam(hucre_yaz(k, 4 + i, 9, HucreDegeri::tutar(*Ondalik::oku(tutarlar[i])), st));
    // 0.001 to 0.004, smaller than the two decimals of their format: the full value must be
    // stored, not the displayed one. They add up to 0.01.
    tamam(hucre_yaz(k, 4 + i, 10, HucreDegeri::sayi(0.001 * (i + 1)), st));
    // An empty text is expected back as a blank cell that keeps its format (type 6).
    tamam(hucre_yaz(k, 4 + i, 11, HucreDegeri::metin(""), st));
  }
  tamam(hucre_yaz(k, 8, 8, HucreDegeri::metin("TOPLAM"), sm));
  tamam(hucre_yaz(k, 8, 9, HucreDegeri::formul("SUM(J5:J8)"), st));
  tamam(hucre_yaz(k, 8, 10, HucreDegeri::formul("SUM(K5:K8)"), st));
  return k;
}

// Reports formats and values in one object. Opening with formatting_info is essential: without it
// xlrd gives no formats, merged ranges or blank cells. Row heights are limited to the first three
// rows, where only the title's row should have an entry.
const char* kBicimBetigi = R"PY(
import json, sys, xlrd, olefile
yol = sys.argv[1]
ole = olefile.OleFileIO(yol)
b = xlrd.open_workbook(yol, formatting_info=True)
s = b.sheet_by_index(0)
def bicim(r, c):
    xf = b.xf_list[s.cell(r, c).xf_index]
    f = b.font_list[xf.font_index]
    return {"bicim": b.format_map[xf.format_key].format_str, "font": f.name, "yukseklik": f.height,
            "kalin": f.bold, "yatay": xf.alignment.hor_align, "sol": xf.border.left_line_style}
print(json.dumps({
  "ole": ole.listdir(), "ad": s.name, "birlesik": [list(m) for m in s.merged_cells],
  "baslik": s.cell_value(1, 1), "baslik_bicimi": bicim(1, 1), "dolgu": s.cell_type(1, 5),
  "tarih": s.cell_value(4, 3), "tarih_turu": s.cell_type(4, 3), "tarih_bicimi": bicim(4, 3),
  "tutar_bicimi": bicim(4, 9), "sira_bicimi": bicim(4, 1),
  "metinler": [s.cell_value(r, 2) for r in range(4, 8)],
  "tutarlar": [s.cell_value(r, 9) for r in range(4, 8)],
  "kucukler": [s.cell_value(r, 10) for r in range(4, 8)],
  "bos": s.cell_type(4, 11), "toplam": s.cell_value(8, 9), "kucuk_toplam": s.cell_value(8, 10),
  "genislik": {str(k): v.width for k, v in s.colinfo_map.items()},
  "yukseklik": {str(k): [v.height, v.has_default_height] for k, v in s.rowinfo_map.items() if k < 3},
  "datemode": b.datemode,
}, ensure_ascii=False))
)PY";

}  // namespace

TEST(XlsOkuyucu, XlrdBicimleriVeDegerleriOkur) {
  GeciciKlasor g;
  const fs::path dosya = g.yol() / "liste.xls";
  ASSERT_TRUE(xls_dosyasi_yaz(liste_kitabi(), dosya.string()).ok());
  const json j = python(g.yol(), kBicimBetigi, dosya);
  ASSERT_TRUE(j.is_object());
  // The Workbook stream must be the only entry in the compound file.
  EXPECT_EQ(j["ole"], json::parse(R"([["Workbook"]])"));
  EXPECT_EQ(j["ad"], "Tablo");
  // The end row and end column are exclusive: row 2, columns B to M.
  EXPECT_EQ(j["birlesik"], json::parse("[[1, 2, 1, 13]]"));
  EXPECT_EQ(j["baslik"], "TEVKİFATLI SATIŞ LİSTESİ");
  // liste_kitabi() sets neither the font nor the number format of the title, so "Arial" and
  // "General" here are the defaults of HucreBicimi.
  EXPECT_EQ(j["baslik_bicimi"], json::parse(R"({"bicim": "General", "font": "Arial", "yukseklik": 280,
            "kalin": 1, "yatay": 2, "sol": 0})"));
  EXPECT_EQ(j["dolgu"], 6);  // blank filler of the merged range
  EXPECT_EQ(j["tarih"], 45721.0);
  EXPECT_EQ(j["tarih_turu"], 3);  // xlrd sees a date through the format
  EXPECT_EQ(j["tarih_bicimi"]["bicim"], "DD.MM.YYYY");
  EXPECT_EQ(j["tutar_bicimi"]["bicim"], "#,##0.00");
  EXPECT_EQ(j["tutar_bicimi"]["font"], "Times New Roman");
  EXPECT_EQ(j["tutar_bicimi"]["sol"], 1);
  EXPECT_EQ(j["sira_bicimi"]["bicim"], "0");
  EXPECT_EQ(j["metinler"], json::parse(R"(["Öz Çelik", "Şahin Gıda", "Öz Çelik", "Şahin Gıda"])"));
  EXPECT_EQ(j["tutarlar"], json::parse("[1000.1, 2000.2, 0.3, 12345678.91]"));
  EXPECT_EQ(j["kucukler"], json::parse("[0.001, 0.002, 0.003, 0.004]"));
  EXPECT_EQ(j["bos"], 6);
  // These are the results stored with the formulas, as xlrd does not calculate. The comparison has
  // no tolerance, so the writer's sums must give exactly the nearest double.
  EXPECT_EQ(j["toplam"], 12348679.51);
  EXPECT_EQ(j["kucuk_toplam"], 0.01);
  EXPECT_EQ(j["genislik"], json::parse(R"({"1": 1500, "3": 3218, "9": 3254})"));
  // 600 with a 0 beside it: the height is marked as custom and not as the default one.
  EXPECT_EQ(j["yukseklik"], json::parse(R"({"1": [600, 0]})"));
  EXPECT_EQ(j["datemode"], 0);
}

// Texts far past one record and a stream past 109 FAT sectors: the SST goes
// on in many CONTINUE records and the file needs a DIFAT sector.
TEST(XlsOkuyucu, BuyukMetinTablosuVeDifat) {
  GeciciKlasor g;
  XlsKitabi k = xls_kitabi_olustur("Uzun");
  const StilNo s = bicim_ekle(k, {});
  // The number at the end and the falling length make the 150 texts all different, so none can be
  // shared in the string table. The longest has 32,761 characters, just under the cell limit of
  // 32,767.
  for (uint32_t i = 0; i < 150; ++i) {
    std::string m;
    const char* harf = i % 3 != 0 ? "ş" : "ç";
    for (uint32_t n = 0; n < 32760 - i; ++n) m += harf;
    m += std::to_string(i);
    ASSERT_TRUE(hucre_yaz(k, i, 0, HucreDegeri::metin(m), s).ok());
  }
  const fs::path dosya = g.yol() / "uzun.xls";
  ASSERT_TRUE(xls_dosyasi_yaz(k, dosya.string()).ok());
  const std::string bayt = oku(dosya);
  // Offsets 72 and 44 of the compound file header hold the number of DIFAT and of FAT sectors. The
  // header itself has room for 109 FAT sector positions, and only past that is a DIFAT sector
  // needed; the second check makes sure the file is really that large.
  EXPECT_GE(biff::u32_oku(bayt.data() + 72), 1u) << "DIFAT sektörü yok";
  EXPECT_GT(biff::u32_oku(bayt.data() + 44), 109u);

  // Rebuilds each text by the rule of the loop above and returns just the rows that differ, which
  // keeps a failure readable. Change the rule in both places together.
  const char* betik = R"PY(
import json, sys, xlrd, olefile
yol = sys.argv[1]
ole = olefile.OleFileIO(yol)
s = xlrd.open_workbook(yol).sheet_by_index(0)
hatalar = []
for i in range(150):
    beklenen = ("ş" if i % 3 != 0 else "ç") * (32760 - i) + str(i)
    if s.cell_value(i, 0) != beklenen:
        hatalar.append(i)
print(json.dumps({"ole": ole.listdir(), "boyut": ole.get_size("Workbook"), "satir": s.nrows, "hatalar": hatalar}))
)PY";
  const json j = python(g.yol(), betik, dosya);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["ole"], json::parse(R"([["Workbook"]])"));
  EXPECT_GT(j["boyut"].get<uint64_t>(), 13848u * 512 - 4096);
  EXPECT_EQ(j["satir"], 150);
  EXPECT_EQ(j["hatalar"], json::array());
}

// LibreOffice recalculates on load where it wants to and shows the totals.
TEST(XlsOkuyucu, LibreOfficeToplamlariGosterir) {
  // The shell prints a path if the program is found and nothing if not, so an empty answer means
  // it is not installed.
  if (komut_ciktisi("command -v soffice").empty()) GTEST_SKIP() << "LibreOffice kurulu değil";
  GeciciKlasor g;
  const fs::path dosya = g.yol() / "liste.xls";
  ASSERT_TRUE(xls_dosyasi_yaz(liste_kitabi(), dosya.string()).ok());
  // The profile lies in the test's own folder, which keeps the run apart from a LibreOffice the
  // user may have open. In the filter options, 44 and 34 are the character codes of the comma and
  // the double quote, and 76 is UTF-8.
  cikti::libreoffice(g.yol() / "profil",
                     "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false'"
                     " --outdir '" + g.yol().string() + "' '" + dosya.string() + "'",
                     g.yol() / "liste.csv");
  ASSERT_TRUE(fs::exists(g.yol() / "liste.csv")) << "LibreOffice çıktı vermedi";
  const std::string csv = oku(g.yol() / "liste.csv");
  std::vector<std::string> satirlar;
  std::istringstream a(csv);
  for (std::string s; std::getline(a, s);) satirlar.push_back(s);
  // Guards the index 8 used below.
  ASSERT_GE(satirlar.size(), 9u) << csv;
  EXPECT_EQ(satirlar[1], ",TEVKİFATLI SATIŞ LİSTESİ,,,,,,,,,");
  // The CSV carries values, not the cell formats: 1000.1 has one decimal and the date, 5 March,
  // comes month first. Lines end at column K, the last with a value, although the merged title
  // reaches M.
  EXPECT_EQ(satirlar[4], ",1,Öz Çelik,03/05/2025,,,,,,1000.1,0.001");
  EXPECT_EQ(satirlar[8], ",,,,,,,,TOPLAM,12348679.51,0.01");
}

// The sample of `motor_arac xls-ornek`, when the tool is built beside the tests.
TEST(XlsOkuyucu, OrnekKitapXlrdIleAcilir) {
  const fs::path arac = cikti::motor_arac_yolu();
  if (!fs::exists(arac)) GTEST_SKIP() << "motor_arac yok";
  GeciciKlasor g;
  const fs::path dosya = g.yol() / "ornek.xls";
  // Exit status 0 is required before the file is read, so a failing tool is not mistaken for a bad
  // workbook.
  ASSERT_EQ(std::system(("'" + arac.string() + "' xls-ornek '" + dosya.string() + "' >/dev/null").c_str()), 0);
  // Finds the cells by content and not by position: the first cell with the date format, and the
  // value in column E of each row with "TOPLAM" in column D. Exactly one such row is expected.
  const char* betik = R"PY(
import json, sys, xlrd, olefile
yol = sys.argv[1]
b = xlrd.open_workbook(yol, formatting_info=True)
s = b.sheet_by_index(0)
tarih = None
for r in range(s.nrows):
    for c in range(s.ncols):
        xf = b.xf_list[s.cell(r, c).xf_index]
        if b.format_map[xf.format_key].format_str == "DD.MM.YYYY" and tarih is None:
            tarih = s.cell_value(r, c)
toplam = [s.cell_value(r, 4) for r in range(s.nrows) if s.cell_value(r, 3) == "TOPLAM"]
print(json.dumps({"ole": olefile.OleFileIO(yol).listdir(), "birlesik": [list(m) for m in s.merged_cells],
                  "tarih": tarih, "toplam": toplam,
                  "uzun": max(len(s.cell_value(r, c)) for r in range(s.nrows) for c in range(s.ncols)
                              if s.cell_type(r, c) == 1)}))
)PY";
  const json j = python(g.yol(), betik, dosya);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["ole"], json::parse(R"([["Workbook"]])"));
  EXPECT_EQ(j["birlesik"], json::parse("[[1, 2, 1, 5]]"));
  EXPECT_EQ(j["tarih"], 45721.0);
  EXPECT_EQ(j["toplam"], json::parse("[98766666.96]"));
  // More characters than one record can hold in bytes, so the sample is sure to have a text that
  // goes on in a CONTINUE record.
  EXPECT_GT(j["uzun"].get<int>(), 8224);
}
