/*
 * Writes a refund run's six files in parallel under temporary names, then publishes them one by
 * one. dosyalari_yaz first has the file set pick its names, then gathers the petition's fields,
 * lets each writer leave a result or an exception in its own slot, and finally walks those slots
 * in a fixed order on the calling thread. A failure in that walk returns at once, so files
 * published earlier stay and later ones are not published.
 */
#include "iade_dosyalari.hpp"

#include <array>
#include <exception>
#include <string_view>

#include "dilekce.hpp"
#include "excel.hpp"
#include "eylem_plani.hpp"
#include "platform/cikti_yayini.hpp"
#include "platform/isci_havuzu.hpp"
#include "platform/metin.hpp"
#include "reconciler.hpp"
#include "xls_listeleri.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace iade_ic {

namespace {

// Base name and extension of the six refund files, by number 1..6.
struct IadeDosyasi {
  std::string_view temel_ad;
  std::string_view uzanti;
};

// A file's number is its index here plus one. The switch in `yaz`, both order arrays and the
// action plan's index 4 rely on that, so a row cannot be moved alone.
constexpr std::array<IadeDosyasi, 6> kIadeDosyalari{{
    {"1_Indirilecek_KDV", "xls"},
    {"2_Yuklenilen_KDV", "xlsx"},
    {"3_Tevkifatli_Satis", "xls"},
    {"4_KDV_Iade_Talep_Dilekcesi", "rtf"},
    {"5_ZAZEVA_Cozum_Raporu", "txt"},
    {"6_EDefter_191_Mutabakat_Raporu", "xlsx"},
}};

DilekceBilgisi dilekce_bilgisi(const IadeGirdisi& girdi, const IadeDonemi& d, const IadeHesabi& h) {
  const IadeSonucu& s = h.sonuc;
  DilekceBilgisi dilekce;
  dilekce.vergi_dairesi = girdi.vergi_dairesi;
  dilekce.unvan = girdi.unvan;
  dilekce.vkn = d.firma_vkn;
  dilekce.donem = d.donem_metni;
  dilekce.iade_turu = girdi.iade_turu;
  std::vector<std::string> kodlar;
  for (const KodTevkifati& k : s.kod_tevkifat) kodlar.push_back(k.kod);
  dilekce.tevkifat_metni = tevkifat_islemleri_metni(girdi.tevkifat_metni, kodlar);
  dilekce.iade = s.iade;
  dilekce.tevkifat = s.tevkifat;
  dilekce.yuk_kdv = s.yuk_kdv;
  dilekce.satis_adet = s.tevkifatli_satislar.size();
  dilekce.yuklenilen_adet = h.yuklenilen_alislar.size();
  // Without an entered amount the field keeps its default.
  if (s.usul.mahsup_girildi) dilekce.mahsup = s.usul.mahsup;
  dilekce.belge_gerekir = belge_gerekir_mi(s.usul.gruplar);
  dilekce.tam_tasdik = s.usul.tam_tasdik;
  return dilekce;
}

}  // namespace

