#pragma once
// Whole-file writes for the engine's output files (lists, petition, reports):
// the bytes go to a temporary file beside the target, are flushed and renamed
// into place, so a reader never sees half a file and a failed write leaves the
// previous file as it was.
#include <filesystem>
#include <string_view>

#include "platform/sonuc.hpp"

namespace motor {

// Creates the parent folder of `yol` with its missing parents; a path without
// a parent is fine. On failure the system's error text.
Durum ust_klasoru_olustur(const std::filesystem::path& yol);

// Replaces the file at `yol` with `veri`. On failure "{yol}: {system error}".
Durum dosyayi_degistir(const std::filesystem::path& yol, std::string_view veri);

// Temporary files are named ".orvanta-{pid}-{start}-{n}.gecici" in the
// target's folder: unique among processes and threads, short whatever the
// target's own name (a name near the file system's limit has no room for a
// suffix), left out of the update backup by their ".gecici", and
// recognisable as ours when the process that made one is gone. The start
// time (clock ticks since boot) tells a dead writer from a new process that
// got its pid; names of earlier versions carry the pid alone.

// A fresh name of this process in `klasor`, ending in `son`; nothing is created.
std::filesystem::path gecici_ad(const std::filesystem::path& klasor, std::string_view son = ".gecici");

// Whether a file name has that form, with ".gecici" or the ".yayin" of an
// output set being published: such a file is never a document.
bool gecici_ad_mi(std::string_view ad);

// Whether the process that made a name of that form (ending in `son`) has
// ended: its pid is gone, or now belongs to a process that started at
// another time. A name of this process, or one not of the form, is not.
bool olu_surecin_adi_mi(std::string_view ad, std::string_view son = ".gecici");

// A new file under such a name, created exclusively with `kip`, open for
// writing; the first one of this process in a folder removes what killed
// writers left there (olu_gecicileri_bir_kez_sil). Gives 0 or the errno.
struct GeciciDosya {
  int fd = -1;
  std::filesystem::path yol;
};
int gecici_dosya_ac(const std::filesystem::path& klasor, GeciciDosya& cikti, unsigned kip = 0600);

// Removes the temporary files in `klasor` left by processes that are no
// longer running (killed, or crashed, in the middle of a write).
void eski_gecicileri_sil(const std::filesystem::path& klasor);
// The same, the first time this process asks for `klasor`: what every writer
// of a temporary name calls before it makes one.
void olu_gecicileri_bir_kez_sil(const std::filesystem::path& klasor);

// Writes all of `veri` to `fd`, retrying interrupted writes; 0 or the errno.
int hepsini_yaz(int fd, std::string_view veri);

}  // namespace motor
