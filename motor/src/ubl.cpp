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

#include "config.hpp"
#include "platform/metin.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/okuma_payi.hpp"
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

// The tax type of a subtotal by its Path TaxCategory/TaxScheme/TaxTypeCode,
// each code exactly as written: VAT (0015), VAT withheld (9015) or another tax.
enum class VergiTuru : uint8_t { baska, kdv, tevkifat };

VergiTuru vergi_turu(Dugum st) {
  bool tevkifat = false;
  bool kdv = false;
  yol_gez(st, {{kNsCacId, "TaxCategory"}, {kNsCacId, "TaxScheme"}, {kNsCbcId, "TaxTypeCode"}}, [&](Dugum kod) {
    kdv = tum_metin_esit(kod, "0015");
    if (!kdv && !tevkifat) tevkifat = tum_metin_esit(kod, "9015");
    return kdv;
  });
  return kdv ? VergiTuru::kdv : tevkifat ? VergiTuru::tevkifat : VergiTuru::baska;
}

// Calls f(subtotal, type) on each subtotal of the Path TaxTotal/TaxSubtotal,
// in order, until f returns true; tells whether the path reached any.
template <class F>
bool vergi_alt_toplamlari(Dugum n, F&& f) {
  bool alt_toplam_var = false;
  yol_gez(n, {{kNsCacId, "TaxTotal"}, {kNsCacId, "TaxSubtotal"}}, [&](Dugum st) {
    alt_toplam_var = true;
    return f(st, vergi_turu(st));
  });
  return alt_toplam_var;
}

// A subtotal's percent: TaxCategory/Percent, else its own Percent.
std::string yuzde_metni(Dugum st, std::string_view varsayilan) {
  std::string m = metni(ilk_yol(st, {{kNsCacId, "TaxCategory"}, {kNsCbcId, "Percent"}}), "");
  return m.empty() ? metni(cocuk(st, kNsCbcId, "Percent"), varsayilan) : m;
}

Ondalik iki_basamak(const Ondalik& d) { return d.yuvarla(2, Yuvarlama::YarimSifirdanUzak); }

// Line VAT may miss the invoice's by a few kuruş of rounding; a factor this
// close to 1 scales nothing.
const Ondalik kKdvPayi = *Ondalik::oku("0.05");
const Ondalik kCarpanPayi = *Ondalik::oku("0.0001");

