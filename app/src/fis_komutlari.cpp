// The receipt commands as the interface calls them: each loads what it needs
// (the company, the account) and hands its arguments to the store in fis.cpp.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fis.hpp"
#include "komutlar.hpp"

namespace orvanta {

using nlohmann::json;

namespace {

// The company is read first; when that fails its error is the answer and fisi_kaydet is not
// reached, so nothing is stored. Without a photo `goruntu` is empty and is handed on that way.
motor::Sonuc<json> fis_kaydet(Uygulama& u, std::string firma_id, json kayit, std::optional<std::string> goruntu) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  return fisi_kaydet(u, *f, kayit, goruntu);
}

motor::Sonuc<json> fis_listesi(Uygulama& u, std::string firma_id) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  return fisleri_listele(u, *f);
}

motor::Durum fis_sil(Uygulama& u, std::string firma_id, std::string yol) {
  auto f = firma_oku(u, firma_id);
  if (!f) return motor::hata(f.hata());
  return fisi_sil(u, *f, yol);
}

motor::Sonuc<json> fis_goruntusu_oku(Uygulama& u, std::string yol) { return fis_goruntusunu_oku(u, yol); }

// `h` is taken as a shared pointer by value: it stays in the coroutine's frame, so the account
// that fis_oku holds by plain reference lives until the reply is in.
asio::awaitable<motor::Sonuc<json>> fis_oku_sunucu(Uygulama& u, std::string goruntu, std::shared_ptr<Hesap> h) {
  co_return co_await fis_oku(u, *h, std::move(goruntu));
}

using komut::Bicim;
// The descriptors after the handler stand in the order of its parameters after `u`: "firmaId"
// feeds firma_id, "kayit" the record and "goruntu" the optional photo.
const komut::Kayit k1{"fis_kaydet", Bicim::B, fis_kaydet, komut::metin{"firmaId"}, komut::json_deger{"kayit"},
                      komut::metin_ya_da_yok{"goruntu"}};
const komut::Kayit k2{"fis_listesi", Bicim::B, fis_listesi, komut::metin{"firmaId"}};
const komut::Kayit k3{"fis_sil", Bicim::B, fis_sil, komut::metin{"firmaId"}, komut::metin{"yol"}};
const komut::Kayit k4{"fis_goruntusu_oku", Bicim::B, fis_goruntusu_oku, komut::metin{"yol"}};
// The one coroutine here is registered with Bicim::A, the plain functions above with Bicim::B.
const komut::Kayit k5{"fis_oku_sunucu", Bicim::A, fis_oku_sunucu, komut::metin{"goruntu"},
                      komut::durum<Hesap>{"Hesap"}};

}  // namespace
}  // namespace orvanta
