// The shell's small commands: today's date, opening folders and company files
// with the system, saving the screens' lists, and money text for the interface.
#include "komutlar_kabuk.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "komutlar.hpp"
#include "config.hpp"
#include "firma.hpp"
#include "platform/dosya_yaz.hpp"
#include "platform/metin.hpp"
#include "platform/ondalik.hpp"
#include "platform/ortam.hpp"
#include "utils.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kKlasorYok = "Klasör bulunamadı. Önce klasörü oluşturun ya da seçin.";
const char* kTurAcilamaz = "Bu dosya türü açılamaz.";
const char* kAciciYok = "Sistem açıcısı kullanılamıyor.";

// Handed to the desktop's default program only when it is a document: on Linux
// any file can be made executable whatever its name, so names alone are not
// enough and the blocked-extension list of other systems does not apply. No
// web pages: a page from a company folder would run in the browser from file://.
// The e-ledger folder keeps its style sheets (.xsl, .xslt) beside the journals.
const char* const kBelgeUzantilari[] = {"xml", "zip", "pdf", "xls", "xlsx", "xlsm", "ods", "csv", "txt", "rtf",
                                        "json", "jpg", "jpeg", "png", "webp", "gif", "bmp", "xsl", "xslt"};

bool icinde(const fs::path& kok, const fs::path& p) {
  auto [a, b] = std::mismatch(kok.begin(), kok.end(), p.begin(), p.end());
  return a == kok.end();
}

// The text after the last "." of the name; a name whose only "." is its first
// character has none.
std::string uzanti(const fs::path& p) {
  std::string ad = p.filename().string();
  size_t nokta = ad.rfind('.');
  if (nokta == std::string::npos || nokta == 0) return {};
  return motor::kucuk_harf(motor::utf8_onar(ad.substr(nokta + 1)));
}

json bugun(Uygulama& u) {
  std::time_t t = std::chrono::system_clock::to_time_t(u.simdi());
  std::tm yerel{};
  ::localtime_r(&t, &yerel);
  char iso[16];
  std::strftime(iso, sizeof iso, "%Y-%m-%d", &yerel);
  return json{{"ay", yerel.tm_mon + 1}, {"iso", iso}, {"yil", yerel.tm_year + 1900}};
}

motor::Sonuc<json> bugun_komutu(Uygulama& u) { return bugun(u); }

motor::Durum klasor_ac(Uygulama& u, std::string yol) {
  std::error_code ec;
  if (yol.empty() || !fs::is_directory(yol, ec)) return motor::hata(kKlasorYok);
  fs::path kanonik = fs::canonical(yol, ec);
  if (ec) return motor::hata(kKlasorYok);
  if (!u.acici()) return motor::hata(kAciciYok);
  return u.acici()->ac(kanonik.string());
}

// The plain decimal form ("-1234.5"), else scientific notation ("1.5e3");
// nothing is trimmed, and digit groups ("1_000") are no number.
std::optional<motor::Ondalik> tutar_metni_oku(const std::string& metin) {
  if (auto d = motor::Ondalik::oku(metin)) return *d;
  if (metin.find_first_of("eE") != std::string::npos)
    if (auto d = motor::Ondalik::bilimsel_oku(metin)) return *d;
  return std::nullopt;
}

// Text that is no number comes back as it went in: the interface shows it.
motor::Sonuc<json> tutar_yaz(Uygulama&, std::string deger) {
  if (auto d = tutar_metni_oku(deger)) return json(motor::tl_metni(*d));
  return json(std::move(deger));
}

// Whether the refund run would read the text as an amount (blank included).
motor::Sonuc<json> tutar_gecerli_mi(Uygulama&, std::string metin) { return json(motor::tl_tutar_oku(metin).ok()); }

motor::Sonuc<json> tevkifat_secenekleri(Uygulama&) { return json(motor::tevkifat_secenekleri_olustur()); }

motor::Durum yol_ac(Uygulama& u, std::string firma_id, std::string yol, bool klasorde_goster) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  auto klasorler = firma_klasorleri(u, *f);
  // The lists the screens save land in Downloads: shown there in their
  // folder, never opened from it.
  if (klasorde_goster)
    if (auto d = u.yollar().indirilenler_klasoru()) klasorler.push_back(d->string());
  return firma_yolunu_ac(u, klasorler, yol, klasorde_goster);
}

