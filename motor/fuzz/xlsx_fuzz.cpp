// libFuzzer target for .xlsx workbooks: the zip, the workbook and its
// relations, shared strings and sheets, the row-by-row sheet reader and the
// portal's table reader, whose rows must be those of the sheet read whole.
#include <cstdlib>

#include "fatura_durum.hpp"
#include "ortak.hpp"
#include "platform/xlsx_okuyucu.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  (void)motor::xlsx_oku(girdi);
  (void)motor::xlsx_oku(girdi, 1);
  size_t satir = 0;
  (void)motor::xlsx_satirlari_oku(girdi, [&](uint32_t, std::vector<motor::XlsOkunanHucre>&) { return ++satir < 1000; });
  const auto yol = motor_fuzz::dosyaya_yaz(girdi, "liste.xlsx");
  const auto akis = motor::tablo_oku(yol);
  const auto butun = motor::ic::butun_tablo_oku(yol);
  if (akis.ok() != butun.ok()) std::abort();
  if (akis.ok() ? *akis != *butun : akis.hata() != butun.hata()) std::abort();
  return 0;
}
