#pragma once
// The system opener: a file, folder or web address in the program the
// desktop associates with it, and a file shown selected in its folder. No
// shell is ever involved, so a path can never become a command.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sonuc.hpp"

namespace orvanta {

class Acici {
 public:
  virtual ~Acici() = default;
  // A local path (file or folder) or an http(s)/mailto address.
  virtual motor::Durum ac(const std::string& yol_veya_adres) = 0;
  // The file manager with the file selected; falls back to opening its folder.
  virtual motor::Durum klasorde_goster(const std::string& yol) = 0;
};

// GIO default handlers and the FileManager1 D-Bus interface.
std::unique_ptr<Acici> gio_acici();

// Records what would have been opened.
class SahteAcici : public Acici {
 public:
  motor::Durum ac(const std::string& yol_veya_adres) override;
  motor::Durum klasorde_goster(const std::string& yol) override;
  // "ac:PATH" and "goster:PATH" in call order.
  std::vector<std::string> kayitlar() const;

 private:
  mutable std::mutex m_;
  std::vector<std::string> kayitlar_;
};

}  // namespace orvanta
