#include "platform/xml_akis.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "cikti_yardimci.hpp"
#include "platform/metin.hpp"
#include "platform/xml.hpp"

namespace fs = std::filesystem;

namespace {

// Writes every element as "depth name {ns} = trimmed leading text", the view
// the e-ledger readers have of a document.
struct Dokum {
  std::string cikti;
  std::vector<std::pair<std::string, bool>> acik;  // leading text, still open
  int derinlik = 0;
  std::vector<size_t> yer;

  void baslangic(std::string_view yerel, std::string_view ns) {
    if (!acik.empty()) acik.back().second = false;
    cikti += std::to_string(derinlik++) + " " + std::string(yerel) + " {" + std::string(ns) + "} = ";
    yer.push_back(cikti.size());
    cikti += "\n";
    acik.push_back({"", true});
  }
  void metin(std::string_view p) {
    if (acik.back().second) acik.back().first += p;
  }
  void diger() { acik.back().second = false; }
  void bitis() {
    cikti.insert(yer.back(), std::string(motor::kirp(acik.back().first)));
    yer.pop_back();
    acik.pop_back();
    --derinlik;
  }
};

std::string oku_dokum(std::string_view xml) {
  Dokum d;
  motor::Durum s = motor::xml_akis::oku(xml, d);
  return s ? d.cikti : "HATA: " + s.hata();
}

// The same view from pugixml's tree, with the flags the engine's XML layer uses.
void pugi_dokum(pugi::xml_node n, int derinlik, std::string& cikti) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string ad = c.name();
    std::string onek, yerel = ad;
    if (auto k = ad.find(':'); k != std::string::npos) {
      onek = ad.substr(0, k);
      yerel = ad.substr(k + 1);
    }
    std::string ns;
    std::string attr = onek.empty() ? "xmlns" : "xmlns:" + onek;
    for (pugi::xml_node a = c; a; a = a.parent()) {
      if (a.type() != pugi::node_element) break;
      if (pugi::xml_attribute x = a.attribute(attr.c_str())) {
        ns = x.value();
        break;
      }
    }
    std::string metin;
    for (pugi::xml_node t = c.first_child(); t && (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata);
         t = t.next_sibling())
      metin += t.value();
    cikti += std::to_string(derinlik) + " " + yerel + " {" + ns + "} = " + std::string(motor::kirp(metin)) + "\n";
    pugi_dokum(c, derinlik + 1, cikti);
  }
}

std::string dosya(const fs::path& p) { return cikti::dosya_oku(p); }

TEST(XmlAkis, AgacOkuyucusuylaAyniGorunum) {
  // Public XBRL GL samples (comments inside elements, several namespaces) and our journals.
  std::vector<fs::path> dosyalar;
  // The hostile files are not documents: their own tests take them.
  for (const auto& e : fs::recursive_directory_iterator(ORVANTA_TEST_VERI))
    if (e.is_regular_file() && (e.path().extension() == ".xml" || e.path().extension() == ".XML") &&
        e.path().parent_path().string().find("/dusmanca") == std::string::npos)
      dosyalar.push_back(e.path());
  ASSERT_GE(dosyalar.size(), 5u);
  for (const fs::path& p : dosyalar) {
    std::string xml = dosya(p);
    std::string_view govde = xml;
    while (govde.starts_with("\xEF\xBB\xBF")) govde.remove_prefix(3);
    pugi::xml_document doc;
    auto r = doc.load_buffer(govde.data(), govde.size(),
                             pugi::parse_default | pugi::parse_pi | pugi::parse_comments | pugi::parse_doctype,
                             pugi::encoding_utf8);
    ASSERT_TRUE(r) << p;
    std::string beklenen;
    pugi_dokum(doc, 0, beklenen);
    EXPECT_EQ(oku_dokum(govde), beklenen) << p;
  }
}

