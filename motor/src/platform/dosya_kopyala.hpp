#pragma once
// A copy of an outside file that never replaces a file at its target: the
// bytes go to a temporary name beside the target with the source's
// modification time and without execute bits, are flushed to disk and then
// published under the target's name in one step that fails when the name is
// taken. The source is opened without blocking and must be a regular file,
// so a FIFO named like a document is refused at once instead of waiting for
// a writer for ever.
#include <filesystem>
#include <string>

namespace motor {

enum class Kopya {
  kopyalandi,
  zaten_var,      // the target's name was taken
  dogrulanamadi,  // sizes of source and copy differ; nothing is left
  hata,           // `metin` says why
};

struct KopyaSonucu {
  Kopya durum;
  std::string metin;  // the system's error text (or why the source is refused), for Kopya::hata
  // For Kopya::hata: the failure is the target folder's (a full or read-only
  // disk), not the source's, so the user is told the folder.
  bool hedefte = false;
};

// `boyut_denetle`: compare the source's size, read again, with the copy's
// before publishing.
KopyaSonucu ustune_yazmadan_kopyala(const std::filesystem::path& kaynak, const std::filesystem::path& hedef,
                                    bool boyut_denetle);

}  // namespace motor
