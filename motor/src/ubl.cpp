#include "ubl.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/metin.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/xml.hpp"
#include "platform/xml_dizini.hpp"
#include "platform/sistem_hatasi.hpp"
#include "utils.hpp"

namespace motor {
namespace {

constexpr std::string_view kNsKok = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view kNsCac =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
constexpr std::string_view kNsCbc =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

// ---- element lookups
//
// The tree comes from the engine's one XML entry (platform/xml), which the
// invoice window and the lookup by number use too, so a file is refused or
// read alike everywhere. Every lookup below runs on the flat pre-order index
// of its elements that the entry builds while it checks the names
// (XmlBelge::ogeler). Descendants of element i are i+1 .. son_alt.

// The namespaces the reader asks for, as small numbers so that a lookup
// compares one integer instead of a 70-byte URI.
enum Ns : uint8_t { kNsBaska = 0, kNsKokId, kNsCacId, kNsCbcId };

Ns ns_kimligi(std::string_view uri) {
  if (uri == kNsCac) return kNsCacId;
  if (uri == kNsCbc) return kNsCbcId;
  if (uri == kNsKok) return kNsKokId;
  return kNsBaska;
}

// The document's own element index with the namespace of each URI number
// it uses: a handful per document, looked up once. The index is the tree's
// or, for a plain document, the one built without a tree (platform/
// xml_dizini), where no element holds both text and elements.
struct Agac {
  const XmlBelge* belge = nullptr;
  const XmlDizini* dizin = nullptr;
  const XmlOge* v = nullptr;
  std::size_t adet = 0;
  std::vector<Ns> ns;

