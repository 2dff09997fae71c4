#pragma once
// The update manager's shared state, as the setup step creates it: nothing
// checked yet, nothing downloaded, no running work.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace orvanta {

struct GuncellemeDurumu {
  std::string asama = "bos";
  std::string mevcut_surum;
  std::optional<std::string> hedef_surum;
  std::optional<std::string> notlar;
  bool zorunlu = false;
  bool engelle = false;
  std::optional<std::string> son_tarih;
  std::optional<std::string> hata;
  std::optional<std::string> son_denetim;
  bool kapanista_kur = false;
  bool ertelendi = false;
  std::optional<long long> kalan_saniye;
};

class Yonetici {
 public:
  explicit Yonetici(std::string surum) { durum_.mevcut_surum = std::move(surum); }

  GuncellemeDurumu durum() const {
    std::lock_guard k(kilit_);
    return durum_;
  }
  template <class F>
  void durumu_degistir(F f) {
    std::lock_guard k(kilit_);
    f(durum_);
  }

  std::atomic<int> is_sayaci{0};
  std::atomic<bool> kurulum_suruyor{false};

 private:
  mutable std::mutex kilit_;
  GuncellemeDurumu durum_;
};

}  // namespace orvanta
