#include "ubl.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "utils.hpp"

namespace motor {
namespace {

constexpr std::string_view kNsKok = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view kNsCac =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
constexpr std::string_view kNsCbc =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

// ---- element lookups on pugixml, with namespaces resolved from xmlns in scope

std::string_view yerel_ad(const char* ad) {
  const char* iki = std::strchr(ad, ':');
  return iki ? std::string_view(iki + 1) : std::string_view(ad);
}

// The namespace URI of an element's prefix; empty when unbound.
std::string_view ad_alani(pugi::xml_node n) {
  const char* ad = n.name();
  const char* iki = std::strchr(ad, ':');
  std::string_view onek = iki ? std::string_view(ad, iki - ad) : std::string_view();
  for (pugi::xml_node p = n; p; p = p.parent()) {
    if (p.type() != pugi::node_element) break;
    for (pugi::xml_attribute a = p.first_attribute(); a; a = a.next_attribute()) {
      const char* an = a.name();
      if (std::strncmp(an, "xmlns", 5) != 0) continue;
      if (onek.empty()) {
        if (an[5] == '\0') return a.value();
      } else if (an[5] == ':' && std::string_view(an + 6) == onek) {
        return a.value();
      }
    }
  }
  return {};
}

bool eslesir(pugi::xml_node n, std::string_view ns, std::string_view ad) {
  return n.type() == pugi::node_element && yerel_ad(n.name()) == ad && ad_alani(n) == ns;
}

pugi::xml_node cocuk(pugi::xml_node n, std::string_view ns, std::string_view ad) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (eslesir(c, ns, ad)) return c;
  return {};
}

// Pre-order walk of everything below `kok` (not `kok` itself); `f` returns
// true to stop.
template <class F>
void altlari_gez(pugi::xml_node kok, F&& f) {
  pugi::xml_node n = kok.first_child();
  while (n) {
    if (n.type() == pugi::node_element && f(n)) return;
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != kok && !n.next_sibling()) n = n.parent();
    if (!n || n == kok) return;
    n = n.next_sibling();
  }
}

pugi::xml_node yerel_alt_oge(pugi::xml_node kok, std::string_view ad) {
  pugi::xml_node bulunan;
  altlari_gez(kok, [&](pugi::xml_node n) {
    if (yerel_ad(n.name()) == ad) {
      bulunan = n;
      return true;
    }
    return false;
  });
  return bulunan;
}

std::vector<pugi::xml_node> alt_ogeler(pugi::xml_node kok, std::string_view ns, std::string_view ad) {
  std::vector<pugi::xml_node> v;
  altlari_gez(kok, [&](pugi::xml_node n) {
    if (eslesir(n, ns, ad)) v.push_back(n);
    return false;
  });
  return v;
}

// Each step takes the matching children of every element reached so far.
std::vector<pugi::xml_node> yol(pugi::xml_node n,
                                std::initializer_list<std::pair<std::string_view, std::string_view>> adimlar) {
  std::vector<pugi::xml_node> su{n};
  for (const auto& [ns, ad] : adimlar) {
    std::vector<pugi::xml_node> sonraki;
    for (pugi::xml_node e : su)
      for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
        if (eslesir(c, ns, ad)) sonraki.push_back(c);
    su = std::move(sonraki);
    if (su.empty()) break;
  }
  return su;
}

pugi::xml_node ilk(const std::vector<pugi::xml_node>& v) { return v.empty() ? pugi::xml_node() : v.front(); }

bool metin_dugumu(pugi::xml_node n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// The first child's text (adjacent text and CDATA joined), trimmed; the
// default when the element is missing or starts with something else.
std::string metni(pugi::xml_node n, std::string_view varsayilan) {
  if (!n) return std::string(varsayilan);
  pugi::xml_node c = n.first_child();
  if (!c || !metin_dugumu(c)) return std::string(varsayilan);
  std::string s;
  for (; c && metin_dugumu(c); c = c.next_sibling()) s += c.value();
  return std::string(kirp(s));
}

std::string tum_metin(pugi::xml_node n) {
  std::string s;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (metin_dugumu(c)) s += c.value();
    else if (c.type() == pugi::node_element) s += tum_metin(c);
  }
  return s;
}

