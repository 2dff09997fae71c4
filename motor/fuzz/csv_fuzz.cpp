// libFuzzer target for CSV and text decoding: the portal's CSV table (its
// encoding and separator guessed), the CSV records, every decoder, Base64.
#include "fatura_durum.hpp"
#include "ortak.hpp"
#include "platform/csv.hpp"
#include "platform/kod_cozme.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  (void)motor::tablo_oku(motor_fuzz::dosyaya_yaz(girdi, "liste.csv"));
  (void)motor::csv_oku(girdi, ';');
  (void)motor::csv_coz(girdi, ',');
  (void)motor::utf8_dogrula(girdi);
  const std::string onarilmis = motor::utf8_kayipli(girdi);
  if (!motor::utf8_gecerli(onarilmis)) __builtin_trap();
  (void)motor::bomlari_at(girdi);
  if (auto bom = motor::bom_bul(girdi)) (void)motor::kod_coz(girdi.substr(bom->uzunluk), bom->kodlama);
  (void)motor::utf16le_coz(girdi);
  (void)motor::utf16be_coz(girdi);
  if (!motor::utf8_gecerli(motor::windows1254_coz(girdi))) __builtin_trap();
  if (!motor::utf8_gecerli(motor::latin1_coz(girdi))) __builtin_trap();
  // The first line names an encoding, as a file's declaration does.
  const size_t satir = girdi.find('\n');
  if (satir != std::string_view::npos) (void)motor::kod_coz(girdi.substr(satir + 1), girdi.substr(0, satir));
  if (auto b = motor::base64_coz(girdi)) {
    auto geri = motor::base64_coz(motor::base64_yaz(*b));
    if (!geri || *geri != *b) __builtin_trap();
  }
  return 0;
}
