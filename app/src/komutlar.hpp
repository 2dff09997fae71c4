#pragma once
// The command table and its dispatch. A call names a command; the table gives
// its shape and its arguments; the dispatcher reads the arguments by key,
// runs the body in its shape and answers, whatever happens, exactly once.
//
// Each module registers its commands in its own file, at namespace scope:
//
//   namespace {
//   motor::Sonuc<nlohmann::json> firma_getir(Uygulama& u, std::string id) { ... }
//   const komut::Kayit kayit_firma_getir{"firma_getir", komut::Bicim::I, firma_getir,
//                                        komut::metin("id")};
//   }
//
// The body takes the application handle, then one value per descriptor in
// their order (the types are the descriptors' `Tur`). It returns one of
//   motor::Sonuc<nlohmann::json>          answered as compact JSON
//   motor::Sonuc<nlohmann::ordered_json>  the same, members in declared order
//   motor::Durum                          answered null
//   motor::Sonuc<komut::HazirJson>        an already written JSON text
// and for Bicim::A it may instead be a coroutine returning
// asio::awaitable<one of those>, which can co_await engelleyende(...) and
// ana_is_parcaciginda(...) (calisma.hpp).
//
// Shapes: I and S run on the calling (main) thread and answer before the
// dispatcher returns; A runs the body as a task on the task pool; B reads the
// arguments in a task and runs the whole body on the blocking pool.
//
// An exception that escapes a body (filesystem, JSON, allocation, ...) is
// logged at "HATA" and answered with a Turkish text (for B prefixed with
// "İş parçacığı hatası: "); a failed internal check (ic_hata) ends the
// process as always.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cagri.hpp"
#include "gunluk.hpp"
#include "platform/json_metin.hpp"
#include "platform/sonuc.hpp"
#include "uygulama.hpp"

namespace orvanta::komut {

enum class Bicim : char { I = 'I', S = 'S', A = 'A', B = 'B' };

// Argument kinds, as the table lists them.
enum class ArgTuru {
  Metin,               // T   a JSON string
  Mantiksal,           // B   a JSON boolean
  MetinYaDaYok,        // T?  a string; missing or null gives nothing
  MantiksalYaDaYok,    // B?  a boolean; missing or null gives nothing
  Tamsayi,             // N   a JSON integer within int32
  MetinDizisi,         // [T] an array of strings
  MetinDizisiYaDaYok,  // [T]? the same; missing or null gives nothing
  Json,                // J   any JSON value, null included; only a missing key fails
  JsonYaDaYok,         // J?  any JSON value; missing or null gives nothing
  Kayit,               // R:Ad a request record read by its module's reader
};

struct ArgTanimi {
  std::string anahtar;
  ArgTuru tur;
  std::string kayit_adi;  // for Kayit
};

// An answer that is already compact JSON text (a record writer's output).
struct HazirJson {
  std::string metin;
};

// "{komut}: '{anahtar}' argümanı eksik veya geçersiz."
std::string arguman_hatasi(std::string_view komut, std::string_view anahtar);
// "{komut}: '{durum}' durumu hazır değil."
std::string durum_hatasi(std::string_view komut, std::string_view durum);
// "Bilinmeyen komut: {ad}"
std::string bilinmeyen_komut(std::string_view ad);

// ---- Argument descriptors -------------------------------------------------
// Each reads one value for the body; a failure is the Turkish argument text.

namespace ayrinti {
const nlohmann::json* uye(const nlohmann::json& arg, const std::string& anahtar);
}

struct metin {
  std::string anahtar;
  using Tur = std::string;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::Metin, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
struct mantiksal {
  std::string anahtar;
  using Tur = bool;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::Mantiksal, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
struct metin_ya_da_yok {
  std::string anahtar;
  using Tur = std::optional<std::string>;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::MetinYaDaYok, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
struct mantiksal_ya_da_yok {
  std::string anahtar;
  using Tur = std::optional<bool>;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::MantiksalYaDaYok, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
struct tamsayi {
  std::string anahtar;
  using Tur = int32_t;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::Tamsayi, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
struct metin_dizisi {
  std::string anahtar;
  using Tur = std::vector<std::string>;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::MetinDizisi, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
struct metin_dizisi_ya_da_yok {
  std::string anahtar;
  using Tur = std::optional<std::vector<std::string>>;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::MetinDizisiYaDaYok, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
// json_arguman: the member taken whole, of any kind.
struct json_deger {
  std::string anahtar;
  using Tur = nlohmann::json;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::Json, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
struct json_ya_da_yok {
  std::string anahtar;
  using Tur = std::optional<nlohmann::json>;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::JsonYaDaYok, {}}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const;
};
// A request record (`istek`, `firma`, `ogeler`): the module's reader gives the
// record, or nullopt when the value does not fit it.
template <class T>
struct kayit {
  std::string anahtar;
  std::string ad;  // "DonemIstegi"
  std::function<std::optional<T>(const nlohmann::json&)> okuyucu;
  using Tur = T;
  ArgTanimi tanim() const { return {anahtar, ArgTuru::Kayit, ad}; }
  std::optional<Tur> oku(const nlohmann::json& arg) const {
    const nlohmann::json* d = ayrinti::uye(arg, anahtar);
    if (!d) return std::nullopt;
    return okuyucu(*d);
  }
};
// A shared state object registered with the handle (Yonetici, Hesap); the
// interface never sends it. Missing: "{komut}: '{ad}' durumu hazır değil."
template <class T>
struct durum {
  std::string ad;
  using Tur = std::shared_ptr<T>;
};

// For record readers: a record arrives as an object keyed by its field names
// (other keys ignored) or as an array of exactly its fields in order. Gives
// one pointer per field, in field order (nullptr for a field missing from the
// object form), or nullopt when the value is neither form.
std::optional<std::vector<const nlohmann::json*>> kayit_uyeleri(const nlohmann::json& deger,
                                                                const std::vector<std::string>& alanlar);

// json_arguman as a function, for bodies that read a member themselves.
motor::Sonuc<nlohmann::json> json_arguman(const Cagri& cagri, std::string_view komut, const std::string& anahtar);

// ---- The table ------------------------------------------------------------

struct KomutTanimi {
  std::string ad;
  Bicim bicim;
  std::vector<ArgTanimi> argumanlar;   // in reading order
  std::vector<std::string> durumlar;   // shared state it looks up
  std::function<void(Uygulama&, Cagri)> calistir;
};

// "yol_ac I firmaId:T yol:T klasordeGoster:B", "calisma_izni I (Yonetici)":
// how --liste prints a command and how the table is checked.
std::string imza(const KomutTanimi& k);

class KomutTablosu {
 public:
  // A name registered twice is a program fault.
  void ekle(KomutTanimi k);
  const KomutTanimi* bul(std::string_view ad) const;
  std::vector<const KomutTanimi*> liste() const;  // by name
  std::size_t boyut() const { return komutlar_.size(); }

