// libFuzzer target for an e-ledger journal: the account-191 reader (with and
// without the company's number), the journal's taxpayer and part, and the
// ledger search (entries of the period and the search by invoice number).
#include <chrono>
#include <string>

#include "defter_arama.hpp"
#include "edefter.hpp"
#include "ortak.hpp"
#include "platform/json_metin.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  const std::string klasor = (motor_fuzz::is_klasoru() / "defter").string();
  motor_fuzz::dosyaya_yaz(girdi, "defter/03/firma-202503-Y-000001.xml");

  (void)motor::defter_191_oku(klasor, "2025", "3");
  // The taxpayer's number, and the reading that leaves another's journal out.
  (void)motor::yevmiye_vkn(klasor + "/03/firma-202503-Y-000001.xml");
  // The journal beside its second download, outside the folders read above.
  motor_fuzz::dosyaya_yaz(girdi, "kopya/firma-202503-Y-000001 (1).xml");
  (void)motor::edefter_ic::tekrarlanan_parcalar(
      {klasor + "/03/firma-202503-Y-000001.xml",
       (motor_fuzz::is_klasoru() / "kopya" / "firma-202503-Y-000001 (1).xml").string()});
  (void)motor::defter_191_oku(klasor, "2025", "3", "1234567890");
  (void)motor::donem_maddelerini_oku(klasor, "2025", "03");
  using namespace std::chrono;
  auto sonuc = motor::yevmiye_ara(klasor, "ABC2025000000001", year_month_day{year{2025}, month{3}, day{15}});
  (void)motor::json_kisa_yaz(motor::defter_arama_json(sonuc));
  (void)motor::yevmiye_ara(klasor, "", std::nullopt, 2025);
  return 0;
}
