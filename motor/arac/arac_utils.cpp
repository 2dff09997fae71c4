// Subcommands for the text, amount and date helpers.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace {

using arac::Argumanlar;

// Reads the argument with the same ondalik_oku that the ondalik-oku subcommand exposes, then
// formats the value with tl_metni. A text that cannot be read ends with exit code 1.
const arac::AracKaydi tl_metni_k{"tl-metni", "TUTAR", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("tl-metni");
  auto d = motor::ondalik_oku(a[0]);
  if (!d.ok()) return arac::hata(d.hata());
  std::cout << motor::tl_metni(*d) << '\n';
  return 0;
}};

// Differs from ondalik-oku only in the reader it calls, so running both on one text shows where
// the two readers disagree.
const arac::AracKaydi tutar_oku_k{"tutar-oku", "METIN", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("tutar-oku");
  auto d = motor::tutar_oku(a[0]);
  if (!d.ok()) return arac::hata(d.hata());
  std::cout << d->metin() << '\n';
  return 0;
}};

const arac::AracKaydi ondalik_oku_k{"ondalik-oku", "METIN", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("ondalik-oku");
  auto d = motor::ondalik_oku(a[0]);
  if (!d.ok()) return arac::hata(d.hata());
  std::cout << d->metin() << '\n';
  return 0;
}};

const arac::AracKaydi tl_tutar_oku_k{"tl-tutar-oku", "METIN", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("tl-tutar-oku");
  auto d = motor::tl_tutar_oku(a[0]);
  // There are two levels here: a failed result is an error with exit code 1, while a successful
  // result may still hold no amount.
  if (!d.ok()) return arac::hata(d.hata());
  // No amount prints an empty line, so scripts can tell it from 0.
  std::cout << (d->has_value() ? (*d)->metin() : "") << '\n';
  return 0;
}};

// fatura_no_anahtari returns plain text with no error to test, so the only error handled here is a
// wrong argument count.
const arac::AracKaydi anahtar_k{"anahtar", "NUMARA", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("anahtar");
  std::cout << motor::fatura_no_anahtari(a[0]) << '\n';
  return 0;
}};

const arac::AracKaydi buyuk_harf_k{"buyuk-harf", "METIN", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("buyuk-harf");
  std::cout << motor::tr_buyuk_harf(a[0]) << '\n';
  return 0;
}};

const arac::AracKaydi sadelestir_k{"sadelestir", "METIN UZUNLUK", [](const Argumanlar& a) {
  if (a.size() != 2) return arac::kullanim_hatasi("sadelestir");
  std::size_t n = 0;
  for (char c : a[1]) {
    // The bound is tested before the multiplication, so n never gets past 1,000,000,009 and cannot
    // overflow even in 32 bits. "1000000000" still passes, because n is exactly 100,000,000 before
    // its last digit; one more digit is refused. A sign or a space fails the digit test.
    if (c < '0' || c > '9' || n > 100000000) return arac::hata("Geçersiz uzunluk: " + a[1]);
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  // An empty text never enters the loop and would otherwise count as length 0, which is accepted
  // when written as "0".
  if (a[1].empty()) return arac::hata("Geçersiz uzunluk: " + a[1]);
  std::cout << motor::metni_sadelestir(a[0], n) << '\n';
  return 0;
}};

const arac::AracKaydi fatura_no_bol_k{"fatura-no-bol", "NUMARA [BELGE_KODU=01]", [](const Argumanlar& a) {
  if (a.empty() || a.size() > 2) return arac::kullanim_hatasi("fatura-no-bol");
  // The document code falls back to "01" only when the second argument is missing; an empty one is
  // passed on as given.
  auto p = motor::fatura_no_bol(a[0], a.size() == 2 ? a[1] : "01");
  // ordered_json prints "seri" before "sira_no" as inserted. Both parts go through utf8_onar
  // because dump throws on invalid UTF-8 and the argument may hold any bytes.
  nlohmann::ordered_json j{{"seri", motor::utf8_onar(p.seri)}, {"sira_no", motor::utf8_onar(p.sira_no)}};
  std::cout << j.dump() << '\n';
  return 0;
}};

const arac::AracKaydi gib_tarihi_k{"gib-tarihi", "TARIH", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("gib-tarihi");
  std::cout << motor::gib_tarihi(a[0]) << '\n';
  return 0;
}};

}  // namespace
