// libFuzzer target for .xls workbooks: the compound file (its streams) and
// the BIFF8 records, then the portal's table reader and the list's date and
// number cells on what the workbook holds.
#include <string>

#include "fatura_durum.hpp"
#include "gib_xls.hpp"
#include "ortak.hpp"
#include "platform/cfb.hpp"
#include "platform/xls_okuyucu.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  if (auto adlar = motor::cfb::akis_adlari(girdi))
    for (const std::string& ad : *adlar) (void)motor::cfb::akis_oku(girdi, ad);
  if (auto kitap = motor::xls_oku(girdi)) {
    for (const auto& sayfa : kitap->sayfalar)
      for (const auto& h : sayfa.hucreler) {
        (void)motor::liste_tarihi_ayristir(h.metin);
        (void)motor::isaretli_tamsayi_oku(h.metin);
      }
  }
  (void)motor::tablo_oku(motor_fuzz::dosyaya_yaz(girdi, "liste.xls"));
  return 0;
}
