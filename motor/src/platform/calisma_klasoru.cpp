#include "platform/calisma_klasoru.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace fs = std::filesystem;

Sonuc<CalismaKlasoru> CalismaKlasoru::olustur(std::string_view onek) {
  const std::string bas = "Geçici çalışma klasörü oluşturulamadı: ";
  std::error_code ec;
  const fs::path gecici = fs::temp_directory_path(ec);
  if (ec) {
    // Only a TMPDIR that is no folder fails here: name it.
    const char* tmpdir = std::getenv("TMPDIR");
    return hata(bas + yollu_sistem_hatasi_metni(fs::path(tmpdir ? tmpdir : ""), ec));
  }
  std::string sablon = (gecici / (std::string(onek) + "XXXXXX")).string();
  if (!::mkdtemp(sablon.data())) {
    const int e = errno;
    return hata(bas + yollu_sistem_hatasi_metni(gecici, e));
  }
  return CalismaKlasoru(fs::path(sablon));
}

CalismaKlasoru::~CalismaKlasoru() {
  if (yol_.empty()) return;
  std::error_code ec;
  fs::remove_all(yol_, ec);  // throw-away output: a folder that will not go is left to the system
}

}  // namespace motor
