#pragma once
// A private working folder in the system's temporary folder for throw-away
// output. mkdtemp gives it a fresh name and mode 0700, so another local user
// can neither create it first nor read what is written into it, and two runs
// never share one; it goes, with everything in it, when the object goes.
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/sonuc.hpp"

namespace motor {

class CalismaKlasoru {
 public:
  // "{onek}" followed by six random characters. Failure: "Geçici çalışma
  // klasörü oluşturulamadı: {yol}: {sistem hatası}".
  static Sonuc<CalismaKlasoru> olustur(std::string_view onek);

  CalismaKlasoru(CalismaKlasoru&& o) noexcept : yol_(std::exchange(o.yol_, {})) {}
  CalismaKlasoru& operator=(CalismaKlasoru&&) = delete;
  ~CalismaKlasoru();

  const std::filesystem::path& yol() const { return yol_; }

 private:
  explicit CalismaKlasoru(std::filesystem::path yol) : yol_(std::move(yol)) {}
  std::filesystem::path yol_;
};

}  // namespace motor