// A list a screen saves (CSV) goes to Downloads under its own name, never
// over a file there. Only a plain name ending in ".csv" is taken: the page
// names neither the folder nor a file that would run.
motor::Sonuc<json> csv_kaydet(Uygulama& u, std::string ad, std::string metin) {
  const fs::path p(ad);
  std::string uzanti = p.extension().string();
  std::transform(uzanti.begin(), uzanti.end(), uzanti.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ad.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || p.stem().empty() || uzanti != ".csv")
    return motor::hata("Geçersiz dosya adı: " + ad);
  auto klasor = u.yollar().indirilenler_klasoru();
  if (!klasor) return motor::hata(klasor.hata());
  if (auto d = motor::ust_klasoru_olustur(*klasor / ad); !d) return motor::hata(d.hata());
  auto hedef = platform::yeni_dosya_yolu(*klasor, ad);
  if (!hedef) return motor::hata("İndirilenler klasöründe " + ad + " için boş ad kalmadı; eski listeleri silin.");
  if (auto d = motor::dosyayi_degistir(*hedef, metin); !d) return motor::hata(d.hata());
  return json{{"ad", hedef->filename().string()}, {"yol", hedef->string()}};
}

using komut::Bicim;
const komut::Kayit k1{"bugun", Bicim::I, bugun_komutu};
const komut::Kayit k2{"klasor_ac", Bicim::S, klasor_ac, komut::metin{"yol"}};
const komut::Kayit k3{"tutar_yaz", Bicim::S, tutar_yaz, komut::metin{"deger"}};
const komut::Kayit k4{"tevkifat_secenekleri", Bicim::S, tevkifat_secenekleri};
const komut::Kayit k6{"tutar_gecerli_mi", Bicim::S, tutar_gecerli_mi, komut::metin{"metin"}};
const komut::Kayit k7{"csv_kaydet", Bicim::B, csv_kaydet, komut::metin{"ad"}, komut::metin{"metin"}};
const komut::Kayit k5{"yol_ac", Bicim::I, yol_ac, komut::metin{"firmaId"}, komut::metin{"yol"},
                      komut::mantiksal{"klasordeGoster"}};

}  // namespace

motor::Sonuc<fs::path> klasorler_icinde(const std::vector<std::string>& klasorler, const std::string& yol) {
  std::error_code ec;
  if (yol.empty()) return motor::hata("Dosya bulunamadı.");
  fs::path kanonik = fs::canonical(yol, ec);
  if (ec) return motor::hata("Dosya bulunamadı.");
  for (const auto& k : klasorler) {
    if (motor::kirp(k).empty()) continue;
    fs::path kok = fs::canonical(k, ec);
    if (ec) continue;
    if (icinde(kok, kanonik)) return kanonik;
  }
  return motor::hata("Bu dosya firmanın klasörleri dışında.");
}

motor::Durum acilabilir_mi(const fs::path& kanonik) {
  struct stat st;
  if (::stat(kanonik.c_str(), &st) != 0) return motor::hata("Dosya bulunamadı.");
  if (S_ISDIR(st.st_mode)) return {};
  if (!S_ISREG(st.st_mode)) return motor::hata(kTurAcilamaz);
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return motor::hata(kTurAcilamaz);
  std::string u = uzanti(kanonik);
  for (const char* b : kBelgeUzantilari)
    if (u == b) return {};
  return motor::hata(kTurAcilamaz);
}

motor::Durum firma_yolunu_ac(Uygulama& u, const std::vector<std::string>& firma_klasorleri, const std::string& yol,
                             bool klasorde_goster) {
  auto kanonik = klasorler_icinde(firma_klasorleri, yol);
  if (!kanonik) return motor::hata(kanonik.hata());
  if (auto d = acilabilir_mi(*kanonik); !d) return d;
  if (!u.acici()) return motor::hata(kAciciYok);
  return klasorde_goster ? u.acici()->klasorde_goster(kanonik->string()) : u.acici()->ac(kanonik->string());
}

}  // namespace orvanta
