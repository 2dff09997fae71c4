// The log commands: the interface writes its failures through gunluk_yaz and
// reads the last lines for its feedback and error reports.
#include "gunluk.hpp"
#include "komutlar.hpp"
#include "platform/metin.hpp"
#include "yapilandirma.hpp"

namespace orvanta {

namespace {

using nlohmann::json;

motor::Durum gunluk_yaz(Uygulama& u, std::string duzey, std::string mesaj) {
  // The match is exact and case-sensitive, so "hata" or an empty level is logged as "BILGI"; the
  // message is kept rather than refused.
  if (duzey != "BILGI" && duzey != "UYARI" && duzey != "HATA") duzey = "BILGI";
  u.gunluk(duzey, mesaj);
  return {};
}

motor::Sonuc<json> tanilama_topla(Uygulama& u) {
#if defined(__x86_64__)
  // Fixed when the program is built: it names the target of the build, not the machine it runs on.
  const char* mimari = "x86_64";
#elif defined(__aarch64__)
  const char* mimari = "aarch64";
#else
  const char* mimari = "bilinmiyor";
#endif
  auto os = u.ortam().deger("OS");
  // nlohmann::json throws when it serialises invalid UTF-8, so such a value becomes empty text,
  // the same as an unset variable.
  std::string windows = os && motor::utf8_gecerli_mi(*os) ? *os : std::string();
  return json{{"surum", kSurum},
              {"os", "linux"},
              {"mimari", mimari},
              {"windows", windows},
              {"son_gunluk", son_gunluk_satirlari(u.yollar(), 120)}};
}

motor::Sonuc<json> gunluk_klasoru_komutu(Uygulama& u) {
  auto k = gunluk_klasoru(u.yollar());
  if (!k) return motor::hata(k.hata());
  return json(k->string());
}

using komut::Bicim;
// The argument names follow the order of the function's parameters after `u`: first `duzey`, then
// `mesaj`.
const komut::Kayit k1{"gunluk_yaz", Bicim::S, gunluk_yaz, komut::metin{"duzey"}, komut::metin{"mesaj"}};
const komut::Kayit k2{"tanilama_topla", Bicim::S, tanilama_topla};
const komut::Kayit k3{"gunluk_klasoru", Bicim::S, gunluk_klasoru_komutu};

}  // namespace

}  // namespace orvanta
