#include "platform/xml_dizini.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xml.hpp"
#include "ubl.hpp"

using namespace motor;

namespace {

// Everything the index says about element i, in one line, so that a
// difference shows where it is.
std::string oge_metni(const XmlOge& o, const std::vector<std::string_view>& urilar) {
  std::ostringstream s;
  s << o.yerel_ad << " {" << urilar.at(o.ad_alani) << "} ilk=" << o.ilk_cocuk << " sonraki=" << o.sonraki
    << " son=" << o.son_alt << " metin=";
  if (o.yalniz_metin) s << '[' << o.yalniz_metin << ']';
  else s << "yok";
  return s.str();
}

std::string nitelik_metni(const XmlNitelik& n) {
  return std::string(n.ad) + "|" + std::string(n.yerel_ad) + "=" + std::string(n.deger);
}

TEST(XmlDizini, DuzBelgedeAgaclaAyniDiziniVerir) {
  const std::string belgeler[] = {
      "<a/>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b/><c><d/></c><e/></a>\n",
      "\xEF\xBB\xBF<a x='1' y=\"iki\"><b>metin</b></a>",
      // Bindings undone and rebound below, a default namespace taken away.
      "<p:a xmlns:p=\"urn:1\" xmlns=\"urn:2\"><b><p:c xmlns:p=\"urn:3\"><p:d/></p:c><p:e/></b>"
      "<f xmlns=\"\"><g/></f></p:a>",
      // White space alone, nothing, indentation between elements dropped.
      "<a>\n  <b> </b>\n  <c></c>\n  <d>\r\n</d>\n</a>",
      // References and line ends decoded as the parser does.
      "<a><b>1 &amp; 2 &lt;3&gt; &quot;&apos;</b><c>&#304;&#x130;&#x1F600;</c><d>x\r\ny\rz</d></a>",
      // Attributes: prefixed, the xml one, a declaration among them.
      "<a xmlns:q=\"urn:q\" q:n=\"1\" xml:lang=\"tr\" m=\"\"><q:b q:k=\"v\" k=\"w\">t</q:b></a>",
      // Turkish text and attribute values, a character above the first plane.
      "<a ad=\"Şişli İĞÜ\"><b>KARAÇAM ÖZ ŞİRKETİ</b><c>\xF0\x9F\x98\x80 \xC2\x85</c></a>",
      // Names with digits, dots, dashes; an attribute named like a declaration.
      "<a-b.c_1 xmlnsx=\"1\"><_d9/></a-b.c_1>",
      // An invoice-like document: a default namespace and two prefixed ones.
      "<Invoice xmlns=\"urn:ornek:fatura\" xmlns:cac=\"urn:ornek:toplu\" xmlns:cbc=\"urn:ornek:temel\">"
      "<cbc:ID>ABC2025000000001</cbc:ID><cac:InvoiceLine><cbc:InvoicedQuantity unitCode=\"KGM\">2.5"
      "</cbc:InvoicedQuantity></cac:InvoiceLine></Invoice>",
  };
  for (const std::string& metin : belgeler) {
    SCOPED_TRACE(metin);
    auto agac = XmlBelge::ayristir(metin);
    ASSERT_TRUE(agac.ok()) << agac.hata();
    std::string bayt = metin;
    auto dizin = XmlDizini::oku(bayt);
    ASSERT_TRUE(dizin.has_value());
    const auto& a = agac->ogeler();
    const auto& d = dizin->ogeler();
    ASSERT_EQ(d.size(), a.size());
    EXPECT_EQ(dizin->ad_alanlari(), agac->ad_alanlari());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(oge_metni(d[i], dizin->ad_alanlari()), oge_metni(a[i], agac->ad_alanlari())) << i;
      std::vector<std::string> beklenen, gelen;
      for (const XmlNitelik& n : agac->oge_dugumu(i).nitelikler()) beklenen.push_back(nitelik_metni(n));
      for (const XmlNitelik& n : dizin->nitelikler(i)) gelen.push_back(nitelik_metni(n));
      EXPECT_EQ(gelen, beklenen) << i;
      for (const XmlNitelik& n : agac->oge_dugumu(i).nitelikler())
        EXPECT_EQ(dizin->nitelik(i, n.yerel_ad), agac->oge_dugumu(i).nitelik(n.yerel_ad)) << i;
    }
  }
}

