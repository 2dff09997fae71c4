#include "iade_okumalari.hpp"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "talep_zinciri.hpp"

namespace motor::iade_ic {

namespace {

// Whether a portal status could set one of the purchases aside.
bool iptal_durumu_var(const FaturaDurumlari* durumlar) {
  return durumlar && std::any_of(durumlar->kayitlar.begin(), durumlar->kayitlar.end(),
                                 [](const FaturaDurumu& d) { return d.durum == "RED" || d.durum == "IPTAL"; });
}

std::optional<Sonuc<FaturaTaramasi>> onceki_alislar(const FaturaKlasoruOkumasi& okuma, const FaturaDonemi& donem,
                                                    bool iptal_olabilir) {
  if (!iptal_olabilir) return std::nullopt;
  return donem_taramasi(okuma, donem);
}

// The months before the period that its chain goes through: back from the
// period while each month has a usable KDV-1. None when the period has none
// itself or the run reads every invoice of the folders.
std::vector<unsigned> zincirin_onceki_aylari(const IadeDonemi& d, const Kdv1Donemleri& kdv1ler) {
  std::vector<unsigned> aylar;
  if (!d.donem_filtresi) return aylar;
  const unsigned ay = static_cast<unsigned>(d.donem.ay_sayi);
  if (!zincire_uygun(ayin_kdv1i(kdv1ler, d.donem.yil_sayi, ay))) return aylar;
  unsigned bas = ay;
  while (bas > 1 && zincire_uygun(ayin_kdv1i(kdv1ler, d.donem.yil_sayi, bas - 1))) --bas;
  for (unsigned k = bas; k < ay; ++k) aylar.push_back(k);
  return aylar;
}

// Built once per run: the chain and the cap both look months up in it. A
// reading of the KDV-1 folder holds KDV-1s only (kdv1_klasorunu_oku).
Kdv1Donemleri kdv1_donemleri(const BeyannameOkumasi& okuma) {
  return donemlere_gore_beyannameler(okuma.beyannameler);
}

}  // namespace

const Beyanname* ayin_kdv1i(const Kdv1Donemleri& kdv1ler, int yil, unsigned ay) {
  auto it = kdv1ler.find(donem_metni(yil, ay));
  return it == kdv1ler.end() ? nullptr : &it->second;
}

FaturaOkumalari faturalari_oku(const IadeGirdisi& girdi, const IadeDonemi& d, YilOkumasi* yil,
                               const BeyannameOkumasi* kdv1ler, const FaturaDurumlari* durumlar) {
  const bool iptal_olabilir = iptal_durumu_var(durumlar);
  if (yil) {
    const DefterAyi& ay = yil->defterler[static_cast<std::size_t>(d.donem.ay_sayi - 1)];
    BeyannameOkumasi kdv1;
    if (!kdv1ler) kdv1 = kdv1_klasorunu_oku(girdi.kdv1_dir, d.firma_vkn, &yil->pdfler);
    Kdv1Donemleri donemler = kdv1_donemleri(kdv1ler ? *kdv1ler : kdv1);
    std::vector<OncekiAy> onceki;
    for (unsigned k : zincirin_onceki_aylari(d, donemler))
      onceki.push_back(OncekiAy{k, donem_taramasi(yil->satislar, ay_filtresi(d, k)),
                                onceki_alislar(yil->alislar, ay_filtresi(d, k), iptal_olabilir)});
    return {donem_taramasi(yil->satislar, d.donem_filtresi), donem_taramasi(yil->alislar, d.donem_filtresi),
            DefterCevabi{ay.okuma, ay.istisna}, std::move(donemler), std::move(onceki)};
  }
  const FaturaKlasoru klasorler[] = {{girdi.satis_dir, true}, {girdi.alis_dir, false}};
  DefterCevabi defter;
  BeyannameOkumasi kdv1;
  const std::function<void()> yan_okumalar = [&] {
    try {
      defter.okuma.emplace(defter_191_oku(girdi.edefter_dir.string(), d.donem.yil, d.donem.ay, d.firma_vkn));
      if (!kdv1ler) kdv1 = kdv1_klasorunu_oku(girdi.kdv1_dir, d.firma_vkn);
    } catch (...) {
      defter.istisna = std::current_exception();
    }
  };
  std::vector<FaturaKlasoruOkumasi> taramalar = fatura_klasorlerini_tara(
      klasorler, d.firma_vkn, d.red_kelimeleri, std::span<const std::function<void()>>(&yan_okumalar, 1), false);
  Kdv1Donemleri donemler = kdv1_donemleri(kdv1ler ? *kdv1ler : kdv1);
  std::vector<OncekiAy> onceki;
  for (unsigned k : zincirin_onceki_aylari(d, donemler))
    onceki.push_back(OncekiAy{k, donem_taramasi(taramalar[0], ay_filtresi(d, k)),
                              onceki_alislar(taramalar[1], ay_filtresi(d, k), iptal_olabilir)});
  Sonuc<FaturaTaramasi> satis = donem_taramasi(std::move(taramalar[0]), d.donem_filtresi);
  taramalar[0] = FaturaKlasoruOkumasi();
  Sonuc<FaturaTaramasi> alis = donem_taramasi(std::move(taramalar[1]), d.donem_filtresi);
  taramalar[1] = FaturaKlasoruOkumasi();
  return {std::move(satis), std::move(alis), std::move(defter), std::move(donemler), std::move(onceki)};
}

// Whether either folder holds an invoice of the period.
bool fatura_var_mi(const FaturaOkumalari& o) {
  return (o.satis && !o.satis->faturalar.empty()) || (o.alis && !o.alis->faturalar.empty());
}

}  // namespace motor::iade_ic
