#include "plan_komutlari.hpp"

#include <map>
#include <string>
#include <utility>

#include "beyanname_kontrol.hpp"
#include "firma_depolari.hpp"
#include "iade_plani.hpp"
#include "iade_talep_tablosu.hpp"
#include "komutlar.hpp"
#include "utils.hpp"
#include "platform/metin.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A month's minimum claim as the engine's dated table gives it, so the
// screen keeps no copy of the rule.
std::string asgari_metni(int32_t yil, std::string_view ay) { return motor::aylik_asgari_tutar(yil, ay).metin(); }

// Runs on the blocking worker with the guard held. Only the figures are
// computed, so nothing is written anywhere; each month tells the screen it
// is done. The company's files are read once for the twelve months. Each
// month's amount is the claim its refund run makes ("kdv1" false: no KDV-1
// reached it, and the amount is its withheld VAT, uncapped).
motor::Sonuc<json> plan_hazirla(Uygulama& u, const motor::IadeGirdisi& girdi, int32_t yil,
                                const motor::FaturaDurumlari& durumlar) {
  const motor::YillikIadePlani plan =
      motor::yillik_iade_plani(girdi, yil, &durumlar, [&](unsigned ay, const std::optional<std::string>& hata) {
        const std::string ay_metni = (ay < 10 ? "0" : "") + std::to_string(ay);
        if (hata)
          ilerleme_gonder(u, "[İADE PLANI] " + girdi.yil + "/" + ay_metni + " hesaplanamadı: " + *hata);
        else
          ilerleme_gonder(u, std::string(motor::ay_adlari[ay]) + " " + girdi.yil + " hesaplandı (" +
                                 std::to_string(ay) + "/12)");
      });
  json aylar = json::array();
  for (const motor::PlanAyi& a : plan.aylar)
    aylar.push_back(json{{"ay", a.ay},
                         {"tutar", a.tutar.metin()},
                         {"tevkifat", a.tevkifat.metin()},
                         {"kdv1", a.kdv1},
                         {"asgari", asgari_metni(yil, a.ay)}});
  json grup_dizisi = json::array();
  for (const motor::DonemGrubu& g : plan.gruplar) grup_dizisi.push_back(json(motor::donem_grubu_json(g)));
  json metin = json::array();
  for (const std::string& s : plan.metin) metin.push_back(motor::utf8_onar(s));
  return json{{"yil", yil}, {"iadeler", std::move(aylar)}, {"gruplar", std::move(grup_dizisi)}, {"metin", std::move(metin)}};
}

motor::Sonuc<json> talep_tablosu_hazirla(Uygulama& u, const motor::IadeGirdisi& girdi, int64_t mukellef_sinifi,
                                         const motor::FaturaDurumlari& durumlar,
                                         std::vector<std::string> eksik_klasorler) {
  auto sonuc = motor::iade_talep_tablosu_hesapla(girdi, mukellef_sinifi, &durumlar, ilerleme_geri_cagrisi(u));
  if (!sonuc) return motor::hata(sonuc.hata());
  // Keys in byte order, as every command answers.
  json j = json(motor::iade_tablosu_json(*sonuc));
  j["dosyalar"] = dosya_listesi_json(sonuc->dosyalar);
  j["eksik_klasorler"] = std::move(eksik_klasorler);
  for (json& r : j["satirlar"]) {
    const std::string donem = r["donem"].get<std::string>();
    r["asgari"] = asgari_metni(sonuc->yil, donem.substr(5, 2));
  }
  return j;
}

}  // namespace

motor::Sonuc<json> iade_plani(Uygulama& u, YilIstegi istek) {
  IsIstegi is{.firma_id = istek.firma_id, .yil = istek.yil};
  is.denetim = [](const motor::Donem& d, const Firma& f) -> motor::Durum {
    // The refund of a month is the withheld VAT of its sales: without their
    // folder every month would read "İade yok".
    if (auto eksik = klasor_eksikleri(f, {GirdiKlasoru::Satis}); !eksik.empty())
      return motor::hata(klasorsuz_hesap_hatasi(eksik));
    // One refusal instead of twelve failed months.
    const motor::IadeGirdisi girdi = iade_girdisi_kur(d.yil, "01", f, fs::path());
    if (!motor::tl_tutar_oku(girdi.mahsup_tutari)) return motor::hata(motor::mahsup_tutari_hatasi(girdi.mahsup_tutari));
    return {};
  };
  auto h = is_hazirla(u, is);
  if (!h) return h.hata_al();
  // The output folder is never read: only the figures are computed.
  const motor::IadeGirdisi girdi = iade_girdisi_kur(h->donem.yil, "01", h->firma, fs::path());
  return plan_hazirla(u, girdi, h->donem.yil_sayi, h->durumlar);
}

motor::Sonuc<json> iade_talep_tablosu_komutu(Uygulama& u, YilIstegi istek) {
  IsIstegi is{.firma_id = istek.firma_id, .yil = istek.yil};
  is.cikti_gerekli = true;
  // Two tables of one company's year would write the same lists and folder.
  is.kilit = [](const motor::Donem& d) { return d.yil + " tablo"; };
  auto h = is_hazirla(u, is);
  if (!h) return h.hata_al();
  const motor::IadeGirdisi girdi = iade_girdisi_kur(h->donem.yil, "01", h->firma, fs::path(h->firma.cikti_dir));
  u.gunluk("BILGI", "İade talep tablosu başladı: " + h->firma.id + " " + h->donem.yil);
  // The chain needs only the KDV-1s, so a missing folder is named beside
  // the figures instead of refusing them.
  return talep_tablosu_hazirla(u, girdi, h->firma.mukellef_sinifi, h->durumlar,
                               klasor_eksikleri(h->firma, {GirdiKlasoru::Satis, GirdiKlasoru::Alis, GirdiKlasoru::Edefter,
                                                           GirdiKlasoru::Kdv2, GirdiKlasoru::Kdv1}));
}

namespace {

komut::kayit<YilIstegi> yil_istegi() { return {"istek", "YilIstegi", yil_istegi_oku}; }
const komut::Kayit k1{"iade_plani", komut::Bicim::B, iade_plani, yil_istegi()};
const komut::Kayit k2{"iade_talep_tablosu_komutu", komut::Bicim::B, iade_talep_tablosu_komutu, yil_istegi()};

}  // namespace

}  // namespace orvanta