// An index hands its storage to the next document once it is gone; one
// still alive keeps its own, whatever is read after it, and a refused
// document leaves the spare as it was.
TEST(XmlDizini, ArdArdaOkunanDizinlerBirbirineDokunmaz) {
  auto oku = [](const std::string& metin) {
    std::string bayt = metin;
    auto d = XmlDizini::oku(bayt);
    if (d) EXPECT_TRUE(bayt.empty());
    else EXPECT_EQ(bayt, metin);
    return d;
  };
  auto metinler = [](const XmlDizini& d) {
    std::string s;
    for (const XmlOge& o : d.ogeler()) s += std::string(o.yerel_ad) + "=" + (o.yalniz_metin ? o.yalniz_metin : "-") + ";";
    for (std::size_t i = 0; i < d.ogeler().size(); ++i)
      for (const XmlNitelik& n : d.nitelikler(i)) s += std::string(n.ad) + ":" + std::string(n.deger) + ";";
    return s;
  };
  { ASSERT_TRUE(oku("<a x=\"1\"><b>ilk belge, uzunca bir metin</b></a>").has_value()); }
  EXPECT_FALSE(oku("<a><!--yorum--></a>").has_value());
  auto ikinci = oku("<p xmlns:q=\"urn:q\"><q:r q:k=\"v\">iki</q:r><s>&amp;</s></p>");
  ASSERT_TRUE(ikinci.has_value());
  EXPECT_FALSE(oku("<a>\x01</a>").has_value());
  auto ucuncu = oku("<t><u>üç</u></t>");
  ASSERT_TRUE(ucuncu.has_value());
  EXPECT_EQ(metinler(*ikinci), "p=-;r=iki;s=&;q:k:v;");
  EXPECT_EQ(ikinci->ad_alanlari().size(), 2u);
  EXPECT_EQ(metinler(*ucuncu), "t=-;u=üç;");
  EXPECT_EQ(ucuncu->ad_alanlari().size(), 1u);
}

// What is not plain gets no index, and the bytes stay as they were for the
// tree, which accepts or refuses it.
TEST(XmlDizini, DuzOlmayanBelgeAgacaKalir) {
  struct Durum {
    std::string metin;
    bool agac_okur;
  };
  std::vector<Durum> durumlar;
  for (std::string m : {
           // Accepted by the tree, but not plain.
           "<a><!--yorum--></a>", "<a><?t x?></a>", "<a><![CDATA[x]]></a>", "<!--o--><a/>", "<a>x<b/></a>",
           "<a><b/>x</a>", "<a x=\"&amp;\"/>", "<a x=\"1\n2\"/>", "<a x=\"1&#9;2\"/>", "<a></a >", "<ç/>",
           "<a:b:c xmlns:a=\"u\"/>", "<xml:a/>", "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>",
           "<a>&#x20;</a><!---->", "<?xml version=\"1.0\x7F\"?><a/>", "<?xml version=\"1.\xC3\xA7\"?><a/>",
           // Text outside the root, which the parser passes over.
           "x<a/>", "<a/>x"})
    durumlar.push_back({m, true});
  for (std::string m : {
           "<a>", "<a></b>", "<a/><b/>", "<p:a/>", "<a x=\"1\" x=\"2\"/>", "<a xmlns:p=\"\"/>", "<a>&nbsp;</a>",
           "<a>&#0;</a>", "<a>&#xD800;</a>", "<a q:x=\"1\"/>", "<!DOCTYPE a><a/>", "",
           "<a x=1/>", "<a x=\"1\"y=\"2\"/>",
           // Characters XML does not allow, or bytes that are no UTF-8: in a
           // text, an attribute value, between elements.
           "<a>x\x01y</a>", "<a>\xC3</a>", "<a>\xC0\xAF</a>", "<a>\xED\xA0\x80</a>", "<a>\xEF\xBF\xBE</a>",
           "<a>\xEF\xBF\xBF</a>", "<a x=\"\x1F\"/>", "<a x=\"\xFF\"/>", "<a x=\"\xEF\xBF\xBE\"/>", "<a>\x0B<b/></a>",
           "<a/>\x0C"})
    durumlar.push_back({m, false});
  durumlar.push_back({std::string("<a>x\x00y</a>", 11), false});
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.metin);
    std::string bayt = d.metin;
    EXPECT_FALSE(XmlDizini::oku(bayt).has_value());
    EXPECT_EQ(bayt, d.metin);
    EXPECT_EQ(XmlBelge::ayristir(d.metin).ok(), d.agac_okur);
  }
  // Deeper than the tree allows.
  std::string derin;
  for (int i = 0; i < 1001; ++i) derin += "<a>";
  for (int i = 0; i < 1001; ++i) derin += "</a>";
  std::string bayt = derin;
  EXPECT_FALSE(XmlDizini::oku(bayt).has_value());
  EXPECT_FALSE(XmlBelge::ayristir(derin).ok());
}

