// libFuzzer target for the decimal reader: the plain and scientific forms,
// amounts as XML, Turkish money and declarations print them, and checked
// arithmetic on two read values ("a|b"). A value that reads must write back
// to the same value and scale.
#include <algorithm>
#include <array>

#include "beyanname.hpp"
#include "ortak.hpp"
#include "platform/metin.hpp"
#include "platform/ondalik.hpp"
#include "utils.hpp"

namespace {

void geri_oku(const motor::Ondalik& d) {
  const std::string m = d.metin();
  std::array<char, motor::Ondalik::kEnUzunMetin> tampon;
  if (std::string_view(tampon.data(), d.yaz(tampon.data())) != m) __builtin_trap();
  auto g = motor::Ondalik::oku(m);
  if (!g || *g != d || g->olcek() != d.olcek() || (d.sifir_mi() && m.starts_with('-'))) __builtin_trap();
}

void dene(const motor::Ondalik& a, const motor::Ondalik& b) {
  using motor::Yuvarlama;
  if (auto t = a.topla(b)) {
    geri_oku(*t);
    // Exact unless the sum had to give up places to stay within 96 bits.
    auto c = t->cikar(b);
    if (t->olcek() == std::max(a.olcek(), b.olcek()) && (!c || *c != a)) __builtin_trap();
  }
  if (auto c = a.carp(b)) geri_oku(*c);
  if (auto c = a.bol(b)) geri_oku(*c);
  for (uint32_t n : {0u, 2u, 5u, 28u}) {
    geri_oku(a.yuvarla(n, Yuvarlama::YarimCift));
    geri_oku(a.yuvarla(n, Yuvarlama::YarimSifirdanUzak));
    if (auto o = a.olcek_ayarla(n)) geri_oku(*o);
  }
  geri_oku(a.sadelestir());
  if (a.sadelestir() != a) __builtin_trap();
  (void)a.tamsayiya_kes();
  (void)a.ondaliga();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  const size_t ayrac = girdi.find('|');
  const std::string_view sol = girdi.substr(0, ayrac);
  const std::string_view sag = ayrac == std::string_view::npos ? sol : girdi.substr(ayrac + 1);

  auto a = motor::Ondalik::oku(sol);
  auto a_bilimsel = motor::Ondalik::bilimsel_oku(sol);
  auto b = motor::ondalik_oku(sag);
  if (a) geri_oku(*a);
  if (a_bilimsel) geri_oku(*a_bilimsel);
  if (b) geri_oku(*b);
  if (a && b) {
    dene(*a, *b);
    dene(*b, *a);
  }
  // The common amounts skip the general parser: the same value, scale, sign
  // and failure as parsing and rounding to two places.
  const auto tutar = motor::tutar_oku(sol);
  const auto genel = [&]() -> motor::Sonuc<motor::Ondalik> {
    if (motor::kirp(sol).empty()) return *motor::Ondalik::parcalardan(0, 2, false);
    auto d = motor::ondalik_oku(sol);
    if (!d) return d;
    return d->yuvarla(2, motor::Yuvarlama::YarimSifirdanUzak).olcek_ayarla(2);
  }();
  // Only where the general parser keeps every digit: past that it rounds
  // once to what the type holds and again to two places, where the amount
  // reader rounds once from the digits as written (checked against the
  // digits themselves in the unit tests).
  const auto rakam = std::count_if(sol.begin(), sol.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool tam_tutulur = rakam <= 26 && sol.find_first_of("eE") == std::string_view::npos;
  if (tam_tutulur) {
    if (tutar.ok() != genel.ok()) __builtin_trap();
    if (tutar && (*tutar != *genel || tutar->olcek() != genel->olcek() || tutar->negatif_mi() != genel->negatif_mi()))
      __builtin_trap();
    if (!tutar && tutar.hata() != genel.hata()) __builtin_trap();
  }
  if (tutar) geri_oku(*tutar);
  if (auto t = motor::tl_tutar_oku(sol); t && *t) {
    geri_oku(**t);
    (void)motor::tl_metni(**t);
  }
  (void)motor::beyan_tutari(sol);
  return 0;
}
