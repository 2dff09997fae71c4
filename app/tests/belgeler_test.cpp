// The document module: its small rules as tables (period tokens, names,
// extensions, targets, the invoice date of the summary), the walk over a tree
// with links, and the commands' argument reading and failures through the
// dispatcher.
#include "belgeler.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>

#include "../../motor/tests/beyanname_pdf.hpp"
#include "komut_yardimci.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using orvanta::Firma;

TEST(Belgeler, DonemBelirteci) {
  struct Durum {
    const char* ad;
    const char* belirtec;  // "" for none
  };
  const Durum durumlar[] = {
      {"VKN-202403-Y-000001.xml", "202403"},
      {"202403.xml", ""},  // the only piece is "202403.xml"
      {"a_202413_b", "202413"},  // the month is not checked here
      {"1234567-202401-x", "202401"},
      {"20240", ""},
      {"x-2024031-202402", "202402"},
      {"--202405", "202405"},
      {"٢٠٢٤٠٣-x", ""},  // only ASCII digits
  };
  for (const auto& d : durumlar) {
    auto b = orvanta::donem_belirteci(d.ad);
    EXPECT_EQ(b.value_or(""), d.belirtec) << d.ad;
  }
  EXPECT_EQ(orvanta::donem_etiketi("202403"), "2024-03");
}

TEST(Belgeler, AdVeUzanti) {
  struct Durum {
    const char* yol;
    const char* ad;   // "" for none
    const char* uz;   // "-" for none
  };
  const Durum durumlar[] = {
      {"/a/Fatura.XML", "Fatura.XML", "xml"},
      {"/a/.xml", ".xml", "-"},
      {"/a/b.tar.ZIP", "b.tar.ZIP", "zip"},
      {"/a/ad", "ad", "-"},
      {"/a/son.", "son.", ""},
      {"/a/..", "", "-"},
      {"/a/.", "", "-"},
      {"/a/", "", "-"},
      {"/a/DOSYA.İXML", "DOSYA.İXML", "i\xCC\x87xml"},  // Unicode lower case, not Turkish
  };
  for (const auto& d : durumlar) {
    auto ad = orvanta::dosya_adi(d.yol);
    EXPECT_EQ(ad ? ad->string() : "", d.ad) << d.yol;
    if (!ad) continue;
    auto uz = orvanta::uzanti(*ad);
    EXPECT_EQ(uz.value_or("-"), d.uz) << d.yol;
  }
}

TEST(Belgeler, TurKlasoruVeHedef) {
  Firma f;
  f.alis_dir = " /F/1_Alis ";  // used as stored, not trimmed
  f.edefter_dir = "/F/3_eDefter";
  f.pdf_dir = "  ";
  EXPECT_EQ(orvanta::tur_klasoru(f, "ALIS")->string(), " /F/1_Alis ");
  EXPECT_FALSE(orvanta::tur_klasoru(f, "KDV2"));
  EXPECT_FALSE(orvanta::tur_klasoru(f, "alis"));
  EXPECT_FALSE(orvanta::tur_klasoru(f, "TANINMAYAN"));
  struct Durum {
    const char* kod;
    const char* ad;
    const char* hedef;  // "" for none
  };
  const Durum durumlar[] = {
      {"EDEFTER", "VKN-202403-Y-000001.xml", "/F/3_eDefter/03/VKN-202403-Y-000001.xml"},
      {"EDEFTER", "yevmiye.xml", "/F/3_eDefter/yevmiye.xml"},
      {"EDEFTER", "VKN-202413-Y-1.zip", "/F/3_eDefter/13/VKN-202413-Y-1.zip"},
      {"ALIS", "VKN-202403-Y-000001.xml", " /F/1_Alis /VKN-202403-Y-000001.xml"},
      {"KDV2", "a.pdf", ""},
      {"SATIS", "a.xml", ""},
  };
  for (const auto& d : durumlar) {
    auto h = orvanta::belge_hedefi(f, d.kod, d.ad);
    EXPECT_EQ(h ? h->string() : "", d.hedef) << d.kod << " " << d.ad;
  }
}

TEST(Belgeler, FaturaAyi) {
  struct Durum {
    std::string metin;
    int ay;  // 0 for not counted
  };
  const Durum durumlar[] = {
      {"<cbc:IssueDate>2024-03-15</cbc:IssueDate>", 3},
      {"<cbc:IssueDate>2024-12-31</cbc:IssueDate>", 12},
      {"<IssueDate>2024/07/01</IssueDate>", 7},        // the separator is not checked
      {"<IssueDate>2024é08-01</IssueDate>", 8},        // the fifth is a character, not a byte
      {"<IssueDate>2025-03-15</IssueDate>", 0},        // another year
      {"<IssueDate>2024-13-01</IssueDate>", 0},
      {"<IssueDate>2024-00-01</IssueDate>", 0},
      {"<IssueDate>2024-3-15</IssueDate>", 0},
      {"<IssueDate>2024-03-1", 0},                     // fewer than ten characters follow
      {"<IssueDate> 2024-03-15</IssueDate>", 0},
      {"<cbc:IssueDate>x</cbc:IssueDate><IssueDate>2024-03-15</IssueDate>", 0},  // only the first counts
      {"<Invoice/>", 0},
  };
  for (const auto& d : durumlar) EXPECT_EQ(orvanta::fatura_ayi(d.metin, 2024).value_or(0), d.ay) << d.metin;
}

