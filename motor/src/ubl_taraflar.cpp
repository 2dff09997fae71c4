/*
 * Finds the parties' tax numbers and names and decides whether an invoice suits the sales or
 * purchase folder it came from. taraflari_denetle takes both numbers through taraf_vkn from the
 * lists that Okuyucu::dizinle filled, so that walk has to come first. It returns either a reason
 * for leaving the file out or the other party's number.
 */
#include "ubl_taraflar.hpp"

namespace motor::ubl_ic {
namespace {

// Passes over elements that lack the child, so an empty PartyName does not hide a later one that
// has a Name.
Dugum ilk_cocuklu(Dugum kok, std::string_view ad, std::string_view cocuk_ad) {
  Dugum bulunan;
  altlari_gez(kok, [&](Dugum n) {
    if (!eslesir(n, kNsCacId, ad) || !cocuk(n, kNsCbcId, cocuk_ad)) return false;
    bulunan = n;
    return true;
  });
  return bulunan;
}

}  // namespace

std::string taraf_vkn(const std::vector<Dugum>& taraflar) {
  // A party inside one already searched lies in that subtree, which held no
  // number: each element is looked at once, however deep parties nest.
  int32_t aranan_son = -1;
  for (Dugum t : taraflar) {
    // Relies on the list being in document order: after a party at 10 whose subtree ends at 30,
    // one at 15 is skipped and one at 31 is searched.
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
          // The first ID with either scheme ends the search even when its text is empty.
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

std::string taraf_unvani(const std::vector<Dugum>& taraflar, bool yedekli) {
  if (taraflar.empty()) return {};
  // Only the first party is asked for a name; later ones are not a fallback.
  Dugum t = taraflar.front();
  std::string ad;
  if (Dugum pn = ilk_cocuklu(t, "PartyName", "Name")) ad = metni(cocuk(pn, kNsCbcId, "Name"), "");
  if (!ad.empty() || !yedekli) return ad;
  std::string ilk_ad, soyad;
  if (Dugum p = ilk_cocuklu(t, "Person", "FirstName")) ilk_ad = metni(cocuk(p, kNsCbcId, "FirstName"), "");
  if (Dugum p = ilk_cocuklu(t, "Person", "FamilyName")) soyad = metni(cocuk(p, kNsCbcId, "FamilyName"), "");
  // Trimming drops the joining space when either name is missing.
  return std::string(kirp(ilk_ad + " " + soyad));
}

TarafDenetimi taraflari_denetle(const Okuyucu& o, const std::string& no, bool iade, bool satis_mi,
                                const std::string& firma_vkn) {
  const std::string satici = taraf_vkn(o.saticilar);
  const std::string alici = taraf_vkn(o.alicilar);
  // Without a company number the ownership checks are skipped, and only returns are turned away.
  const bool denetle = !firma_vkn.empty();
  if (satis_mi) {
    if (denetle && satici != firma_vkn)
      return {"[YANLIŞ KLASÖR] " + no + ": Satıcı VKN (" + satici +
                  ") şirketinizle uyuşmuyor, satış listesinden çıkarıldı.",
              {}};
    if (iade) return {"[SATIŞ İADE] " + no + ": İade faturası tevkifatlı satış listesine alınmadı.", {}};
    return {std::nullopt, alici};
  }
  // Comes before the buyer check, which would otherwise report the company's own sale as a buyer
  // mismatch.
  if (denetle && satici == firma_vkn)
    return {std::string("[YANLIŞ KLASÖR - ") + (iade ? "SATIŞ İADE" : "SATIŞ") + "] " + no +
                ": Satıcı VKN şirketinizle aynı. Alış listesinden çıkarıldı.",
            {}};
  if (denetle && alici != firma_vkn)
    return {"[GEK01 - ALICI UYUMSUZ] " + no + ": Alıcı VKN (" + alici + ") şirket VKN'niz ile uyuşmuyor!", {}};
  if (iade) return {"[ALIŞ İADE FATURASI] " + no + ": İade faturası listeye eklenmedi (ilgili alımdan düşülmeli).", {}};
  return {std::nullopt, satici};
}

}  // namespace motor::ubl_ic
