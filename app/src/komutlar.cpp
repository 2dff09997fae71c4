/*
 * Holds the command table and the path of a call through it. Kayit objects fill the table while
 * the program starts; komut_isleyici then finds a call's entry and hands the call over to its
 * calistir. The entry reads its arguments with the oku methods here, which reach the JSON through
 * uye and answer nullopt for a value that does not fit. Results go back through json_yanitla, and
 * exceptions become a logged Turkish text in istisna_yaniti.
 */
#include "komutlar.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <new>

#include "platform/metin.hpp"
#include "platform/ondalik.hpp"
#include "platform/sistem_hatasi.hpp"

namespace orvanta::komut {

std::string arguman_hatasi(std::string_view komut, std::string_view anahtar) {
  return std::string(komut) + ": '" + std::string(anahtar) + "' argümanı eksik veya geçersiz.";
}

std::string durum_hatasi(std::string_view komut, std::string_view durum) {
  return std::string(komut) + ": '" + std::string(durum) + "' durumu hazır değil.";
}

std::string bilinmeyen_komut(std::string_view ad) { return "Bilinmeyen komut: " + std::string(ad); }

namespace ayrinti {

// Null means the key is absent or arg is no object; a key holding JSON null still gives a pointer,
// which lets callers tell the two apart. The pointer refers into arg and is valid only as long as
// arg is.
const nlohmann::json* uye(const nlohmann::json& arg, const std::string& anahtar) {
  if (!arg.is_object()) return nullptr;
  auto it = arg.find(anahtar);
  if (it == arg.end()) return nullptr;
  return &*it;
}

}  // namespace ayrinti

using ayrinti::uye;

// Nothing is converted: the number 5 is refused, while an empty string is accepted.
std::optional<std::string> metin::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d || !d->is_string()) return std::nullopt;
  return d->get<std::string>();
}

std::optional<bool> mantiksal::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d || !d->is_boolean()) return std::nullopt;
  return d->get<bool>();
}

// The outer optional tells whether the argument is valid, the inner one whether it was given. A
// missing key or null gives a filled outer and an empty inner; the number 5 gives nullopt, which
// fails the call.
std::optional<std::optional<std::string>> metin_ya_da_yok::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d || d->is_null()) return std::optional<std::string>{};
  if (!d->is_string()) return std::nullopt;
  return std::optional<std::string>(d->get<std::string>());
}

std::optional<std::optional<bool>> mantiksal_ya_da_yok::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d || d->is_null()) return std::optional<bool>{};
  if (!d->is_boolean()) return std::nullopt;
  return std::optional<bool>(d->get<bool>());
}

std::optional<int32_t> tamsayi::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d) return std::nullopt;
  // The unsigned test comes first because is_number_integer is also true for unsigned values. A
  // number with a fraction part, even 5.0, is a float to the library and falls through to nullopt.
  if (d->is_number_unsigned()) {
    auto v = d->get<uint64_t>();
    // Compared as 64-bit unsigned: 18446744073709551615 read as int64_t would turn into -1 and
    // pass the range test.
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  if (d->is_number_integer()) {
    auto v = d->get<int64_t>();
    // The bounds themselves pass: -2147483648 is accepted and -2147483649 refused.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  return std::nullopt;
}

namespace {
// One element that is not a string refuses the whole list, so the body never gets a shortened one.
// An empty array is valid and gives an empty vector.
std::optional<std::vector<std::string>> metinler(const nlohmann::json& d) {
  if (!d.is_array()) return std::nullopt;
  std::vector<std::string> v;
  v.reserve(d.size());
  for (const auto& e : d) {
    if (!e.is_string()) return std::nullopt;
    v.push_back(e.get<std::string>());
  }
  return v;
}
}  // namespace

std::optional<std::vector<std::string>> metin_dizisi::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d) return std::nullopt;
  return metinler(*d);
}

std::optional<std::optional<std::vector<std::string>>> metin_dizisi_ya_da_yok::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  // Missing and null mean no list, which the body can tell from an empty array.
  if (!d || d->is_null()) return std::optional<std::vector<std::string>>{};
  auto v = metinler(*d);
  if (!v) return std::nullopt;
  return std::optional<std::vector<std::string>>(std::move(v));
}

