// motor_arac iade: the refund run of one company's period, as the refund
// command runs it, from a company record file.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "fatura_durum.hpp"
#include "iade_pipeline.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "yok_say.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

int iade(const arac::Argumanlar& a) {
  if (a.size() != 4) return arac::kullanim_hatasi("iade");
  const fs::path firma_dosyasi(a[0]);
  auto kayit = arac::firma_kaydi_oku(firma_dosyasi, yol_metni(firma_dosyasi));
  if (!kayit) return arac::hata(kayit.hata());
  const IadeGirdisi girdi = arac::iade_girdisi(*kayit, a[1], a[2], fs::path(a[3]));
  // The company's stores lie beside its record, as in the data folder.
  const fs::path kok = firma_dosyasi.parent_path();
  auto durumlar = fatura_durumlari_ac(kok / kFaturaDurumlariDosyasi);
  if (!durumlar) return arac::hata(durumlar.hata());
  YokSayListesi yok = yok_say_yukle(kok / kYokSayDosyasi);
  IlerlemeBildir bildir = [](const std::string& satir) { std::cerr << utf8_onar(satir) << std::endl; };
  auto sonuc = iade_pipeline_calistir(girdi, &*durumlar, &yok, bildir);
  if (!sonuc) return arac::hata(sonuc.hata());
  std::cout << json_guzel_yaz(iade_sonucu_json(*sonuc)) << '\n';
  return 0;
}

const arac::AracKaydi kIade{"iade", "FIRMA.json YYYY MM CIKTI_KLASORU", iade};

}  // namespace