// The checked decimal steps throw on overflow; the caller turns that into
// the call's failure, as for a malformed amount.
#define DENE(degisken, ifade)                     \
  auto degisken##_s = (ifade);                    \
  if (!degisken##_s) return degisken##_s.hata_al(); \
  Ondalik degisken = *degisken##_s
#define DENE_DURUM(ifade)                  \
  if (auto durum_ = (ifade); !durum_) return durum_.hata_al()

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

HaricFatura fatura_degil(std::string_view yol, const UblBelgesi& belge) {
  HaricFatura h;
  h.dosya_yolu = utf8_onar(yol);
  h.fatura_no = dosya_adi(yol);
  h.uyari = fatura_degil_nedeni(belge, h.fatura_no);
  return h;
}

// ---- the steps of reading one invoice

// The header values; the type only decides returns and withholding.
struct Baslik {
  std::string fatura_no, tarih_iso, tarih_gib, tip, ettn;
  bool iade = false;
};

Baslik basligi_oku(const Okuyucu& o) {
  Baslik h;
  if (const Dugum b = o.baslik) {
    h.fatura_no = metni(cocuk(b, kNsCbcId, "ID"), "");
    h.tarih_iso = metni(cocuk(b, kNsCbcId, "IssueDate"), "");
    h.tip = buyuk_harf(metni(cocuk(b, kNsCbcId, "InvoiceTypeCode"), ""));
    h.ettn = metni(cocuk(b, kNsCbcId, "UUID"), "");
  }
  h.iade = iade_tipi_mi(h.tip);
  h.tarih_gib = gib_tarihi(h.tarih_iso);
  return h;
}

// An invoice in another currency is taken in TL at its own rate: every
// amount is converted, to two places, before anything is summed or compared,
// so the lists, the petition and the ledger's TL lines meet.
struct Kur {
  std::string para;             // the currency as written; empty for lira
  std::optional<Ondalik> oran;  // the rate as written, when one gives TL
  bool bolunur = false;         // TL = amount / oran
  // The codes of a rate that gives no TL (another pair of currencies), as written.
  std::optional<std::pair<std::string, std::string>> yon;
  bool yabanci() const { return !para.empty(); }
};

// "TRL", the lira's code before 2005, is what the tax administration's own
// samples still write for lira amounts.
bool lira_mi(std::string_view kod) { return kod == "TRY" || kod == "TRL"; }

Kur kuru_oku(const Okuyucu& o) {
  Kur k;
  if (!o.baslik) return k;
  std::string para = metni(cocuk(o.baslik, kNsCbcId, "DocumentCurrencyCode"), "");
  const std::string kod = buyuk_harf(para);
  if (kod.empty() || lira_mi(kod)) return k;
  k.para = std::move(para);
  // The first rate element with a rate; its codes say which way the rate
  // runs. Without codes it is read as the document's currency to TL.
  Dugum kur_ogesi, hesap;
  yol_gez(o.baslik, {{kNsCacId, "PricingExchangeRate"}}, [&](Dugum d) {
    hesap = cocuk(d, kNsCbcId, "CalculationRate");
    kur_ogesi = d;
    return static_cast<bool>(hesap);
  });
  auto oran = ondalik_oku(metni(hesap, ""));
  if (!oran || !(*oran > Ondalik())) return k;
  std::string kaynak = metni(cocuk(kur_ogesi, kNsCbcId, "SourceCurrencyCode"), "");
  std::string hedef = metni(cocuk(kur_ogesi, kNsCbcId, "TargetCurrencyCode"), "");
  const std::string kaynak_kod = buyuk_harf(kaynak), hedef_kod = buyuk_harf(hedef);
  bool ters;
  if (kaynak_kod.empty() && hedef_kod.empty()) ters = false;
  else if (kaynak_kod == kod && lira_mi(hedef_kod)) ters = false;
  else if (lira_mi(kaynak_kod) && hedef_kod == kod) ters = true;
  else {
    k.yon.emplace(std::move(kaynak), std::move(hedef));
    return k;
  }
  const bool bol = buyuk_harf(metni(cocuk(kur_ogesi, kNsCbcId, "MathematicOperatorCode"), "")) == "DIVIDE";
  k.oran = *oran;
  k.bolunur = ters != bol;
  return k;
}

// An amount as read, in TL.
Sonuc<Ondalik> tl_tutar(const Kur& kur, Dugum d, std::string_view varsayilan) {
  Sonuc<Ondalik> t = tutar_oku(metni(d, varsayilan));
  if (!kur.oran || !t) return t;
  if (!kur.bolunur) return iki_basamak(*t * *kur.oran);
  DENE(tl, t->bol(*kur.oran));
  return iki_basamak(tl);
}

struct Toplamlar {
  Ondalik haric;  // TaxExclusiveAmount
  Ondalik dahil;  // TaxInclusiveAmount
};

Sonuc<Toplamlar> toplamlari_oku(const Okuyucu& o, const Kur& kur) {
  DENE(haric, tl_tutar(kur, ilk_toplam_alani(o, "TaxExclusiveAmount"), "0"));
  DENE(dahil, tl_tutar(kur, ilk_toplam_alani(o, "TaxInclusiveAmount"), "0"));
  return Toplamlar{haric, dahil};
}

// Whether the file belongs in the folder it was read from; the reason when
// it does not, else the counterparty's tax number.
struct TarafDenetimi {
  std::optional<std::string> neden;
  std::string karsi_vkn;
};

TarafDenetimi taraflari_denetle(const Okuyucu& o, const Baslik& h, bool satis_mi, const std::string& firma_vkn) {
  const std::string satici = taraf_vkn(o.saticilar);
  const std::string alici = taraf_vkn(o.alicilar);
  const std::string& no = h.fatura_no;
  const bool denetle = !firma_vkn.empty();
  if (satis_mi) {
    if (denetle && satici != firma_vkn)
      return {"[YANLIŞ KLASÖR] " + no + ": Satıcı VKN (" + satici +
                  ") şirketinizle uyuşmuyor, satış listesinden çıkarıldı.",
              {}};
    if (h.iade) return {"[SATIŞ İADE] " + no + ": İade faturası tevkifatlı satış listesine alınmadı.", {}};
    return {std::nullopt, alici};
  }
  if (denetle && satici == firma_vkn)
    return {std::string("[YANLIŞ KLASÖR - ") + (h.iade ? "SATIŞ İADE" : "SATIŞ") + "] " + no +
                ": Satıcı VKN şirketinizle aynı. Alış listesinden çıkarıldı.",
            {}};
  if (denetle && alici != firma_vkn)
    return {"[GEK01 - ALICI UYUMSUZ] " + no + ": Alıcı VKN (" + alici + ") şirket VKN'niz ile uyuşmuyor!", {}};
  if (h.iade) return {"[ALIŞ İADE FATURASI] " + no + ": İade faturası listeye eklenmedi (ilgili alımdan düşülmeli).", {}};
  return {std::nullopt, satici};
}

// The invoice's VAT: its 0015 subtotals, else 0.00 when it has other
// subtotals only, else TaxTotal/TaxAmount. Also whether its tax total holds
// withheld VAT (9015).
struct FaturaKdvsi {
  Ondalik kdv = sifir_tl();
  bool tevkifat_var = false;
};

Sonuc<FaturaKdvsi> fatura_kdvsini_oku(const Okuyucu& o, const Kur& kur) {
  FaturaKdvsi k;
  const Dugum b = o.baslik;
  if (!b) return k;
  bool kdv_var = false;
  std::optional<Hata> hata_;
  const bool alt_var = vergi_alt_toplamlari(b, [&](Dugum st, VergiTuru tur) {
    if (tur == VergiTuru::tevkifat) k.tevkifat_var = true;
    if (tur != VergiTuru::kdv) return false;
    kdv_var = true;
    auto t = tl_tutar(kur, cocuk(st, kNsCbcId, "TaxAmount"), "0");
    if (!t) hata_ = t.hata_al();
    else k.kdv += *t;
    return !t;
  });
  if (hata_) return *hata_;
  if (!kdv_var && !alt_var) {
    DENE(t, tl_tutar(kur, ilk_yol(b, {{kNsCacId, "TaxTotal"}, {kNsCbcId, "TaxAmount"}}), "0"));
    k.kdv = t;
  }
  return k;
}

// The VAT percent of the invoice when its 0015 subtotals give exactly one.
std::optional<Ondalik> tek_kdv_orani(const Okuyucu& o) {
  std::optional<Ondalik> oran;
  bool birden_cok = false;
  if (o.baslik)
    vergi_alt_toplamlari(o.baslik, [&](Dugum st, VergiTuru tur) {
      if (tur != VergiTuru::kdv) return false;
      auto r = ondalik_oku(yuzde_metni(st, ""));
      if (!r) return false;
      if (oran && *oran != *r) birden_cok = true;
      oran = *r;
      return birden_cok;
    });
  return birden_cok ? std::nullopt : oran;
}

// The lines as written, each with its VAT rate; whether any line carries VAT
// of its own (a 0015 subtotal).
struct SatirOkumasi {
  std::vector<Ondalik> oranlar;
  bool kdvli_satir_var = false;
};

Sonuc<SatirOkumasi> satirlari_oku(const Okuyucu& o, const Kur& kur, const std::vector<std::string>& red_kelimeleri,
                                  Fatura& f) {
  SatirOkumasi r;
  r.oranlar.reserve(o.satirlar.size());
  const Ondalik yuz = Ondalik::tam(100);
  for (Dugum satir : o.satirlar) {
    FaturaKalemi k;
    k.ad = metni(ilk_yol(satir, {{kNsCacId, "Item"}, {kNsCbcId, "Name"}}), "Mal/Hizmet");
    Dugum miktar_ogesi = cocuk(satir, kNsCbcId, "InvoicedQuantity");
    DENE(miktar, ondalik_oku(metni(miktar_ogesi, "1")));
    std::string birim_kodu = "C62";
    if (miktar_ogesi)
      if (auto b = nitelik_bul(miktar_ogesi, "unitCode")) birim_kodu = std::string(*b);
    DENE(net, tl_tutar(kur, cocuk(satir, kNsCbcId, "LineExtensionAmount"), "0"));
    Dugum st;
    vergi_alt_toplamlari(satir, [&](Dugum d, VergiTuru tur) {
      if (tur == VergiTuru::kdv) st = d;
      return tur == VergiTuru::kdv;
    });
    Ondalik oran, satir_kdv;
    if (st) {
      r.kdvli_satir_var = true;
      DENE(y, ondalik_oku(yuzde_metni(st, "0")));
      DENE(t, tl_tutar(kur, cocuk(st, kNsCbcId, "TaxAmount"), "0"));
      oran = y;
      satir_kdv = t;
    } else {
      DENE(y, ondalik_oku(metni(
                  ilk_yol(satir, {{kNsCacId, "Item"}, {kNsCacId, "ClassifiedTaxCategory"}, {kNsCbcId, "Percent"}}),
                  "20")));
      oran = y;
      satir_kdv = iki_basamak(net * y / yuz);
    }
    r.oranlar.push_back(oran);
    k.yuklenilebilir = red_kelimeleri.empty() || !red_kelimesi_iceriyor(red_kelimeleri, tr_buyuk_harf(k.ad));
    k.miktar_str = miktar.sadelestir().metin() + " " + birim_adi(birim_kodu);
    k.oran = "%" + std::to_string(oran.tamsayiya_kes());
    k.net_matrah = net;
    k.net_kdv = satir_kdv;
    f.kalemler.push_back(std::move(k));
  }
  return r;
}

// The main line: the first with the largest net amount.
std::size_t ana_satir(const Fatura& f) {
  std::size_t ana = 0;
  for (std::size_t i = 1; i < f.kalemler.size(); ++i)
    if (f.kalemler[i].net_matrah > f.kalemler[ana].net_matrah) ana = i;
  return ana;
}

Ondalik satir_kdv_toplami(const Fatura& f) {
  Ondalik t = sifir_tl();
  for (const FaturaKalemi& k : f.kalemler) t += k.net_kdv;
  return t;
}

// Lines without VAT of their own (it stands in the invoice's tax total only:
// special consumption tax, hospital and exempt invoices) carry the invoice's
// VAT in proportion to their nets, the rounding rest on the main line, and
// the invoice's rate when it has one.
void kdvyi_satirlara_dagit(Fatura& f, std::optional<Ondalik> oran, SatirOkumasi& satirlar) {
  if (f.kalemler.empty()) return;
  Ondalik net_toplami = sifir_tl();
  for (const FaturaKalemi& k : f.kalemler) net_toplami += k.net_matrah;
  Ondalik dagitilan = sifir_tl();
  for (std::size_t i = 0; i < f.kalemler.size(); ++i) {
    FaturaKalemi& k = f.kalemler[i];
    k.net_kdv = net_toplami.sifir_mi() ? sifir_tl() : iki_basamak(f.toplam_kdv * k.net_matrah / net_toplami);
    k.oran = oran ? "%" + std::to_string(oran->tamsayiya_kes()) : std::string();
    satirlar.oranlar[i] = oran.value_or(Ondalik());
    dagitilan += k.net_kdv;
  }
  FaturaKalemi& ana = f.kalemler[ana_satir(f)];
  ana.net_kdv += f.toplam_kdv - dagitilan;
}

// Invoice-level discounts and charges show as a gap between the lines and
// the tax-exclusive total; spread it over the lines. Without a positive
// tax-exclusive total there is nothing to spread it by. When the lines'
// VAT already makes the invoice's VAT, the gap is something else (discounts
// inside the lines, an income-tax withholding) and the lines stay as they are.
void satirlari_olcekle(Fatura& f, const Ondalik& satir_toplami, const std::vector<Ondalik>& oranlar) {
  if (!(satir_toplami > Ondalik()) || !(f.matrah > Ondalik())) return;
  const Ondalik carpan = f.matrah / satir_toplami;
  if (!((carpan - Ondalik::tam(1)).mutlak() > kCarpanPayi)) return;
  if (!((f.toplam_kdv - satir_kdv_toplami(f)).mutlak() > kKdvPayi)) return;
  const Ondalik yuz = Ondalik::tam(100);
  for (std::size_t i = 0; i < f.kalemler.size(); ++i) {
    FaturaKalemi& k = f.kalemler[i];
    k.net_matrah = iki_basamak(k.net_matrah * carpan);
    k.net_kdv = iki_basamak(k.net_matrah * oranlar[i] / yuz);
  }
}

// Line VAT rounded line by line may miss the invoice VAT by a few kuruş;
// the main line takes the difference so the lines add up. Gives the lines'
// VAT after that.
Ondalik yuvarlama_farkini_ver(Fatura& f) {
  Ondalik satir_kdvsi = satir_kdv_toplami(f);
  if (f.kalemler.empty()) return satir_kdvsi;
  const Ondalik fark = f.toplam_kdv - satir_kdvsi;
  if (!fark.sifir_mi() && fark.mutlak() <= kKdvPayi) {
    f.kalemler[ana_satir(f)].net_kdv += fark;
    satir_kdvsi = f.toplam_kdv;
  }
  return satir_kdvsi;
}

void ozet_metinlerini_yaz(Fatura& f) {
  if (f.kalemler.empty()) {
    f.aciklama_ozet = "Mal/Hizmet";
    f.miktar_ozet = "1 Adet";
    return;
  }
  const FaturaKalemi& ana = f.kalemler[ana_satir(f)];
  f.aciklama_ozet =
      f.kalemler.size() == 1 ? ana.ad : ana.ad + " (ve " + std::to_string(f.kalemler.size() - 1) + " kalem)";
  f.miktar_ozet = ana.miktar_str;
}

// The withholding block: its own amount, first ratio and first code, then
// the same three of each subtotal, every one by local name as the block is.
Durum tevkifat_blogunu_oku(Dugum w, const Kur& kur, Fatura& f) {
  auto oku = [&](Dugum d) -> Sonuc<TevkifatAltToplami> {
    TevkifatAltToplami a;
    DENE(t, tl_tutar(kur, yerel_alt_oge(d, "TaxAmount"), ""));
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
  f.tevkif_edilen_kdv = blok->tutar;
  f.tevkifat_orani = std::move(blok->oran);
  f.tevkifat_kodu = std::move(blok->kod);
  for (int32_t j = w.b().ilk_cocuk; j >= 0; j = w.a->v[j].sonraki) {
    const Dugum st{w.a, j};
    if (!kisa_esit(st.yerel(), "TaxSubtotal")) continue;
    auto a = oku(st);
    if (!a) return a.hata_al();
    f.tevkifat_alt_toplamlari.push_back(*std::move(a));
  }
  return {};
}

// A withholding code written in a 9015 subtotal: its exemption reason code,
// when that is one of the tables.
std::string vergideki_tevkifat_kodu(Dugum st) {
  std::string kod = metni(yerel_alt_oge(st, "TaxExemptionReasonCode"), "");
  return gecerli_tevkifat_orani(kod, "").durum == OranDurumu::Tanimsiz ? std::string() : kod;
}

// Some invoices write their withholding as 9015 subtotals of the tax total
// (which then holds VAT less withholding) instead of a withholding block:
// those are the withholding. The ratio is their percent over the VAT percent
// when that gives whole tenths (7.2 over 18 is 4/10).
Durum vergideki_tevkifati_oku(const Okuyucu& o, const Kur& kur, Fatura& f, std::vector<std::string>& notlar) {
  std::optional<Hata> hata_;
  std::optional<Ondalik> yuzde;
  bool yuzde_tek = true;
  Ondalik toplam = sifir_tl();
  vergi_alt_toplamlari(o.baslik, [&](Dugum st, VergiTuru tur) {
    if (tur != VergiTuru::tevkifat) return false;
    auto t = tl_tutar(kur, cocuk(st, kNsCbcId, "TaxAmount"), "0");
    if (!t) {
      hata_ = t.hata_al();
      return true;
    }
    toplam += *t;
    auto y = ondalik_oku(yuzde_metni(st, ""));
    if (!y || (yuzde && *yuzde != *y)) yuzde_tek = false;
    else yuzde = *y;
    f.tevkifat_alt_toplamlari.push_back({vergideki_tevkifat_kodu(st), {}, *t});
    return false;
  });
  if (hata_) return *hata_;
  std::string oran;
  if (const auto kdv_orani = tek_kdv_orani(o); yuzde_tek && yuzde && kdv_orani && *kdv_orani > Ondalik()) {
    const Ondalik onda = *yuzde * Ondalik::tam(10) / *kdv_orani;
    const int64_t n = onda.tamsayiya_kes();
    if (n >= 1 && n <= 10 && onda == Ondalik::tam(n)) oran = std::to_string(n) + "/10";
  }
  for (TevkifatAltToplami& a : f.tevkifat_alt_toplamlari) a.oran = oran;
  f.tevkif_edilen_kdv = toplam;
  f.tevkifat_orani = oran;
  f.tevkifat_kodu = f.tevkifat_alt_toplamlari.front().kod;
  std::string not_ = "[TEVKİFAT VERGİ TOPLAMINDA] " + f.fatura_no + ": tevkifat " + tl_metni(toplam) +
                     " TL fatura vergi toplamında yazılmış; tevkifat olarak okundu.";
  if (f.tevkifat_kodu.empty()) not_ += " Tevkifat kodu yazılmamış; seçilen tevkifat kodu altında sayılır.";
  notlar.push_back(std::move(not_));
  return {};
}

// What the company may deduct of a purchase, and the one warning that
// explains the figures: the withholding, else rejected lines, else lines
// whose VAT misses the invoice's.
std::string indirimleri_hesapla(Fatura& f, const Baslik& h, const Ondalik& satir_kdvsi) {
  if (f.satis_mi) {
    f.indirilen_kdv = sifir_tl();
    f.yuklenilen_kdv = sifir_tl();
    return {};
  }
  std::string uyari;
  if (h.tip != "TEVKIFAT" && !(f.tevkif_edilen_kdv > Ondalik())) {
    f.indirilen_kdv = f.toplam_kdv;
  } else {
    f.indirilen_kdv = f.toplam_kdv - f.tevkif_edilen_kdv;
    uyari = std::string(kTevkifatliAlisEtiketi) + f.fatura_no + ": Fatura satırına " + tl_metni(f.indirilen_kdv) +
            " TL yazıldı. Kalan " + tl_metni(f.tevkif_edilen_kdv) + " TL için 2 No'lu KDV ekleyin.";
  }
  Ondalik yuklenebilir = sifir_tl();
  std::vector<std::string> reddedilen;
  for (const FaturaKalemi& k : f.kalemler) {
    if (k.yuklenilebilir) yuklenebilir += k.net_kdv;
    else reddedilen.push_back(k.ad);
  }
  f.yuklenilen_kdv = yuklenebilir > f.indirilen_kdv ? f.indirilen_kdv : yuklenebilir;
  if (uyari.empty() && f.yuklenilen_kdv < f.indirilen_kdv && !reddedilen.empty()) {
    std::string adlar = reddedilen[0];
    if (reddedilen.size() > 1) adlar += ", " + reddedilen[1];
    uyari = "[KISMİ/HARİÇ YÜKLENİM] " + f.fatura_no + ": İndirilen " + tl_metni(f.indirilen_kdv) +
            " TL -> Yüklenilen " + tl_metni(f.yuklenilen_kdv) + " TL (Hariç: " + adlar + ")";
  }
  // The incurred VAT is summed from the lines: when they do not make the
  // invoice's VAT, the refund lists would understate it without a word.
  if (uyari.empty() && (satir_kdvsi - f.toplam_kdv).mutlak() > kKdvPayi)
    uyari = "[SATIR KDV FARKI] " + f.fatura_no + ": Satırların KDV toplamı " + tl_metni(satir_kdvsi) +
            " TL, fatura KDV'si " + tl_metni(f.toplam_kdv) + " TL; yüklenilen KDV'yi kontrol edin.";
  return uyari;
}

Sonuc<OkunanFatura> ayrisik_oku(const Okuyucu& o, std::string_view dosya_yolu, bool satis_mi,
                                const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  std::string yol_str = utf8_onar(dosya_yolu);
  Baslik h = basligi_oku(o);
  const Kur kur = kuru_oku(o);
  // Totals are read before anything decides about the file: a malformed one
  // stops the folder, whosever invoice it is.
  auto toplamlar = toplamlari_oku(o, kur);
  if (!toplamlar) return toplamlar.hata_al();

  const std::vector<Dugum>& karsi_taraf = satis_mi ? o.alicilar : o.saticilar;
  auto birak = [&](std::string neden) -> Sonuc<OkunanFatura> {
    FaturaOzeti ozet{yol_str,         h.fatura_no, h.ettn, h.tarih_iso, h.tarih_gib, taraf_unvani(karsi_taraf, false),
                     toplamlar->haric, toplamlar->dahil - toplamlar->haric};
    return OkunanFatura(haric_birak(ozet, yol_str, h.fatura_no, std::move(neden)));
  };
  TarafDenetimi taraf = taraflari_denetle(o, h, satis_mi, firma_vkn);
  if (taraf.neden) return birak(std::move(*taraf.neden));
  if (kur.yon) {
    auto kod = [](const std::string& k) { return k.empty() ? std::string("(yok)") : k; };
    return birak("[DÖVİZ KURU YOK] " + h.fatura_no + ": " + kur.para + " cinsinden; faturadaki kur " +
                 kod(kur.yon->first) + "→" + kod(kur.yon->second) + " için, TL karşılığı bulunamadı.");
  }
  if (kur.yabanci() && !kur.oran)
    return birak("[DÖVİZ KURU YOK] " + h.fatura_no + ": " + kur.para +
                 " cinsinden; kur bulunamadığından listelere alınmadı.");
  // Notes on how the figures were read, before the warning on what they mean.
  std::vector<std::string> notlar;
  if (kur.oran)
    notlar.push_back("[DÖVİZLİ FATURA] " + h.fatura_no + ": " + kur.para + " tutarları fatura kuru " +
                     virgullu_metin(*kur.oran) + (kur.bolunur ? " ile bölünerek" : " ile") + " TL'ye çevrildi.");

  Fatura f;
  // The texts read above move into the record.
  f.dosya_yolu = std::move(yol_str);
  f.fatura_no = std::move(h.fatura_no);
  f.ettn = std::move(h.ettn);
  f.tarih_iso = std::move(h.tarih_iso);
  f.tarih_gib = std::move(h.tarih_gib);
  {
    auto [seri, sira] = fatura_no_bol(f.fatura_no, "01");
    f.seri = std::move(seri);
    f.sira_no = std::move(sira);
  }
  f.karsi_vkn = std::move(taraf.karsi_vkn);
  f.karsi_unvan = taraf_unvani(karsi_taraf, true);
  f.satis_mi = satis_mi;
  f.doviz_kuru = kur.oran;
  f.doviz_kuru_bolunur = kur.bolunur;
  f.matrah = toplamlar->haric;

  auto kdv = fatura_kdvsini_oku(o, kur);
  if (!kdv) return kdv.hata_al();
  f.toplam_kdv = kdv->kdv;
  DENE(satir_toplami, tl_tutar(kur, ilk_toplam_alani(o, "LineExtensionAmount"), "0"));
  f.kalemler.reserve(o.satirlar.size());
  auto satirlar = satirlari_oku(o, kur, red_kelimeleri, f);
  if (!satirlar) return satirlar.hata_al();
  if (!satirlar->kdvli_satir_var) kdvyi_satirlara_dagit(f, tek_kdv_orani(o), *satirlar);
  satirlari_olcekle(f, satir_toplami, satirlar->oranlar);
  const Ondalik satir_kdvsi = yuvarlama_farkini_ver(f);
  ozet_metinlerini_yaz(f);

  f.tevkif_edilen_kdv = sifir_tl();
  if (o.tevkifat) DENE_DURUM(tevkifat_blogunu_oku(o.tevkifat, kur, f));
  if (kdv->tevkifat_var && f.tevkifat_alt_toplamlari.empty() && !(f.tevkif_edilen_kdv > Ondalik()))
    DENE_DURUM(vergideki_tevkifati_oku(o, kur, f, notlar));
  if (satis_mi && h.tip == "TEVKIFAT" && !(f.tevkif_edilen_kdv > Ondalik()))
    notlar.push_back("[TEVKİFAT TUTARI YOK] " + f.fatura_no +
                     ": fatura tipi TEVKIFAT, ancak faturada tevkifat yazılmamış; tevkifatsız satış sayıldı.");

  std::string uyari = indirimleri_hesapla(f, h, satir_kdvsi);
  for (std::string& n : notlar) f.uyari += (f.uyari.empty() ? "" : " ") + n;
  if (!uyari.empty()) f.uyari += (f.uyari.empty() ? "" : " ") + uyari;
  return OkunanFatura(std::move(f));
}

#undef DENE_DURUM
#undef DENE

}  // namespace

std::string yol_metni(const std::filesystem::path& yol) { return utf8_onar(yol.native()); }

Ondalik tl_karsiligi(const Fatura& f, const Ondalik& tutar) {
  if (!f.doviz_kuru) return tutar;
  return iki_basamak(f.doviz_kuru_bolunur ? tutar / *f.doviz_kuru : tutar * *f.doviz_kuru);
}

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

constexpr std::string_view kUblBelgeOneki = "urn:oasis:names:specification:ubl:schema:xsd:";

// A UBL document's own namespace (Invoice-2, DespatchAdvice-2, ...), not one
// of its components' (CommonBasicComponents-2, ...).
bool ubl_belge_ad_alani_mi(std::string_view uri) {
  return uri.starts_with(kUblBelgeOneki) && !uri.substr(kUblBelgeOneki.size()).starts_with("Common");
}

std::string belge_turu(std::string_view yerel_ad) {
  if (yerel_ad == "DespatchAdvice") return "e-İrsaliye";
  if (yerel_ad == "ApplicationResponse") return "uygulama yanıtı";
  return std::string(yerel_ad);
}

// The invoice element of the file, or none.
template <class Kaynak>
bool faturayi_bul(Agac& agac, const Kaynak& kaynak, Okuyucu& o, UblBelgesi& belge) {
  agac.kur(kaynak);
  belge = ubl_belgesi(kaynak.ogeler(), kaynak.ad_alanlari());
  if (belge.fatura < 0) return false;
  o.kok = Dugum{&agac, belge.fatura};
  if (eslesir(o.kok, kNsKokId, "Invoice")) o.baslik = o.kok;
  o.dizinle();
  return true;
}

}  // namespace