TEST(Belgeler, JsonIcMetin) {
  json g = {{"satici", {{"vkn", "123"}, {"ad", 5}}}, {"no", "A"}};
  EXPECT_EQ(orvanta::json_ic_metin(g, "satici", "vkn"), "123");
  EXPECT_EQ(orvanta::json_ic_metin(g, "satici", "ad"), "");
  EXPECT_EQ(orvanta::json_ic_metin(g, "no", "x"), "");
  EXPECT_EQ(orvanta::json_ic_metin(g, "alici", "ad"), "");
  EXPECT_EQ(orvanta::json_ic_metin(json::array(), "satici", "vkn"), "");
}

// Depth first in listing order; a broken link, a socket-like entry and a
// folder that cannot be listed add nothing; a link to a file is a file.
TEST(Belgeler, DosyaYuruyusu) {
  test::GeciciKlasor k;
  const fs::path b = k.yol() / "bas";
  fs::create_directories(b / "alt" / "ic");
  test::yaz(b / "alt" / "ic" / "derin.txt", "1");
  test::yaz(b / "alt" / "yan.txt", "22");
  test::yaz(b / "ust.txt", "333");
  fs::create_symlink(b / "ust.txt", b / "bag.txt");
  fs::create_symlink(b / "yok", b / "kirik");
  fs::create_symlink(b, b / "alt" / "ic" / "geri");
  std::vector<orvanta::ToplananDosya> l;
  orvanta::dosyalari_topla(b, l, 0);
  std::vector<std::string> bulunan;
  for (const auto& d : l) bulunan.push_back(d.yol.lexically_relative(b).string());
  ASSERT_EQ(bulunan.size(), 4u);
  // Everything under "alt" stands together, where "alt" stands in the listing.
  auto alt = std::find(bulunan.begin(), bulunan.end(), "alt/ic/derin.txt");
  ASSERT_NE(alt, bulunan.end());
  auto yan = std::find(bulunan.begin(), bulunan.end(), "alt/yan.txt");
  ASSERT_NE(yan, bulunan.end());
  EXPECT_EQ(std::abs(alt - yan), 1);
  EXPECT_NE(std::find(bulunan.begin(), bulunan.end(), "bag.txt"), bulunan.end());
  for (const auto& d : l)
    if (d.yol.filename() == "bag.txt") EXPECT_EQ(d.boyut, 3u);

  // A file given directly is taken whatever the depth; nothing for what is missing.
  std::vector<fs::path> p;
  orvanta::dosyalari_topla(b / "ust.txt", p, 9);
  orvanta::dosyalari_topla(b / "yok", p, 0);
  orvanta::dosyalari_topla("", p, 0);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0], b / "ust.txt");

  // The limit stops the list and the files past it are counted; what our
  // writers leave under a temporary name is no document.
  test::yaz(b / ".orvanta-4194000-2.gecici", "yarım");
  test::yaz(b / ".orvanta-x.gecici", "bir belge");
  std::vector<orvanta::ToplananDosya> iki;
  EXPECT_EQ(orvanta::dosyalari_topla(b, iki, 0, 2), 3u);
  EXPECT_EQ(iki.size(), 2u);
  std::vector<orvanta::ToplananDosya> hepsi;
  EXPECT_EQ(orvanta::dosyalari_topla(b, hepsi, 0), 0u);
  EXPECT_EQ(hepsi.size(), 5u);
}


// ---- What the preview marks ------------------------------------------------------

const std::string kAlis = test::oku(std::string(ORVANTA_KOK) +
                                    "/motor/tests/veri/iade_firma/1_Alis_Faturalari/TDR2025000000101.xml");

// The purchase fixture as another invoice: its number, ETTN ("" drops the
// element) and parties replaced; `ek` is appended as a comment, so the bytes
// differ while the invoice stays the same.
std::string fatura(const std::string& no, const std::string& ettn, const std::string& satici = "3650918274",
                   const std::string& alici = "4810273659", const std::string& ek = "") {
  std::string x = std::regex_replace(kAlis, std::regex("TDR2025000000101"), no);
  x = std::regex_replace(x, std::regex("<cbc:UUID>[^<]*</cbc:UUID>"),
                         ettn.empty() ? std::string() : "<cbc:UUID>" + ettn + "</cbc:UUID>");
  x = std::regex_replace(x, std::regex(">3650918274<"), ">SATICI<");
  x = std::regex_replace(x, std::regex(">4810273659<"), ">" + alici + "<");
  x = std::regex_replace(x, std::regex(">SATICI<"), ">" + satici + "<");
  return ek.empty() ? x : x + "<!-- " + ek + " -->\n";
}

void yaz(const fs::path& yol, const std::string& icerik) {
  fs::create_directories(yol.parent_path());
  test::yaz(yol, icerik);
}

void pdf_koy(const fs::path& yol, const std::vector<std::string>& satirlar) {
  fs::create_directories(yol.parent_path());
  fs::rename(beyanname_pdf::form_pdf({satirlar}), yol);
}

