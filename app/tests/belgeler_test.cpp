// The document module: its small rules as tables (period tokens, names,
// extensions, targets, the invoice date of the summary), the walk over a tree
// with links, and the commands' argument reading and failures through the
// dispatcher.
#include "belgeler.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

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
  EXPECT_EQ(r["hatalar"], json::array({satis_yolu + ": Bir dizin değil (os error 20)"}));
  EXPECT_EQ(r["kopyalanan"], json({{"ALIS", 1}}));
  EXPECT_TRUE(fs::is_regular_file(kok / "1_Alis" / "a.xml"));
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
