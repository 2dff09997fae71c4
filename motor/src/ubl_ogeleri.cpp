/*
 * Lookups over the flat element index that the other invoice readers build on. A missing element
 * is passed along as an empty Dugum, so lookups can be chained and tested once at the end.
 * Okuyucu::dizinle gathers the recurring aggregates in one walk, and functions such as
 * ilk_toplam_alani then work from those lists.
 */
#include "ubl_ogeleri.hpp"

namespace motor::ubl_ic {
namespace {

constexpr std::string_view kNsCac = kUblCac;
constexpr std::string_view kNsCbc = kUblCbc;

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

// An element with no text gives the default, but one holding only blanks is trimmed to an empty
// string, so callers may still have to test for empty.
std::string metni(Dugum d, std::string_view varsayilan) {
  if (!d) return std::string(varsayilan);
  // Nearly every field is one text, kept with its element.
  if (const char* m = d.b().yalniz_metin) return *m ? std::string(kirp(m)) : std::string(varsayilan);
  const auto t = d.a->dizin->ilk_metin(static_cast<size_t>(d.i));
  return t ? std::string(kirp(*t)) : std::string(varsayilan);
}

std::string tum_metin(Dugum d) {
  if (!d) return {};
  return d.a->dizin->tum_metin(static_cast<size_t>(d.i));
}

// Unlike tum_metin, this reads the element at once, so d must exist.
bool tum_metin_esit(Dugum d, std::string_view beklenen) {
  if (const char* m = d.b().yalniz_metin) return beklenen == m;
  return d.a->dizin->tum_metin_esit(static_cast<size_t>(d.i), beklenen);
}

std::optional<std::string_view> nitelik_bul(Dugum d, std::string_view yerel) {
  if (!d) return std::nullopt;
  return d.a->dizin->nitelik(static_cast<size_t>(d.i), yerel);
}

// Needs kok set first. The callback returns false throughout so that the walk covers the whole
// subtree, nested aggregates included; a second call would append everything again.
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

// A later total is asked only when the ones before it lack the field.
Dugum ilk_toplam_alani(const Okuyucu& o, std::string_view alan) {
  for (Dugum t : o.toplamlar)
    if (Dugum c = cocuk(t, kNsCbcId, alan)) return c;
  return {};
}

}  // namespace motor::ubl_ic