 private:
  std::map<std::string, std::shared_ptr<const KomutTanimi>, std::less<>> komutlar_;
};

// The program's table, filled by the Kayit objects of every module.
const KomutTablosu& komut_tablosu();

// Invoice windows ("fatura-*") may call only what their page needs; the main
// window may call every command.
bool pencere_komutu_cagirabilir(const std::string& pencere, std::string_view komut);

// Handles one call: unknown names are answered "Bilinmeyen komut: {ad}" and
// give false; every command of the table gives true, whatever its outcome.
bool komut_isleyici(Uygulama& u, Cagri cagri, const KomutTablosu& tablo = komut_tablosu());

// Answers with a JSON value or a failure text.
void json_yanitla(YanitKanali& yanit, const motor::Sonuc<nlohmann::json>& sonuc);

// The Turkish answer for an exception that escaped a body, logged at "HATA".
std::string istisna_yaniti(Uygulama& u, std::string_view komut, std::exception_ptr e);

// ---- Building an entry ----------------------------------------------------

namespace ayrinti {

template <class T>
struct awaitable_mi : std::false_type {};
template <class T>
struct awaitable_mi<asio::awaitable<T>> : std::true_type {
  using Ic = T;
};

inline void yanitla(YanitKanali& y, const motor::Sonuc<nlohmann::json>& r) { json_yanitla(y, r); }
inline void yanitla(YanitKanali& y, const motor::Sonuc<nlohmann::ordered_json>& r) {
  if (r) y.basarili_metin(motor::json_kisa_yaz(*r));
  else y.basarisiz(r.hata());
}
inline void yanitla(YanitKanali& y, const motor::Durum& r) {
  if (r) y.basarili_metin("null");
  else y.basarisiz(r.hata());
}
inline void yanitla(YanitKanali& y, const motor::Sonuc<HazirJson>& r) {
  if (r) y.basarili_metin(r->metin);
  else y.basarisiz(r.hata());
}

template <class D>
ArgTanimi tanim_al(const D& d) {
  return d.tanim();
}

template <class D>
struct durum_tanimi_mi : std::false_type {};
template <class T>
struct durum_tanimi_mi<durum<T>> : std::true_type {};

template <class D>
std::optional<typename D::Tur> bir_oku(Uygulama& u, const Cagri& c, const D& d, std::string& hata) {
  if (!hata.empty()) return std::nullopt;
  std::optional<typename D::Tur> v;
  if constexpr (durum_tanimi_mi<D>::value) {
    auto p = u.durum<typename D::Tur::element_type>();
    if (p) v = std::move(p);
    else hata = durum_hatasi(c.ad, d.ad);
  } else {
    v = d.oku(c.arg);
    if (!v) hata = arguman_hatasi(c.ad, d.anahtar);
  }
  return v;
}

// Reads every argument in order; the first failure answers the call.
template <class... D>
std::optional<std::tuple<typename D::Tur...>> hepsini_oku(Uygulama& u, Cagri& c, const std::tuple<D...>& d) {
  std::string hata;
  auto ara = std::apply(
      [&](const auto&... t) {
        // Braced initialisation runs left to right: keys are read in table order.
        return std::tuple<std::optional<typename D::Tur>...>{bir_oku(u, c, t, hata)...};
      },
      d);
  if (!hata.empty()) {
    c.yanit.basarisiz(hata);
    return std::nullopt;
  }
  return std::apply([](auto&&... o) { return std::tuple<typename D::Tur...>(std::move(*o)...); }, std::move(ara));
}

template <class G, class... D>
struct Paket {
  G govde;
  std::tuple<D...> tanimlar;
};

template <class G, class... D>
auto cagir(const Paket<G, D...>& p, Uygulama& u, std::tuple<typename D::Tur...>&& a) {
  return std::apply([&](auto&&... v) { return p.govde(u, std::move(v)...); }, std::move(a));
}

template <class G, class... D>
using GovdeSonucu = std::invoke_result_t<const G&, Uygulama&, typename D::Tur...>;

template <class G, class... D>
asio::awaitable<void> gorev(std::shared_ptr<const Paket<G, D...>> p, Uygulama* u, Cagri c, Bicim b) {
  try {
    auto a = hepsini_oku(*u, c, p->tanimlar);
    if (!a) co_return;
    using R = GovdeSonucu<G, D...>;
    if constexpr (awaitable_mi<R>::value) {
      auto r = co_await cagir(*p, *u, std::move(*a));
      yanitla(c.yanit, r);
    } else {
      if (b == Bicim::B) {
        std::exception_ptr isci_hatasi;
        try {
          // GCC 12 destroys a class argument of a coroutine called in a
          // co_await twice, so what crosses over holds only a reference to
          // the work, which lives in this frame until it is done.
          auto is = [p, u, degerler = std::move(*a)]() mutable { return cagir(*p, *u, std::move(degerler)); };
          auto r = co_await engelleyende(u->calisma(), [&is] { return is(); });
          yanitla(c.yanit, r);
        } catch (...) {
          isci_hatasi = std::current_exception();
        }
        if (isci_hatasi) c.yanit.basarisiz("İş parçacığı hatası: " + istisna_yaniti(*u, c.ad, isci_hatasi));
      } else {
        auto r = cagir(*p, *u, std::move(*a));
        yanitla(c.yanit, r);
      }
    }
  } catch (...) {
    c.yanit.basarisiz(istisna_yaniti(*u, c.ad, std::current_exception()));
  }
}

}  // namespace ayrinti

// A table entry from a body and its descriptors.
template <class G, class... D>
KomutTanimi tanim(std::string ad, Bicim bicim, G govde, D... tanimlar) {
  using R = ayrinti::GovdeSonucu<G, D...>;
  KomutTanimi k;
  k.ad = std::move(ad);
  k.bicim = bicim;
  (
      [&] {
        if constexpr (ayrinti::durum_tanimi_mi<D>::value) k.durumlar.push_back(tanimlar.ad);
        else k.argumanlar.push_back(tanimlar.tanim());
      }(),
      ...);
  auto p = std::make_shared<const ayrinti::Paket<G, D...>>(ayrinti::Paket<G, D...>{std::move(govde), {tanimlar...}});
  if constexpr (ayrinti::awaitable_mi<R>::value) {
    denetle(bicim == Bicim::A, "eşyordam gövdesi yalnızca A biçiminde olabilir: " + k.ad);
  }
  if (bicim == Bicim::A || bicim == Bicim::B) {
    k.calistir = [p, bicim](Uygulama& u, Cagri c) {
      asio::co_spawn(u.calisma().gorevler(), ayrinti::gorev<G, D...>(p, &u, std::move(c), bicim), asio::detached);
    };
  } else {
    k.calistir = [p](Uygulama& u, Cagri c) {
      if constexpr (!ayrinti::awaitable_mi<R>::value) {
        try {
          auto a = ayrinti::hepsini_oku(u, c, p->tanimlar);
          if (!a) return;
          auto r = ayrinti::cagir(*p, u, std::move(*a));
          ayrinti::yanitla(c.yanit, r);
        } catch (...) {
          c.yanit.basarisiz(istisna_yaniti(u, c.ad, std::current_exception()));
        }
      }
    };
  }
  return k;
}

// Registers a command in the program's table when the program starts.
class Kayit {
 public:
  template <class G, class... D>
  Kayit(std::string ad, Bicim bicim, G govde, D... tanimlar)
      : Kayit(tanim(std::move(ad), bicim, std::move(govde), std::move(tanimlar)...)) {}
  explicit Kayit(KomutTanimi k);
};

}  // namespace orvanta::komut