Sonuc<YazilanDosyalar> dosyalari_yaz(const IadeGirdisi& girdi, const IadeDonemi& d, const fs::path& klasor,
                                     const std::string& zaman_damgasi, const IadeHesabi& h,
                                     const IadeCalismaAyari& ayar) {
  // The set calls this with a suffix to try and gets all six names back; the suffix goes into the
  // stamp, so the files of one run share it.
  auto takim = CiktiTakimi::ac([&](std::string_view ek) {
    std::vector<fs::path> v;
    const std::string damga = zaman_damgasi + std::string(ek);
    for (const IadeDosyasi& dosya : kIadeDosyalari)
      v.push_back(cikti_yolu(klasor, d.klasor_adi, damga, dosya.temel_ad, dosya.uzanti));
    return v;
  });
  if (!takim) return takim.hata_al();
  const IadeSonucu& s = h.sonuc;
  const DilekceBilgisi dilekce = dilekce_bilgisi(girdi, d, h);
  // Set by the worker that writes file 5 and read only after `paralel_yap` has returned.
  bool eylem_plani_var = false;
  auto yaz = [&](int no) -> Durum {
    const fs::path& yol = takim->gecici_yol(no - 1);
    switch (no) {
      case 1: return indirilecek_kdv_listesi_yaz(s.ind_satirlar, yol, d.donem.yil, d.donem.ay);
      case 2: return yuklenilen_kdv_listesi_yaz(h.yuklenilen_alislar, yol);
      case 3: return tevkifatli_satis_listesi_yaz(s.tevkifatli_satislar, yol);
      case 4: return iade_dilekcesi_yaz(dilekce, yol);
      case 5: {
        auto r = eylem_plani_raporu_yaz(h.uyarilar, yol);
        if (!r) return r.hata_al();
        eylem_plani_var = *r;
        return {};
      }
      default: return mutabakat_raporu_yaz(s.mutabakat, yol);
    }
  };
  // Every input is ready, so the writers run at once, each on its own
  // temporary file, the largest first. The files are then taken in the
  // fixed order, as if written one after the other: the first failure
  // (or what a writer threw) ends the run there, the files before it are
  // published and the temporaries after it are removed with the set.
  constexpr std::array<int, 6> kSira{1, 2, 3, 6, 4, 5};
  constexpr std::array<int, 6> kBuyuktenKucuge{2, 6, 1, 3, 5, 4};
  std::array<Durum, 6> durumlar;
  std::array<std::exception_ptr, 6> istisnalar;
  paralel_yap(kBuyuktenKucuge.size(), isci_sayisi(), [&](std::size_t i) {
    const int no = kBuyuktenKucuge[i];
    // An exception is held in the file's slot so that it surfaces at that file's turn below, not
    // in whichever order the workers end.
    try {
      durumlar[no - 1] = yaz(no);
    } catch (...) {
      istisnalar[no - 1] = std::current_exception();
    }
  });
  for (int no : kSira) {
    // The caller's block is asked first, so it wins over the file's own error and leaves this file
    // unpublished.
    if (ayar.yazici_engeli)
      if (auto engel = ayar.yazici_engeli(no)) return hata(*engel);
    if (istisnalar[no - 1]) std::rethrow_exception(istisnalar[no - 1]);
    if (Durum& durum = durumlar[no - 1]; !durum) return hata(takim->kullanici_metni(no - 1, durum.hata()));
    // With no plan to give, file 5 stays unpublished and the run still succeeds; a failed write of
    // it has already returned above.
    if (no == 5 && !eylem_plani_var) continue;
    if (auto durum = takim->yayinla(no - 1); !durum) return durum.hata_al();
  }
  YazilanDosyalar r;
  // Goes by index, so the list runs from 1 to 6 although file 6 was published before 4 and 5.
  for (std::size_t i = 0; i < takim->adet(); ++i)
    if (takim->yayinlandi(i)) r.dosyalar.push_back(takim->yol(i));
  if (eylem_plani_var) r.eylem_plani = yol_metni(takim->yol(4).filename());
  r.yarim_kalanlar = takim->yarim_kalanlar();
  return r;
}

}  // namespace iade_ic

fs::path cikti_yolu(const fs::path& klasor, std::string_view klasor_adi, std::string_view zaman_damgasi,
                    std::string_view temel_ad, std::string_view uzanti) {
  std::string ad;
  // The 3 covers two underscores and the dot, as in "1_Indirilecek_KDV_2025_03_" followed by the
  // stamp and ".xls".
  ad.reserve(temel_ad.size() + klasor_adi.size() + zaman_damgasi.size() + uzanti.size() + 3);
  ad.append(temel_ad).append("_").append(klasor_adi).append("_").append(zaman_damgasi).append(".").append(uzanti);
  return klasor / ad;
}

}  // namespace motor