std::vector<std::string> kdv1_satirlari(const std::string& vkn) {
  return {"KATMA DEĞER VERGİSİ BEYANNAMESİ", "(Gerçek Usulde Vergilendirilen Mükellefler İçin)", "Yıl Ay 2025 Ocak",
          "Vergi Dairesi\tOSTİM", "Vergi Kimlik Numarası\t" + vkn, "Onay Zamanı :\t25.02.2025 - 14:05:33",
          "Matrah Toplamı\t10.000,00"};
}

std::vector<std::string> fis_satirlari(const std::string& vkn) {
  return {"TAHAKKUK FİŞİ", "Vergi Kimlik No:\t" + vkn, "Vergilendirme Dönemi: 2025/01", "Tahakkuk Fiş No: 1234567",
          "Ödenecek Net Tutar: 1.250,00"};
}

Firma klasorlu_firma(const fs::path& kok) {
  Firma f;
  f.vkn = " 4810273659 ";
  f.alis_dir = (kok / "1_Alis").string();
  f.satis_dir = (kok / "2_Satis").string();
  f.edefter_dir = (kok / "3_eDefter").string();
  f.pdf_dir = (kok / "4_KDV2").string();
  f.kdv1_dir = (kok / "5_KDV1").string();
  return f;
}

std::map<std::string, json> ada_gore(const json& onizleme) {
  std::map<std::string, json> r;
  for (const auto& o : onizleme["ogeler"]) r[o["ad"]] = o;
  return r;
}

// The company's own root chosen again: what it holds is there already,
// the journal that stands directly in the ledger folder too (its target
// would be the month folder); only its other files are unrecognised.
TEST(BelgeOnizleme, FirmaninKendiKlasoruYenidenSecilir) {
  test::GeciciKlasor k;
  const fs::path kok = k.yol() / "Firma";
  const Firma f = klasorlu_firma(kok);
  yaz(kok / "3_eDefter" / "4810273659-202503-Y-000001.xml", "<xbrli:xbrl><gl-cor:entryHeader/></xbrli:xbrl>");
  yaz(kok / "3_eDefter" / "03" / "4810273659-202503-Y-000002.xml", "<xbrli:xbrl><gl-cor:entryHeader/>2</xbrli:xbrl>");
  yaz(kok / "1_Alis" / "TDR2025000000101.xml", kAlis);
  pdf_koy(kok / "4_KDV2" / "tahakkuk_KDV2_2025_01.pdf", fis_satirlari("4810273659"));
  yaz(kok / "6_Ciktilar" / "1_Indirilecek_KDV.xls", "xls");
  const json o = orvanta::belge_onizleme(f, {kok.string()});
  ASSERT_EQ(o["ogeler"].size(), 5u) << o;
  for (const auto& x : o["ogeler"]) {
    if (x["tur"] == "TANINMAYAN") {
      EXPECT_EQ(x["ad"], "1_Indirilecek_KDV.xls");
      continue;
    }
    EXPECT_EQ(x["var"], true) << x;
  }
  // The same journal's bytes under another name, outside the company.
  yaz(k.yol() / "indirilen" / "yevmiye (1).xml", "<xbrli:xbrl><gl-cor:entryHeader/></xbrli:xbrl>");
  EXPECT_EQ(orvanta::belge_onizleme(f, {(k.yol() / "indirilen").string()})["ogeler"][0]["var"], true);
}

TEST(BelgeOnizleme, AyniBelgeIsaretlenir) {
  test::GeciciKlasor k;
  const fs::path kok = k.yol() / "Firma";
  const Firma f = klasorlu_firma(kok);
  // Filed before under a name of the office's own.
  yaz(kok / "1_Alis" / "celikyol_mart.xml", fatura("ALF2025000000009", "e-9"));
  const fs::path g = k.yol() / "gelen";
  const std::string alf = fatura("ALF2025000000001", "E-1");
  yaz(g / "ALF2025000000001.XML", alf);
  yaz(g / "ALF2025000000001 (1).XML", alf);                                      // the same download twice
  yaz(g / "ikinci_indirme.xml", fatura("ALF2025000000001", "e-1", "3650918274", "4810273659", "yeniden"));
  yaz(g / "dosyalanmis.xml", fatura("ALF2025000000009", "E-9", "3650918274", "4810273659", "başka baytlar"));
  yaz(g / "ettnsiz_a.xml", fatura("ALF2025000000003", ""));
  yaz(g / "ettnsiz_b.xml", fatura("ALF2025-000000003", "", "3650918274", "4810273659", "b"));  // the same number
  yaz(g / "ettnsiz_c.xml", fatura("ALF2025000000003", "", "1112223334", "4810273659"));  // another seller's
  yaz(g / "yeni.xml", fatura("ALF2025000000004", "E-4"));
  std::vector<std::string> sira;
  for (const char* ad : {"ALF2025000000001.XML", "ALF2025000000001 (1).XML", "ikinci_indirme.xml", "dosyalanmis.xml",
                         "ettnsiz_a.xml", "ettnsiz_b.xml", "ettnsiz_c.xml", "yeni.xml"})
    sira.push_back((g / ad).string());
  const json o = orvanta::belge_onizleme(f, sira);
  struct Durum {
    const char* ad;
    const char* ayni;
  };
  const Durum durumlar[] = {
      {"ALF2025000000001.XML", ""},
      {"ALF2025000000001 (1).XML", "ALF2025000000001.XML"},
      {"ikinci_indirme.xml", "ALF2025000000001.XML"},  // ETTN compared without letter case
      {"dosyalanmis.xml", "celikyol_mart.xml"},
      {"ettnsiz_a.xml", ""},
      {"ettnsiz_b.xml", "ettnsiz_a.xml"},
      {"ettnsiz_c.xml", ""},
      {"yeni.xml", ""},
  };
  auto ogeler = ada_gore(o);
  for (const auto& d : durumlar) {
    const json& x = ogeler[d.ad];
    EXPECT_EQ(x["tur"], "ALIS") << d.ad;
    EXPECT_EQ(x["var"], false) << d.ad;
    EXPECT_EQ(x["ayni"], d.ayni) << d.ad;
  }
}