// Field by field what a read invoice holds.
std::string okunan_metni(const Sonuc<OkunanFatura>& r) {
  if (!r) return "hata: " + r.hata();
  std::ostringstream s;
  if (const auto* h = std::get_if<HaricFatura>(&*r)) {
    s << "haric " << h->dosya_yolu << '|' << h->fatura_no << '|' << h->uyari;
    if (h->ozet)
      s << '|' << h->ozet->fatura_no << '|' << h->ozet->ettn << '|' << h->ozet->tarih_iso << '|'
        << h->ozet->karsi_unvan << '|' << h->ozet->matrah.metin() << '|' << h->ozet->toplam_kdv.metin();
    return s.str();
  }
  const Fatura& f = std::get<Fatura>(*r);
  s << f.fatura_no << '|' << f.ettn << '|' << f.tarih_iso << '|' << f.tarih_gib << '|' << f.seri << '|'
    << f.sira_no << '|' << f.karsi_vkn << '|' << f.karsi_unvan << '|' << f.tevkifat_orani << '|'
    << f.tevkifat_kodu << '|' << f.aciklama_ozet << '|' << f.miktar_ozet << '|' << f.durum << '|' << f.uyari
    << '|' << f.matrah.metin() << '|' << f.toplam_kdv.metin() << '|' << f.indirilen_kdv.metin() << '|'
    << f.yuklenilen_kdv.metin() << '|' << f.tevkif_edilen_kdv.metin() << '|' << f.satis_mi;
  for (const FaturaKalemi& k : f.kalemler)
    s << "\n  " << k.ad << '|' << k.miktar_str << '|' << k.oran << '|' << k.net_matrah.metin() << '|'
      << k.net_kdv.metin() << '|' << k.yuklenilebilir;
  for (const TevkifatAltToplami& t : f.tevkifat_alt_toplamlari)
    s << "\n  tevkifat " << t.kod << '|' << t.oran << '|' << t.tutar.metin();
  return s.str();
}

// Every invoice of the test data reads the same with and without the tree,
// on either side, and most of them go without it.
TEST(XmlDizini, FaturalarAgacsizOkumaylaAyniOkunur) {
  const std::vector<std::string> red = {"IPTAL", "İADE EDİLDİ"};
  std::size_t dosya = 0, duz = 0;
  for (const auto& g : std::filesystem::recursive_directory_iterator(ORVANTA_TEST_VERI)) {
    if (!g.is_regular_file() || g.path().extension() != ".xml") continue;
    std::ifstream in(g.path(), std::ios::binary);
    const std::string icerik((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(g.path().string());
    ++dosya;
    std::string kopya = icerik;
    if (XmlDizini::oku(kopya)) ++duz;
    for (bool satis : {false, true}) {
      const auto hizli = ubl_fatura_oku_bellek(icerik, g.path(), satis, "1234567890", red);
      const auto agac = ubl_ic::agactan_oku_bellek(icerik, g.path(), satis, "1234567890", red);
      EXPECT_EQ(okunan_metni(hizli), okunan_metni(agac));
      EXPECT_EQ(okunan_metni(ubl_fatura_oku(g.path(), satis, "", red)),
                okunan_metni(ubl_ic::agactan_oku_bellek(icerik, g.path(), satis, "", red)));
    }
  }
  EXPECT_GT(dosya, 20u);
  EXPECT_GT(duz * 2, dosya) << duz << " / " << dosya;
}

}  // namespace
