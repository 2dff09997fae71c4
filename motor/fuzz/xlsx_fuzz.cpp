// libFuzzer target for .xlsx workbooks: the zip, the workbook and its
// relations, shared strings and sheets, and the portal's table reader.
#include "fatura_durum.hpp"
#include "ortak.hpp"
#include "platform/xlsx_okuyucu.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  (void)motor::xlsx_oku(girdi);
  (void)motor::xlsx_oku(girdi, 1);
  (void)motor::tablo_oku(motor_fuzz::dosyaya_yaz(girdi, "liste.xlsx"));
  return 0;
}