std::string_view nitelik(pugi::xml_node n, std::string_view yerel) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (yerel_ad(a.name()) == yerel) return a.value();
  return {};
}

// ---- bytes, UTF-8 and parsing

// The first ill-formed UTF-8 sequence, as a text for the user.
std::optional<std::string> utf8_hatasi(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t uzunluk = 0;
    unsigned alt = 0x80, ust = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) uzunluk = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      uzunluk = 3;
      if (c == 0xE0) alt = 0xA0;
      if (c == 0xED) ust = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      uzunluk = 4;
      if (c == 0xF0) alt = 0x90;
      if (c == 0xF4) ust = 0x8F;
    }
    bool iyi = uzunluk != 0 && i + uzunluk <= n;
    for (size_t j = 1; iyi && j < uzunluk; ++j) {
      unsigned d = p[i + j];
      if (j == 1 ? (d < alt || d > ust) : (d < 0x80 || d > 0xBF)) iyi = false;
    }
    if (!iyi) return "geçersiz UTF-8 dizisi, bayt konumu " + std::to_string(i);
    i += uzunluk;
  }
  return std::nullopt;
}

Sonuc<std::string> dosya_oku(const std::filesystem::path& yol) {
  std::FILE* f = std::fopen(yol.c_str(), "rb");
  if (!f) return hata(son_sistem_hatasi_metni());
  std::string icerik;
  char tampon[65536];
  for (;;) {
    size_t n = std::fread(tampon, 1, sizeof tampon, f);
    icerik.append(tampon, n);
    if (n < sizeof tampon) {
      if (std::ferror(f)) {
        std::string h = son_sistem_hatasi_metni();
        std::fclose(f);
        return hata(h);
      }
      break;
    }
  }
  std::fclose(f);
  return icerik;
}

const char* ayristirma_hatasi(pugi::xml_parse_status s) {
  switch (s) {
    case pugi::status_out_of_memory: return "bellek yetersiz";
    case pugi::status_unrecognized_tag: return "tanınmayan etiket";
    case pugi::status_bad_pi: return "hatalı işleme talimatı veya XML bildirimi";
    case pugi::status_bad_comment: return "hatalı yorum";
    case pugi::status_bad_cdata: return "hatalı CDATA bölümü";
    case pugi::status_bad_doctype: return "hatalı belge türü bildirimi";
    case pugi::status_bad_pcdata: return "hatalı metin bölümü";
    case pugi::status_bad_start_element: return "hatalı açılış etiketi";
    case pugi::status_bad_attribute: return "hatalı nitelik";
    case pugi::status_bad_end_element: return "hatalı kapanış etiketi";
    case pugi::status_end_element_mismatch: return "açılış ve kapanış etiketleri uyuşmuyor";
    case pugi::status_no_document_element: return "kök öğe yok";
    default: return "XML ayrıştırılamadı";
  }
}

// Parses in place of the text's copy; a DOCTYPE is refused (no entity
// tricks from foreign files). Returns the error text, or nothing.
std::optional<std::string> xml_ayristir(pugi::xml_document& belge, std::string_view metin) {
  constexpr unsigned kSecenekler = pugi::parse_default | pugi::parse_doctype | pugi::parse_comments |
                                   pugi::parse_pi | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result r = belge.load_buffer(metin.data(), metin.size(), kSecenekler, pugi::encoding_utf8);
  if (!r) return std::string(ayristirma_hatasi(r.status)) + " (bayt " + std::to_string(r.offset) + ")";
  for (pugi::xml_node n = belge.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype) return std::string("belge türü bildirimi (DOCTYPE) kabul edilmez");
  return std::nullopt;
}

// ---- the invoice