UblBelgesi ubl_belgesi(const std::vector<XmlOge>& ogeler, const std::vector<std::string_view>& ad_alanlari) {
  UblBelgesi b;
  if (ogeler.empty()) return b;
  const XmlOge& kok = ogeler.front();
  if (kisa_esit(kok.yerel_ad, "Invoice")) {
    b.fatura = 0;
    return b;
  }
  if (kok.yerel_ad != "StandardBusinessDocument") {
    b.belge_adi = std::string(kok.yerel_ad);
    b.tur = belge_turu(kok.yerel_ad);
    return b;
  }
  b.zarf = true;
  int fatura_sayisi = 0;
  std::string_view ilk_diger;
  for (int32_t i = 1; i <= kok.son_alt; ++i) {
    const XmlOge& e = ogeler[static_cast<std::size_t>(i)];
    const std::string_view uri = ad_alanlari[e.ad_alani];
    if (!ubl_belge_ad_alani_mi(uri)) continue;
    if (e.yerel_ad == "Invoice" && uri == kNsKok) {
      if (++fatura_sayisi == 1) b.fatura = i;
    } else if (ilk_diger.empty()) {
      ilk_diger = e.yerel_ad;
    }
    // What a document holds belongs to it.
    i = e.son_alt;
  }
  if (fatura_sayisi != 1) {
    b.fatura = -1;
    if (fatura_sayisi == 0 && !ilk_diger.empty()) {
      b.belge_adi = std::string(ilk_diger);
      b.tur = belge_turu(ilk_diger);
    }
  }
  return b;
}

