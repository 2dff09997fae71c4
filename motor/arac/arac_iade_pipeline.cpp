// motor_arac iade: the refund run of one company's period, as the refund
// command runs it, from a company record file.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "config.hpp"
#include "fatura_durum.hpp"
#include "iade_pipeline.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "yok_say.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

using arac::klasor_alani;
using arac::metin_alani;

bool bayrak_alani(const nlohmann::json& j, const char* ad, bool varsayilan) {
  auto it = j.find(ad);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : varsayilan;
}

Sonuc<IadeGirdisi> girdi_oku(const fs::path& firma_dosyasi, const std::string& yil, const std::string& ay,
                             const fs::path& cikti) {
  auto kayit = arac::firma_kaydi_oku(firma_dosyasi, yol_metni(firma_dosyasi));
  if (!kayit) return kayit.hata_al();
  const nlohmann::json& j = kayit->j;
  const fs::path& kok = kayit->kok;
  IadeGirdisi g;
  g.yil = yil;
  g.ay = ay;
  g.vkn = metin_alani(j, "vkn");
  g.unvan = metin_alani(j, "unvan");
  g.vergi_dairesi = metin_alani(j, "vergi_dairesi");
  g.iade_turu = metin_alani(j, "iade_turu", "MAHSUBEN VE NAKDEN");
  g.tevkifat_metni = metin_alani(j, "tevkifat_metni", std::string(kTumTevkifatKodlariMetni));
  g.alis_dir = klasor_alani(j, "alis_dir", kok);
  g.satis_dir = klasor_alani(j, "satis_dir", kok);
  g.edefter_dir = klasor_alani(j, "edefter_dir", kok);
  g.pdf_dir = klasor_alani(j, "pdf_dir", kok);
  g.kdv1_dir = klasor_alani(j, "kdv1_dir", kok);
  g.cikti_klasoru = cikti;
  g.red_kelimeler_str = metin_alani(j, "red_kelimeler_str");
  g.riskli_vkn_str = metin_alani(j, "riskli_vkn_str");
  // The offset only means something when the refund is split.
  if (g.iade_turu == "MAHSUBEN VE NAKDEN") g.mahsup_tutari = metin_alani(j, "mahsup_tutari");
  g.sadece_secilen_donem = true;
  g.edefter_kurali = bayrak_alani(j, "edefter_kurali", true);
  g.tam_tasdik = bayrak_alani(j, "tam_tasdik", false);
  return g;
}

int iade(const arac::Argumanlar& a) {
  if (a.size() != 4) return arac::kullanim_hatasi("iade");
  const fs::path firma_dosyasi(a[0]);
  auto girdi = girdi_oku(firma_dosyasi, a[1], a[2], fs::path(a[3]));
  if (!girdi) return arac::hata(girdi.hata());
  // The company's stores lie beside its record, as in the data folder.
  const fs::path kok = firma_dosyasi.parent_path();
  auto durumlar = fatura_durumlari_ac(kok / kFaturaDurumlariDosyasi);
  if (!durumlar) return arac::hata(durumlar.hata());
  YokSayListesi yok = yok_say_yukle(kok / kYokSayDosyasi);
  IlerlemeBildir bildir = [](const std::string& satir) { std::cerr << utf8_onar(satir) << std::endl; };
  auto sonuc = iade_pipeline_calistir(*girdi, &*durumlar, &yok, bildir);
  if (!sonuc) return arac::hata(sonuc.hata());
  std::cout << json_guzel_yaz(iade_sonucu_json(*sonuc)) << '\n';
  return 0;
}

const arac::AracKaydi kIade{"iade", "FIRMA.json YYYY MM CIKTI_KLASORU", iade};

}  // namespace