TEST(Belgeler, KopyaAdi) {
  struct Durum {
    const char* ad;
    bool kopya;
  };
  const Durum durumlar[] = {
      {"YZL2025000000458 (1).xml", true},   // a browser's second download
      {"YZL2025000000458(12).XML", true},
      {"YZL2025000000458 - Kopya.xml", true},  // a file manager's copy
      {"YZL2025000000458 - Kopya (2).xml", true},
      {"YZL2025000000458 - Copy.xml", true},
      {"Copy of YZL2025000000458.xml", true},
      {"Copy (2) of YZL2025000000458.xml", true},
      {"YZL2025000000458.xml", false},
      {"Kopya.xml", false},
      {"(1).xml", false},                    // nothing before the number
      {"fatura ().xml", false},
      {"fatura (a).xml", false},
      {"Copyright 2025.xml", false},
      {"fatura (1).xml.bak", false},         // the mark is not before the extension
      {"VKN-202503-Y-000001.xml", false},
  };
  for (const auto& d : durumlar) EXPECT_EQ(orvanta::kopya_adi_mi(d.ad), d.kopya) << d.ad;
}

// Of a download and its second copy, listed copy first, the original stays
// and the copy is the one marked; the list is in the order the user checks it.
TEST(BelgeOnizleme, OzgunAdKalirVeListeSirali) {
  test::GeciciKlasor k;
  const fs::path kok = k.yol() / "Firma";
  const Firma f = klasorlu_firma(kok);
  const fs::path g = k.yol() / "indirilen";
  auto tarihli = [](std::string x, const std::string& tarih) {
    return std::regex_replace(x, std::regex("<cbc:IssueDate>2025-03-03"), "<cbc:IssueDate>" + tarih);
  };
  const std::string yzl = fatura("YZL2025000000458", "e-458");
  yaz(g / "YZL2025000000458 (1).xml", yzl);
  yaz(g / "YZL2025000000458.xml", yzl);
  yaz(g / "Copy of dere.xml", fatura("ALF2025000000007", "e-7", "3650918274", "4810273659", "ilk"));
  yaz(g / "dere.xml", fatura("ALF2025000000007", "e-7", "3650918274", "4810273659", "ikinci"));
  yaz(g / "çelik.xml", fatura("ALF2025000000005", "e-5"));
  yaz(g / "cam.xml", fatura("ALF2025000000006", "e-6"));
  yaz(g / "ılık.xml", tarihli(fatura("ALF2025000000008", "e-8"), "2025-06-02"));
  yaz(g / "ilk.xml", tarihli(fatura("ALF2025000000009", "e-9"), "2025-06-02"));
  yaz(g / "ocak.xml", tarihli(fatura("ALF2025000000010", "e-10"), "2025-01-15"));
  yaz(g / "satis.xml", fatura("SAT2025000000001", "s-1", "4810273659", "3650918274"));
  yaz(g / "4810273659-202502-Y-000001.xml", "<xbrli:xbrl><gl-cor:entryHeader/></xbrli:xbrl>");
  yaz(g / "Beratlar_2025.zip", "PK\x03\x04");
  yaz(g / "not.txt", "not");
  pdf_koy(g / "kdv1.pdf", kdv1_satirlari("4810273659"));
  std::vector<std::string> sira;
  for (const char* ad : {"not.txt", "YZL2025000000458 (1).xml", "kdv1.pdf", "Copy of dere.xml", "satis.xml",
                         "ilk.xml", "YZL2025000000458.xml", "ılık.xml", "dere.xml", "çelik.xml", "Beratlar_2025.zip",
                         "cam.xml", "4810273659-202502-Y-000001.xml", "ocak.xml"})
    sira.push_back((g / ad).string());
  const json o = orvanta::belge_onizleme(f, sira);
  struct Durum {
    const char* ad;
    const char* ayni;
  };
  // Kind (purchase, sale, ledger, KDV-1, unrecognised), then period with the
  // undated last, then the name as Turkish orders it (c, ç, d; ı before i).
  const Durum beklenen[] = {
      {"ocak.xml", ""},
      {"cam.xml", ""},
      {"Copy of dere.xml", "dere.xml"},
      {"çelik.xml", ""},
      {"dere.xml", ""},
      {"YZL2025000000458 (1).xml", "YZL2025000000458.xml"},
      {"YZL2025000000458.xml", ""},
      {"ılık.xml", ""},
      {"ilk.xml", ""},
      {"satis.xml", ""},
      {"4810273659-202502-Y-000001.xml", ""},
      {"Beratlar_2025.zip", ""},
      {"kdv1.pdf", ""},
      {"not.txt", ""},
  };
  ASSERT_EQ(o["ogeler"].size(), std::size(beklenen)) << o;
  for (std::size_t i = 0; i < std::size(beklenen); ++i) {
    const json& x = o["ogeler"][i];
    EXPECT_EQ(x["ad"], beklenen[i].ad) << i;
    EXPECT_EQ(x["ayni"].is_string() ? x["ayni"].get<std::string>() : "", beklenen[i].ayni) << x["ad"];
    EXPECT_EQ(x["var"], false) << x["ad"];
  }
}