// JSON null counts as a value here, so a body that cannot use it has to check for itself.
std::optional<nlohmann::json> json_deger::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d) return std::nullopt;
  return *d;
}

std::optional<std::optional<nlohmann::json>> json_ya_da_yok::oku(const nlohmann::json& arg) const {
  auto* d = uye(arg, anahtar);
  if (!d || d->is_null()) return std::optional<nlohmann::json>{};
  return std::optional<nlohmann::json>(*d);
}

// The pointers refer into deger, which must outlive their use.
std::optional<std::vector<const nlohmann::json*>> kayit_uyeleri(const nlohmann::json& deger,
                                                                const std::vector<std::string>& alanlar) {
  std::vector<const nlohmann::json*> uyeler;
  if (deger.is_object()) {
    // A missing field keeps its place as nullptr, so positions still match alanlar.
    for (const auto& a : alanlar) uyeler.push_back(uye(deger, a));
    return uyeler;
  }
  // The length must match exactly, since positions are the only link to the fields. With three
  // fields, an array of two is refused, while an object with two of them gives a nullptr for the
  // third.
  if (deger.is_array() && deger.size() == alanlar.size()) {
    for (const auto& e : deger) uyeler.push_back(&e);
    return uyeler;
  }
  return std::nullopt;
}

motor::Sonuc<nlohmann::json> json_arguman(const Cagri& cagri, std::string_view komut, const std::string& anahtar) {
  auto* d = uye(cagri.arg, anahtar);
  if (!d) return motor::hata(arguman_hatasi(komut, anahtar));
  return *d;
}

// Arguments follow in reading order and shared states come last. The counter-examination command
// gives "kit_hesapla_komutu B istek:R:DonemIstegi muafYuzdeyeDahil:B".
std::string imza(const KomutTanimi& k) {
  std::string s = k.ad;
  s.push_back(' ');
  // The enum's values are the letters themselves, so the cast gives the printed shape.
  s.push_back(static_cast<char>(k.bicim));
  for (const auto& a : k.argumanlar) {
    s += ' ' + a.anahtar + ':';
    switch (a.tur) {
      case ArgTuru::Metin: s += "T"; break;
      case ArgTuru::Mantiksal: s += "B"; break;
      case ArgTuru::MetinYaDaYok: s += "T?"; break;
      case ArgTuru::MantiksalYaDaYok: s += "B?"; break;
      case ArgTuru::Tamsayi: s += "N"; break;
      case ArgTuru::MetinDizisi: s += "[T]"; break;
      case ArgTuru::MetinDizisiYaDaYok: s += "[T]?"; break;
      case ArgTuru::Json: s += "J"; break;
      case ArgTuru::JsonYaDaYok: s += "J?"; break;
      case ArgTuru::Kayit: s += "R:" + a.kayit_adi; break;
    }
  }
  for (const auto& d : k.durumlar) s += " (" + d + ")";
  return s;
}

void KomutTablosu::ekle(KomutTanimi k) {
  denetle(!komutlar_.contains(k.ad), "komut iki kez kaydedildi: " + k.ad);
  // The dispatcher never looks up names of other lengths.
  denetle(k.ad.size() >= 5 && k.ad.size() <= 29, "komut adı 5 ile 29 bayt arasında olmalı: " + k.ad);
  denetle(static_cast<bool>(k.calistir), "komutun gövdesi yok: " + k.ad);
  // The name is copied first because k is moved from in the next statement, and the order in which
  // call arguments are evaluated is not fixed.
  std::string ad = k.ad;
  komutlar_.emplace(std::move(ad), std::make_shared<const KomutTanimi>(std::move(k)));
}

// The pointer stays valid while the table lives, as entries are never removed or replaced. The
// map's transparent comparison spares building a string for the lookup.
const KomutTanimi* KomutTablosu::bul(std::string_view ad) const {
  auto it = komutlar_.find(ad);
  return it == komutlar_.end() ? nullptr : it->second.get();
}

