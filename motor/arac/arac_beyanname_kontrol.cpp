// motor_arac beyanname-kontrol: the declaration check of one company's year,
// from a company record file, as the declaration-check command answers it:
// the findings of every month and the correction chain.
#include <charconv>
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "beyanname_kontrol.hpp"
#include "duzeltme_hesabi.hpp"
#include "fatura_durum.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

// A signed 32-bit decimal year: an optional sign and digits, nothing else.
std::optional<int32_t> yil_oku(const std::string& metin) {
  std::string_view s = metin;
  // `std::from_chars` accepts a leading minus but no plus, so the plus is removed by hand.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+' || (s.front() == '-' && s.size() == 1)) return std::nullopt;
  int32_t yil = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), yil);
  // Two separate checks: `ec` catches a number beyond 32 bits, such as 2147483648, and `p` catches
  // trailing text, as in "2024a", where parsing stops at the "a".
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return yil;
}

// The options are checked before any file is opened, then the company record is read, and only
// then is the year judged. With a bad record and a bad year, the record's error is therefore the
// one reported.
int beyanname_kontrol(const arac::Argumanlar& a) {
  if (a.size() < 2) return arac::kullanim_hatasi("beyanname-kontrol");
  const fs::path firma_dosyasi(a[0]);
  std::optional<Tarih> hesap_tarihi;
  std::optional<fs::path> durum_dosyasi;
  // Options come in name and value pairs from the third argument on, hence the step of two. A name
  // without a value is a usage error, and a repeated option keeps its last value.
  for (std::size_t i = 2; i < a.size(); i += 2) {
    if (i + 1 >= a.size()) return arac::kullanim_hatasi("beyanname-kontrol");
    if (a[i] == "--hesap-tarihi") {
      hesap_tarihi = tarih_oku("%Y-%m-%d", a[i + 1]);
      if (!hesap_tarihi) return arac::hata("Geçersiz tarih: " + a[i + 1] + " (YYYY-AA-GG bekleniyor)");
    } else if (a[i] == "--durumlar") {
      durum_dosyasi = fs::path(a[i + 1]);
    } else {
      return arac::kullanim_hatasi("beyanname-kontrol");
    }
  }
  auto kayit = arac::firma_kaydi_oku(firma_dosyasi, yol_metni(firma_dosyasi));
  if (!kayit) return arac::hata(kayit.hata());
  const std::optional<int32_t> yil = yil_oku(a[1]);
  if (!yil) return arac::hata("Geçersiz yıl");

  const nlohmann::json& j = kayit->j;
  KontrolGirdisi g;
  g.vkn = arac::metin_alani(j, "vkn");
  g.alis_dir = arac::klasor_alani(j, "alis_dir", kayit->kok);
  g.satis_dir = arac::klasor_alani(j, "satis_dir", kayit->kok);
  g.edefter_dir = arac::klasor_alani(j, "edefter_dir", kayit->kok);
  g.pdf_dir = arac::klasor_alani(j, "pdf_dir", kayit->kok);
  g.kdv1_dir = arac::klasor_alani(j, "kdv1_dir", kayit->kok);
  auto sinif = j.find("mukellef_sinifi");
  // A class that is missing or not stored as a JSON integer counts as 1; the text "2" in the
  // record therefore also gives 1.
  g.mukellef_sinifi = kontrol_sinifi(sinif != j.end() && sinif->is_number_integer() ? sinif->get<int64_t>() : 1);
  g.yil = *yil;
  g.hesap_tarihi = hesap_tarihi;
  // The company's stores lie beside its record, as in the data folder.
  auto durumlar = fatura_durumlari_ac(durum_dosyasi ? *durum_dosyasi : kayit->kok / kFaturaDurumlariDosyasi);
  if (!durumlar) return arac::hata(durumlar.hata());
  g.fatura_durumlari = std::move(*durumlar);

  // Progress goes to stderr so that stdout holds nothing but the JSON answer. `std::endl` flushes
  // after each line, which lets the progress show while the check is still running.
  IlerlemeBildir bildir = [](const std::string& satir) { std::cerr << utf8_onar(satir) << std::endl; };
  auto sonuc = beyanname_kontrol_et(g, bildir);
  if (!sonuc) return arac::hata(sonuc.hata());
  // The calculation date is passed here as well as in `g`, so the answer is built with the same
  // date as the check.
  std::cout << json_guzel_yaz(kontrol_cevabi_json(*sonuc, hesap_tarihi)) << '\n';
  return 0;
}

const arac::AracKaydi kBeyannameKontrol{
    "beyanname-kontrol", "FIRMA.json YYYY [--hesap-tarihi YYYY-AA-GG] [--durumlar DURUMLAR.json]", beyanname_kontrol};

}  // namespace
