#include "defter_kurali.hpp"

#include <algorithm>

#include "platform/metin.hpp"
#include "reconciler.hpp"
#include "utils.hpp"

namespace motor {

namespace {

bool pozitif(const Ondalik& d) { return !d.sifir_mi() && !d.negatif_mi(); }

bool tolerans_icinde(const Ondalik& fark) { return fark.mutlak() <= mutabakat_toleransi(); }

}  // namespace

DefterKuraliSonucu defter_kurali_uygula(std::vector<Fatura> faturalar,
                                        std::span<const Defter191Satiri> defter_satirlari) {
  DefterKuraliSonucu s;
  const std::vector<const Defter191Satiri*> borc = borc_satirlari(defter_satirlari);
  if (borc.empty()) {
    s.kalanlar = std::move(faturalar);
    s.uyarilar.push_back(
        "E-Defter 191 kaydı bulunamadığından defter kuralı uygulanamadı, XML verileri korundu.");
    return s;
  }
  const BelgeGruplamasi dizin = belge_grupla(borc);
  const std::vector<BelgeGruplamasi::Grup>& gruplar = dizin.gruplar;
  s.kalanlar.reserve(faturalar.size());
  for (Fatura& f : faturalar) {
    auto g = dizin.bul(fatura_no_anahtari(f.fatura_no));
    if (!g) {
      f.durum = "HARIC";
      f.uyari = "[DEFTER UYUMU - ÇIKARILDI] " + f.fatura_no +
                ": Fatura resmi e-Defter 191 hesabında kayıtlı olmadığı için GİB listesinden çıkarıldı.";
      s.uyarilar.push_back(f.uyari);
      s.cikarilanlar.push_back(std::move(f));
      continue;
    }
    const BelgeGruplamasi::Grup& grup = gruplar[*g];
    const Ondalik d = defter_toplami(grup.defter_satirlari);
    const Ondalik x = fatura_kdv_tutari(f);
    if (mukerrer_kayit_mi(grup.defter_satirlari, x, f.indirilen_kdv, f.tevkif_edilen_kdv)) {
      s.uyarilar.push_back("[DEFTER MÜKERRER KAYIT] " + f.fatura_no + ": e-Defter'de " +
                           std::to_string(grup.defter_satirlari.size()) + " satır (" + tl_metni(d) +
                           " TL) kayıtlı; XML KDV'si (" + tl_metni(x) +
                           " TL) korundu. Muhasebe kaydını düzelttirin.");
      s.kalanlar.push_back(std::move(f));
    } else if (d > x + mutabakat_toleransi()) {
      s.uyarilar.push_back("[DEFTER > FATURA KDV'Sİ] " + f.fatura_no + ": e-Defter 191 (" + tl_metni(d) +
                           " TL) faturadaki KDV'den (" + tl_metni(x) +
                           " TL) yüksek; fatura KDV'si korundu. Muhasebe kaydını kontrol edin.");
      s.kalanlar.push_back(std::move(f));
    } else if (x - d <= mutabakat_toleransi()) {
      s.kalanlar.push_back(std::move(f));
    } else if (pozitif(f.tevkif_edilen_kdv) && tolerans_icinde(d - f.indirilen_kdv)) {
      s.uyarilar.push_back("[DEFTERDE TEVKİF EDİLEN KDV YOK] " + f.fatura_no +
                           ": e-Defter 191'de yalnız satıcıya ödenen KDV (" + tl_metni(d) +
                           " TL) kayıtlı; tevkif edilen " + tl_metni(f.tevkif_edilen_kdv) +
                           " TL 191'e işlenmemiş. İndirilecek KDV listesine tevkif edilen kısım KDV-2 "
                           "tahakkuku (Kod 08) ile ayrı eklenir.");
      s.kalanlar.push_back(std::move(f));
    } else {
      // A withheld invoice never deducts more than the part paid to the seller.
      const Ondalik v = pozitif(f.tevkif_edilen_kdv) ? std::min(f.indirilen_kdv, d) : d;
      f.indirilen_kdv = v;
      f.yuklenilen_kdv = std::min(f.yuklenilen_kdv, v);
      f.uyari = std::string(kirp(f.uyari + " [DEFTERE UYARLANDI] XML KDV: " + tl_metni(x) +
                                 " TL -> Defter 191 KDV: " + tl_metni(d) + " TL"));
      s.uyarilar.push_back("[DEFTER UYUMU - TUTAR GÜNCELLENDİ] " + f.fatura_no + ": KDV " + tl_metni(x) +
                           " TL yerine resmi defterdeki " + tl_metni(d) + " TL olarak listeye alındı.");
      s.kalanlar.push_back(std::move(f));
    }
  }
  return s;
}

}  // namespace motor