TEST(BelgeOnizleme, BaskaFirmaTaninmayanVeArsiv) {
  test::GeciciKlasor k;
  const fs::path kok = k.yol() / "Firma";
  const Firma f = klasorlu_firma(kok);
  const fs::path g = k.yol() / "gelen";
  yaz(g / "bizim_alis.xml", fatura("ALF2025000000001", "e-1"));
  yaz(g / "bizim_satis.xml", fatura("SAT2025000000001", "s-1", "4810273659", "3650918274"));
  yaz(g / "baskasinin.xml", fatura("ALF2025000000002", "e-2", "3650918274", "9998887776"));
  yaz(g / "alicisiz.xml", fatura("ALF2025000000003", "e-3", "3650918274", ""));
  pdf_koy(g / "kdv1_bizim.pdf", kdv1_satirlari("4810273659"));
  pdf_koy(g / "kdv1_baska.pdf", kdv1_satirlari("9998887776"));
  pdf_koy(g / "tahakkuk_KDV2_2025_01.pdf", fis_satirlari("4810273659"));
  pdf_koy(g / "tahakkuk_baska.pdf", fis_satirlari("9998887776"));
  pdf_koy(g / "kira_sozlesmesi.pdf", {"KİRA SÖZLEŞMESİ", "Kiraya veren: Ahmet Yılmaz", "Aylık kira 12.000,00 TL"});
  yaz(g / "faturalar.zip", "PK\x03\x04");
  // The sale inside its sender envelope; a despatch advice; journals and a
  // package of another taxpayer, by the identifier and by the name.
  std::string satis = fatura("SAT2025000000002", "s-2", "4810273659", "3650918274");
  satis.erase(0, satis.find("?>") + 2);
  yaz(g / "zarfli_satis.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sh:StandardBusinessDocument "
      "xmlns:sh=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\" "
      "xmlns:ef=\"http://www.efatura.gov.tr/package-namespace\"><sh:StandardBusinessDocumentHeader>"
      "<sh:HeaderVersion>1.0</sh:HeaderVersion></sh:StandardBusinessDocumentHeader><ef:package><Elements>"
      "<ElementType>INVOICE</ElementType><ElementCount>1</ElementCount><ElementList>" +
          satis + "</ElementList></Elements></ef:package></sh:StandardBusinessDocument>\n");
  yaz(g / "irsaliye.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DespatchAdvice "
      "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2\" "
      "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"><cbc:ID>IRS1</cbc:ID>"
      "<cbc:IssueDate>2025-03-10</cbc:IssueDate></DespatchAdvice>\n");
  auto yevmiye = [](const std::string& kimlik) {
    return "<edefter:defter xmlns:edefter=\"http://www.edefter.gov.tr\" xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
           "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\"><xbrli:xbrl><xbrli:context id=\"c\"><xbrli:entity>"
           "<xbrli:identifier scheme=\"http://www.gib.gov.tr\">" +
           kimlik + "</xbrli:identifier></xbrli:entity></xbrli:context><gl-cor:entryHeader/></xbrli:xbrl></edefter:defter>";
  };
  yaz(g / "4810273659-202503-Y-000001.xml", yevmiye("4810273659"));
  yaz(g / "baska-202503-Y-000001.xml", yevmiye("9998887776"));
  yaz(g / "9998887776-202503-Y-000002.xml", "<xbrli:xbrl><gl-cor:entryHeader/></xbrli:xbrl>");
  yaz(g / "9998887776-202503-Y-000002.zip", "PK\x03\x04");
  yaz(g / "Beratlar_2025.zip", "PK\x03\x04");
  struct Durum {
    const char* ad;
    const char* tur;
    const char* baska_vkn;
    const char* ayrinti;  // nullptr: not checked
    const char* donem;
  };
  const Durum durumlar[] = {
      {"bizim_alis.xml", "ALIS", "", nullptr, "2025-03"},
      {"bizim_satis.xml", "SATIS", "", nullptr, "2025-03"},
      {"baskasinin.xml", "ALIS", "9998887776", nullptr, "2025-03"},
      {"alicisiz.xml", "ALIS", "3650918274", nullptr, "2025-03"},
      {"kdv1_bizim.pdf", "KDV1", "", "KDV-1 beyannamesi 2025/01", "2025-01"},
      {"kdv1_baska.pdf", "KDV1", "9998887776", "KDV-1 beyannamesi 2025/01", "2025-01"},
      {"tahakkuk_KDV2_2025_01.pdf", "KDV2", "", "Tahakkuk fişi 2025/01", "2025-01"},
      {"tahakkuk_baska.pdf", "KDV2", "9998887776", "Tahakkuk fişi 2025/01", "2025-01"},
      {"kira_sozlesmesi.pdf", "TANINMAYAN", "", "KDV beyannamesi ya da tahakkuk fişi olarak tanınmayan PDF", ""},
      {"faturalar.zip", "TANINMAYAN", "", "Arşiv dosyası: içindekileri çıkarıp yeniden seçin.", ""},
      {"Beratlar_2025.zip", "EDEFTER", "", "e-Defter yardımcı dosyası", ""},
      {"zarfli_satis.xml", "SATIS", "", nullptr, "2025-03"},
      {"irsaliye.xml", "TANINMAYAN", "", "Fatura değil (e-İrsaliye)", ""},
      {"4810273659-202503-Y-000001.xml", "EDEFTER", "", "e-Defter 2025-03", "2025-03"},
      {"baska-202503-Y-000001.xml", "EDEFTER", "9998887776", "e-Defter 2025-03", "2025-03"},
      {"9998887776-202503-Y-000002.xml", "EDEFTER", "9998887776", "e-Defter 2025-03", "2025-03"},
      {"9998887776-202503-Y-000002.zip", "EDEFTER", "9998887776", "e-Defter yardımcı dosyası", "2025-03"},
  };
  auto ogeler = ada_gore(orvanta::belge_onizleme(f, {g.string()}));
  ASSERT_EQ(ogeler.size(), std::size(durumlar));
  for (const auto& d : durumlar) {
    const json& x = ogeler[d.ad];
    EXPECT_EQ(x["tur"], d.tur) << d.ad;
    EXPECT_EQ(x["baska_vkn"], d.baska_vkn) << d.ad;
    EXPECT_EQ(x["donem"], d.donem) << d.ad;
    if (d.ayrinti) EXPECT_EQ(x["ayrinti"], d.ayrinti) << d.ad;
  }
  // Without a number of its own nothing can be told.
  Firma numarasiz = f;
  numarasiz.vkn = "";
  for (const auto& [ad, x] : ada_gore(orvanta::belge_onizleme(numarasiz, {g.string()})))
    EXPECT_EQ(x["baska_vkn"], "") << ad;
}

