// libFuzzer target for the texts of declarations and accrual slips: the
// declaration reader on pages (a form feed starts a page), its period, approval
// and annex patterns, the slip's period and month names, and the whole slip
// reader on a PDF that prints the input's lines.
#include <cstdio>
#include <string>
#include <vector>

#include "beyanname.hpp"
#include "../tests/pdf_yardimci.hpp"
#include "ortak.hpp"
#include "tahakkuk.hpp"

namespace {

// A one-page PDF showing each line of the text with Helvetica.
std::string yazi_pdf(std::string_view metin) {
  std::string icerik = "BT /F1 9 Tf 11 TL 20 800 Td\n";
  size_t bas = 0;
  while (bas <= metin.size()) {
    size_t son = metin.find('\n', bas);
    if (son == std::string_view::npos) son = metin.size();
    icerik += '(';
    for (char c : metin.substr(bas, son - bas)) {
      if (c == '(' || c == ')' || c == '\\') icerik += '\\';
      if (c == '\r') continue;
      icerik += c;
    }
    icerik += ") Tj T*\n";
    bas = son + 1;
  }
  icerik += "ET";
  using namespace pdf_yardimci;
  return pdf_metni({duz("<< /Type /Catalog /Pages 2 0 R >>"), duz("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                    duz("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font "
                        "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
                        ">> >> >>"),
                    akis("", icerik)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  std::vector<std::string> sayfalar;
  for (size_t bas = 0;;) {
    size_t son = girdi.find('\f', bas);
    sayfalar.emplace_back(girdi.substr(bas, son == std::string_view::npos ? son : son - bas));
    if (son == std::string_view::npos) break;
    bas = son + 1;
  }
  (void)motor::beyanname_ayristir("beyanname.pdf", sayfalar);
  (void)motor::kdv1_ayristir("beyanname.pdf", girdi, sayfalar.size());
  motor::Beyanname b;
  motor::donem_onay_duzeltme_oku(b, girdi);
  (void)motor::tevkifat_satirlari_oku(girdi, motor::TevkifatSutunlari::KDV1);
  (void)motor::tevkifat_satirlari_oku(girdi, motor::TevkifatSutunlari::KDV2);

  const std::string_view ilk_satir = girdi.substr(0, std::min(girdi.find('\n'), girdi.size()));
  (void)motor::tahakkuk_donemi(girdi, ilk_satir);
  (void)motor::metinden_donem(ilk_satir);
  (void)motor::ay_numarasi(ilk_satir);

  if (boyut <= 4096) {
    motor_fuzz::dosyaya_yaz(yazi_pdf(girdi), "fisler/fis.pdf");
    (void)motor::tahakkuk_fislerini_oku((motor_fuzz::is_klasoru() / "fisler").string(), "", "",
                                        std::make_pair(std::string("2025"), std::string("3")));
  }
  return 0;
}
