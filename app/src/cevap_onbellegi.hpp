#pragma once
// The last answers of the list commands of the screens, each with the state
// of every file it was made from. Opening a busy month again, or going back
// to its tab, would otherwise read its 50,000 invoices once more; when every
// file is still the one that was read (device, inode, size and status change
// time, which no copy or write can set back), the answer is the same bytes.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
  // The journal files of a month, found as the journal's reader finds them,
  // and the warnings of folders that could not be listed.
  void defter(const std::string& klasor, const std::string& yil, const std::string& ay);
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

// Where an answer's list of rows lies in its text, so that the screen can
// be given the first rows at once and the rest in pieces without the text
// being read again; `ozet` (a JSON object's text) carries the figures of the
// header that would otherwise need every row.
struct SatirBolumleri {
  std::size_t acilis = 0;  // the list's '['
  // Where each row begins, and one past the list's ']' last: each row is
  // followed by one character, ',' or ']'.
  std::vector<std::size_t> baslar;
  std::string ozet;
  std::size_t adet() const { return baslar.size() - 1; }
  // Rows [a, b) of `metin` as a JSON list.
  std::string dilim(const std::string& metin, std::size_t a, std::size_t b) const;
};

class CevapOnbellegi {
 public:
  struct Bulunan {
    std::shared_ptr<const std::string> cevap;
    std::shared_ptr<const SatirBolumleri> bolumler;  // null when not known
    // Told to the page, which may keep what it read of the answer: the same
    // number later means the same bytes.
    std::uint64_t surum = 0;
  };
  // The answer kept for `anahtar` when its files are all as in `iz`.
  std::optional<Bulunan> bul(const std::string& anahtar, const KaynakIzi& iz);
  // Keeps the answer, dropping the oldest ones past a few months' worth;
  // gives its number.
  std::uint64_t koy(std::string anahtar, KaynakIzi iz, std::shared_ptr<const std::string> cevap,
                    std::shared_ptr<const SatirBolumleri> bolumler = nullptr);
  // A number for an answer told to the page before its text is whole, kept
  // with `koy_surumlu` once it is; an answer kept meanwhile with a later
  // number for the same key stays.
  std::uint64_t surum_al();
  void koy_surumlu(std::string anahtar, KaynakIzi iz, std::shared_ptr<const std::string> cevap,
                   std::shared_ptr<const SatirBolumleri> bolumler, std::uint64_t surum);
  // Answers given from the store so far; for tests.
  std::size_t isabet() const;

 private:
  struct Kayit {
    std::string anahtar;
    KaynakIzi iz;
    std::shared_ptr<const std::string> cevap;
    std::shared_ptr<const SatirBolumleri> bolumler;
    std::uint64_t surum = 0;
  };
  mutable std::mutex kilit_;
  void koy_kilitli(std::string anahtar, KaynakIzi iz, std::shared_ptr<const std::string> cevap,
                   std::shared_ptr<const SatirBolumleri> bolumler, std::uint64_t surum);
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
// A kept answer's reply in the form asked for (`onceki_surum` a text when
// given): plain without the page's number, `ayni` when it is the kept
// one's, else with its number; `metin` makes the answer only when it is sent.
std::string kayitli_cevap_yaniti(const std::optional<nlohmann::json>& onceki_surum, std::uint64_t surum,
                                 const std::function<std::string()>& metin);
// An answer just made, in the form asked for.
std::string yeni_cevap_yaniti(const std::optional<nlohmann::json>& onceki_surum, std::optional<std::uint64_t> surum,
                              std::string metin);

// The program's one store, registered at first use.
CevapOnbellegi& cevap_onbellegi(const Uygulama& u);

// An answer's whole text with where its rows lie.
struct SatirliMetin {
  std::shared_ptr<const std::string> metin;
  std::shared_ptr<const SatirBolumleri> bolumler;
};

// An answer's whole text, written after its first rows have gone to the
// page: by the task set off for it or by the first piece asked for before
// that task has run, whichever comes first, while the other waits. Nothing
// then waits on a free worker, however few the machine gives.
class SonradanYazilan {
 public:
  explicit SonradanYazilan(std::function<SatirliMetin()> yaz) : yaz_(std::move(yaz)) {}
  explicit SonradanYazilan(SatirliMetin hazir);
  // The text, once written; a writer's exception reaches its caller and the
  // next caller writes again.
  const SatirliMetin& al();

 private:
  std::mutex kilit_;
  std::condition_variable bitti_;
  bool yaziliyor_ = false;
  std::function<SatirliMetin()> yaz_;  // dropped once written, with the rows it holds
  SatirliMetin metin_;
};

// The rows of one answer after its first window, kept until the screen has
// fetched every piece. Only the last such answer is kept: a screen that asks
// for another month (or the same again) no longer wants the older pieces,
// and a busy month's text is shared with the answer store, not copied.
class BekleyenParcalar {
 public:
  // Keeps the rows from `ilk` on in pieces of `parca` rows; gives the handle
  // and the number of pieces (none kept when there are none).
  std::pair<std::string, std::size_t> koy(std::shared_ptr<const std::string> metin,
                                          std::shared_ptr<const SatirBolumleri> bolumler, std::size_t ilk,
                                          std::size_t parca);
  // The same for `satir_adedi` rows whose text is still to be written.
  std::pair<std::string, std::size_t> koy(std::shared_ptr<SonradanYazilan> yazilan, std::size_t satir_adedi,
                                          std::size_t ilk, std::size_t parca);
  // Piece `no` of `tutamac` as a JSON list of rows, once the text is
  // written; nullopt when that answer is no longer kept, or a newer one took
  // its place while it was written. The last piece not yet fetched frees
  // the answer.
  std::optional<std::string> al(const std::string& tutamac, std::size_t no);
  bool bos() const;

 private:
  mutable std::mutex kilit_;
  std::string tutamac_;
  std::shared_ptr<SonradanYazilan> yazilan_;
  std::size_t ilk_ = 0, parca_ = 1;
  std::vector<bool> alindi_;
  std::size_t kalan_ = 0;
  std::uint64_t sayac_ = 0;
};

BekleyenParcalar& bekleyen_parcalar(const Uygulama& u);

}  // namespace orvanta