std::vector<const KomutTanimi*> KomutTablosu::liste() const {
  std::vector<const KomutTanimi*> v;
  for (const auto& [ad, k] : komutlar_) v.push_back(k.get());
  return v;
}

namespace {
// Built on first use, so Kayit objects in different source files can register in whatever order
// their initialisation runs.
KomutTablosu& program_tablosu() {
  static KomutTablosu t;
  return t;
}
}  // namespace

const KomutTablosu& komut_tablosu() { return program_tablosu(); }

Kayit::Kayit(KomutTanimi k) { program_tablosu().ekle(std::move(k)); }

bool pencere_komutu_cagirabilir(const std::string& pencere, std::string_view komut) {
  // rfind with position 0 matches only at the start: "fatura-12" is held to the list below, and a
  // window with any other name may call everything.
  if (pencere.rfind("fatura-", 0) != 0) return true;
  // The invoice page reads its invoice, template, XML and ledger entries,
  // the settings for its theme, opens the file, and logs its own failures.
  static constexpr std::array<std::string_view, 7> izinli = {
      "fatura_ayrinti", "fatura_sablon", "fatura_xml_metni", "defter_ara", "ayar_oku", "yol_ac", "gunluk_yaz"};
  return std::find(izinli.begin(), izinli.end(), komut) != izinli.end();
}

bool komut_isleyici(Uygulama& u, Cagri cagri, const KomutTablosu& tablo) {
  // Names outside 5..29 bytes are no command: no lookup needed.
  const KomutTanimi* k = nullptr;
  // The limits must stay equal to those in ekle, or a registered command could not be reached.
  if (cagri.ad.size() >= 5 && cagri.ad.size() <= 29) k = tablo.bul(cagri.ad);
  if (!k) {
    // The name comes from the caller and may hold broken UTF-8, so it is repaired before it goes
    // into the answer.
    cagri.yanit.basarisiz(bilinmeyen_komut(motor::utf8_onar(cagri.ad)));
    return false;
  }
  // The call is moved away and must not be used afterwards. For shapes A and B the body may still
  // be running when this returns, so true says only that the command exists.
  k->calistir(u, std::move(cagri));
  return true;
}

void json_yanitla(YanitKanali& yanit, const motor::Sonuc<nlohmann::json>& sonuc) {
  if (sonuc) yanit.basarili_metin(motor::json_kisa_yaz(*sonuc));
  else yanit.basarisiz(sonuc.hata());
}

// Rethrows the exception to sort it by type. yanit is what the user sees; ayrinti, the technical
// detail, goes only to the log unless both are the same text. e must not be null, as
// rethrow_exception requires.
std::string istisna_yaniti(Uygulama& u, std::string_view komut, std::exception_ptr e) {
  std::string yanit = "Beklenmeyen bir hata oluştu, işlem tamamlanamadı.";
  std::string ayrinti = "bilinmeyen istisna";
  try {
    std::rethrow_exception(e);
  } catch (const std::filesystem::filesystem_error& x) {
    yanit = "Dosya işlemi başarısız: " + motor::sistem_hatasi_metni(x);
    ayrinti = x.what();
  } catch (const std::bad_alloc& x) {
    yanit = "Bellek yetersiz, işlem tamamlanamadı.";
    ayrinti = x.what();
  } catch (const nlohmann::json::exception& x) {
    yanit = "JSON verisi işlenemedi, işlem tamamlanamadı.";
    ayrinti = x.what();
  } catch (const motor::OndalikTasmasi& x) {
    yanit = x.mesaj;
    // This exception brings its own message, used both as answer and as detail.
    ayrinti = x.mesaj;
  } catch (const std::exception& x) {
    // The library exceptions above derive from std::exception, so this handler has to follow them.
    // It keeps the general answer and passes what() to the log alone.
    ayrinti = x.what();
  } catch (...) {
  }
  u.gunluk("HATA", "komut " + std::string(komut) + ": " + yanit + " [" + ayrinti + "]");
  return yanit;
}

}  // namespace orvanta::komut