std::string fatura_degil_nedeni(const UblBelgesi& belge, std::string_view dosya_adi) {
  if (belge.zarf && belge.tur.empty()) return std::string(dosya_adi) + ": zarfın içinde tek bir fatura yok.";
  return std::string(dosya_adi) + ": fatura değil (" + belge.tur + "); faturalar arasında sayılmadı.";
}

Sonuc<FaturaKimligi> fatura_kimligi_oku(const std::filesystem::path& yol) {
  const OkumaPayi pay(yol);
  auto bayt = duzenli_dosya_oku(yol);
  if (!bayt) return bayt.hata_al();
  FaturaKimligi k;
  auto tani = [&](const auto& kaynak) {
    Agac agac;
    Okuyucu o(agac);
    UblBelgesi belge;
    const bool var = faturayi_bul(agac, kaynak, o, belge);
    k.zarf = belge.zarf;
    if (!var) {
      k.tur = belge.tur;
      k.neden = fatura_degil_nedeni(belge, dosya_adi(yol.native()));
      return;
    }
    k.fatura = true;
    const Baslik h = basligi_oku(o);
    k.fatura_no = h.fatura_no;
    k.tarih_iso = h.tarih_iso;
    k.satici_vkn = taraf_vkn(o.saticilar);
    k.alici_vkn = taraf_vkn(o.alicilar);
  };
  if (auto dizin = XmlDizini::oku(*bayt)) {
    tani(*dizin);
  } else {
    auto belge = XmlBelge::ayristir(*bayt);
    if (!belge) return belge.hata_al();
    tani(*belge);
  }
  return k;
}

