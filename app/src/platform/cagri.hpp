#pragma once
// What a transport (the WebKit bridge, the test server, the orvanta_komut
// tool) hands to the program: one call = a command name, its arguments as one
// JSON object, and a reply channel answered exactly once. The transports know
// no command; which window may call what is the dispatcher's rule.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace orvanta {

// One answer as it goes back over the bridge: on success the compact JSON text
// of the result ("null" when there is none); on failure the compact JSON text
// of the failure value (a JSON string holding a Turkish message).
struct Yanit {
  bool basarili = false;
  std::string json;
};

// Move-only reply handle. The transport supplies the sender, which must be
// callable from any thread (it posts to the main loop itself). A call that is
// dropped without an answer still gets one, so the interface never hangs.
class YanitKanali {
 public:
  using Gonderici = std::function<void(Yanit)>;

  YanitKanali() = default;
  explicit YanitKanali(Gonderici g) : gonderici_(std::move(g)) {}
  YanitKanali(YanitKanali&& o) noexcept : gonderici_(std::exchange(o.gonderici_, nullptr)) {}
  YanitKanali& operator=(YanitKanali&& o) noexcept {
    if (this != &o) {
      kapat();
      gonderici_ = std::exchange(o.gonderici_, nullptr);
    }
    return *this;
  }
  YanitKanali(const YanitKanali&) = delete;
  YanitKanali& operator=(const YanitKanali&) = delete;
  ~YanitKanali() { kapat(); }

  bool acik() const { return static_cast<bool>(gonderici_); }

  // Success with an already written compact JSON text.
  void basarili_metin(std::string json_metni) { gonder(Yanit{true, std::move(json_metni)}); }
  void basarili(const nlohmann::json& deger) {
    gonder(Yanit{true, deger.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  }
  // Failure with a Turkish message (sent as a JSON string).
  void basarisiz(const std::string& mesaj) {
    gonder(Yanit{false, nlohmann::json(mesaj).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  }

 private:
  void gonder(Yanit y) {
    if (!gonderici_) return;  // answered already
    auto g = std::exchange(gonderici_, nullptr);
    g(std::move(y));
  }
  void kapat() {
    if (gonderici_) basarisiz("İşlem tamamlanamadı.");
  }

  Gonderici gonderici_;
};

struct Cagri {
  std::string ad;
  nlohmann::json arg = nlohmann::json::object();
  YanitKanali yanit;
};

// Events to the interface ("ilerleme", "guncelleme-durumu", "kaydet-simdi",
// "hesap-degisti"); supplied by the transport, callable from any thread.
using OlayGonderici = std::function<void(const std::string& ad, const nlohmann::json& yuk)>;

}  // namespace orvanta
