// libFuzzer target for the JSON files of the data folder: the strict reader,
// the store readers (a file and its backup) and the writers on what reads.
#include "fatura_durum.hpp"
#include "karsit_inceleme.hpp"
#include "ortak.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "yok_say.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  if (auto j = motor::dosya_metni_ayristir(girdi)) {
    // What the program writes must read back as the same value.
    auto kisa = motor::json_ayristir(motor::json_kisa_yaz(*j));
    auto guzel = motor::json_ayristir(motor::json_guzel_yaz(*j));
    if (!kisa || !guzel || *kisa != *guzel) __builtin_trap();
  }
  (void)motor::json_ayristir(girdi);

  // The same bytes as a store file, then as the backup of a damaged one.
  const auto yol = motor_fuzz::dosyaya_yaz(girdi, "veri/depo.json");
  (void)motor::json_yedekli_yukle(yol);
  (void)motor::fatura_durumlari_yukle(yol);
  (void)motor::yok_say_yukle(yol);
  (void)motor::kit_ayarlari_yukle(yol);
  motor_fuzz::dosyaya_yaz("{", "veri/depo.json");
  motor_fuzz::dosyaya_yaz(girdi, "veri/depo.json.bak");
  (void)motor::json_yedekli_yukle(yol);
  (void)motor::fatura_durumlari_yukle(yol);
  return 0;
}
