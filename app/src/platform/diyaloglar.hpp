#pragma once
// Native file and folder pickers and the message box. Callable from any
// thread except the main thread's nested loops; a worker waits until the user
// has answered on the main thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sonuc.hpp"

namespace orvanta {

struct DosyaSecimi {
  std::string baslik;
  std::vector<std::string> uzantilar;  // "xml", "pdf"; empty = every file
  bool coklu = false;
};

enum class MesajTuru { bilgi, uyari, hata };

class Diyaloglar {
 public:
  virtual ~Diyaloglar() = default;
  // The chosen paths (one unless `coklu`), or nothing when cancelled.
  virtual motor::Sonuc<std::optional<std::vector<std::string>>> dosya_sec(const DosyaSecimi& secim) = 0;
  // The chosen folder's full path, or nothing when cancelled. The picker
  // opens in `baslangic` (an existing folder), or where the system likes
  // when it is empty.
  virtual motor::Sonuc<std::optional<std::string>> klasor_sec(const std::string& baslik,
                                                             const std::string& baslangic) = 0;
  virtual void mesaj_goster(const std::string& baslik, const std::string& metin, MesajTuru tur) = 0;
};

// GTK pickers (GtkFileChooserNative) and GtkMessageDialog.
std::unique_ptr<Diyaloglar> gtk_diyaloglari();

// For the browser transport and tests: answers come from a queue that the
// test fills; an empty queue answers "cancelled".
class SahteDiyaloglar : public Diyaloglar {
 public:
  void cevap_ekle(std::optional<std::vector<std::string>> cevap);
  motor::Sonuc<std::optional<std::vector<std::string>>> dosya_sec(const DosyaSecimi& secim) override;
  motor::Sonuc<std::optional<std::string>> klasor_sec(const std::string& baslik,
                                                     const std::string& baslangic) override;
  void mesaj_goster(const std::string& baslik, const std::string& metin, MesajTuru tur) override;
  std::vector<std::string> gosterilen_mesajlar() const;
  // The folder pickers asked for, as "{baslik}|{baslangic}".
  std::vector<std::string> istenen_klasorler() const;

 private:
  std::optional<std::vector<std::string>> sonraki();
  mutable std::mutex m_;
  std::vector<std::optional<std::vector<std::string>>> cevaplar_;
  std::vector<std::string> mesajlar_;
  std::vector<std::string> klasorler_;
};

}  // namespace orvanta
