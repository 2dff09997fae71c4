// The claim chain on built declarations: where it starts, breaks and starts
// again, and what each month may claim once the months before claimed.
#include "talep_zinciri.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace motor;

namespace {

Ondalik o(const char* s) { return *Ondalik::oku(s); }

Beyanname kdv1(const char* indirimler, const char* devreden, const char* hesaplanan) {
  Beyanname b;
  b.tur = "KDV1";
  b.indirimler_toplami = o(indirimler);
  b.devreden = o(devreden);
  b.toplam_kdv = o(hesaplanan);
  return b;
}

}  // namespace

// Each case: which months have a KDV-1 ('-' none), every month withholding
// 7.000,00 and deducting 5.000,00 of its own against 3.000,00 computed, each
// KDV-1 declaring as brought in 10.000,00 (what nobody's claims took off).
// The claims and the chain's notes, month by month.
TEST(TalepZinciri, BaslangicKesintiVeYenidenBaslama) {
  struct D {
    const char* ad;
    std::string beyanlar;  // one character a month: 'x' a KDV-1, '-' none
    std::vector<std::string> talepler;
    std::vector<std::optional<unsigned>> baslangic;
    std::vector<std::string> son_notlar;  // the last note of each month, "" none
  };
  const std::string kesildi = "KDV-1 bulunamadı/okunamadı; zincir bu dönemde kesildi.";
  const std::string devir = "Önceki dönemden devreden 10.000,00 TL yerine 5.000,00 TL (önceki düzeltme/iade etkisi).";
  const D durumlar[] = {
      // January starts from what it declares: 12.000,00, claims 7.000,00,
      // carries 5.000,00; February has 7.000,00 and claims them all; March 2.000,00.
      {"ocaktan", "xxx", {"7000.00", "7000.00", "2000.00"}, {1, 1, 1},
       {"", devir, "Önceki dönemden devreden 10.000,00 TL yerine 0,00 TL (önceki düzeltme/iade etkisi)."}},
      {"marttan", "--xx", {"0.00", "0.00", "7000.00", "7000.00"}, {std::nullopt, std::nullopt, 3, 3},
       {"KDV-1 bulunamadı/okunamadı.", "KDV-1 bulunamadı/okunamadı.",
        "Zincir Mart ayından başlar; önceki aylar için KDV-1 yok.", devir}},
      {"boşluklu", "x-xx", {"7000.00", "0.00", "7000.00", "7000.00"}, {1, std::nullopt, 3, 3},
       {"", kesildi, "Zincir Mart ayından yeniden başlar; Şubat ayı için KDV-1 yok.", devir}},
      {"iki boşluk", "x--x", {"7000.00", "0.00", "0.00", "7000.00"}, {1, std::nullopt, std::nullopt, 4},
       {"", kesildi, "Zincir kesildi.", "Zincir Nisan ayından yeniden başlar; Mart ayı için KDV-1 yok."}},
  };
  const Beyanname b = kdv1("15000.00", "10000.00", "3000.00");
  for (const D& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::vector<ZincirAyi> aylar(d.beyanlar.size());
    for (std::size_t i = 0; i < aylar.size(); ++i) {
      aylar[i].kdv1 = d.beyanlar[i] == 'x' ? &b : nullptr;
      aylar[i].iade_hesap = o("7000.00");
      aylar[i].red = o("0.00");
    }
    const std::vector<IadeTablosuSatiri> z = talep_zinciri(2025, aylar);
    ASSERT_EQ(z.size(), aylar.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(z[i].veri, d.beyanlar[i] == 'x');
      EXPECT_EQ(z[i].talep.metin(), d.talepler[i]);
      EXPECT_EQ(z[i].out_sonrasi, z[i].out_oncesi - z[i].talep);
      EXPECT_EQ(zincir_baslangici(z, static_cast<unsigned>(i + 1)), d.baslangic[i]);
      EXPECT_EQ(z[i].aciklama.empty() ? std::string() : z[i].aciklama.back(), d.son_notlar[i]);
    }
  }
}
