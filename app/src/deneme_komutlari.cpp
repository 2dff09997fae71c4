#include "deneme_komutlari.hpp"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "gunluk.hpp"
#include "komutlar.hpp"
#include "platform/isci_havuzu.hpp"
#include "platform/ondalik.hpp"
#include "platform/takvim.hpp"

namespace orvanta::deneme {

namespace {

bool acik() {
  static const bool deneme = std::getenv("ORVANTA_DENEME_KOMUTLARI") != nullptr;
  return deneme;
}

bool sahte_sunucu() {
  static const bool sahte = acik() && std::getenv("ORVANTA_DENEME_SUNUCU_CAGRI") != nullptr;
  return sahte;
}

// A probe reads the whole call, argument object and answer; it is unknown
// unless the environment asked for the probes.
komut::KomutTanimi deneme_komutu(std::string ad, void (*govde)(Uygulama&, Cagri&), bool (*acik_mi)() = acik) {
  komut::KomutTanimi k;
  k.ad = std::move(ad);
  k.bicim = komut::Bicim::I;
  k.calistir = [govde, acik_mi](Uygulama& u, Cagri c) {
    if (acik_mi()) govde(u, c);
    else c.yanit.basarisiz(komut::bilinmeyen_komut(c.ad));
  };
  return k;
}

void yanki(Uygulama& u, Cagri& c) {
  nlohmann::json arg = c.arg;
  c.yanit.basarili(arg);
  u.olay_gonder("__deneme", arg);
}

// A crash on purpose, for the test of the crash line in the real program: a
// null write on the main thread, or a stack overflow on a worker of the
// application or on one the engine's pool starts.
void cokme(Uygulama& u, Cagri& c) {
  const std::string tur = c.arg.is_object() ? c.arg.value("tur", std::string()) : std::string();
  if (tur == "yigin") {
    asio::post(u.calisma().engelleyenler(), [] { yigin_tasir(); });
    c.yanit.basarili(nullptr);
    return;
  }
  if (tur == "havuz") {
    asio::post(u.calisma().engelleyenler(), [] {
      // The caller takes part in the work: it waits while a pool worker overflows.
      const std::thread::id cagiran = std::this_thread::get_id();
      motor::paralel_yap(2, 2, [cagiran](std::size_t) {
        if (std::this_thread::get_id() != cagiran) yigin_tasir();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
      });
    });
    c.yanit.basarili(nullptr);
    return;
  }
  volatile int* bos = nullptr;
  *bos = 1;
}

// A failure with the given text, for the interface's error handling.
void hata_ver(Uygulama&, Cagri& c) {
  auto it = c.arg.find("metin");
  c.yanit.basarisiz(it != c.arg.end() && it->is_string() ? it->get<std::string>() : std::string());
}

// The engine's own sum and comparison of decimal texts and its reading of
// dates, for the interface's table of the same rules.
void ondalik(Uygulama&, Cagri& c) {
  nlohmann::json cevap = nlohmann::json::object();
  auto oku = [](const nlohmann::json& m) -> std::optional<motor::Ondalik> {
    if (!m.is_string()) return std::nullopt;
    auto d = motor::Ondalik::oku(m.get<std::string>());
    return d ? std::optional(*d) : std::nullopt;
  };
  if (auto it = c.arg.find("topla"); it != c.arg.end() && it->is_array()) {
    motor::Ondalik t;
    for (const auto& m : *it)
      if (auto d = oku(m)) t += *d;  // unreadable terms count as zero, as on the screens
    cevap["toplam"] = t.metin();
  }
  if (auto it = c.arg.find("karsilastir"); it != c.arg.end() && it->is_array() && it->size() == 2) {
    motor::Ondalik a = oku((*it)[0]).value_or(motor::Ondalik()), b = oku((*it)[1]).value_or(motor::Ondalik());
    cevap["karsilastir"] = a < b ? -1 : b < a ? 1 : 0;
  }
  if (auto it = c.arg.find("tarih"); it != c.arg.end() && it->is_string()) {
    auto iso = [](std::optional<motor::Tarih> d) {
      return d ? nlohmann::json(motor::tarih_yaz("%Y-%m-%d", *d)) : nlohmann::json(nullptr);
    };
    cevap["gun_ay_yil"] = iso(motor::tarih_oku("%d.%m.%Y", it->get<std::string>()));
    cevap["yil_ay_gun"] = iso(motor::tarih_oku("%Y-%m-%d", it->get<std::string>()));
  }
  c.yanit.basarili(cevap);
}

// What the recording stand-in of the backend was sent; its calls, as every
// call of shape I, come on the main thread.
nlohmann::json sunucu_kayitlari = nlohmann::json::array();

void sunucu_kayitlarini_ver(Uygulama&, Cagri& c) { c.yanit.basarili(sunucu_kayitlari); }

const komut::Kayit k_yanki{deneme_komutu("__deneme_yanki", yanki)};
const komut::Kayit k_cokme{deneme_komutu("__deneme_cokme", cokme)};
const komut::Kayit k_hata{deneme_komutu("__deneme_hata", hata_ver)};
const komut::Kayit k_ondalik{deneme_komutu("__deneme_ondalik", ondalik)};
const komut::Kayit k_sunucu_kayitlari{deneme_komutu("__deneme_sunucu_kayitlari", sunucu_kayitlarini_ver, sahte_sunucu)};

}  // namespace

bool sunucu_cagrisini_kaydet(Cagri& c) {
  if (!sahte_sunucu() || c.ad != "sunucu_cagri") return false;
  nlohmann::json arg = c.arg.is_object() ? c.arg : nlohmann::json::object();
  sunucu_kayitlari.push_back({{"fonksiyon", arg.value("fonksiyon", nlohmann::json())},
                              {"arglar", arg.value("arglar", nlohmann::json::object())}});
  c.yanit.basarili(nullptr);
  return true;
}

}  // namespace orvanta::deneme
