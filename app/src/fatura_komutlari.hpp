#pragma once
// The invoice commands of the interface: the listing of a company's invoice
// folder, the invoice window and what its page reads, and the pickers.
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fatura_durum.hpp"
#include "ubl.hpp"

namespace orvanta {

// Percent-encodes every byte except A-Z, a-z, 0-9, "-", "." and "_".
std::string url_kodla(std::string_view metin);

// One view per invoice, with `portal_durum` from the latest saved status.
nlohmann::json fatura_gorunumleri(const std::vector<motor::Fatura>& faturalar,
                                  const motor::FaturaDurumlari& durumlar);

// Cut at this many characters, followed by kKisaltildi.
inline constexpr std::size_t kXmlSiniri = 600000;
inline constexpr const char* kKisaltildi = "\n[... kısaltıldı ...]";
std::string xml_metnini_sinirla(std::string metin);

// The number the next invoice window gets ("fatura-N"); never reused.
extern std::atomic<unsigned long long> fatura_penceresi_sayaci;

class Uygulama;

// The file paths the file pickers answered during this run of the program
// (not the folders): a page may have a photo read from disk only when the
// user chose that file.
class SecilenDosyalar {
 public:
  void ekle(const std::string& yol) {
    std::lock_guard k(m_);
    yollar_.insert(yol);
  }
  bool secildi_mi(const std::string& yol) const {
    std::lock_guard k(m_);
    return yollar_.count(yol) > 0;
  }

 private:
  mutable std::mutex m_;
  std::set<std::string> yollar_;
};
SecilenDosyalar& secilen_dosyalar(const Uygulama& u);

}  // namespace orvanta
