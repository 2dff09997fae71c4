// The interface's settings and its saved session: two opaque JSON documents
// in the data folder, written atomically and read with the ".bak" fallback.
#include "komutlar.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "veri.hpp"

namespace orvanta {

namespace {

using nlohmann::json;

// A data folder that cannot be had is an error, but a document that yields nothing falls back to
// varsayilan, so a first start works without files.
motor::Sonuc<json> oku(Uygulama& u, const char* ad, json varsayilan) {
  auto v = veri_klasoru(u.yollar());
  if (!v) return motor::hata(v.hata());
  if (auto j = motor::json_yedekli_oku(*v / ad)) return *j;
  return varsayilan;
}

motor::Durum yaz(Uygulama& u, const char* ad, const json& deger) {
  auto v = veri_klasoru(u.yollar());
  if (!v) return motor::hata(v.hata());
  return motor::json_yaz_atomik(*v / ad, motor::json_guzel_yaz(deger));
}

motor::Sonuc<json> ayar_oku(Uygulama& u) { return oku(u, "ayarlar.json", json::object()); }

motor::Durum ayar_yaz(Uygulama& u, json deger) {
  // json_deger lets any JSON value through, null included, so the shape is checked here. This
  // keeps the stored settings an object, like the default ayar_oku gives.
  if (!deger.is_object()) return motor::hata("Ayarlar bir nesne olmalıdır.");
  return yaz(u, "ayarlar.json", deger);
}

// Without a saved session the answer is JSON null, which differs from a saved empty object.
motor::Sonuc<json> oturum_oku(Uygulama& u) { return oku(u, "oturum.json", nullptr); }

motor::Durum oturum_kaydet(Uygulama& u, json durum) { return yaz(u, "oturum.json", durum); }

using komut::Bicim;
const komut::Kayit k1{"ayar_oku", Bicim::S, ayar_oku};
const komut::Kayit k2{"ayar_yaz", Bicim::S, ayar_yaz, komut::json_deger{"deger"}};
const komut::Kayit k3{"oturum_oku", Bicim::S, oturum_oku};
// "durum" is an ordinary JSON argument here, not a komut::durum shared state.
const komut::Kayit k4{"oturum_kaydet", Bicim::I, oturum_kaydet, komut::json_deger{"durum"}};

}  // namespace

}  // namespace orvanta
