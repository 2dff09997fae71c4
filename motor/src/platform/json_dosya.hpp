#pragma once
// Stores written whole: the new bytes go to a temporary file of their own
// beside the target, are flushed to disk, the current target becomes
// "<ad>.bak", and one rename puts the new file in place, so a crash never
// leaves a half-written store nor a half-written backup. Readers fall back to
// the ".bak" copy when the target is missing or damaged.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sonuc.hpp"

namespace motor {

// Far above any store of the data folder: a file larger than this is taken
// as damaged, unread, so that a huge or endless file (a FIFO, a device)
// under a store's name costs neither memory nor a wait.
inline constexpr std::uint64_t kEnBuyukDepo = 16ull << 20;
// The per-company stores that grow with a company's invoices (the statuses a
// year of portal exports brings, the ignore list): some hundred thousand
// records.
inline constexpr std::uint64_t kEnBuyukFaturaDeposu = 64ull << 20;

// The whole of a regular file of at most `en_cok` bytes, opened without
// waiting, or why not: the system's text, "normal bir dosya değil (FIFO, ...)",
// "dosya çok büyük (en fazla 16 MB)".
Sonuc<std::string> dosya_icerigi_oku(const std::filesystem::path& yol, std::uint64_t en_cok = kEnBuyukDepo);

// For a typed store: whether a parsed value fits the record. Without one every
// JSON value counts as usable.
using JsonDenetimi = std::function<bool(const nlohmann::json&)>;

// The target's name with its last extension replaced ("ayarlar.json" ->
// "ayarlar.gecici"); a name without one gets it appended.
std::filesystem::path uzanti_degistir(const std::filesystem::path& yol, std::string_view uzanti);

// Replaces `hedef` with `veri` as above; the bytes are written unchanged.
// More than `en_cok` bytes, which the readers would refuse, are not
// written: the target stays as it was and the message names it and the limit. The
// current target becomes the ".bak" only when it parses (and fits `denetim`)
// within `en_cok` bytes, and only through a rename: a damaged or oversized
// target, a kill or a full disk never leave a worse backup than the one
// before, and an oversized one is not read at all. A FIFO, device or socket
// under the target's name is refused. Writes of one target wait for each
// other, also across processes (flock on "<ad>.kilit" beside it, or the
// DepoKilidi this thread holds); a failed write removes its temporary file,
// and the temporary files of killed writers go at the next write. New folders
// get mode 0700, files 0600. Failures: "<hedef>: <text>" or the system text
// alone (creating the folder, writing, flushing); never the name of a
// temporary or lock file, which the user does not know.
Durum json_yaz_atomik(const std::filesystem::path& hedef, std::string_view veri,
                      const JsonDenetimi& denetim = {}, std::uint64_t en_cok = kEnBuyukDepo);

// A store too large to be made as one text first: `yaz` hands its bytes to
// the given receiver in pieces, as it makes them, and they go straight to
// the temporary file, with every guarantee above. The size is known only at
// the end: past `en_cok` the pieces are counted, no longer written, and the
// write is refused before the rename with the same message, the target and
// its backup as they were. No record check: the backup's is the parse alone.
using ParcaAlici = std::function<void(std::string_view)>;
using ParcaYazici = std::function<void(const ParcaAlici&)>;
Durum json_akisla_yaz_atomik(const std::filesystem::path& hedef, const ParcaYazici& yaz,
                             std::uint64_t en_cok = kEnBuyukDepo);

// A store's write lock held by this thread from before its read to after its
// rename, so that a read-change-write of a store is one step against every
// other writer of it, in this process or another: two saves of one store
// then both land instead of the later one writing over the earlier. The
// writes of this thread to that target inside it go through without taking
// the lock again; a write from another thread waits. Failure (the folder
// missing or read-only): "<hedef>: <system text>".
class DepoKilidi {
 public:
  static Sonuc<DepoKilidi> al(const std::filesystem::path& hedef);
  DepoKilidi(DepoKilidi&&) noexcept;
  DepoKilidi& operator=(DepoKilidi&&) = delete;
  ~DepoKilidi();

  struct Ic;

