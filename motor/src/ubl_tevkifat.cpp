/*
 * Fills an invoice's withholding amount, ratio, code and subtotals, and later splits the amount by
 * code. The two readers are alternatives: one takes a withholding block, the other the 9015
 * subtotals of the tax total. Both write the same Fatura fields, so tevkifat_kod_paylari and
 * tevkifat_kodlari need not know which one ran. Amounts are turned into TL as they are read,
 * before they are added or compared.
 */
#include "ubl_tevkifat.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "config.hpp"
#include "ubl_vergiler.hpp"
#include "utils.hpp"

namespace motor {
namespace ubl_ic {
namespace {

// The checked decimal steps throw on overflow; the caller turns that into
// the call's failure, as for a malformed amount.
#define DENE(degisken, ifade)                     \
  auto degisken##_s = (ifade);                    \
  if (!degisken##_s) return degisken##_s.hata_al(); \
  Ondalik degisken = *degisken##_s

// The amount, ratio and code of the block or of one of its subtotals.
Sonuc<TevkifatAltToplami> tevkifat_ogesi_oku(Dugum d, const Kur& kur) {
  TevkifatAltToplami a;
  DENE(t, tl_tutar(kur, yerel_alt_oge(d, "TaxAmount"), ""));
  a.tutar = t;
  // The lookup goes through the whole subtree, so a block without a percent of its own takes that
  // of its first subtotal. A percent of 40 becomes 4/10; a missing one leaves the ratio empty.
  std::string yuzde = metni(yerel_alt_oge(d, "Percent"), "");
  if (!yuzde.empty()) {
    DENE(y, ondalik_oku(yuzde));
    DENE(onda, y.bol(Ondalik::tam(10)));
    a.oran = std::to_string(onda.tamsayiya_kes()) + "/10";
  }
  a.kod = metni(yerel_alt_oge(d, "TaxTypeCode"), "");
  return a;
}

#undef DENE

// A withholding code written in a 9015 subtotal: its exemption reason code,
// when that is one of the tables.
std::string vergideki_tevkifat_kodu(Dugum st) {
  std::string kod = metni(yerel_alt_oge(st, "TaxExemptionReasonCode"), "");
  // A code the table does not know comes back empty and so counts as not written.
  return gecerli_tevkifat_orani(kod, "").durum == OranDurumu::Tanimsiz ? std::string() : kod;
}

}  // namespace

Durum tevkifat_blogunu_oku(Dugum w, const Kur& kur, Fatura& f) {
  auto blok = tevkifat_ogesi_oku(w, kur);
  if (!blok) return blok.hata_al();
  f.tevkif_edilen_kdv = blok->tutar;
  f.tevkifat_orani = std::move(blok->oran);
  f.tevkifat_kodu = std::move(blok->kod);
  for (int32_t j = w.b().ilk_cocuk; j >= 0; j = w.a->v[j].sonraki) {
    const Dugum st{w.a, j};
    // Only direct children count as subtotals, in any namespace.
    if (st.yerel() != "TaxSubtotal") continue;
    auto a = tevkifat_ogesi_oku(st, kur);
    if (!a) return a.hata_al();
    f.tevkifat_alt_toplamlari.push_back(*std::move(a));
  }
  return {};
}

// Call it only when the invoice has a 9015 subtotal, as front() below needs at least one entry.
// The subtotal list should be empty on entry, because the ratio is written to every entry in it.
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
    // A missing or unreadable percent counts like a differing one: the invoice then gets no ratio.
    if (!y || (yuzde && *yuzde != *y)) yuzde_tek = false;
    else yuzde = *y;
    f.tevkifat_alt_toplamlari.push_back({vergideki_tevkifat_kodu(st), {}, *t});
    return false;
  });
  if (hata_) return *hata_;
  std::string oran;
  if (const auto kdv_orani = tek_kdv_orani(o); yuzde_tek && yuzde && kdv_orani && *kdv_orani > Ondalik()) {
    // 10 over 20 gives 5 and so 5/10; 7 over 20 gives 3.5, which differs from its whole part 3, so
    // the ratio stays empty.
    const Ondalik onda = *yuzde * Ondalik::tam(10) / *kdv_orani;
    const int64_t n = onda.tamsayiya_kes();
    if (n >= 1 && n <= 10 && onda == Ondalik::tam(n)) oran = std::to_string(n) + "/10";
  }
  // The ratio is known only after all subtotals have been seen, so it is filled in afterwards.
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

}  // namespace ubl_ic

// Gives shares that add up to the withheld amount. With fewer than two subtotals, an overflow, or
// a sum that misses the amount by more than 0.01, the whole amount comes back as one share under
// the invoice's own code.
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
  // For 100.00 withheld and subtotals of 60.00 and 39.99, the first share becomes 60.01.
  if (!fark->sifir_mi()) {
    auto ilk = paylar.front().tutar.topla(*fark);
    if (!ilk) return {butun};
    paylar.front().tutar = *ilk;
  }
  return paylar;
}

// Codes keep the order of their first share; an empty code is listed too, once.
std::vector<std::string> tevkifat_kodlari(const Fatura& f) {
  std::vector<std::string> kodlar;
  for (const TevkifatAltToplami& p : tevkifat_kod_paylari(f))
    if (std::find(kodlar.begin(), kodlar.end(), p.kod) == kodlar.end()) kodlar.push_back(p.kod);
  return kodlar;
}

}  // namespace motor