// Prefixes resolve against the bindings in force at each element, however
// often the same few come back: re-bound inside an element, out of scope
// after it, three taking turns, the default namespace undeclared.
TEST(XmlAkis, OneklerHerElemandaGecerliBaglamayaGore) {
  struct Durum {
    const char* xml;
    const char* dokum;
  };
  const Durum durumlar[] = {
      {"<r xmlns:a='u1'><a:x/><b xmlns:a='u2'><a:y/><a:y/></b><a:z/></r>",
       "0 r {} = \n1 x {u1} = \n1 b {} = \n2 y {u2} = \n2 y {u2} = \n1 z {u1} = \n"},
      {"<r xmlns:a='1' xmlns:b='2' xmlns:c='3'><a:x/><b:x/><c:x/><a:x/><c:x/><b:x/><a:x/></r>",
       "0 r {} = \n1 x {1} = \n1 x {2} = \n1 x {3} = \n1 x {1} = \n1 x {3} = \n1 x {2} = \n1 x {1} = \n"},
      {"<r xmlns='d'><x/><y xmlns=''><z/></y><x/></r>",
       "0 r {d} = \n1 x {d} = \n1 y {} = \n2 z {} = \n1 x {d} = \n"},
      {"<r><b xmlns:a='u'><a:y/></b><a:z/></r>", "HATA: XML hatası (satır 1, sütun 29): tanımsız ad alanı öneki: a"},
      {"<r><b xmlns:a='u'><a:y/></b><c a:n='1'/></r>", "HATA: XML hatası (satır 1, sütun 32): tanımsız ad alanı öneki: a"},
      {"<r xmlns:a='u'><a:y/><b xmlns:a='v'/><a:y/></r>", "0 r {} = \n1 y {u} = \n1 b {} = \n1 y {u} = \n"},
  };
  for (const Durum& d : durumlar) EXPECT_EQ(oku_dokum(d.xml), d.dokum) << d.xml;
}

// An end tag is first compared with the open element's name as written; the
// names that share its bytes but not its end, white space before ">", a
// prefixed name, all read as the byte-by-byte scan reads them, and as
// pugixml does.
TEST(XmlAkis, KapanisEtiketiAcikAdlaKarsilastirilir) {
  struct Durum {
    const char* xml;
    const char* dokum;
  };
  const Durum durumlar[] = {
      {"<a><b>x</b></a>", "0 a {} = \n1 b {} = x\n"},
      {"<a></a \n\t>", "0 a {} = \n"},
      {"<p:a xmlns:p='u'><p:b/></p:a>", "0 a {u} = \n1 b {u} = \n"},
      {"<ab></a>", "HATA: XML hatası (satır 1, sütun 5): kapanış etiketi açık elemanla eşleşmiyor: ab"},
      {"<a></ab>", "HATA: XML hatası (satır 1, sütun 4): kapanış etiketi açık elemanla eşleşmiyor: a"},
      {"<a></a/>", "HATA: XML hatası (satır 1, sütun 4): kapanış etiketi bozuk"},
      {"<p:a xmlns:p='u'></p:ab>", "HATA: XML hatası (satır 1, sütun 18): kapanış etiketi açık elemanla eşleşmiyor: p:a"},
      {"<p:a xmlns:p='u' xmlns:q='u'></q:a>",
       "HATA: XML hatası (satır 1, sütun 30): kapanış etiketi açık elemanla eşleşmiyor: p:a"},
      {"<a>x</a", "HATA: XML hatası (satır 1, sütun 5): kapanış etiketi bozuk"},
  };
  for (const Durum& d : durumlar) {
    EXPECT_EQ(oku_dokum(d.xml), d.dokum) << d.xml;
    pugi::xml_document agac;
    EXPECT_EQ(static_cast<bool>(agac.load_string(d.xml)), !std::string_view(d.dokum).starts_with("HATA")) << d.xml;
  }
}