namespace {

// The subtotals as the invoice view lists them: each TaxSubtotal of each
// TaxTotal of the invoice element, with the first text of each field.
std::vector<FaturaVergisi> belge_vergileri(const Okuyucu& o) {
  std::vector<FaturaVergisi> v;
  yol_gez(o.kok, {{kNsCacId, "TaxTotal"}, {kNsCacId, "TaxSubtotal"}}, [&](Dugum st) {
    FaturaVergisi k;
    k.kod = metni(ilk_yol(st, {{kNsCacId, "TaxCategory"}, {kNsCacId, "TaxScheme"}, {kNsCbcId, "TaxTypeCode"}}), "");
    k.oran = metni(cocuk(st, kNsCbcId, "Percent"), "");
    k.matrah = metni(cocuk(st, kNsCbcId, "TaxableAmount"), "");
    k.tutar = metni(cocuk(st, kNsCbcId, "TaxAmount"), "");
    v.push_back(std::move(k));
    return false;
  });
  return v;
}

// `vergiler`, when given, gets the invoice's subtotals.
template <class Kaynak>
Sonuc<OkunanFatura> dizinden_oku(const Kaynak& kaynak, std::string_view dosya_yolu, bool satis_mi,
                                 const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri,
                                 std::vector<FaturaVergisi>* vergiler) {
  // Reused by the thread: only its small namespace table has storage.
  static thread_local Agac agac;
  Okuyucu o(agac);
  UblBelgesi belge;
  if (!faturayi_bul(agac, kaynak, o, belge)) return OkunanFatura(fatura_degil(dosya_yolu, belge));
  if (vergiler) *vergiler = belge_vergileri(o);
  try {
    return ayrisik_oku(o, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
  } catch (const OndalikTasmasi& e) {
    return hata(e.mesaj);
  }
}

Sonuc<OkunanFatura> agactan_oku(std::string_view icerik, std::string_view dosya_yolu, bool satis_mi,
                                const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri,
                                std::vector<FaturaVergisi>* vergiler = nullptr) {
  auto belge = XmlBelge::ayristir(icerik);
  if (!belge) return OkunanFatura(okunamadi(dosya_yolu, belge.hata()));
  return dizinden_oku(*belge, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri, vergiler);
}

// A plain document is read from its index; any other goes through the tree,
// which accepts or refuses it with its reason.
Sonuc<OkunanFatura> baytlardan_oku(std::string& bayt, std::string_view dosya_yolu, bool satis_mi,
                                   const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri,
                                   std::vector<FaturaVergisi>* vergiler = nullptr) {
  if (auto dizin = XmlDizini::oku(bayt))
    return dizinden_oku(*dizin, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri, vergiler);
  return agactan_oku(bayt, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri, vergiler);
}

// The thread's read buffer: it and the index's trade places (XmlDizini::oku),
// so a folder of invoices is read without a malloc for each one's bytes. A
// large file's buffer goes back to malloc once read, rather than stay with
// the thread.
// A large file is read and parsed only with its share of the reading budget,
// held until its buffer has gone: the workers of an intake then hold one
// huge invoice at a time, not one each.
Sonuc<OkunanFatura> dosyadan_oku(const char* yol, bool satis_mi, const std::string& firma_vkn,
                                 const std::vector<std::string>& red_kelimeleri,
                                 std::vector<FaturaVergisi>* vergiler = nullptr) {
  static thread_local std::string bayt;
  auto dosya = duzenli_dosya_ac(yol);
  if (!dosya) return OkunanFatura(okunamadi(yol, dosya.hata()));
  const OkumaPayi pay(static_cast<std::uint64_t>(dosya->st.st_size));
  struct Birak {
    std::string& b;
    ~Birak() {
      if (b.capacity() > (1u << 20)) std::string().swap(b);
    }
  } birak{bayt};
  if (auto r = tamamini_icine_oku(*dosya, bayt); !r) return OkunanFatura(okunamadi(yol, r.hata()));
  return baytlardan_oku(bayt, yol, satis_mi, firma_vkn, red_kelimeleri, vergiler);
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

Sonuc<VergiliOkuma> ubl_fatura_vergileriyle_oku(const std::string& yol, bool satis_mi, const std::string& firma_vkn,
                                                const std::vector<std::string>& red_kelimeleri) {
  std::vector<FaturaVergisi> vergiler;
  auto f = dosyadan_oku(yol.c_str(), satis_mi, firma_vkn, red_kelimeleri, &vergiler);
  if (!f) return f.hata_al();
  return VergiliOkuma{std::move(*f), std::move(vergiler)};
}

}  // namespace motor