// The aggregates that the reader looks for anywhere below the root, found in
// one walk of the tree, in document order.
struct Okuyucu {
  pugi::xml_node kok;     // document element
  pugi::xml_node baslik;  // kok when it is a UBL Invoice
  std::vector<pugi::xml_node> toplamlar;  // LegalMonetaryTotal
  std::vector<pugi::xml_node> saticilar;  // AccountingSupplierParty
  std::vector<pugi::xml_node> alicilar;   // AccountingCustomerParty
  std::vector<pugi::xml_node> satirlar;   // InvoiceLine
  pugi::xml_node tevkifat;                // first WithholdingTaxTotal

  void dizinle() {
    altlari_gez(kok, [&](pugi::xml_node n) {
      std::string_view ad = yerel_ad(n.name());
      std::vector<pugi::xml_node>* hedef = nullptr;
      if (ad == "InvoiceLine") hedef = &satirlar;
      else if (ad == "LegalMonetaryTotal") hedef = &toplamlar;
      else if (ad == "AccountingSupplierParty") hedef = &saticilar;
      else if (ad == "AccountingCustomerParty") hedef = &alicilar;
      else if (ad == "WithholdingTaxTotal") {
        if (!tevkifat && ad_alani(n) == kNsCac) tevkifat = n;
        return false;
      } else return false;
      if (ad_alani(n) == kNsCac) hedef->push_back(n);
      return false;
    });
  }
};

pugi::xml_node ilk_toplam_alani(const Okuyucu& o, std::string_view alan) {
  for (pugi::xml_node t : o.toplamlar)
    if (pugi::xml_node c = cocuk(t, kNsCbc, alan)) return c;
  return {};
}

std::string taraf_vkn(const std::vector<pugi::xml_node>& taraflar) {
  for (pugi::xml_node t : taraflar)
    for (pugi::xml_node pid : alt_ogeler(t, kNsCac, "PartyIdentification"))
      for (pugi::xml_node c = pid.first_child(); c; c = c.next_sibling())
        if (eslesir(c, kNsCbc, "ID")) {
          std::string_view sema = nitelik(c, "schemeID");
          if (sema == "VKN" || sema == "TCKN") return metni(c, "");
        }
  return {};
}

pugi::xml_node ilk_cocuklu(pugi::xml_node kok, std::string_view ad, std::string_view cocuk_ad) {
  pugi::xml_node bulunan;
  altlari_gez(kok, [&](pugi::xml_node n) {
    if (eslesir(n, kNsCac, ad) && cocuk(n, kNsCbc, cocuk_ad)) {
      bulunan = n;
      return true;
    }
    return false;
  });
  return bulunan;
}

// Party name; with `yedekli` the person's name when the party has none.
std::string taraf_unvani(const std::vector<pugi::xml_node>& taraflar, bool yedekli) {
  if (taraflar.empty()) return {};
  pugi::xml_node t = taraflar.front();
  std::string ad;
  if (pugi::xml_node pn = ilk_cocuklu(t, "PartyName", "Name")) ad = metni(cocuk(pn, kNsCbc, "Name"), "");
  if (!ad.empty() || !yedekli) return ad;
  std::string ilk_ad, soyad;
  if (pugi::xml_node p = ilk_cocuklu(t, "Person", "FirstName")) ilk_ad = metni(cocuk(p, kNsCbc, "FirstName"), "");
  if (pugi::xml_node p = ilk_cocuklu(t, "Person", "FamilyName")) soyad = metni(cocuk(p, kNsCbc, "FamilyName"), "");
  return std::string(kirp(ilk_ad + " " + soyad));
}

// Subtotals of VAT (tax type code 0015).
std::vector<pugi::xml_node> kdv_alt_toplamlari(pugi::xml_node n, bool& alt_toplam_var) {
  std::vector<pugi::xml_node> hepsi = yol(n, {{kNsCac, "TaxTotal"}, {kNsCac, "TaxSubtotal"}});
  alt_toplam_var = !hepsi.empty();
  std::vector<pugi::xml_node> kdv;
  for (pugi::xml_node st : hepsi) {
    for (pugi::xml_node kod : yol(st, {{kNsCac, "TaxCategory"}, {kNsCac, "TaxScheme"}, {kNsCbc, "TaxTypeCode"}})) {
      if (tum_metin(kod) == "0015") {
        kdv.push_back(st);
        break;
      }
    }
  }
  return kdv;
}

