#pragma once
// Stores written whole: the new bytes go to a temporary file of their own
// beside the target, are flushed to disk, the current target becomes
// "<ad>.bak", and one rename puts the new file in place, so a crash never
// leaves a half-written store nor a half-written backup. Readers fall back to
// the ".bak" copy when the target is missing or damaged.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sonuc.hpp"

namespace motor {

// The whole of a regular file, or the system's text for why it cannot be read.
Sonuc<std::string> dosya_icerigi_oku(const std::filesystem::path& yol);

// For a typed store: whether a parsed value fits the record. Without one every
// JSON value counts as usable.
using JsonDenetimi = std::function<bool(const nlohmann::json&)>;

// The target's name with its last extension replaced ("ayarlar.json" ->
// "ayarlar.gecici"); a name without one gets it appended.
std::filesystem::path uzanti_degistir(const std::filesystem::path& yol, std::string_view uzanti);

// Replaces `hedef` with `veri` as above; the bytes are written unchanged. The
// current target becomes the ".bak" only when it parses (and fits `denetim`),
// and only through a rename: a damaged target, a kill or a full disk never
// leave a worse backup than the one before. Writes of one target wait for
// each other, also across processes (flock on "<ad>.kilit" beside it); a
// failed write removes its temporary file, and the temporary files of killed
// writers go at the next write. New folders get mode 0700, files 0600.
// Failures: "<hedef>: <system text>" or the system text alone (creating the
// folder, writing, flushing).
Durum json_yaz_atomik(const std::filesystem::path& hedef, std::string_view veri,
                      const JsonDenetimi& denetim = {});

// The same into a folder that already exists: a store kept in a company's
// folder must not bring a removed company back. A missing folder fails as
// opening "<ad>.gecici" there would.
Durum json_var_olan_klasore_yaz(const std::filesystem::path& hedef, std::string_view veri);

// One file as one standard JSON value: UTF-8 (a leading byte-order mark is
// passed over), no comments, nothing but white space after the value.
// Anything else is nullopt.
std::optional<nlohmann::json> json_dosyasi_oku(const std::filesystem::path& yol,
                                               const JsonDenetimi& denetim = {});
// The same, with why a file does not read as a short Turkish text for a
// message ("dosya yarıda kesilmiş (311 bayt)", the system error, ...).
Sonuc<nlohmann::json> json_dosyasi_yukle(const std::filesystem::path& yol, const JsonDenetimi& denetim = {});

// The target, else its ".bak", else nullopt. Failures are not reported: the
// caller answers its default.
std::optional<nlohmann::json> json_yedekli_oku(const std::filesystem::path& hedef,
                                               const JsonDenetimi& denetim = {});
// The same; when neither reads, why the target does not.
Sonuc<nlohmann::json> json_yedekli_yukle(const std::filesystem::path& hedef, const JsonDenetimi& denetim = {});

// Creates the folder and its missing parents with mode 0700 (the user's data
// is nobody else's business). Gives 0 or the errno of the failed step.
int ozel_klasor_olustur(const std::filesystem::path& klasor);

// A store file's text by the same rule, except that a UTF-8 byte-order mark
// at its start (a text editor's) is passed over; the writers put none there.
Sonuc<nlohmann::json> dosya_metni_ayristir(std::string_view metin);

// Strict parse of a text by the same rule.
std::optional<nlohmann::json> json_ayristir(std::string_view metin);
// The same with the reason of a refusal, as `json_dosyasi_yukle` gives it.
Sonuc<nlohmann::json> json_nedenli_ayristir(std::string_view metin);

}  // namespace motor
