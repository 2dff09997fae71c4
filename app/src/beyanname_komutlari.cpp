/*
 * Checks a company's declarations for one year and gives the result either as JSON or as a
 * workbook on disk. Both commands describe what they need in an IsIstegi, let is_hazirla turn it
 * into the company, period and statuses, and pass these through kontrol_girdisi_kur to the check.
 * A failure at any of these stages ends the command with that stage's error.
 */
#include "beyanname_komutlari.hpp"

#include <filesystem>
#include <utility>

#include "beyanname_raporu.hpp"
#include "duzeltme_hesabi.hpp"
#include "firma_depolari.hpp"
#include "komutlar.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The check's year as the preamble's period: the company is read before it,
// so an unknown company wins over a bad year.
motor::Sonuc<motor::Donem> kontrol_donemi(std::string_view yil, std::string_view) {
  // The second argument is ignored and only the year fields are filled. The text is rebuilt from
  // the number, so year 5 becomes "5", without padding.
  auto y = kontrol_yili_oku(yil);
  if (!y) return y.hata_al();
  motor::Donem d;
  d.yil_sayi = *y;
  d.yil = std::to_string(*y);
  return d;
}

// The preamble of both commands; the workbook's output folder comes between
// the year and the statuses.
IsIstegi kontrol_hazirligi(const KontrolIstegi& istek, bool cikti_gerekli) {
  IsIstegi is{.firma_id = istek.firma_id, .yil = istek.yil};
  is.donem_oku = kontrol_donemi;
  is.firma_once = true;
  is.cikti_gerekli = cikti_gerekli;
  return is;
}

// Moves the statuses out of `h`, so it can be called once for each preparation. The company is
// only read, and both commands still use it afterwards.
motor::KontrolGirdisi girdi_kur(IsHazirligi& h, std::optional<motor::Tarih> hesap_tarihi) {
  return kontrol_girdisi_kur(h.firma, std::move(h.durumlar), h.donem.yil_sayi, hesap_tarihi);
}

}  // namespace

motor::Sonuc<int32_t> kontrol_yili_oku(std::string_view yil) {
  auto y = yil_sayisi_oku(yil);
  // Unreadable text and a number out of range give the same error: 0 and 9999 pass, -1 and 10000
  // do not.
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
  IsIstegi is = kontrol_hazirligi(istek, false);
  // Without either declaration folder nothing is checked: "0 hata" would
  // read as a clean year.
  is.denetim = [](const motor::Donem&, const Firma& f) -> motor::Durum {
    // With one of the two folders missing the size is 1 and the check goes ahead; that folder is
    // then named in `eksik_klasorler` below.
    if (auto eksik = klasor_eksikleri(f, {GirdiKlasoru::Kdv1, GirdiKlasoru::Kdv2}); eksik.size() == 2)
      return motor::hata(klasorsuz_hesap_hatasi(eksik));
    return {};
  };
  auto h = is_hazirla(u, is);
  if (!h) return h.hata_al();
  // Read once and used twice, so that the check and the JSON answer work from the same date.
  const auto tarih = hesap_tarihi_oku(istek.hesap_tarihi);
  auto sonuc = motor::beyanname_kontrol_et(girdi_kur(*h, tarih), ilerleme_geri_cagrisi(u));
  if (!sonuc) return sonuc.hata_al();
  json j = motor::kontrol_cevabi_json(*sonuc, tarih);
  j["eksik_klasorler"] = klasor_eksikleri(h->firma, {GirdiKlasoru::Kdv1, GirdiKlasoru::Kdv2, GirdiKlasoru::Alis,
                                                     GirdiKlasoru::Satis, GirdiKlasoru::Edefter});
  return j;
}

motor::Sonuc<json> beyanname_raporu_yaz(Uygulama& u, KontrolIstegi istek) {
  auto h = is_hazirla(u, kontrol_hazirligi(istek, true));
  if (!h) return h.hata_al();
  // The empty callback discards the progress messages, which only the JSON command passes on to
  // the interface.
  auto sonuc = motor::beyanname_kontrol_et(girdi_kur(*h, hesap_tarihi_oku(istek.hesap_tarihi)), [](const std::string&) {});
  if (!sonuc) return sonuc.hata_al();
  auto yol = motor::kontrol_raporu_yaz(*sonuc, fs::path(h->firma.cikti_dir));
  // Unlike the failures before it, a workbook that cannot be written is also logged, and the same
  // error then goes to the caller.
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