Ondalik iki_basamak(const Ondalik& d) { return d.yuvarla(2, Yuvarlama::YarimSifirdanUzak); }

// The checked decimal steps throw on overflow; the caller turns that into
// the call's failure, as for a malformed amount.
#define DENE(degisken, ifade)                     \
  auto degisken##_s = (ifade);                    \
  if (!degisken##_s) return degisken##_s.hata_al(); \
  Ondalik degisken = *degisken##_s

std::string dosya_adi(const std::filesystem::path& p) { return yol_metni(p.filename()); }

HaricFatura okunamadi(const std::filesystem::path& p, const std::string& neden) {
  HaricFatura h;
  h.dosya_yolu = yol_metni(p);
  h.fatura_no = dosya_adi(p);
  h.uyari = "XML Okuma Hatası: " + dosya_adi(p) + " - " + neden;
  return h;
}

Sonuc<OkunanFatura> ayrisik_oku(const Okuyucu& o, const std::filesystem::path& dosya_yolu, bool satis_mi,
                                const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  const std::string yol_str = yol_metni(dosya_yolu);
  const pugi::xml_node b = o.baslik;
  std::string fatura_no = b ? metni(cocuk(b, kNsCbc, "ID"), "") : std::string();
  std::string tarih_iso = b ? metni(cocuk(b, kNsCbc, "IssueDate"), "") : std::string();
  std::string tip = b ? buyuk_harf(metni(cocuk(b, kNsCbc, "InvoiceTypeCode"), "")) : std::string();
  std::string ettn = b ? metni(cocuk(b, kNsCbc, "UUID"), "") : std::string();
  const bool iade = iade_tipi_mi(tip);

  DENE(haric_tutar, tutar_oku(metni(ilk_toplam_alani(o, "TaxExclusiveAmount"), "0")));
  DENE(dahil_tutar, tutar_oku(metni(ilk_toplam_alani(o, "TaxInclusiveAmount"), "0")));

  FaturaOzeti ozet;
  ozet.dosya_yolu = yol_str;
  ozet.fatura_no = fatura_no;
  ozet.ettn = ettn;
  ozet.tarih_iso = tarih_iso;
  ozet.tarih_gib = gib_tarihi(tarih_iso);
  const std::vector<pugi::xml_node>& karsi_taraf = satis_mi ? o.alicilar : o.saticilar;
  ozet.karsi_unvan = taraf_unvani(karsi_taraf, false);
  ozet.matrah = haric_tutar;
  DENE(ozet_kdv, dahil_tutar.cikar(haric_tutar));
  ozet.toplam_kdv = ozet_kdv;

  const std::string satici = taraf_vkn(o.saticilar);
  const std::string alici = taraf_vkn(o.alicilar);
  auto birak = [&](std::string neden) -> Sonuc<OkunanFatura> {
    return OkunanFatura(haric_birak(ozet, yol_str, fatura_no, std::move(neden)));
  };
  std::string karsi_vkn;
  if (satis_mi) {
    if (!firma_vkn.empty() && satici != firma_vkn)
      return birak("[YANLIŞ KLASÖR] " + fatura_no + ": Satıcı VKN (" + satici +
                   ") şirketinizle uyuşmuyor, satış listesinden çıkarıldı.");
    if (iade) return birak("[SATIŞ İADE] " + fatura_no + ": İade faturası tevkifatlı satış listesine alınmadı.");
    karsi_vkn = alici;
  } else {
    if (!firma_vkn.empty() && satici == firma_vkn)
      return birak(std::string("[YANLIŞ KLASÖR - ") + (iade ? "SATIŞ İADE" : "SATIŞ") + "] " + fatura_no +
                   ": Satıcı VKN şirketinizle aynı. Alış listesinden çıkarıldı.");
    if (!firma_vkn.empty() && alici != firma_vkn)
      return birak("[GEK01 - ALICI UYUMSUZ] " + fatura_no + ": Alıcı VKN (" + alici +
                   ") şirket VKN'niz ile uyuşmuyor!");
    if (iade)
      return birak("[ALIŞ İADE FATURASI] " + fatura_no +
                   ": İade faturası listeye eklenmedi (ilgili alımdan düşülmeli).");
    karsi_vkn = satici;
  }

  Fatura f;
  f.dosya_yolu = yol_str;
  f.fatura_no = fatura_no;
  f.ettn = ettn;
  f.tarih_iso = tarih_iso;
  f.tarih_gib = ozet.tarih_gib;
  {
    auto [seri, sira] = fatura_no_bol(fatura_no, "01");
    f.seri = std::move(seri);
    f.sira_no = std::move(sira);
  }
  f.karsi_vkn = std::move(karsi_vkn);
  f.karsi_unvan = taraf_unvani(karsi_taraf, true);
  f.satis_mi = satis_mi;
  f.matrah = haric_tutar;

  // VAT of the invoice.
  Ondalik toplam_kdv = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  if (b) {
    bool alt_var = false;
    std::vector<pugi::xml_node> kdv = kdv_alt_toplamlari(b, alt_var);
    if (!kdv.empty()) {
      for (pugi::xml_node st : kdv) {
        DENE(t, tutar_oku(metni(cocuk(st, kNsCbc, "TaxAmount"), "0")));
        DENE(yeni, toplam_kdv.topla(t));
        toplam_kdv = yeni;
      }
    } else if (!alt_var) {
      DENE(t, tutar_oku(metni(ilk(yol(b, {{kNsCac, "TaxTotal"}, {kNsCbc, "TaxAmount"}})), "0")));
      toplam_kdv = t;
    }
  }
  f.toplam_kdv = toplam_kdv;

  // Invoice-level discounts and charges show as a gap between the lines and
  // the tax-exclusive total; spread it over the lines. Without a positive
  // tax-exclusive total there is nothing to spread it by.
  DENE(satir_toplami, tutar_oku(metni(ilk_toplam_alani(o, "LineExtensionAmount"), "0")));
  Ondalik carpan = Ondalik::tam(1);
  if (satir_toplami > Ondalik() && haric_tutar > Ondalik()) {
    DENE(c, haric_tutar.bol(satir_toplami));
    carpan = c;
  }
  DENE(carpan_farki, carpan.cikar(Ondalik::tam(1)));
  const bool olcekle = carpan_farki.mutlak() > *Ondalik::oku("0.0001");
  const Ondalik yuz = Ondalik::tam(100);

  for (pugi::xml_node satir : o.satirlar) {
    FaturaKalemi k;
    k.ad = metni(ilk(yol(satir, {{kNsCac, "Item"}, {kNsCbc, "Name"}})), "Mal/Hizmet");
    pugi::xml_node miktar_ogesi = cocuk(satir, kNsCbc, "InvoicedQuantity");
    DENE(miktar, ondalik_oku(metni(miktar_ogesi, "1")));
    std::string birim_kodu = "C62";
    if (miktar_ogesi) {
      for (pugi::xml_attribute a = miktar_ogesi.first_attribute(); a; a = a.next_attribute())
        if (yerel_ad(a.name()) == "unitCode") {
          birim_kodu = a.value();
          break;
        }
    }
    DENE(net, tutar_oku(metni(cocuk(satir, kNsCbc, "LineExtensionAmount"), "0")));
    bool alt_var = false;
    std::vector<pugi::xml_node> kdv = kdv_alt_toplamlari(satir, alt_var);
    Ondalik oran, satir_kdv;
    if (!kdv.empty()) {
      pugi::xml_node st = kdv.front();
      std::string oran_metni = metni(ilk(yol(st, {{kNsCac, "TaxCategory"}, {kNsCbc, "Percent"}})), "");
      if (oran_metni.empty()) oran_metni = metni(cocuk(st, kNsCbc, "Percent"), "0");
      DENE(r, ondalik_oku(oran_metni));
      DENE(t, tutar_oku(metni(cocuk(st, kNsCbc, "TaxAmount"), "0")));
      oran = r;
      satir_kdv = t;
    } else {
      DENE(r, ondalik_oku(metni(
                  ilk(yol(satir, {{kNsCac, "Item"}, {kNsCac, "ClassifiedTaxCategory"}, {kNsCbc, "Percent"}})),
                  "20")));
      DENE(ca, net.carp(r));
      DENE(bo, ca.bol(yuz));
      oran = r;
      satir_kdv = iki_basamak(bo);
    }
    if (olcekle) {
      DENE(yn, net.carp(carpan));
      net = iki_basamak(yn);
      DENE(ca, net.carp(oran));
      DENE(bo, ca.bol(yuz));
      satir_kdv = iki_basamak(bo);
    }
    k.yuklenilebilir = !red_kelimesi_iceriyor(red_kelimeleri, tr_buyuk_harf(k.ad));
    k.miktar_str = miktar.sadelestir().metin() + " " + birim_adi(birim_kodu);
    k.oran = "%" + std::to_string(oran.tamsayiya_kes());
    k.net_matrah = net;
    k.net_kdv = satir_kdv;
    f.kalemler.push_back(std::move(k));
  }

  // Line VAT rounded line by line may miss the invoice VAT by a few kuruş;
  // the main line takes the difference so the lines add up.
  size_t ana = 0;
  for (size_t i = 1; i < f.kalemler.size(); ++i)
    if (f.kalemler[i].net_matrah > f.kalemler[ana].net_matrah) ana = i;
  if (!f.kalemler.empty()) {
    Ondalik satir_kdv_toplami;
    for (const FaturaKalemi& k : f.kalemler) {
      DENE(t, satir_kdv_toplami.topla(k.net_kdv));
      satir_kdv_toplami = t;
    }
    DENE(fark, toplam_kdv.cikar(satir_kdv_toplami));
    if (!fark.sifir_mi() && fark.mutlak() <= *Ondalik::oku("0.05")) {
      DENE(t, f.kalemler[ana].net_kdv.topla(fark));
      f.kalemler[ana].net_kdv = t;
    }
  }
  if (f.kalemler.empty()) {
    f.aciklama_ozet = "Mal/Hizmet";
    f.miktar_ozet = "1 Adet";
  } else {
    f.aciklama_ozet = f.kalemler.size() == 1 ? f.kalemler[ana].ad
                                             : f.kalemler[ana].ad + " (ve " +
                                                   std::to_string(f.kalemler.size() - 1) + " kalem)";
    f.miktar_ozet = f.kalemler[ana].miktar_str;
  }

  // Withholding block.
  Ondalik tevkif = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  if (pugi::xml_node w = o.tevkifat) {
    DENE(t, tutar_oku(metni(yerel_alt_oge(w, "TaxAmount"), "")));
    tevkif = t;
    std::string yuzde = metni(yerel_alt_oge(w, "Percent"), "");
    if (!yuzde.empty()) {
      DENE(y, ondalik_oku(yuzde));
      DENE(onda, y.bol(Ondalik::tam(10)));
      f.tevkifat_orani = std::to_string(onda.tamsayiya_kes()) + "/10";
    }
    f.tevkifat_kodu = metni(yerel_alt_oge(w, "TaxTypeCode"), "");
  }
  f.tevkif_edilen_kdv = tevkif;

  const Ondalik sifir = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  if (satis_mi) {
    f.indirilen_kdv = sifir;
    f.yuklenilen_kdv = sifir;
  } else {
    if (tip != "TEVKIFAT" && !(tevkif > Ondalik())) {
      f.indirilen_kdv = toplam_kdv;
    } else {
      DENE(ind, toplam_kdv.cikar(tevkif));
      f.indirilen_kdv = ind;
      f.uyari = "[TEVKİFATLI ALIŞ - 2 NO'LU KDV] " + fatura_no + ": Fatura satırına " + ind.metin() +
                " TL yazıldı. Kalan " + tevkif.metin() + " TL için 2 No'lu KDV ekleyin.";
    }
    Ondalik yuklenebilir = sifir;
    std::vector<std::string> reddedilen;
    for (const FaturaKalemi& k : f.kalemler) {
      if (k.yuklenilebilir) {
        DENE(t, yuklenebilir.topla(k.net_kdv));
        yuklenebilir = t;
      } else {
        reddedilen.push_back(k.ad);
      }
    }
    f.yuklenilen_kdv = yuklenebilir > f.indirilen_kdv ? f.indirilen_kdv : yuklenebilir;
    if (f.uyari.empty() && f.yuklenilen_kdv < f.indirilen_kdv && !reddedilen.empty()) {
      std::string adlar = reddedilen[0];
      if (reddedilen.size() > 1) adlar += ", " + reddedilen[1];
      f.uyari = "[KISMİ/HARİÇ YÜKLENİM] " + fatura_no + ": İndirilen " + f.indirilen_kdv.metin() +
                " TL -> Yüklenilen " + f.yuklenilen_kdv.metin() + " TL (Hariç: " + adlar + ")";
    }
  }
  return OkunanFatura(std::move(f));
}

#undef DENE

}  // namespace

