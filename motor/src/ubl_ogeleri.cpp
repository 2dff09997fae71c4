#include "ubl_ogeleri.hpp"

namespace motor::ubl_ic {
namespace {

constexpr std::string_view kNsCac = kUblCac;
constexpr std::string_view kNsCbc = kUblCbc;

bool metin_mi(XmlDugum n) { return n.tur() == XmlTur::metin || n.tur() == XmlTur::cdata; }

}  // namespace

Ns ns_kimligi(std::string_view uri) {
  if (uri == kNsCac) return kNsCacId;
  if (uri == kNsCbc) return kNsCbcId;
  if (uri == kNsKok) return kNsKokId;
  return kNsBaska;
}

Dugum yerel_alt_oge(Dugum kok, std::string_view ad) {
  Dugum bulunan;
  altlari_gez(kok, [&](Dugum n) {
    if (n.yerel() != ad) return false;
    bulunan = n;
    return true;
  });
  return bulunan;
}

Dugum ilk_yol(Dugum n, std::initializer_list<Adim> adimlar) {
  Dugum bulunan;
  yol_gez(n, adimlar, [&](Dugum d) {
    bulunan = d;
    return true;
  });
  return bulunan;
}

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

bool tum_metin_esit(Dugum d, std::string_view beklenen) {
  if (const char* m = d.b().yalniz_metin) return beklenen == m;
  if (d.a->dizin) return tum_metin(d) == beklenen;
  const XmlDugum c = d.dugum().ilk_cocuk();
  if (c && c.tur() == XmlTur::metin && !c.sonraki_kardes()) return beklenen == c.deger();
  return tum_metin(d) == beklenen;
}

std::optional<std::string_view> nitelik_bul(Dugum d, std::string_view yerel) {
  if (!d) return std::nullopt;
  if (d.a->dizin) return d.a->dizin->nitelik(static_cast<size_t>(d.i), yerel);
  return d.dugum().nitelik(yerel);
}

void Okuyucu::dizinle() {
  altlari_gez(kok, [&](Dugum n) {
    if (n.ns() != kNsCacId) return false;
    const std::string_view ad = n.yerel();
    if (ad == "InvoiceLine") satirlar.push_back(n);
    else if (ad == "LegalMonetaryTotal") toplamlar.push_back(n);
    else if (ad == "AccountingSupplierParty") saticilar.push_back(n);
    else if (ad == "AccountingCustomerParty") alicilar.push_back(n);
    else if (ad == "WithholdingTaxTotal" && !tevkifat) tevkifat = n;
    return false;
  });
}

Dugum ilk_toplam_alani(const Okuyucu& o, std::string_view alan) {
  for (Dugum t : o.toplamlar)
    if (Dugum c = cocuk(t, kNsCbcId, alan)) return c;
  return {};
}

}  // namespace motor::ubl_ic