  template <class Kaynak>
  void kur(const Kaynak& k) {
    v = k.ogeler().data();
    adet = k.ogeler().size();
    ns.clear();
    for (std::string_view uri : k.ad_alanlari()) ns.push_back(ns_kimligi(uri));
  }
  void kur(const XmlBelge& b) {
    belge = &b;
    dizin = nullptr;
    kur<XmlBelge>(b);
  }
  void kur(const XmlDizini& d) {
    belge = nullptr;
    dizin = &d;
    kur<XmlDizini>(d);
  }
};

// An element of the index, or none (i < 0).
struct Dugum {
  const Agac* a = nullptr;
  int32_t i = -1;
  explicit operator bool() const { return i >= 0; }
  const XmlOge& b() const { return a->v[static_cast<size_t>(i)]; }
  Ns ns() const { return a->ns[b().ad_alani]; }
  std::string_view yerel() const { return b().yerel_ad; }
  XmlDugum dugum() const { return a->belge->oge_dugumu(static_cast<size_t>(i)); }
};

bool eslesir(Dugum d, Ns ns, std::string_view ad) { return d.ns() == ns && kisa_esit(d.yerel(), ad); }

Dugum cocuk(Dugum n, Ns ns, std::string_view ad) {
  if (!n) return {};
  for (int32_t j = n.b().ilk_cocuk; j >= 0; j = n.a->v[j].sonraki)
    if (eslesir(Dugum{n.a, j}, ns, ad)) return {n.a, j};
  return {};
}

// Calls f on every element below n in document order; f returns true to stop.
template <class F>
void altlari_gez(Dugum n, F&& f) {
  if (!n) return;
  for (int32_t j = n.i + 1; j <= n.b().son_alt; ++j)
    if (f(Dugum{n.a, j})) return;
}

Dugum yerel_alt_oge(Dugum kok, std::string_view ad) {
  Dugum bulunan;
  altlari_gez(kok, [&](Dugum n) {
    if (!kisa_esit(n.yerel(), ad)) return false;
    bulunan = n;
    return true;
  });
  return bulunan;
}

using Adim = std::pair<Ns, std::string_view>;

// Walks a path in document order: each step takes the matching children of
// every element reached so far (nested loops keep document order). `f`
// gets each element of the last step and returns true to stop.
template <class F>
bool yol_gez(Dugum n, const Adim* adim, const Adim* son, F&& f) {
  if (adim == son) return f(n);
  for (int32_t j = n.b().ilk_cocuk; j >= 0; j = n.a->v[j].sonraki)
    if (eslesir(Dugum{n.a, j}, adim->first, adim->second) && yol_gez(Dugum{n.a, j}, adim + 1, son, f)) return true;
  return false;
}

template <class F>
void yol_gez(Dugum n, std::initializer_list<Adim> adimlar, F&& f) {
  if (n) yol_gez(n, adimlar.begin(), adimlar.end(), f);
}

// The first element of a path.
Dugum ilk_yol(Dugum n, std::initializer_list<Adim> adimlar) {
  Dugum bulunan;
  yol_gez(n, adimlar, [&](Dugum d) {
    bulunan = d;
    return true;
  });
  return bulunan;
}

bool metin_mi(XmlDugum n) { return n.tur() == XmlTur::metin || n.tur() == XmlTur::cdata; }

// The first child's text (adjacent text and CDATA joined), trimmed; the
// default when the element is missing or starts with something else.
std::string metni(Dugum d, std::string_view varsayilan) {
  if (!d) return std::string(varsayilan);
  // Nearly every field is one text, which the index holds.
  if (const char* m = d.b().yalniz_metin) return *m ? std::string(kirp(m)) : std::string(varsayilan);
  // Without a tree the element holds elements only.
  if (d.a->dizin) return std::string(varsayilan);
  const XmlDugum e = d.dugum();
  const XmlDugum c = e.ilk_cocuk();
  if (!c || !metin_mi(c)) return std::string(varsayilan);
  // Text followed by other nodes: a lone text still comes straight from the document.
  if (const XmlDugum s = c.sonraki_kardes(); !s || !metin_mi(s)) return std::string(kirp(c.deger()));
  return std::string(kirp(e.metin()));
}

// All text below the element in document order.
std::string tum_metin(Dugum d) {
  std::string s;
  if (!d) return s;
  if (d.a->dizin) {
    // Only leaves hold text.
    for (int32_t j = d.i; j <= d.b().son_alt; ++j)
      if (const char* m = d.a->v[j].yalniz_metin) s += m;
    return s;
  }
  for (XmlDugum n : d.dugum().torunlar())
    if (metin_mi(n)) s += n.deger();
  return s;
}

std::optional<std::string_view> nitelik_bul(Dugum d, std::string_view yerel) {
  if (!d) return std::nullopt;
  if (d.a->dizin) return d.a->dizin->nitelik(static_cast<size_t>(d.i), yerel);
  return d.dugum().nitelik(yerel);
}

std::string_view nitelik(Dugum d, std::string_view yerel) { return nitelik_bul(d, yerel).value_or(std::string_view()); }

// ---- the invoice

// The aggregates that the reader looks for anywhere below the root, in
// document order.
struct Okuyucu {
  explicit Okuyucu(Agac& a) : agac(a) {}
  Agac& agac;
  Dugum kok;     // document element
  Dugum baslik;  // kok when it is a UBL Invoice
  std::vector<Dugum> toplamlar;  // LegalMonetaryTotal
  std::vector<Dugum> saticilar;  // AccountingSupplierParty
  std::vector<Dugum> alicilar;   // AccountingCustomerParty
  std::vector<Dugum> satirlar;   // InvoiceLine
  Dugum tevkifat;                // first WithholdingTaxTotal