std::string yol_metni(const std::filesystem::path& yol) { return utf8_onar(yol.native()); }

bool iade_tipi_mi(std::string_view tip) { return tip.size() >= 4 && tip.substr(tip.size() - 4) == "IADE"; }

std::string birim_adi(std::string_view kod) {
  static constexpr std::pair<std::string_view, std::string_view> kTablo[] = {
      {"C62", "Adet"}, {"NIU", "Adet"},  {"KGM", "Kg"},   {"TNE", "Ton"},  {"MTR", "Metre"}, {"MTK", "m2"},
      {"MTQ", "m3"},   {"LTR", "Litre"}, {"SET", "Set"},  {"PA", "Paket"}, {"DAY", "Gün"},   {"HUR", "Saat"},
  };
  for (const auto& [k, ad] : kTablo)
    if (k == kod) return std::string(ad);
  return "Adet";
}

bool red_kelimesi_iceriyor(const std::vector<std::string>& red_kelimeleri, std::string_view metin) {
  for (const std::string& k : red_kelimeleri)
    if (!k.empty() && metin.find(k) != std::string_view::npos) return true;
  return false;
}

HaricFatura haric_birak(const FaturaOzeti& ozet, std::string dosya_yolu, std::string fatura_no,
                        std::string neden) {
  return HaricFatura{std::move(dosya_yolu), std::move(fatura_no), std::move(neden), ozet};
}

