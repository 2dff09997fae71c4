// libFuzzer target for a UBL-TR invoice: the refund reader (purchase and sale
// side), the invoice window's view, its XML source text and its template;
// and the quick check before a parse, which must never clear what the full
// checks refuse.
#include <string>
#include <vector>

#include "fatura_okuyucu.hpp"
#include "ortak.hpp"
#include "platform/json_metin.hpp"
#include "platform/xml.hpp"
#include "platform/xml_on_denetim.hpp"
#include "ubl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  if (motor::xml_ic::hizli_on_tarama_temiz(girdi) && motor::xml_ic::tam_on_denetim_nedeni(girdi)) __builtin_trap();
  static const std::vector<std::string> red = {"IPTAL", "İADE EDİLDİ"};
  (void)motor::ubl_fatura_oku_bellek(girdi, "fatura.xml", false, "", red);
  (void)motor::ubl_fatura_oku_bellek(girdi, "fatura.xml", true, "1234567890", red);

  const nlohmann::json gorunum = motor::fatura_oku(motor_fuzz::dosyaya_yaz(girdi, "fatura.xml"));
  (void)motor::fatura_vergilerini_oku(gorunum);
  (void)motor::json_kisa_yaz(gorunum);

  if (auto belge = motor::XmlBelge::ayristir(girdi)) {
    std::string kaynak;
    motor::xml_goster(kaynak, belge->kok(), 0, 1 << 20);
    (void)motor::gomulu_sablon(*belge);
  }
  return 0;
}
