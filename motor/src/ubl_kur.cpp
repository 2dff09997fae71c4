#include "ubl_kur.hpp"

#include "ubl.hpp"
#include "utils.hpp"

namespace motor {
namespace ubl_ic {
namespace {

// "TRL", the lira's code before 2005, is what the tax administration's own
// samples still write for lira amounts.
bool lira_mi(std::string_view kod) { return kod == "TRY" || kod == "TRL"; }

}  // namespace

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

Sonuc<Ondalik> tl_tutar(const Kur& kur, Dugum d, std::string_view varsayilan) {
  Sonuc<Ondalik> t = tutar_oku(metni(d, varsayilan));
  if (!kur.oran || !t) return t;
  if (!kur.bolunur) return iki_basamak(*t * *kur.oran);
  auto tl = t->bol(*kur.oran);
  if (!tl) return tl.hata_al();
  return iki_basamak(*tl);
}

}  // namespace ubl_ic

Ondalik tl_karsiligi(const Fatura& f, const Ondalik& tutar) {
  if (!f.doviz_kuru) return tutar;
  return ubl_ic::iki_basamak(f.doviz_kuru_bolunur ? tutar / *f.doviz_kuru : tutar * *f.doviz_kuru);
}

}  // namespace motor