 private:
  explicit DepoKilidi(std::unique_ptr<Ic> ic);
  std::unique_ptr<Ic> ic_;
};

// The same into a folder that already exists: a store kept in a company's
// folder must not bring a removed company back. A missing folder fails as
// opening "<ad>.gecici" there would.
Durum json_var_olan_klasore_yaz(const std::filesystem::path& hedef, std::string_view veri,
                                std::uint64_t en_cok = kEnBuyukDepo);

// The same, streamed as `json_akisla_yaz_atomik` writes.
Durum json_var_olan_klasore_akisla_yaz(const std::filesystem::path& hedef, const ParcaYazici& yaz,
                                       std::uint64_t en_cok = kEnBuyukDepo);

// One file as one standard JSON value: UTF-8 (a leading byte-order mark is
// passed over), no comments, nothing but white space after the value.
// Anything else is nullopt.
std::optional<nlohmann::json> json_dosyasi_oku(const std::filesystem::path& yol,
                                               const JsonDenetimi& denetim = {},
                                               std::uint64_t en_cok = kEnBuyukDepo);
// The same, with why a file does not read as a short Turkish text for a
// message ("dosya yarıda kesilmiş (311 bayt)", the system error, ...).
Sonuc<nlohmann::json> json_dosyasi_yukle(const std::filesystem::path& yol, const JsonDenetimi& denetim = {},
                                         std::uint64_t en_cok = kEnBuyukDepo);

// What a target past its size limit is to its store's reader. A settings
// file has no reason to grow: past the limit it is damaged, and its backup
// is read instead. A store that grows with the records it keeps (the invoice
// statuses, the ignore list) is past it because it grew: its backup is
// older, and a save made from that would lose what came after, so the
// target's failure is the answer.
enum class SinirOtesi { bozuk, buyumus };

// Whether `yol` is a file larger than `en_cok` bytes.
bool siniri_asiyor(const std::filesystem::path& yol, std::uint64_t en_cok);

// The backup fallback of every store's reader: `yukle(hedef)`, else
// `yukle("<ad>.bak")` where the rule above lets it, else the target's failure.
template <class Yukleyici>
auto yedegiyle_yukle(const std::filesystem::path& hedef, std::uint64_t en_cok, SinirOtesi sinir, Yukleyici&& yukle)
    -> decltype(yukle(hedef)) {
  auto k = yukle(hedef);
  if (k || (sinir == SinirOtesi::buyumus && siniri_asiyor(hedef, en_cok))) return k;
  if (auto b = yukle(uzanti_degistir(hedef, "bak"))) return b;
  return k;
}

// The target, else its ".bak", else nullopt. Failures are not reported: the
// caller answers its default.
std::optional<nlohmann::json> json_yedekli_oku(const std::filesystem::path& hedef,
                                               const JsonDenetimi& denetim = {},
                                               std::uint64_t en_cok = kEnBuyukDepo);
// The same; when neither reads, why the target does not.
Sonuc<nlohmann::json> json_yedekli_yukle(const std::filesystem::path& hedef, const JsonDenetimi& denetim = {},
                                         std::uint64_t en_cok = kEnBuyukDepo,
                                         SinirOtesi sinir = SinirOtesi::bozuk);

// Creates the folder and its missing parents with mode 0700 (the user's data
// is nobody else's business). Gives 0 or the errno of the failed step.
int ozel_klasor_olustur(const std::filesystem::path& klasor);

// A store file's text by the same rule, except that a UTF-8 byte-order mark
// at its start (a text editor's) is passed over; the writers put none there.
Sonuc<nlohmann::json> dosya_metni_ayristir(std::string_view metin);

// The same rule without a tree: the text's events go to `olaylar`, for a
// store whose tree would cost several times its text. A receiver that
// answers false ends the parse: "içerik beklenen biçimde değil".
using json_sax_t = nlohmann::json_sax<nlohmann::json>;
Durum json_olaylariyla_ayristir(std::string_view metin, json_sax_t& olaylar);

// Strict parse of a text by the same rule.
std::optional<nlohmann::json> json_ayristir(std::string_view metin);
// The same with the reason of a refusal, as `json_dosyasi_yukle` gives it.
Sonuc<nlohmann::json> json_nedenli_ayristir(std::string_view metin);

}  // namespace motor
