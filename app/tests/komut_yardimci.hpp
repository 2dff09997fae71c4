#pragma once
// A dispatcher on a temporary data folder with a queue for a main thread, as
// the transports give it, and a recorder of answers.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cagri.hpp"
#include "komutlar.hpp"
#include "platform/json_dosya.hpp"
#include "test_yardimci.hpp"
#include "uygulama.hpp"

namespace test {

class KayitAcici : public orvanta::Acici {
 public:
  motor::Durum ac(const std::string& yol) override { return kaydet("ac:" + yol); }
  motor::Durum klasorde_goster(const std::string& yol) override { return kaydet("goster:" + yol); }
  std::vector<std::string> kayitlar() const {
    std::lock_guard l(m_);
    return k_;
  }

 private:
  motor::Durum kaydet(std::string s) {
    std::lock_guard l(m_);
    k_.push_back(std::move(s));
    return {};
  }
  mutable std::mutex m_;
  std::vector<std::string> k_;
};

// The main thread of a test: work posted here runs when the test pumps it.
class AnaKuyruk {
 public:
  void gonder(std::function<void()> f) {
    {
      std::lock_guard l(m_);
      q_.push_back(std::move(f));
    }
    cv_.notify_all();
  }
  // Runs queued work until `bitti` holds or the time is up.
  // The bound only keeps a broken test from hanging; on a loaded machine a
  // download or a refund run may take many seconds.
  bool pompala(const std::function<bool()>& bitti, std::chrono::milliseconds sure = std::chrono::seconds(90)) {
    auto son = std::chrono::steady_clock::now() + sure;
    for (;;) {
      std::function<void()> f;
      {
        std::unique_lock l(m_);
        if (bitti()) return true;
        if (!cv_.wait_until(l, son, [&] { return !q_.empty() || bitti(); })) return bitti();
        if (q_.empty()) return true;
        f = std::move(q_.front());
        q_.pop_front();
      }
      f();
    }
  }
  void uyandir() { cv_.notify_all(); }
  std::mutex& kilit() { return m_; }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> q_;
};

struct Cevap {
  std::string ad;
  bool basarili;
  std::string json;
  // The failure's text without its JSON quotes.
  std::string mesaj() const {
    auto j = motor::json_ayristir(json);
    return j && j->is_string() ? j->get<std::string>() : json;
  }
};

class Ortam {
 public:
  explicit Ortam(std::function<void(orvanta::Hizmetler&)> ayarla = {}) {
    orvanta::Hizmetler h;
    h.yollar = std::make_shared<orvanta::platform::SabitYollar>(klasor.yol() / "veri", klasor.yol() / "Belgeler",
                                                                klasor.yol() / "Indirilenler");
    h.acici = &acici;
    h.ana = [this](std::function<void()> f) { ana.gonder(std::move(f)); };
    h.olay = [this](const std::string& ad, const nlohmann::json& yuk) {
      std::lock_guard l(ana.kilit());
      olaylar.push_back(ad + " " + yuk.dump());
    };
    if (ayarla) ayarla(h);
    u = std::make_unique<orvanta::Uygulama>(std::move(h));
  }
  ~Ortam() { u.reset(); }

  // Sends one call; the answer is recorded whenever it comes, from any thread.
  bool cagir(const std::string& ad, nlohmann::json arg = nlohmann::json::object(),
             const orvanta::komut::KomutTablosu* tablo = nullptr) {
    orvanta::Cagri c;
    c.ad = ad;
    c.arg = std::move(arg);
    c.yanit = orvanta::YanitKanali([this, ad](orvanta::Yanit y) {
      {
        std::lock_guard l(ana.kilit());
        cevaplar.push_back({ad, y.basarili, y.json});
      }
      ana.uyandir();
    });
    return orvanta::komut::komut_isleyici(*u, std::move(c), tablo ? *tablo : orvanta::komut::komut_tablosu());
  }

  // Calls and waits for the answer (for every shape); a long command may
  // be given more time on a loaded machine.
  Cevap calistir(const std::string& ad, nlohmann::json arg = nlohmann::json::object(),
                 const orvanta::komut::KomutTablosu* tablo = nullptr,
                 std::chrono::milliseconds sure = std::chrono::seconds(60)) {
    size_t once = cevap_sayisi();
    cagir(ad, std::move(arg), tablo);
    ana.pompala([&] { return cevaplar.size() > once; }, sure);
    std::lock_guard l(ana.kilit());
    if (cevaplar.size() <= once) return {ad, false, "\"(cevap yok)\""};
    return cevaplar[once];
  }

  size_t cevap_sayisi() {
    std::lock_guard l(ana.kilit());
    return cevaplar.size();
  }

  std::filesystem::path veri() const { return klasor.yol() / "veri"; }

  GeciciKlasor klasor;
  KayitAcici acici;
  AnaKuyruk ana;
  std::vector<Cevap> cevaplar;    // guarded by ana.kilit()
  std::vector<std::string> olaylar;  // guarded by ana.kilit()
  std::unique_ptr<orvanta::Uygulama> u;
};

}  // namespace test