TEST(BelgeOnizleme, KlasoruOlmayanTurler) {
  test::GeciciKlasor k;
  Firma f;
  f.vkn = "4810273659";
  f.satis_dir = (k.yol() / "2_Satis").string();
  const fs::path g = k.yol() / "gelen";
  yaz(g / "a.xml", fatura("ALF2025000000001", "e-1"));
  yaz(g / "b.xml", fatura("ALF2025000000002", "e-2"));
  yaz(g / "s.xml", fatura("SAT2025000000001", "s-1", "4810273659", "3650918274"));
  pdf_koy(g / "kdv1.pdf", kdv1_satirlari("4810273659"));
  const json o = orvanta::belge_onizleme(f, {g.string()});
  for (const auto& x : o["ogeler"]) EXPECT_EQ(x["hedef"] == "", x["tur"] != "SATIS") << x;
  EXPECT_EQ(o["uyarilar"], json::array({"Alış faturaları klasörü tanımlı değil: bu türden 2 belge eklenemez. Klasörü "
                                        "Firmalar > Ayarlar’dan seçin.",
                                        "KDV-1 beyannameleri klasörü tanımlı değil: bu türden 1 belge eklenemez. Klasörü "
                                        "Firmalar > Ayarlar’dan seçin."}));
  std::vector<std::string> klasorler;
  for (const auto& t : o["turler"]) klasorler.push_back(t["klasor"]);
  EXPECT_EQ(klasorler, (std::vector<std::string>{"", f.satis_dir, "", "", ""}));
  // A count the user reads is grouped: a thousand ledger packages, never opened.
  const fs::path paket = k.yol() / "paketler";
  for (int i = 0; i < 1000; ++i) yaz(paket / ("Beratlar_" + std::to_string(i) + ".zip"), "PK\x03\x04" + std::to_string(i));
  EXPECT_EQ(orvanta::belge_onizleme(f, {paket.string()})["uyarilar"],
            json::array({"e-Defter klasörü tanımlı değil: bu türden 1.000 belge eklenemez. Klasörü Firmalar > Ayarlar’dan "
                         "seçin."}));
}

