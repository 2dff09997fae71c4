#include "plan_komutlari.hpp"

#include <map>
#include <string>
#include <utility>

#include "firma_depolari.hpp"
#include "guncelleme.hpp"
#include "iade_plani.hpp"
#include "iade_talep_tablosu.hpp"
#include "komutlar.hpp"
#include "platform/calisma_klasoru.hpp"
#include "platform/metin.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs on the blocking worker with the guard held; the working folder is the
// run's own, so two plans at once never delete each other's files.
motor::Sonuc<json> plan_hazirla(Uygulama& u, const motor::IadeGirdisi& girdi, int32_t yil,
                                const motor::FaturaDurumlari& durumlar) {
  auto klasor = motor::CalismaKlasoru::olustur(kPlanKlasorOneki);
  if (!klasor) return motor::hata(klasor.hata());
  motor::AylikIade iadeler;
  for (unsigned ay = 1; ay <= 12; ++ay) {
    const std::string ay_metni = (ay < 10 ? "0" : "") + std::to_string(ay);
    motor::IadeGirdisi g = girdi;
    g.ay = ay_metni;
    g.cikti_klasoru = klasor->yol();
    g.sadece_secilen_donem = true;
    // No ignore list: it changes only the reconciliation, not the refund.
    auto s = motor::iade_pipeline_calistir(g, &durumlar, nullptr, [](const std::string&) {});
    if (s) {
      iadeler.emplace(ay_metni, s->iade);
    } else {
      ilerleme_gonder(u, "[İADE PLANI] " + girdi.yil + "/" + ay_metni + " hesaplanamadı: " + s.hata());
      iadeler.emplace(ay_metni, *motor::Ondalik::oku("0.00"));
    }
  }
  const std::vector<motor::DonemGrubu> gruplar = motor::donemleri_grupla(iadeler, yil);
  json aylar = json::array();
  for (const auto& [ay, tutar] : iadeler) aylar.push_back(json{{"ay", ay}, {"tutar", tutar.metin()}});
  json grup_dizisi = json::array();
  for (const motor::DonemGrubu& g : gruplar) grup_dizisi.push_back(json(motor::donem_grubu_json(g)));
  json metin = json::array();
  for (const std::string& s : motor::iade_plani_metni(yil, iadeler, gruplar)) metin.push_back(motor::utf8_onar(s));
  return json{{"yil", yil}, {"iadeler", std::move(aylar)}, {"gruplar", std::move(grup_dizisi)}, {"metin", std::move(metin)}};
}

motor::Sonuc<json> talep_tablosu_hazirla(Uygulama& u, const motor::IadeGirdisi& girdi, int64_t mukellef_sinifi,
                                         const motor::FaturaDurumlari& durumlar) {
  auto sonuc = motor::iade_talep_tablosu_hesapla(girdi, mukellef_sinifi, &durumlar, ilerleme_geri_cagrisi(u));
  if (!sonuc) return motor::hata(sonuc.hata());
  // Keys in byte order, as every command answers.
  json j = json(motor::iade_tablosu_json(*sonuc));
  j["dosyalar"] = dosya_listesi_json(sonuc->dosyalar);
  return j;
}

}  // namespace

motor::Sonuc<json> iade_plani(Uygulama& u, YilIstegi istek) {
  auto donem = donem_dogrula(istek.yil, "1");
  if (!donem) return motor::hata(donem.hata());
  auto firma = firma_oku(u, istek.firma_id);
  if (!firma) return motor::hata(firma.hata());
  auto durumlar = fatura_durumlari_oku(u, istek.firma_id);
  if (!durumlar) return motor::hata(durumlar.hata());
  // The output folder is never read: each month gets the working folder.
  const motor::IadeGirdisi girdi = iade_girdisi_kur(donem->yil, "01", *firma, fs::path());
  auto koruma = is_korumasi_al(u);
  if (!koruma) return motor::hata(koruma.hata());
  return plan_hazirla(u, girdi, donem->yil_sayi, *durumlar);
}

motor::Sonuc<json> iade_talep_tablosu_komutu(Uygulama& u, YilIstegi istek) {
  auto donem = donem_dogrula(istek.yil, "1");
  if (!donem) return motor::hata(donem.hata());
  auto firma = firma_oku(u, istek.firma_id);
  if (!firma) return motor::hata(firma.hata());
  if (!klasor_secili(firma->cikti_dir)) return motor::hata(kCiktiKlasoruYok);
  auto durumlar = fatura_durumlari_oku(u, istek.firma_id);
  if (!durumlar) return motor::hata(durumlar.hata());
  const motor::IadeGirdisi girdi = iade_girdisi_kur(donem->yil, "01", *firma, fs::path(firma->cikti_dir));
  // Two tables of one company's year would write the same lists and folder.
  auto kilit = DonemKilidi::al(firma->id + "|" + donem->yil + " tablo");
  if (!kilit) return motor::hata(kDonemSuruyor);
  auto koruma = is_korumasi_al(u);
  if (!koruma) return motor::hata(koruma.hata());
  u.gunluk("BILGI", "İade talep tablosu başladı: " + firma->id + " " + donem->yil);
  return talep_tablosu_hazirla(u, girdi, firma->mukellef_sinifi, *durumlar);
}

namespace {

komut::kayit<YilIstegi> yil_istegi() { return {"istek", "YilIstegi", yil_istegi_oku}; }
const komut::Kayit k1{"iade_plani", komut::Bicim::B, iade_plani, yil_istegi()};
const komut::Kayit k2{"iade_talep_tablosu_komutu", komut::Bicim::B, iade_talep_tablosu_komutu, yil_istegi()};

}  // namespace

}  // namespace orvanta
