#pragma once
// The last answers of the list commands of the screens, each with the state
// of every file it was made from. Opening a busy month again, or going back
// to its tab, would otherwise read its 50,000 invoices once more; when every
// file is still the one that was read (device, inode, size and status change
// time, which no copy or write can set back), the answer is the same bytes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dosya_ozeti.hpp"

namespace orvanta {

class Uygulama;

// The files an answer depends on, in the order they were added. Taken before
// the work reads them: a file that changes while it is read then differs at
// the next look, and the answer is made again.
class KaynakIzi {
 public:
  // One file (or folder); a missing one is noted as missing.
  void dosya(const std::filesystem::path& yol);
  // A folder itself and every entry directly in it; an unlistable or
  // missing folder is noted as such.
  void klasor(const std::filesystem::path& yol);
  bool operator==(const KaynakIzi&) const = default;

  // Entries a worker looks at in one go.
  static const std::size_t kParca;

 private:
  struct Oge {
    std::string yol;
    std::optional<motor::DosyaIzi> iz;
    bool operator==(const Oge& o) const;
  };
  std::vector<Oge> ogeler_;
};

class CevapOnbellegi {
 public:
  struct Bulunan {
    std::shared_ptr<const std::string> cevap;
    // Told to the page, which may keep what it read of the answer: the same
    // number later means the same bytes.
    std::uint64_t surum = 0;
  };
  // The answer kept for `anahtar` when its files are all as in `iz`.
  std::optional<Bulunan> bul(const std::string& anahtar, const KaynakIzi& iz);
  // Keeps the answer, dropping the oldest ones past a few months' worth;
  // gives its number.
  std::uint64_t koy(std::string anahtar, KaynakIzi iz, std::string cevap);
  // Answers given from the store so far; for tests.
  std::size_t isabet() const;

 private:
  struct Kayit {
    std::string anahtar;
    KaynakIzi iz;
    std::shared_ptr<const std::string> cevap;
    std::uint64_t surum = 0;
  };
  mutable std::mutex kilit_;
  std::vector<Kayit> kayitlar_;  // oldest first
  std::size_t isabet_ = 0;
  std::uint64_t son_surum_ = 0;
};

// A list command's answer as the screens ask for it with `onceki_surum`, a
// text (absent or null: the plain answer, as every other caller gets it):
// {"cevap": the plain answer, "surum": its number as text, or null when it
// could not be kept}, or {"ayni":true,"surum":...} when the page's number is
// that of the kept answer and every file is as it was, so that the page
// shows again what it read before instead of a busy month's 15 MB
// travelling and being read once more.
std::string surumlu_cevap_metni(const std::string& cevap, std::optional<std::uint64_t> surum);
std::string ayni_cevap_metni(std::uint64_t surum);

// The program's one store, registered at first use.
CevapOnbellegi& cevap_onbellegi(const Uygulama& u);

}  // namespace orvanta
