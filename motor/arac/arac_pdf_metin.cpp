// pdf-metni: the text of a PDF file as the declaration readers see it.
#include <iostream>

#include "arac.hpp"
#include "pdf_metin.hpp"

namespace {

int pdf_metni_yaz(const arac::Argumanlar& a, const char* ad) {
  if (a.size() != 1) return arac::kullanim_hatasi(ad);
  auto metin = motor::pdf_metni(a[0]);
  if (!metin) return arac::hata(metin.hata());
  std::cout << *metin;  // exactly as the readers get it, no line feed added
  return 0;
}

const arac::AracKaydi pdf_metni_k{"pdf-metni", "DOSYA.pdf",
                            [](const arac::Argumanlar& a) { return pdf_metni_yaz(a, "pdf-metni"); }};
const arac::AracKaydi kisa{"pdf-metin", "DOSYA.pdf",
                           [](const arac::Argumanlar& a) { return pdf_metni_yaz(a, "pdf-metin"); }};

}  // namespace
