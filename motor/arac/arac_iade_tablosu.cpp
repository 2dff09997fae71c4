// motor_arac iade-tablosu: the refund request table of one company's year,
// from a company record file; the progress lines on stderr as they come.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "fatura_durum.hpp"
#include "iade_talep_tablosu.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

int iade_tablosu(const arac::Argumanlar& a) {
  if (a.size() != 3) return arac::kullanim_hatasi("iade-tablosu");
  const fs::path firma_dosyasi(a[0]);
  auto kayit = arac::firma_kaydi_oku(firma_dosyasi, yol_metni(firma_dosyasi));
  if (!kayit) return arac::hata(kayit.hata());
  // The table sets each month itself.
  const IadeGirdisi g = arac::iade_girdisi(*kayit, a[1], "", fs::path(a[2]));
  const nlohmann::json& j = kayit->j;
  const fs::path& kok = kayit->kok;
  auto sinif = j.find("mukellef_sinifi");
  const int64_t mukellef_sinifi = sinif != j.end() && sinif->is_number_integer() ? sinif->get<int64_t>() : 1;

  // The company's stores lie beside its record, as in the data folder.
  auto durumlar = fatura_durumlari_ac(kok / kFaturaDurumlariDosyasi);
  if (!durumlar) return arac::hata(durumlar.hata());
  IlerlemeBildir bildir = [](const std::string& satir) { std::cerr << utf8_onar(satir) << std::endl; };
  auto sonuc = iade_talep_tablosu_hesapla(g, mukellef_sinifi, &*durumlar, bildir);
  if (!sonuc) return arac::hata(sonuc.hata());
  std::cout << json_guzel_yaz(iade_tablosu_json(*sonuc)) << '\n';
  return 0;
}

const arac::AracKaydi kIadeTablosu{"iade-tablosu", "FIRMA.json YYYY CIKTI_KLASORU", iade_tablosu};

}  // namespace
