/*
 * Reads an invoice's lines in TL and then fits them to the invoice's own totals. satirlari_oku
 * fills f.kalemler and keeps each line's exact rate at the same index in SatirOkumasi, so no line
 * may be added, removed or moved between reading and the steps that use those rates. The later
 * steps compare the lines with f.toplam_kdv and f.matrah, which must be set before they run.
 * Scaling rounds line by line, so yuvarlama_farkini_ver belongs after it. The main line takes what
 * rounding leaves over and also lends the invoice its description and quantity.
 */
#include "ubl_kalemler.hpp"

#include <cstddef>

#include "ubl_vergiler.hpp"
#include "utils.hpp"

namespace motor::ubl_ic {
namespace {

// A factor this close to 1 scales nothing.
const Ondalik kCarpanPayi = *Ondalik::oku("0.0001");

// The checked decimal steps throw on overflow; the caller turns that into
// the call's failure, as for a malformed amount.
#define DENE(degisken, ifade)                     \
  auto degisken##_s = (ifade);                    \
  if (!degisken##_s) return degisken##_s.hata_al(); \
  Ondalik degisken = *degisken##_s

// The main line: the first with the largest net amount.
std::size_t ana_satir(const Fatura& f) {
  // An empty list gives 0 as well, so callers check for lines before they index with it.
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

}  // namespace

// The rates are numbered from 0, so f.kalemler has to be empty on entry for both lists to line up.
// A malformed amount ends the call with its error, and lines read before it stay in f.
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
    // Stops at the line's first VAT subtotal; st stays empty when there is none.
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
      // No VAT subtotal: the item's tax category gives the rate, or 20 when it is missing, and the
      // VAT is worked out. A net of 250.00 at 20 gives 50.00.
      DENE(y, ondalik_oku(metni(
                  ilk_yol(satir, {{kNsCacId, "Item"}, {kNsCacId, "ClassifiedTaxCategory"}, {kNsCbcId, "Percent"}}),
                  "20")));
      oran = y;
      satir_kdv = iki_basamak(net * y / yuz);
    }
    r.oranlar.push_back(oran);
    // The name is upper-cased but the words are compared as they stand, so they have to come in
    // the same upper case. Without words every line qualifies.
    k.yuklenilebilir = red_kelimeleri.empty() || !red_kelimesi_iceriyor(red_kelimeleri, tr_buyuk_harf(k.ad));
    k.miktar_str = miktar.sadelestir().metin() + " " + birim_adi(birim_kodu);
    // Only the label loses the fraction (8.5 shows as %8); the full rate stays in r.oranlar for
    // later arithmetic.
    k.oran = "%" + std::to_string(oran.tamsayiya_kes());
    k.net_matrah = net;
    k.net_kdv = satir_kdv;
    f.kalemler.push_back(std::move(k));
  }
  return r;
}

#undef DENE

void kdvyi_satirlara_dagit(Fatura& f, std::optional<Ondalik> oran, SatirOkumasi& satirlar) {
  if (f.kalemler.empty()) return;
  Ondalik net_toplami = sifir_tl();
  for (const FaturaKalemi& k : f.kalemler) net_toplami += k.net_matrah;
  Ondalik dagitilan = sifir_tl();
  for (std::size_t i = 0; i < f.kalemler.size(); ++i) {
    FaturaKalemi& k = f.kalemler[i];
    // Nets that sum to zero would divide by zero; each share is then 0 and the main line gets the
    // whole VAT below.
    k.net_kdv = net_toplami.sifir_mi() ? sifir_tl() : iki_basamak(f.toplam_kdv * k.net_matrah / net_toplami);
    k.oran = oran ? "%" + std::to_string(oran->tamsayiya_kes()) : std::string();
    satirlar.oranlar[i] = oran.value_or(Ondalik());
    dagitilan += k.net_kdv;
  }
  FaturaKalemi& ana = f.kalemler[ana_satir(f)];
  ana.net_kdv += f.toplam_kdv - dagitilan;
}

void satirlari_olcekle(Fatura& f, const Ondalik& satir_toplami, const std::vector<Ondalik>& oranlar) {
  if (!(satir_toplami > Ondalik()) || !(f.matrah > Ondalik())) return;
  const Ondalik carpan = f.matrah / satir_toplami;
  if (!((carpan - Ondalik::tam(1)).mutlak() > kCarpanPayi)) return;
  // Also leaves lines that kdvyi_satirlara_dagit has just filled alone, since their VAT already
  // meets the total.
  if (!((f.toplam_kdv - satir_kdv_toplami(f)).mutlak() > kKdvPayi)) return;
  const Ondalik yuz = Ondalik::tam(100);
  for (std::size_t i = 0; i < f.kalemler.size(); ++i) {
    FaturaKalemi& k = f.kalemler[i];
    // Lines of 1000.00 against a total of 900.00 give a factor of 0.9: a 200.00 line at 20 becomes
    // 180.00. Its VAT is then taken from the rounded net, 36.00, not scaled from the old VAT.
    k.net_matrah = iki_basamak(k.net_matrah * carpan);
    k.net_kdv = iki_basamak(k.net_matrah * oranlar[i] / yuz);
  }
}

Ondalik yuvarlama_farkini_ver(Fatura& f) {
  Ondalik satir_kdvsi = satir_kdv_toplami(f);
  if (f.kalemler.empty()) return satir_kdvsi;
  const Ondalik fark = f.toplam_kdv - satir_kdvsi;
  // Line VAT of 35.98 against 36.00 is mended; a gap above kKdvPayi is left in place and shows in
  // the returned sum.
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

}  // namespace motor::ubl_ic

namespace motor {

std::string birim_adi(std::string_view kod) {
  static constexpr std::pair<std::string_view, std::string_view> kTablo[] = {
      {"C62", "Adet"}, {"NIU", "Adet"},  {"KGM", "Kg"},   {"TNE", "Ton"},  {"MTR", "Metre"}, {"MTK", "m2"},
      {"MTQ", "m3"},   {"LTR", "Litre"}, {"SET", "Set"},  {"PA", "Paket"}, {"DAY", "Gün"},   {"HUR", "Saat"},
  };
  for (const auto& [k, ad] : kTablo)
    if (k == kod) return std::string(ad);
  // A code outside the table reads as a plain count, the same as C62.
  return "Adet";
}

// Empty words are skipped because find would match them in every text.
bool red_kelimesi_iceriyor(const std::vector<std::string>& red_kelimeleri, std::string_view metin) {
  for (const std::string& k : red_kelimeleri)
    if (!k.empty() && metin.find(k) != std::string_view::npos) return true;
  return false;
}

}  // namespace motor