// A month needs a KDV-2 only when a purchase in it had its VAT withheld; the
// summary counts those purchases, another company's excepted, and only
// invoices count as purchases.
TEST(BelgeOzeti, TevkifatliAlislar) {
  test::GeciciKlasor k;
  const Firma f = klasorlu_firma(k.yol());
  const std::string tevkifatli = test::oku(std::string(ORVANTA_KOK) +
                                           "/motor/tests/veri/iade_firma/1_Alis_Faturalari/NAK2025000000045.xml");
  yaz(k.yol() / "1_Alis" / "tevkifatli.xml", tevkifatli);
  yaz(k.yol() / "1_Alis" / "baskasinin.xml", std::regex_replace(tevkifatli, std::regex(">4810273659<"),
                                                                      ">9998887776<"));
  yaz(k.yol() / "1_Alis" / "duz.xml", kAlis);
  // The word alone, in a note, is no withholding.
  yaz(k.yol() / "1_Alis" / "notlu.xml",
            std::regex_replace(kAlis, std::regex("</cbc:InvoiceTypeCode>"),
                               "</cbc:InvoiceTypeCode><cbc:Note>WithholdingTaxTotal yok</cbc:Note>"));
  // A despatch advice has an issue date too, and is no purchase.
  yaz(k.yol() / "1_Alis" / "irsaliye.xml",
      "<DespatchAdvice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2\" "
      "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
      "<cbc:IssueDate>2025-03-10</cbc:IssueDate></DespatchAdvice>");
  const json o = orvanta::belge_ozeti_hesapla(f, 2025);
  const json& mart = o["aylar"][2];
  EXPECT_EQ(mart["alis"], 4) << o;
  EXPECT_EQ(mart["alis_tevkifatli"], 1) << o;
}

class BelgeKomutlari : public ::testing::Test {
 protected:
  void SetUp() override {
    kok = o.klasor.yol() / "Belgeler" / "Firma";
    fs::create_directories(kok);
    json f = {{"unvan", "KARAÇAM MAKİNE"}, {"vkn", "4810273659"}, {"alis_dir", (kok / "1_Alis").string()},
              {"satis_dir", (kok / "2_Satis").string()}};
    auto c = o.calistir("firma_kaydet", {{"firma", f}});
    ASSERT_TRUE(c.basarili) << c.json;
    id = json::parse(c.json)["id"];
  }
  test::Ortam o;
  fs::path kok;
  std::string id;
};

TEST_F(BelgeKomutlari, ArgumanlarVeFirma) {
  struct Durum {
    const char* komut;
    json arg;
    const char* mesaj;
  };
  const Durum durumlar[] = {
      {"belge_ozeti", {{"firmaId", "x"}, {"yil", "2024"}}, "belge_ozeti: 'yil' argümanı eksik veya geçersiz."},
      {"belge_ozeti", {{"firmaId", "x"}, {"yil", 2024.5}}, "belge_ozeti: 'yil' argümanı eksik veya geçersiz."},
      {"belge_ekle", {{"firmaId", "x"}, {"ogeler", {{"a", "ALIS", "fazla"}}}},
       "belge_ekle: 'ogeler' argümanı eksik veya geçersiz."},
      {"belge_ekle", {{"firmaId", "x"}, {"ogeler", {{{"yol", "a"}}}}}, "belge_ekle: 'ogeler' argümanı eksik veya geçersiz."},
      {"belge_ekle", {{"firmaId", "x"}, {"ogeler", {{{"yol", "a"}, {"tur", 1}}}}},
       "belge_ekle: 'ogeler' argümanı eksik veya geçersiz."},
      {"belge_onizle", {{"firmaId", "x"}, {"yollar", "/a"}}, "belge_onizle: 'yollar' argümanı eksik veya geçersiz."},
      {"belge_onizle", {{"firmaId", "yok"}, {"yollar", json::array()}}, "Firma bulunamadı"},
      {"belge_dosyalari", {{"firmaId", "../x"}, {"tur", "ALIS"}}, "Geçersiz firma kimliği"},
  };
  for (const auto& d : durumlar) {
    auto c = o.calistir(d.komut, d.arg);
    EXPECT_FALSE(c.basarili) << d.komut << " " << d.arg;
    EXPECT_EQ(c.mesaj(), d.mesaj) << d.arg;
  }
  // Empty requests answer empty results with the full lists.
  auto c = o.calistir("belge_onizle", {{"firmaId", id}, {"yollar", json::array()}});
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json)["ogeler"], json::array());
  EXPECT_EQ(json::parse(c.json)["turler"].size(), 5u);
  c = o.calistir("belge_ekle", {{"firmaId", id}, {"ogeler", json::array()}});
  EXPECT_EQ(c.json, R"({"hatalar":[],"kopyalanan":{},"zaten_var":0})");
  c = o.calistir("belge_ozeti", {{"firmaId", id}, {"yil", 2024}});
  ASSERT_TRUE(c.basarili) << c.json;
  auto ozet = json::parse(c.json);
  EXPECT_EQ(ozet["aylar"].size(), 12u);
  EXPECT_EQ(ozet["klasorler"][2], json({{"ad", "e-Defter"}, {"adet", 0}, {"boyut", 0}, {"tur", "EDEFTER"},
                                        {"var", false}, {"yol", ""}}));
  // A set folder that is missing on disk: the list is empty.
  c = o.calistir("belge_dosyalari", {{"firmaId", id}, {"tur", "ALIS"}});
  EXPECT_EQ(c.json, R"({"dosyalar":[],"toplam":0})");
}

