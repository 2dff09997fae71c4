#pragma once
// Whole-file reads and folder listings of outside files. A file is opened
// without blocking and checked to be a regular file before a byte is read: a
// FIFO named like an invoice would block the caller for ever, and a link to a
// device would read without end. A listing skips an entry it cannot read and
// goes on with the rest.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

// Every reader of outside files stops here: far above any real document.
inline constexpr std::uint64_t kEnBuyukDosya = 256ull << 20;

// The reason given for a FIFO, a device or a socket under a file name.
inline constexpr std::string_view kNormalDosyaDegil = "normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı.";

// The bytes of a regular file. Fails with the system's text of the error
// ("Böyle bir dosya ya da dizin yok (os error 2)"), kNormalDosyaDegil, or
// "dosya çok büyük (en fazla 256 MB)" above `en_cok` bytes; never with the path.
Sonuc<std::string> duzenli_dosya_oku(const std::filesystem::path& yol, std::uint64_t en_cok = kEnBuyukDosya);

// At most the first `en_cok` bytes of a regular file (all of a shorter one),
// with the same checks: for readers that need only a file's head.
Sonuc<std::string> dosya_basi_oku(const std::filesystem::path& yol, std::size_t en_cok);

// A regular file open for reading, with what fstat said of it; closed when
// the value goes. Fails as duzenli_dosya_oku does.
struct DuzenliDosya {
  int fd = -1;
  struct stat st {};
  DuzenliDosya() = default;
  DuzenliDosya(DuzenliDosya&& o) noexcept;
  DuzenliDosya& operator=(DuzenliDosya&&) = delete;
  ~DuzenliDosya();
};
Sonuc<DuzenliDosya> duzenli_dosya_ac(const std::filesystem::path& yol);
// The same for a path as its text: a reader of thousands of listed files
// builds no path object for each.
Sonuc<DuzenliDosya> duzenli_dosya_ac(const char* yol);

// The rest of an opened file, at most `en_cok` bytes; fails with the system's
// text or dosya_cok_buyuk_metni(en_cok).
Sonuc<std::string> tamamini_oku(DuzenliDosya& dosya, std::uint64_t en_cok);
// The same into `hedef`, whose storage is reused.
Durum tamamini_icine_oku(DuzenliDosya& dosya, std::string& hedef, std::uint64_t en_cok = kEnBuyukDosya);
// The first `boyut` bytes of an opened file into `hedef`: fewer where the
// file ends sooner. A long file is read in pieces by several workers at
// once, since what a long read costs is mostly the first writing of fresh
// memory, and each processor can take a share of it. Fails with the system's
// text of the error met first in the file.
Sonuc<std::size_t> konumlu_oku(const DuzenliDosya& dosya, char* hedef, std::size_t boyut);
// "dosya çok büyük (en fazla 25 MB)"
std::string dosya_cok_buyuk_metni(std::uint64_t en_cok);

// One entry of a folder: its path and the type the listing knows without a
// further system call (`none` when it does not; a link stays a link).
struct KlasorGirdisi {
  std::filesystem::path yol;
  std::filesystem::file_type tur = std::filesystem::file_type::none;
};

// The direct entries of a folder in the order the system lists them, "." and
// ".." left out. An entry the system cannot deliver is passed over. Fails
// with the system's text when the folder cannot be opened.
Sonuc<std::vector<KlasorGirdisi>> klasor_girdileri(const std::filesystem::path& klasor);

// The same by name alone: a folder of tens of thousands of invoices would
// otherwise hold a path object, with its list of components, for each.
struct KlasorAdi {
  std::string ad;
  std::filesystem::file_type tur = std::filesystem::file_type::none;
};
Sonuc<std::vector<KlasorAdi>> klasor_adlari(const std::filesystem::path& klasor);

// Whether the entry is a folder / a regular file, links followed; false when
// that cannot be told.
bool klasor_mu(const KlasorGirdisi& g);
bool duzenli_mi(const KlasorGirdisi& g);
bool klasor_mu(const std::filesystem::path& klasor, const KlasorAdi& g);

// The folder's path text joined with an entry's name, as the path's "/" would.
std::string yol_birlestir(std::string_view klasor, std::string_view ad);

namespace ic {
// The seam of the listing: the system's readdir, or a test's stand-in that
// fails on some entries. Returns false at the end of the folder; sets `hata`
// (and returns true) for an entry that could not be read.
using GirdiOkuyucu = bool (*)(void* klasor, std::string& ad, unsigned char& tur, int& hata);
Sonuc<std::vector<KlasorGirdisi>> klasor_girdileri(const std::filesystem::path& klasor, GirdiOkuyucu okuyucu);
Sonuc<std::vector<KlasorAdi>> klasor_adlari(const std::filesystem::path& klasor, GirdiOkuyucu okuyucu);
}  // namespace ic

}  // namespace motor