  void dizinle() {
    altlari_gez(kok, [&](Dugum n) {
      if (n.ns() != kNsCacId) return false;
      const std::string_view ad = n.yerel();
      if (kisa_esit(ad, "InvoiceLine")) satirlar.push_back(n);
      else if (kisa_esit(ad, "LegalMonetaryTotal")) toplamlar.push_back(n);
      else if (kisa_esit(ad, "AccountingSupplierParty")) saticilar.push_back(n);
      else if (kisa_esit(ad, "AccountingCustomerParty")) alicilar.push_back(n);
      else if (kisa_esit(ad, "WithholdingTaxTotal") && !tevkifat) tevkifat = n;
      return false;
    });
  }
};

Dugum ilk_toplam_alani(const Okuyucu& o, std::string_view alan) {
  for (Dugum t : o.toplamlar)
    if (Dugum c = cocuk(t, kNsCbcId, alan)) return c;
  return {};
}

std::string taraf_vkn(const std::vector<Dugum>& taraflar) {
  // A party inside one already searched lies in that subtree, which held no
  // number: each element is looked at once, however deep parties nest.
  int32_t aranan_son = -1;
  for (Dugum t : taraflar) {
    if (t.i <= aranan_son) continue;
    aranan_son = t.b().son_alt;
    std::optional<std::string> bulunan;
    altlari_gez(t, [&](Dugum pid) {
      if (!eslesir(pid, kNsCacId, "PartyIdentification")) return false;
      for (int32_t j = pid.b().ilk_cocuk; j >= 0; j = pid.a->v[j].sonraki) {
        Dugum c{pid.a, j};
        if (!eslesir(c, kNsCbcId, "ID")) continue;
        std::string_view sema = nitelik(c, "schemeID");
        if (sema == "VKN" || sema == "TCKN") {
          bulunan = metni(c, "");
          return true;
        }
      }
      return false;
    });
    if (bulunan) return *bulunan;
  }
  return {};
}

Dugum ilk_cocuklu(Dugum kok, std::string_view ad, std::string_view cocuk_ad) {
  Dugum bulunan;
  altlari_gez(kok, [&](Dugum n) {
    if (!eslesir(n, kNsCacId, ad) || !cocuk(n, kNsCbcId, cocuk_ad)) return false;
    bulunan = n;
    return true;
  });
  return bulunan;
}

// Party name; with `yedekli` the person's name when the party has none.
std::string taraf_unvani(const std::vector<Dugum>& taraflar, bool yedekli) {
  if (taraflar.empty()) return {};
  Dugum t = taraflar.front();
  std::string ad;
  if (Dugum pn = ilk_cocuklu(t, "PartyName", "Name")) ad = metni(cocuk(pn, kNsCbcId, "Name"), "");
  if (!ad.empty() || !yedekli) return ad;
  std::string ilk_ad, soyad;
  if (Dugum p = ilk_cocuklu(t, "Person", "FirstName")) ilk_ad = metni(cocuk(p, kNsCbcId, "FirstName"), "");
  if (Dugum p = ilk_cocuklu(t, "Person", "FamilyName")) soyad = metni(cocuk(p, kNsCbcId, "FamilyName"), "");
  return std::string(kirp(ilk_ad + " " + soyad));
}

// Whether all the text below the element is exactly `beklenen`.
bool tum_metin_esit(Dugum d, std::string_view beklenen) {
  if (const char* m = d.b().yalniz_metin) return beklenen == m;
  if (d.a->dizin) return tum_metin(d) == beklenen;
  const XmlDugum c = d.dugum().ilk_cocuk();
  if (c && c.tur() == XmlTur::metin && !c.sonraki_kardes()) return beklenen == c.deger();
  return tum_metin(d) == beklenen;
}

// Calls f on each VAT subtotal (tax type code 0015) of the Path
// TaxTotal/TaxSubtotal, in order, until f returns true; tells whether the
// path reached any subtotal at all.
template <class F>
bool kdv_alt_toplamlari(Dugum n, F&& f) {
  bool alt_toplam_var = false;
  yol_gez(n, {{kNsCacId, "TaxTotal"}, {kNsCacId, "TaxSubtotal"}}, [&](Dugum st) {
    alt_toplam_var = true;
    bool kdv_mi = false;
    yol_gez(st, {{kNsCacId, "TaxCategory"}, {kNsCacId, "TaxScheme"}, {kNsCbcId, "TaxTypeCode"}}, [&](Dugum kod) {
      kdv_mi = tum_metin_esit(kod, "0015");
      return kdv_mi;
    });
    return kdv_mi && f(st);
  });
  return alt_toplam_var;
}

Ondalik iki_basamak(const Ondalik& d) { return d.yuvarla(2, Yuvarlama::YarimSifirdanUzak); }

// The checked decimal steps throw on overflow; the caller turns that into
// the call's failure, as for a malformed amount.
#define DENE(degisken, ifade)                     \
  auto degisken##_s = (ifade);                    \
  if (!degisken##_s) return degisken##_s.hata_al(); \
  Ondalik degisken = *degisken##_s

// The reader takes a file's path as its text (the listing's own, or a path
// object's): its name is what follows the last "/", as the path's filename().
std::string dosya_adi(std::string_view yol) {
  const std::size_t bolu = yol.rfind('/');
  return utf8_onar(bolu == std::string_view::npos ? yol : yol.substr(bolu + 1));
}

HaricFatura okunamadi(std::string_view yol, const std::string& neden) {
  HaricFatura h;
  h.dosya_yolu = utf8_onar(yol);
  h.fatura_no = dosya_adi(yol);
  h.uyari = "XML Okuma Hatası: " + h.fatura_no + " - " + neden;
  return h;
}

Sonuc<OkunanFatura> ayrisik_oku(const Okuyucu& o, std::string_view dosya_yolu, bool satis_mi,
                                const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  std::string yol_str = utf8_onar(dosya_yolu);
  const Dugum b = o.baslik;
  std::string fatura_no = b ? metni(cocuk(b, kNsCbcId, "ID"), "") : std::string();
  std::string tarih_iso = b ? metni(cocuk(b, kNsCbcId, "IssueDate"), "") : std::string();
  std::string tip = b ? buyuk_harf(metni(cocuk(b, kNsCbcId, "InvoiceTypeCode"), "")) : std::string();
  std::string ettn = b ? metni(cocuk(b, kNsCbcId, "UUID"), "") : std::string();
  const bool iade = iade_tipi_mi(tip);

  DENE(haric_tutar, tutar_oku(metni(ilk_toplam_alani(o, "TaxExclusiveAmount"), "0")));
  DENE(dahil_tutar, tutar_oku(metni(ilk_toplam_alani(o, "TaxInclusiveAmount"), "0")));

  std::string tarih_gib = gib_tarihi(tarih_iso);
  const std::vector<Dugum>& karsi_taraf = satis_mi ? o.alicilar : o.saticilar;
  DENE(ozet_kdv, dahil_tutar.cikar(haric_tutar));

  const std::string satici = taraf_vkn(o.saticilar);
  const std::string alici = taraf_vkn(o.alicilar);
  auto birak = [&](std::string neden) -> Sonuc<OkunanFatura> {
    FaturaOzeti ozet{yol_str,     fatura_no,   ettn, tarih_iso, tarih_gib, taraf_unvani(karsi_taraf, false),
                     haric_tutar, ozet_kdv};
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
  // The texts read above move into the record; the invoice number is
  // taken from it from here on.
  f.dosya_yolu = std::move(yol_str);
  f.fatura_no = std::move(fatura_no);
  f.ettn = std::move(ettn);
  f.tarih_iso = std::move(tarih_iso);
  f.tarih_gib = std::move(tarih_gib);
  f.kalemler.reserve(o.satirlar.size());
  {
    auto [seri, sira] = fatura_no_bol(f.fatura_no, "01");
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
    bool kdv_var = false;
    std::optional<std::string> hata_metni;
    const bool alt_var = kdv_alt_toplamlari(b, [&](Dugum st) {
      kdv_var = true;
      auto t = tutar_oku(metni(cocuk(st, kNsCbcId, "TaxAmount"), "0"));
      if (!t) {
        hata_metni = t.hata();
        return true;
      }
      auto yeni = toplam_kdv.topla(*t);
      if (!yeni) {
        hata_metni = yeni.hata();
        return true;
      }
      toplam_kdv = *yeni;
      return false;
    });
    if (hata_metni) return hata(*hata_metni);
    if (!kdv_var && !alt_var) {
      DENE(t, tutar_oku(metni(ilk_yol(b, {{kNsCacId, "TaxTotal"}, {kNsCbcId, "TaxAmount"}}), "0")));
      toplam_kdv = t;
    }
  }
  f.toplam_kdv = toplam_kdv;

  // Invoice-level discounts and charges show as a gap between the lines and
  // the tax-exclusive total; spread it over the lines. Without a positive
  // tax-exclusive total there is nothing to spread it by. When the lines'
  // VAT already makes the invoice's VAT, the gap is something else (discounts
  // inside the lines, an income-tax withholding) and the lines stay as they are.
  DENE(satir_toplami, tutar_oku(metni(ilk_toplam_alani(o, "LineExtensionAmount"), "0")));
  Ondalik carpan = Ondalik::tam(1);
  if (satir_toplami > Ondalik() && haric_tutar > Ondalik()) {
    DENE(c, haric_tutar.bol(satir_toplami));
    carpan = c;
  }
  DENE(carpan_farki, carpan.cikar(Ondalik::tam(1)));
  const bool carpan_var = carpan_farki.mutlak() > *Ondalik::oku("0.0001");
  const Ondalik yuz = Ondalik::tam(100);
  const Ondalik kdv_payi = *Ondalik::oku("0.05");
  std::vector<Ondalik> oranlar;
  oranlar.reserve(o.satirlar.size());

  for (Dugum satir : o.satirlar) {
    FaturaKalemi k;
    k.ad = metni(ilk_yol(satir, {{kNsCacId, "Item"}, {kNsCbcId, "Name"}}), "Mal/Hizmet");
    Dugum miktar_ogesi = cocuk(satir, kNsCbcId, "InvoicedQuantity");
    DENE(miktar, ondalik_oku(metni(miktar_ogesi, "1")));
    std::string birim_kodu = "C62";
    if (miktar_ogesi)
      if (auto b = nitelik_bul(miktar_ogesi, "unitCode")) birim_kodu = std::string(*b);
    DENE(net, tutar_oku(metni(cocuk(satir, kNsCbcId, "LineExtensionAmount"), "0")));
    Dugum st;
    kdv_alt_toplamlari(satir, [&](Dugum d) {
      st = d;
      return true;
    });
    Ondalik oran, satir_kdv;
    if (st) {
      std::string oran_metni = metni(ilk_yol(st, {{kNsCacId, "TaxCategory"}, {kNsCbcId, "Percent"}}), "");
      if (oran_metni.empty()) oran_metni = metni(cocuk(st, kNsCbcId, "Percent"), "0");
      DENE(r, ondalik_oku(oran_metni));
      DENE(t, tutar_oku(metni(cocuk(st, kNsCbcId, "TaxAmount"), "0")));
      oran = r;
      satir_kdv = t;
    } else {
      DENE(r, ondalik_oku(metni(
                  ilk_yol(satir, {{kNsCacId, "Item"}, {kNsCacId, "ClassifiedTaxCategory"}, {kNsCbcId, "Percent"}}),
                  "20")));
      DENE(ca, net.carp(r));
      DENE(bo, ca.bol(yuz));
      oran = r;
      satir_kdv = iki_basamak(bo);
    }
    oranlar.push_back(oran);
    k.yuklenilebilir = red_kelimeleri.empty() || !red_kelimesi_iceriyor(red_kelimeleri, tr_buyuk_harf(k.ad));
    k.miktar_str = miktar.sadelestir().metin() + " " + birim_adi(birim_kodu);
    k.oran = "%" + std::to_string(oran.tamsayiya_kes());
    k.net_matrah = net;
    k.net_kdv = satir_kdv;
    f.kalemler.push_back(std::move(k));
  }
  auto satir_kdv_toplami = [&]() -> Sonuc<Ondalik> {
    Ondalik t = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
    for (const FaturaKalemi& k : f.kalemler) {
      DENE(y, t.topla(k.net_kdv));
      t = y;
    }
    return t;
  };
  if (carpan_var) {
    DENE(ilk_toplam, satir_kdv_toplami());
    DENE(ilk_fark, toplam_kdv.cikar(ilk_toplam));
    if (ilk_fark.mutlak() > kdv_payi) {
      for (size_t i = 0; i < f.kalemler.size(); ++i) {
        FaturaKalemi& k = f.kalemler[i];
        DENE(yn, k.net_matrah.carp(carpan));
        k.net_matrah = iki_basamak(yn);
        DENE(ca, k.net_matrah.carp(oranlar[i]));
        DENE(bo, ca.bol(yuz));
        k.net_kdv = iki_basamak(bo);
      }
    }
  }

  // Line VAT rounded line by line may miss the invoice VAT by a few kuruş;
  // the main line takes the difference so the lines add up.
  size_t ana = 0;
  for (size_t i = 1; i < f.kalemler.size(); ++i)
    if (f.kalemler[i].net_matrah > f.kalemler[ana].net_matrah) ana = i;
  DENE(satir_kdvsi, satir_kdv_toplami());
  if (!f.kalemler.empty()) {
    DENE(fark, toplam_kdv.cikar(satir_kdvsi));
    if (!fark.sifir_mi() && fark.mutlak() <= kdv_payi) {
      DENE(t, f.kalemler[ana].net_kdv.topla(fark));
      f.kalemler[ana].net_kdv = t;
      satir_kdvsi = toplam_kdv;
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

  // Withholding block: its own amount, first ratio and first code, then the
  // same three of each subtotal, every one by local name as the block is.
  Ondalik tevkif = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  if (Dugum w = o.tevkifat) {
    auto oku = [](Dugum d) -> Sonuc<TevkifatAltToplami> {
      TevkifatAltToplami a;
      DENE(t, tutar_oku(metni(yerel_alt_oge(d, "TaxAmount"), "")));
      a.tutar = t;
      std::string yuzde = metni(yerel_alt_oge(d, "Percent"), "");
      if (!yuzde.empty()) {
        DENE(y, ondalik_oku(yuzde));
        DENE(onda, y.bol(Ondalik::tam(10)));
        a.oran = std::to_string(onda.tamsayiya_kes()) + "/10";
      }
      a.kod = metni(yerel_alt_oge(d, "TaxTypeCode"), "");
      return a;
    };
    auto blok = oku(w);
    if (!blok) return blok.hata_al();
    tevkif = blok->tutar;
    f.tevkifat_orani = std::move(blok->oran);
    f.tevkifat_kodu = std::move(blok->kod);
    for (int32_t j = w.b().ilk_cocuk; j >= 0; j = w.a->v[j].sonraki) {
      const Dugum st{w.a, j};
      if (!kisa_esit(st.yerel(), "TaxSubtotal")) continue;
      auto a = oku(st);
      if (!a) return a.hata_al();
      f.tevkifat_alt_toplamlari.push_back(*std::move(a));
    }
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
      f.uyari = "[TEVKİFATLI ALIŞ - 2 NO'LU KDV] " + f.fatura_no + ": Fatura satırına " + ind.metin() +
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
      f.uyari = "[KISMİ/HARİÇ YÜKLENİM] " + f.fatura_no + ": İndirilen " + f.indirilen_kdv.metin() +
                " TL -> Yüklenilen " + f.yuklenilen_kdv.metin() + " TL (Hariç: " + adlar + ")";
    }
    // The incurred VAT is summed from the lines: when they do not make the
    // invoice's VAT, the refund lists would understate it without a word.
    DENE(satir_farki, satir_kdvsi.cikar(toplam_kdv));
    if (f.uyari.empty() && satir_farki.mutlak() > kdv_payi)
      f.uyari = "[SATIR KDV FARKI] " + f.fatura_no + ": Satırların KDV toplamı " + satir_kdvsi.metin() +
                " TL, fatura KDV'si " + toplam_kdv.metin() + " TL; yüklenilen KDV'yi kontrol edin.";
  }
  return OkunanFatura(std::move(f));
}

#undef DENE

}  // namespace

std::string yol_metni(const std::filesystem::path& yol) { return utf8_onar(yol.native()); }

std::vector<TevkifatAltToplami> tevkifat_kod_paylari(const Fatura& f) {
  const std::vector<TevkifatAltToplami>& alt = f.tevkifat_alt_toplamlari;
  const TevkifatAltToplami butun{f.tevkifat_kodu, f.tevkifat_orani, f.tevkif_edilen_kdv};
  if (alt.size() < 2) return {butun};
  auto toplam = Ondalik::oku("0.00");
  for (const TevkifatAltToplami& a : alt) {
    if (toplam) toplam = toplam->topla(a.tutar);
  }
  if (!toplam) return {butun};
  auto fark = f.tevkif_edilen_kdv.cikar(*toplam);
  if (!fark || fark->mutlak() > *Ondalik::oku("0.01")) return {butun};
  std::vector<TevkifatAltToplami> paylar = alt;
  if (!fark->sifir_mi()) {
    auto ilk = paylar.front().tutar.topla(*fark);
    if (!ilk) return {butun};
    paylar.front().tutar = *ilk;
  }
  return paylar;
}

std::vector<std::string> tevkifat_kodlari(const Fatura& f) {
  std::vector<std::string> kodlar;
  for (const TevkifatAltToplami& p : tevkifat_kod_paylari(f))
    if (std::find(kodlar.begin(), kodlar.end(), p.kod) == kodlar.end()) kodlar.push_back(p.kod);
  return kodlar;
}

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

namespace {

template <class Kaynak>
Sonuc<OkunanFatura> dizinden_oku(const Kaynak& kaynak, std::string_view dosya_yolu, bool satis_mi,
                                 const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  // Reused by the thread: only its small namespace table has storage.
  static thread_local Agac agac;
  agac.kur(kaynak);
  Okuyucu o(agac);
  if (agac.adet > 0) o.kok = Dugum{&agac, 0};
  if (o.kok && eslesir(o.kok, kNsKokId, "Invoice")) o.baslik = o.kok;
  o.dizinle();
  try {
    return ayrisik_oku(o, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
  } catch (const OndalikTasmasi& e) {
    return hata(e.mesaj);
  }
}

Sonuc<OkunanFatura> agactan_oku(std::string_view icerik, std::string_view dosya_yolu, bool satis_mi,
                                const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  auto belge = XmlBelge::ayristir(icerik);
  if (!belge) return OkunanFatura(okunamadi(dosya_yolu, belge.hata()));
  return dizinden_oku(*belge, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
}

// A plain document is read from its index; any other goes through the tree,
// which accepts or refuses it with its reason.
Sonuc<OkunanFatura> baytlardan_oku(std::string& bayt, std::string_view dosya_yolu, bool satis_mi,
                                   const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  if (auto dizin = XmlDizini::oku(bayt))
    return dizinden_oku(*dizin, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
  return agactan_oku(bayt, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
}

// The thread's read buffer: it and the index's trade places (XmlDizini::oku),
// so a folder of invoices is read without a malloc for each one's bytes. A
// large file's buffer goes back to malloc once read, rather than stay with
// the thread.
Sonuc<OkunanFatura> dosyadan_oku(const char* yol, bool satis_mi, const std::string& firma_vkn,
                                 const std::vector<std::string>& red_kelimeleri) {
  static thread_local std::string bayt;
  struct Birak {
    std::string& b;
    ~Birak() {
      if (b.capacity() > (1u << 20)) std::string().swap(b);
    }
  } birak{bayt};
  if (auto r = duzenli_dosya_icine_oku(yol, bayt); !r) return OkunanFatura(okunamadi(yol, r.hata()));
  return baytlardan_oku(bayt, yol, satis_mi, firma_vkn, red_kelimeleri);
}

}  // namespace

namespace ubl_ic {
Sonuc<OkunanFatura> agactan_oku_bellek(std::string_view icerik, const std::filesystem::path& dosya_yolu,
                                       bool satis_mi, const std::string& firma_vkn,
                                       const std::vector<std::string>& red_kelimeleri) {
  return agactan_oku(icerik, dosya_yolu.native(), satis_mi, firma_vkn, red_kelimeleri);
}
}  // namespace ubl_ic

Sonuc<OkunanFatura> ubl_fatura_oku_bellek(std::string_view icerik, const std::filesystem::path& dosya_yolu,
                                          bool satis_mi, const std::string& firma_vkn,
                                          const std::vector<std::string>& red_kelimeleri) {
  std::string bayt(icerik);
  return baytlardan_oku(bayt, dosya_yolu.native(), satis_mi, firma_vkn, red_kelimeleri);
}

Sonuc<OkunanFatura> ubl_fatura_oku(const std::filesystem::path& dosya_yolu, bool satis_mi,
                                   const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  return dosyadan_oku(dosya_yolu.c_str(), satis_mi, firma_vkn, red_kelimeleri);
}

Sonuc<OkunanFatura> ubl_fatura_oku_yoldan(const std::string& yol, bool satis_mi, const std::string& firma_vkn,
                                          const std::vector<std::string>& red_kelimeleri) {
  return dosyadan_oku(yol.c_str(), satis_mi, firma_vkn, red_kelimeleri);
}

}  // namespace motor