// A folder that cannot be made: one line, in Turkish with the system code,
// and the neighbour still copied; a name that is no UTF-8 is not offered.
TEST_F(BelgeKomutlari, EklemeHatalariSatirSatir) {
  const fs::path gelen = o.klasor.yol() / "gelen";
  fs::create_directories(gelen);
  test::yaz(gelen / "a.xml", "<x/>");
  const std::string bozuk_ad = std::string("fatura-\xFF.xml");
  test::yaz(gelen / bozuk_ad, "<x/>");
  // The sales folder's parent is a file: it cannot be made.
  test::yaz(kok / "2_Satis_degil", "dosya");
  json f = {{"id", id}, {"unvan", "KARAÇAM MAKİNE"}, {"vkn", "4810273659"},
            {"alis_dir", (kok / "1_Alis").string()}, {"satis_dir", (kok / "2_Satis_degil" / "2_Satis").string()}};
  ASSERT_TRUE(o.calistir("firma_kaydet", {{"firma", f}}).basarili);

  // The name could not come back from the screen as it is: it is left out
  // of the preview, with a line that says why.
  auto c = o.calistir("belge_onizle", {{"firmaId", id}, {"yollar", {gelen.string()}}});
  ASSERT_TRUE(c.basarili) << c.json;
  const json onizleme = json::parse(c.json);
  ASSERT_EQ(onizleme["ogeler"].size(), 1u) << c.json;
  EXPECT_EQ(onizleme["ogeler"][0]["ad"], "a.xml");
  EXPECT_EQ(onizleme["uyarilar"],
            json::array({"fatura-\xEF\xBF\xBD.xml: dosya adı okunamıyor; dosyayı yeniden adlandırın."}));

  const std::string satis_yolu = (gelen / "a.xml").string();
  c = o.calistir("belge_ekle", {{"firmaId", id},
                                {"ogeler", {{{"yol", satis_yolu}, {"tur", "SATIS"}}, {satis_yolu, "ALIS"}}}});
  ASSERT_TRUE(c.basarili) << c.json;
  auto r = json::parse(c.json);
  // The folder that failed is the company's, and the line names it.
  EXPECT_EQ(r["hatalar"], json::array({satis_yolu + ": " + (kok / "2_Satis_degil" / "2_Satis").string() +
                                       " klasörüne yazılamadı: Bir dizin değil (os error 20)"}));
  EXPECT_EQ(r["kopyalanan"], json({{"ALIS", 1}}));
  EXPECT_TRUE(fs::is_regular_file(kok / "1_Alis" / "a.xml"));
}

// A copy refused by a full destination (here the process's file size
// limit, which refuses the write as a full disk does) names the company's
// folder: the source, which reads fine, is not where the fault is.
TEST_F(BelgeKomutlari, DoluHedefKlasoruAdlandirir) {
  const fs::path gelen = o.klasor.yol() / "gelen";
  fs::create_directories(gelen);
  test::yaz(gelen / "a.xml", std::string(100, 'x'));
  auto f = orvanta::firma_oku(*o.u, id);
  ASSERT_TRUE(f.ok());
  int boru[2];
  ASSERT_EQ(::pipe(boru), 0);
  const pid_t p = ::fork();
  ASSERT_GE(p, 0);
  if (p == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit r{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &r);
    const std::string cevap = orvanta::belgeleri_ekle(*f, {{(gelen / "a.xml").string(), "ALIS"}}).dump();
    (void)!::write(boru[1], cevap.data(), cevap.size());
    ::_exit(0);
  }
  ::close(boru[1]);
  std::string cevap;
  char b[4096];
  for (ssize_t n; (n = ::read(boru[0], b, sizeof b)) > 0;) cevap.append(b, static_cast<std::size_t>(n));
  ::close(boru[0]);
  ASSERT_EQ(::waitpid(p, nullptr, 0), p);
  const json r = json::parse(cevap);
  EXPECT_EQ(r["hatalar"], json::array({(gelen / "a.xml").string() + ": " + (kok / "1_Alis").string() +
                                       " klasörüne yazılamadı: Dosya çok büyük (os error 27)"}));
  EXPECT_FALSE(fs::exists(kok / "1_Alis" / "a.xml"));
}

// A killed intake's temporary goes when the next intake writes into that
// folder.
TEST_F(BelgeKomutlari, OldurulenAktarimiGecicisiSilinir) {
  const fs::path gelen = o.klasor.yol() / "gelen";
  fs::create_directories(gelen);
  fs::create_directories(kok / "1_Alis");
  test::yaz(gelen / "a.xml", "<x/>");
  const fs::path kalinti = test::olu_yazarin_gecicisi(kok / "1_Alis");
  auto c = o.calistir("belge_ekle",
                       {{"firmaId", id}, {"ogeler", json::array({{{"yol", (gelen / "a.xml").string()}, {"tur", "ALIS"}}})}});
  ASSERT_TRUE(c.basarili) << c.json;
  EXPECT_EQ(json::parse(c.json)["kopyalanan"], json({{"ALIS", 1}}));
  EXPECT_FALSE(fs::exists(kalinti));
  EXPECT_TRUE(fs::is_regular_file(kok / "1_Alis" / "a.xml"));
}

}  // namespace
