/*
 * Splits a year's monthly refunds into groups that reach the minimum claim together, and words the
 * result as text. donemleri_grupla opens a group with a month below its minimum and adds the
 * nearest month that fits the cash limit, one at a time, until the opener's minimum is met or no
 * candidate is left; months still ungrouped then stand alone. iade_plani_metni only words the
 * groups it is handed, so grouping has to run first. No state is kept between calls.
 */
#include "iade_plani.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "mevzuat.hpp"
#include "utils.hpp"

namespace motor {

namespace {

bool iceriyor(const std::vector<std::string>& liste, std::string_view ay) {
  return std::find(liste.begin(), liste.end(), ay) != liste.end();
}

// The month key as a number, only for distances; anything unreadable is 0.
int64_t ay_sayisi(std::string_view s) {
  bool eksi = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    eksi = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    // Stopping here keeps n from overflowing however long the text is. The bound is one above the
    // int32 maximum so that "-2147483648" gets through; the range check after the sign drops the
    // positive one.
    if (n > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return 0;
  }
  if (eksi) n = -n;
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return 0;
  return n;
}

// Distance to the nearest member, not to the opener: for {"03", "05"} and "06" it is 1. It does
// not wrap round the year, so "12" and "01" are 11 apart.
int64_t uzaklik(const std::vector<std::string>& grup, std::string_view x) {
  if (grup.empty()) return 0;
  const int64_t n = ay_sayisi(x);
  int64_t en_kucuk = std::numeric_limits<int64_t>::max();
  for (const auto& g : grup) en_kucuk = std::min<int64_t>(en_kucuk, std::llabs(n - ay_sayisi(g)));
  return en_kucuk;
}


}  // namespace

Ondalik yillik_nakden_siniri(int32_t yil) {
  return kural_tutari(MevzuatKurali::NakdenBelgesizSinir, yil_metni(yil) + "-12-31");
}

Ondalik aylik_asgari_tutar(int32_t yil, std::string_view ay) {
  return kural_tutari(MevzuatKurali::AsgariIadeTutari, yil_metni(yil) + "-" + std::string(ay) + "-01");
}

std::vector<std::string> asgari_alti_aylar(const AylikIade& aylik, int32_t yil) {
  std::vector<std::string> r;
  // Strictly below: a refund equal to its minimum opens no group. The minimum is looked up for
  // each month, as the rule can change within a year.
  for (const auto& [ay, tutar] : aylik)
    if (tutar > sifir_tl() && tutar < aylik_asgari_tutar(yil, ay)) r.push_back(ay);
  return r;
}

std::vector<std::string> aday_aylar(const AylikIade& aylik, const std::vector<std::string>& gruplanan,
                                    const std::vector<std::string>& grup, const Ondalik& toplam,
                                    const Ondalik& sinir) {
  std::vector<std::string> r;
  for (const auto& [ay, tutar] : aylik) {
    if (!(tutar > sifir_tl()) || iceriyor(gruplanan, ay) || iceriyor(grup, ay)) continue;
    // A total exactly at the limit still passes. Months above their own minimum are candidates
    // too, so a large month can complete a small one.
    if (toplam + tutar <= sinir) r.push_back(ay);
  }
  return r;
}

// With {"05"} open, "04" and "06" are both 1 away, and "06" comes first.
bool yakinlik_karsilastir(const std::vector<std::string>& grup, std::string_view a, std::string_view b) {
  const int64_t da = uzaklik(grup, a), db = uzaklik(grup, b);
  if (da != db) return da < db;
  return ay_sayisi(a) > ay_sayisi(b);
}

std::vector<DonemGrubu> donemleri_grupla(const AylikIade& aylik, int32_t yil,
                                         const std::optional<Ondalik>& sinir) {
  const Ondalik limit = sinir ? *sinir : yillik_nakden_siniri(yil);
  std::vector<std::string> gruplanan;
  std::vector<DonemGrubu> r;
  for (const auto& acan : asgari_alti_aylar(aylik, yil)) {
    if (iceriyor(gruplanan, acan)) continue;
    // The opening month's minimum holds for the whole group, whoever joins.
    const Ondalik asgari = aylik_asgari_tutar(yil, acan);
    DonemGrubu g;
    g.aylar.push_back(acan);
    g.toplam = aylik.at(acan);
    // With a minimum of 10.000 and a limit of 50.000, let 02 hold 48.000, 03 4.000 and 05 7.000.
    // Month 03 opens; 02 is nearer but would make 52.000, so 05 joins and 11.000 ends the loop.
    // Candidates are taken anew each round because the total and the distances have changed.
    while (g.toplam < asgari) {
      auto adaylar = aday_aylar(aylik, gruplanan, g.aylar, g.toplam, limit);
      if (adaylar.empty()) break;
      std::stable_sort(adaylar.begin(), adaylar.end(), [&](const std::string& a, const std::string& b) {
        return yakinlik_karsilastir(g.aylar, a, b);
      });
      g.aylar.push_back(adaylar.front());
      g.toplam += aylik.at(adaylar.front());
    }
    // A group that stayed short is marked too, so its months are not offered to later openers.
    gruplanan.insert(gruplanan.end(), g.aylar.begin(), g.aylar.end());
    // Joining order ends here: the final sort compares the groups by their front, which must be
    // the first month.
    std::sort(g.aylar.begin(), g.aylar.end());
    // The opener was below the minimum, so reaching it took at least one join, and joins are
    // checked against the limit; the note can therefore say that the limit is not exceeded.
    if (g.toplam >= asgari)
      g.not_metni = "En yakın aylarla birlikte değerlendirilir: toplam " + tl_metni(g.toplam) +
                    " TL asgari tutarı (" + tl_metni(asgari) + " TL) geçiyor ve nakden belgesiz sınırı (" +
                    tl_metni(limit) + " TL) aşmıyor.";
    else
      g.not_metni = "Toplam " + tl_metni(g.toplam) + " TL, asgari tutara (" + tl_metni(asgari) +
                    " TL) ulaşmıyor ve " + tl_metni(limit) +
                    " TL sınırını aşmayacak uygun ay yok: izleyen dönemlerin iadesiyle birlikte "
                    "değerlendirilmesi beklenmeli.";
    r.push_back(std::move(g));
  }
  for (const auto& [ay, tutar] : aylik) {
    if (!(tutar > sifir_tl()) || iceriyor(gruplanan, ay)) continue;
    r.push_back(DonemGrubu{{ay}, tutar, "Tek başına değerlendirilir."});
  }
  std::stable_sort(r.begin(), r.end(), [](const DonemGrubu& a, const DonemGrubu& b) {
    return a.aylar.front() < b.aylar.front();
  });
  return r;
}

std::vector<std::string> iade_plani_metni(int32_t yil, const AylikIade& aylik,
                                          const std::vector<DonemGrubu>& gruplar,
                                          const std::optional<std::vector<std::string>>& ek_satirlar,
                                          const std::set<std::string>& beyannamesiz) {
  const std::string y = std::to_string(yil);
  std::vector<std::string> s;
  s.push_back("İADE DEĞERLENDİRME PLANI — " + y +
              " (devreden KDV ile sınırlanan talep esas; asgari talep tutarı 01.04.2025'ten itibaren 10.000 TL, "
              "öncesi 2.000 TL)");
  s.emplace_back();
  for (const auto& [ay, tutar] : aylik) {
    std::string para = tl_metni(tutar);
    // Without the test, a text longer than 16 would make the unsigned subtraction wrap.
    if (para.size() < 16) para.insert(0, 16 - para.size(), ' ');
    std::string durum;
    // The order decides: a zero month gets the dash even when it has no KDV-1.
    if (!(tutar > sifir_tl())) {
      durum = "—";
    } else if (beyannamesiz.count(ay)) {
      durum = "KDV-1 yok: talep beyannameyle sınırlanamadı";
    } else if (const Ondalik asgari = aylik_asgari_tutar(yil, ay); tutar < asgari) {
      durum = "asgari (" + tl_metni(asgari) + " TL) altında";
    } else {
      durum = "tek başına yeterli";
    }
    s.push_back("  " + y + "/" + ay + ": " + para + " TL   " + durum);
  }
  s.emplace_back();
  s.push_back("BİRLİKTE DEĞERLENDİRİLECEK DÖNEM GRUPLARI (her dönem kendi beyannamesinde ayrı iade gösterir):");
  if (gruplar.empty()) s.push_back("  İade doğuran dönem yok.");
  for (std::size_t i = 0; i < gruplar.size(); ++i) {
    std::string aylar;
    for (const auto& ay : gruplar[i].aylar) {
      if (!aylar.empty()) aylar += ", ";
      aylar += y + "/" + ay;
    }
    s.push_back("  " + std::to_string(i + 1) + ". Dönemler: " + aylar + "  | toplam " +
                tl_metni(gruplar[i].toplam) + " TL  | " + gruplar[i].not_metni);
  }
  if (ek_satirlar && !ek_satirlar->empty()) {
    s.emplace_back();
    s.push_back(
        "AYLIK İADE USULÜ (nakden belgesiz sınır 50.000 TL; YMM raporu limiti 1.300.000 TL, tam tasdik "
        "yoksa aşan kısım mahsuben veya VİR):");
    s.insert(s.end(), ek_satirlar->begin(), ek_satirlar->end());
  }
  s.emplace_back();
  s.push_back(
      "Not: İade alacakları her vergilendirme dönemi için AYRI talep edilir; birden fazla dönem "
      "kümülatif toplam olarak talep edilemez (KDV GUT I/C-2.1.5.3). Asgari tutarın altındaki dönemin "
      "iadesi kendi beyannamesinde gösterilir; vergi dairesi onu izleyen dönem(ler)in talebiyle birlikte "
      "değerlendirir (GUT IV/A3-1.7). Teminat/VİR/YMM sınırları her dönemin kendi toplam iadesine göre "
      "değerlendirilir. Birlikte değerlendirilecek dönem seçimi vergi dairesiyle teyit edilmelidir.");
  return s;
}

}  // namespace motor