Sonuc<OkunanFatura> ubl_fatura_oku_bellek(std::string_view icerik, const std::filesystem::path& dosya_yolu,
                                          bool satis_mi, const std::string& firma_vkn,
                                          const std::vector<std::string>& red_kelimeleri) {
  if (auto h = utf8_hatasi(icerik)) return OkunanFatura(okunamadi(dosya_yolu, "UTF-8 değil: " + *h));
  // Some exporters write the byte-order mark more than once.
  while (icerik.substr(0, 3) == "\xEF\xBB\xBF") icerik.remove_prefix(3);
  pugi::xml_document belge;
  if (auto h = xml_ayristir(belge, icerik)) return OkunanFatura(okunamadi(dosya_yolu, *h));
  Okuyucu o;
  o.kok = belge.document_element();
  if (eslesir(o.kok, kNsKok, "Invoice")) o.baslik = o.kok;
  o.dizinle();
  try {
    return ayrisik_oku(o, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
  } catch (const OndalikTasmasi& e) {
    return hata(e.mesaj);
  }
}

Sonuc<OkunanFatura> ubl_fatura_oku(const std::filesystem::path& dosya_yolu, bool satis_mi,
                                   const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  auto icerik = dosya_oku(dosya_yolu);
  if (!icerik) return OkunanFatura(okunamadi(dosya_yolu, icerik.hata()));
  return ubl_fatura_oku_bellek(*icerik, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
}

}  // namespace motor
