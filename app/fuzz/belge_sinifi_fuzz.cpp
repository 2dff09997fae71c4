// libFuzzer target for the document classification and the invoice window's
// XML text. The input is a file's bytes: as a name for the period token, as
// an invoice text for its month, cut for the window, and as a file in the
// preview, which tells invoices and e-ledgers by their first bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "belgeler.hpp"
#include "fatura_komutlari.hpp"
#include "ortak.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  if (auto b = orvanta::donem_belirteci(girdi)) (void)orvanta::donem_etiketi(*b);
  (void)orvanta::fatura_ayi(girdi, 2025);
  (void)orvanta::xml_metnini_sinirla(std::string(girdi));
  static const orvanta::Firma firma = [] {
    orvanta::Firma f;
    f.vkn = "1234567890";
    return f;
  }();
  const std::vector<std::string> yollar = {motor_fuzz::dosyaya_yaz(girdi, "gelen/belge.xml").string()};
  (void)orvanta::belge_onizleme(firma, yollar);
  return 0;
}
