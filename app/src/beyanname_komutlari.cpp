#include "beyanname_komutlari.hpp"

#include <filesystem>
#include <utility>

#include "beyanname_raporu.hpp"
#include "duzeltme_hesabi.hpp"
#include "firma_depolari.hpp"
#include "guncelleme.hpp"
#include "komutlar.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What both commands read before the check runs, in their order.
struct KontrolHazirligi {
  Firma firma;
  motor::KontrolGirdisi girdi;
  std::optional<motor::Tarih> hesap_tarihi;
};

// The company before the year, so an unknown company wins over a bad year;
// the workbook's output folder comes between the year and the statuses.
motor::Sonuc<KontrolHazirligi> hazirla(const Uygulama& u, const KontrolIstegi& istek, bool cikti_gerekli) {
  auto firma = firma_oku(u, istek.firma_id);
  if (!firma) return firma.hata_al();
  auto yil = kontrol_yili_oku(istek.yil);
  if (!yil) return yil.hata_al();
  if (cikti_gerekli && !klasor_secili(firma->cikti_dir)) return motor::hata(kCiktiKlasoruYok);
  auto durumlar = fatura_durumlari_oku(u, istek.firma_id);
  if (!durumlar) return durumlar.hata_al();
  const auto tarih = hesap_tarihi_oku(istek.hesap_tarihi);
  motor::KontrolGirdisi girdi = kontrol_girdisi_kur(*firma, std::move(*durumlar), *yil, tarih);
  return KontrolHazirligi{std::move(*firma), std::move(girdi), tarih};
}

}  // namespace

motor::Sonuc<int32_t> kontrol_yili_oku(std::string_view yil) {
  auto y = yil_sayisi_oku(yil);
  if (!y || *y < 0 || *y > 9999) return motor::hata("Geçersiz yıl");
  return *y;
}

std::optional<motor::Tarih> hesap_tarihi_oku(const std::optional<std::string>& metin) {
  if (!metin) return std::nullopt;
  return motor::tarih_oku("%Y-%m-%d", *metin);
}

motor::KontrolGirdisi kontrol_girdisi_kur(const Firma& f, motor::FaturaDurumlari durumlar, int32_t yil,
                                          std::optional<motor::Tarih> hesap_tarihi) {
  motor::KontrolGirdisi g;
  g.vkn = f.vkn;
  g.alis_dir = fs::path(f.alis_dir);
  g.satis_dir = fs::path(f.satis_dir);
  g.edefter_dir = fs::path(f.edefter_dir);
  g.pdf_dir = fs::path(f.pdf_dir);
  g.kdv1_dir = fs::path(f.kdv1_dir);
  g.fatura_durumlari = std::move(durumlar);
  g.mukellef_sinifi = motor::kontrol_sinifi(f.mukellef_sinifi);
  g.yil = yil;
  g.hesap_tarihi = hesap_tarihi;
  return g;
}

motor::Sonuc<json> beyanname_kontrol(Uygulama& u, KontrolIstegi istek) {
  auto h = hazirla(u, istek, false);
  if (!h) return h.hata_al();
  // Without either declaration folder nothing is checked: "0 hata" would
  // read as a clean year.
  if (auto eksik = klasor_eksikleri(h->firma, {GirdiKlasoru::Kdv1, GirdiKlasoru::Kdv2}); eksik.size() == 2)
    return motor::hata(klasorsuz_hesap_hatasi(eksik));
  auto koruma = is_korumasi_al(u);
  if (!koruma) return koruma.hata_al();
  auto sonuc = motor::beyanname_kontrol_et(h->girdi, ilerleme_geri_cagrisi(u));
  if (!sonuc) return sonuc.hata_al();
  json j = motor::kontrol_cevabi_json(*sonuc, h->hesap_tarihi);
  j["eksik_klasorler"] = klasor_eksikleri(h->firma, {GirdiKlasoru::Kdv1, GirdiKlasoru::Kdv2, GirdiKlasoru::Alis,
                                                     GirdiKlasoru::Satis, GirdiKlasoru::Edefter});
  return j;
}

motor::Sonuc<json> beyanname_raporu_yaz(Uygulama& u, KontrolIstegi istek) {
  auto h = hazirla(u, istek, true);
  if (!h) return h.hata_al();
  auto koruma = is_korumasi_al(u);
  if (!koruma) return koruma.hata_al();
  auto sonuc = motor::beyanname_kontrol_et(h->girdi, [](const std::string&) {});
  if (!sonuc) return sonuc.hata_al();
  auto yol = motor::kontrol_raporu_yaz(*sonuc, fs::path(h->firma.cikti_dir));
  if (!yol) {
    u.gunluk("UYARI", "Beyanname kontrol raporu yazılamadı: " + yol.hata());
    return yol.hata_al();
  }
  return dosya_listesi_json({*yol});
}

namespace {

komut::kayit<KontrolIstegi> kontrol_istegi() { return {"istek", "KontrolIstegi", kontrol_istegi_oku}; }
const komut::Kayit k1{"beyanname_kontrol", komut::Bicim::B, beyanname_kontrol, kontrol_istegi()};
const komut::Kayit k2{"beyanname_raporu_yaz", komut::Bicim::B, beyanname_raporu_yaz, kontrol_istegi()};

}  // namespace

}  // namespace orvanta