TEST(XmlAkis, MetinVeBasvurular) {
  struct Durum {
    const char* xml;
    const char* dokum;
  } durumlar[] = {
      {"<a>x &amp; &lt;y&gt; &#304;&#x131; &quot;&apos;</a>", "0 a {} = x & <y> İı \"'\n"},
      {"<a>&bilinmeyen &amp</a>", "0 a {} = &bilinmeyen &amp\n"},
      {"<a>ön<![CDATA[<b>&amp;]]>son<b/>sonra</a>", "0 a {} = ön<b>&amp;son\n1 b {} = \n"},
      {"<a><!-- yorum -->x</a>", "0 a {} = \n"},
      {"<a>  <?pi x?>x</a>", "0 a {} = \n"},
      {"<a>\r\nx\ry\r\n</a>", "0 a {} = x\ny\n"},
      {"<p:a xmlns:p='urn:p' xmlns='urn:d'><b/><p:c xmlns:p='urn:q'/><p:d/></p:a>",
       "0 a {urn:p} = \n1 b {urn:d} = \n1 c {urn:q} = \n1 d {urn:p} = \n"},
      {"<a xmlns='urn:d'><b xmlns=''/></a>", "0 a {urn:d} = \n1 b {} = \n"},
      {"<?xml version='1.0'?>\n<!-- önce --><a/><!-- sonra -->\n", "0 a {} = \n"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(oku_dokum(d.xml), d.dokum) << d.xml;
}

TEST(XmlAkis, BozukBelgelerReddedilir) {
  const char* bozuklar[] = {
      "<a><b></a></b>",                       // crossed
      "<a><b>",                               // unclosed
      "<a/><b/>",                             // two roots
      "",                                     // no root
      "<a x='1' x2></a>",                     // attribute without value
      "<a x=1/>",                             // unquoted
      "<a x='1'y='2'/>",                      // no space between attributes
      "<a><!-- açık</a>",                     // open comment
      "<a><![CDATA[x</a>",                    // open CDATA
      "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",  // document type declaration
      "<p:a/>",                               // unbound prefix
      "<a q:x='1'/>",                         // unbound attribute prefix
      "<a>&#0;</a>",                          // impossible character reference
      "<a>&#xD800;</a>",
      "<1a/>",
      "<a></b>",
      "<a><?xml version='1.0'?></a>",         // XML declaration inside an element
  };
  for (const char* x : bozuklar) {
    std::string d = oku_dokum(x);
    EXPECT_TRUE(d.starts_with("HATA: XML hatası (satır ")) << x << " -> " << d;
  }
  EXPECT_EQ(oku_dokum("<a>\n\n<b></c></a>"), "HATA: XML hatası (satır 3, sütun 4): kapanış etiketi açık elemanla eşleşmiyor: b");
  EXPECT_EQ(oku_dokum("<!DOCTYPE a><a/>"), "HATA: XML hatası (satır 1, sütun 1): belge türü bildirimi (DOCTYPE) kabul edilmiyor");
  EXPECT_EQ(oku_dokum("<a>x<?xml?></a>"), "HATA: XML hatası (satır 1, sütun 5): XML bildirimi bir elemanın içinde olamaz");
  EXPECT_EQ(oku_dokum("<a xmlns:xml='u'/>"), "HATA: XML hatası (satır 1, sütun 4): xml öneki yalnız kendi ad alanına bağlanır");
}

// What the one walk takes and refuses, for every reader of journals, sheets
// and invoices alike: XML 1.0 with namespaces, read strictly where readers
// once parted.
TEST(XmlAkis, KabulVeRedSiniri) {
  const char* kabul[] = {
      "<a/>", "metin<a/>", "<a/>metin", "<a x=\"<\"/>", "<a><![CDATA[&#0;]]></a>", "<a><!-- &#0; --></a>",
      "<a>]]></a>", "<a><!-- -- --></a>", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>",
      "<a:b:c xmlns:a=\"u\"/>", "<a>&#65;&#x42;</a>", "<a/><!-- c --> <?pi?>", "<a>&amp x;</a>", "<a><b/></a >",
      "<a>x<b>y</b>z</a>", "<a xmlns='urn:x'><b xmlns=''/></a>", "<xml:a/>", "<a xml:lang='tr'/>",
      "<a x=\"&amp x\"/>", "<a><?p q?></a>", "<a><?p?></a>", "<a><?p-q.r?></a>",
      "<a><?xml-stylesheet href='s'?></a>",
      "<a xmlns:xml='http://www.w3.org/XML/1998/namespace'><xml:b/></a>",
  };
  const char* red[] = {
      "<a/><b/>", "", "  ", "<a x=\"1\" x=\"2\"/>", "<a>&#0;</a>", "<a>&bilinmeyen;</a>", "<p:a/>",
      "<a q:x=\"1\"/>", "<a xmlns:p=\"\"/>", "<a><b></a></b>", "<a><b>", "<a x=\"1\" x2></a>", "<a x=1/>",
      "<a x='1'y='2'/>", "<a><!-- açık</a>", "<a><![CDATA[x</a>", "<a>&#xD800;</a>", "<1a/>", "<a></b>",
      "<!DOCTYPE a><a/>", "<a>&#x110000;</a>", "<a>&nbsp;</a>", "<a x='1' y='2' x='3'/>", "<a>\x01</a>",
      "<a b='1' c='1' d='1' e='1' f='1' g='1' h='1' i='1' j='1' b='2'/>", "<a></a", "<a/ >", "<a b=\"1\"/ >",
      "<![CDATA[x]]><a/>", "<a><?pi</a>", "<a x=\"&#0;\"/>", "<a x='&#xD800;'/>", "<a x=\"&bilinmeyen;\"/>",
      "<?--> v?><a/>", "<a><?1p?></a>", "<a><?p\"q?></a>", "<a><?\?></a>", "<a><?&#65;?></a>",
      "<a><?xml?></a>", "<a><?XmL\"?></a>",
      // The prefixes XML binds itself, and their namespaces, are not the document's to bind.
      "<a xmlns:xml='u'><xml:b/></a>", "<a xmlns:xml=''/>", "<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
      "<a xmlns='http://www.w3.org/XML/1998/namespace'/>", "<xmlns:a xmlns:xmlns='u'/>",
      "<a xmlns:xmlns='http://www.w3.org/2000/xmlns/'/>", "<a xmlns:p='http://www.w3.org/2000/xmlns/'/>",
      "<a xmlns='http://www.w3.org/2000/xmlns/'/>",
  };
  for (const char* b : kabul) {
    Dokum d;
    EXPECT_TRUE(motor::xml_akis::oku(b, d)) << b;
  }
  for (const char* b : red) {
    Dokum d;
    EXPECT_FALSE(motor::xml_akis::oku(b, d)) << b;
  }
}

// The scan for characters XML forbids: each forbidden sequence is found at
// every offset of the first blocks, at the very end, and after allowed bytes
// that share its bits (tab and line ends, 0xEF of other characters, a cut-off
// U+FFFE).
TEST(XmlAkis, YasakKarakterHerKonumdaBulunur) {
  using motor::xml_akis::ic::yasak_karakter_konumu;
  const std::string_view yasaklar[] = {"\x01", std::string_view("\0", 1), "\x1F", "\x0B", "\xEF\xBF\xBE",
                                       "\xEF\xBF\xBF"};
  const std::string_view izinliler[] = {"\t", "\n", "\r", "\xEF\xBB\xBF", "\xEF\xBF\xBD", "\x20", "\x7F",
                                        "\xC4\xB1", "\xEF\xBF"};
  for (std::string_view yasak : yasaklar) {
    for (size_t konum = 0; konum <= 140; ++konum) {
      for (std::string_view izinli : izinliler) {
        std::string metin;
        while (metin.size() < konum) metin += izinli;
        metin.resize(konum, 'a');
        metin += yasak;
        const std::string yalniz = metin;
        metin += "bcdefghij";
        EXPECT_EQ(yasak_karakter_konumu(metin), konum) << konum;
        EXPECT_EQ(yasak_karakter_konumu(yalniz), konum) << konum;
        // Only the first counts.
        EXPECT_EQ(yasak_karakter_konumu(metin + "\x02"), konum) << konum;
      }
    }
  }
  for (std::string_view izinli : izinliler) {
    for (size_t boy = 0; boy <= 140; ++boy) {
      std::string metin;
      while (metin.size() < boy) metin += izinli;
      // A cut-off U+FFFE at the end is not U+FFFE.
      EXPECT_EQ(yasak_karakter_konumu(metin), std::nullopt) << boy;
      EXPECT_EQ(yasak_karakter_konumu(metin + "\xEF\xBF"), std::nullopt) << boy;
    }
  }
}

// Both refuse more than 1,000 open levels, counted alike: an empty element
// opens none. The stream stops there with its own text, whatever follows.
TEST(XmlAkis, BinDuzeydenDerinOkunmaz) {
  auto ic_ice = [](size_t n, const std::string& dip) {
    std::string b;
    for (size_t i = 0; i < n; ++i) b += "<a>";
    b += dip;
    for (size_t i = 0; i < n; ++i) b += "</a>";
    return b;
  };
  const size_t sinir = motor::kXmlEnCokDerinlik;
  struct Durum {
    std::string belge;
    bool okunur;
  } durumlar[] = {
      {ic_ice(sinir, ""), true},
      {ic_ice(sinir, "<b/>"), true},
      {ic_ice(sinir, "<b></b>"), false},
      {ic_ice(sinir + 1, ""), false},
      {ic_ice(50000, ""), false},
      {ic_ice(2000, "").substr(0, 3 * 2000), false},  // cut short after the limit: still the depth
  };
  for (const auto& d : durumlar) {
    Dokum dokum;
    motor::Durum akis = motor::xml_akis::oku(d.belge, dokum);
    EXPECT_EQ(static_cast<bool>(akis), d.okunur) << d.belge.size();
    EXPECT_EQ(static_cast<bool>(motor::XmlBelge::ayristir(d.belge)), d.okunur) << d.belge.size();
    if (!akis) {
      EXPECT_EQ(akis.hata(), "XML 1.000 düzeyden derin; okunmadı.");
    }
  }
}

}  // namespace

namespace {

// Hands out a document `boy` bytes at a time, as a part unpacks.
struct ParcaParca {
  std::string_view belge;
  size_t boy;
  motor::Sonuc<bool> ekle(std::string& hedef) {
    if (belge.empty()) return false;
    const size_t n = std::min(boy, belge.size());
    hedef.append(belge.substr(0, n));
    belge.remove_prefix(n);
    return true;
  }
};

// Dokum with each start tag's attributes after its name.
struct NitelikliDokum : Dokum {
  void nitelik(std::string_view ad, std::string_view deger) {
    cikti += "  @" + std::string(ad) + "=[" + std::string(deger) + "]\n";
  }
};

template <class D>
std::string dokum_al(std::string_view xml, size_t parca) {
  D d;
  ParcaParca k{xml, parca};
  motor::Durum s = parca ? motor::xml_akis::oku_parcali(k, d) : motor::xml_akis::oku(xml, d);
  return s ? d.cikti : "HATA: " + s.hata();
}

}  // namespace

// A document that comes in pieces is read, or refused with the same message
// and line, as it is read whole, wherever the pieces end: inside a name, an
// attribute value, a reference, a CR LF, a comment's or CDATA's end.
TEST(XmlAkis, ParcaParcaOkumaButunOkumaylaAyni) {
  std::vector<std::string> belgeler = {
      "<a/>", "<a/><b/>", "metin<a/>", "<a/>metin", "", "  ", "<a x=\"1\" x=\"2\"/>", "<a>&#0;</a>",
      "<a>&bilinmeyen;</a>", "<a x=\"<>\" y='\">'/>", "<a><![CDATA[&#0; ]] ]>]]></a>", "<a><!-- &#0; -- > --></a>",
      "<p:a/>", "<a q:x=\"1\"/>", "<a>]]></a>", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>",
      "<a><b></a></b>", "<a><b>", "<a x=\"1\" x2></a>", "<a x=1/>", "<a x='1'y='2'/>", "<a><!-- açık</a>",
      "<a><![CDATA[x</a>", "<!DOCTYPE a><a/>", "<!DOCTYP", "<a>&#x110000;</a>", "<a>&#65;&#x42;&amp;&lt;</a>",
      "<a/><!-- c --> <?pi?>", "<a>&amp x;</a>", "<a>\x01</a>", "<a>x\xEF\xBF\xBEy</a>", "<a></a", "<a/ >",
      "<a>x<b>y</b>z</a>", "<a><?pi</a>", "<a xmlns='urn:x' xmlns:p='urn:p'><p:b xmlns=''><c p:d=' 1&amp;\t2\r\n'/></p:b></a>",
      "<a>\r\n\r\n<b></c></a>", "<a>\r\nçok\rsatır\r\n</a\n>", "<a x='1'\n y = \"2\" >t</a>", "<",
      "<a><b x='unclosed></b></a>", "<a xmlns:p='u' xmlns:xml='v'><p:b/></a>", "<a xmlns:xmlns='u'/>",
      "<a> <![CDATA[]]></a>",
  };
  std::string uzun = "<kok xmlns:x='urn:x'>";
  for (int i = 0; i < 300; ++i)
    uzun += "<x:satir r='" + std::to_string(i) + "'>&#x130;stanbul &amp; \r\nİzmir<!-- " + std::string(i % 7, '-') +
            " --><![CDATA[<" + std::to_string(i) + ">]]></x:satir>\n";
  belgeler.push_back(uzun + "</kok>");
  belgeler.push_back(uzun);  // unclosed after 300 rows
  belgeler.push_back(uzun + "<x:satir>\x02</x:satir></kok>");
  for (const std::string& b : belgeler) {
    const std::string butun = dokum_al<NitelikliDokum>(b, 0);
    for (size_t parca : {1, 2, 3, 5, 8, 13, 64, 4096}) {
      EXPECT_EQ(dokum_al<NitelikliDokum>(b, parca), butun) << "parça " << parca << ": " << b.substr(0, 80);
    }
  }
  // Attribute values come resolved, but for the namespace declarations.
  EXPECT_EQ(dokum_al<NitelikliDokum>("<a xmlns:p='urn:p' p:b=' 1&amp;\t2' c='3'/>", 2),
            "0 a {} = \n  @p:b=[ 1& 2]\n  @c=[3]\n");
}

// A handler that asks to stop ends the walk at once, as a success; what
// follows is not looked at.
TEST(XmlAkis, IsleyiciDurdurabilir) {
  struct Duran : Dokum {
    int kalan = 2;
    bool dur() { return kalan-- <= 0; }
  };
  for (size_t parca : {0, 1, 7}) {
    Duran d;
    ParcaParca k{"<a><b/><c/></a><bozuk", parca};
    motor::Durum s = parca ? motor::xml_akis::oku_parcali(k, d) : motor::xml_akis::oku("<a><b/><c/></a><bozuk", d);
    EXPECT_TRUE(s.ok()) << s.hata();
    EXPECT_EQ(d.kalan, -1);
  }
}
