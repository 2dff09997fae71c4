/*
 * Opens outside files without blocking, reads them whole, in part or by position, and lists
 * folders. Reads by path first go through duzenli_dosya_ac, which hands on a DuzenliDosya that
 * owns the descriptor and the fstat result the later size checks rely on. Listings pull entries
 * through a reader function and keep the type the system gave; klasor_mu and duzenli_mi ask the
 * file system again when that type is a link or unknown. Sequential reads move the descriptor's
 * position, while konumlu_oku leaves it where it was.
 */
#include "platform/dosya_oku.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <algorithm>
#include <vector>

#include "platform/isci_havuzu.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

Sonuc<DuzenliDosya> duzenli_dosya_ac(const std::filesystem::path& yol) { return duzenli_dosya_ac(yol.c_str()); }

Sonuc<DuzenliDosya> duzenli_dosya_ac(const char* yol) {
  // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a
  // writer; fstat then tells what was opened before anything is read.
  DuzenliDosya d;
  d.fd = ::open(yol, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (d.fd < 0) {
    // errno is copied first because the stat below may overwrite it. Opening a socket by its path
    // fails with ENXIO, so that error alone leads to the extra look at the type.
    const int e = errno;
    struct stat st {};
    if (e == ENXIO && ::stat(yol, &st) == 0 && S_ISSOCK(st.st_mode)) return hata(std::string(kNormalDosyaDegil));
    return hata(sistem_hatasi_metni(e));
  }
  // From here on, an early return closes the descriptor through d's destructor.
  if (::fstat(d.fd, &d.st) != 0) return hata(son_sistem_hatasi_metni());
  if (S_ISDIR(d.st.st_mode)) return hata(sistem_hatasi_metni(EISDIR));
  if (!S_ISREG(d.st.st_mode)) return hata(std::string(kNormalDosyaDegil));
  return d;
}

// The moved-from value gets -1, so just one of the two destructors closes the descriptor.
DuzenliDosya::DuzenliDosya(DuzenliDosya&& o) noexcept : fd(o.fd), st(o.st) { o.fd = -1; }
DuzenliDosya::~DuzenliDosya() {
  if (fd >= 0) ::close(fd);
}

Sonuc<std::string> dosya_basi_oku(const std::filesystem::path& yol, std::size_t en_cok) {
  auto d = duzenli_dosya_ac(yol);
  if (!d) return hata(d.hata());
  std::string s(en_cok, '\0');
  std::size_t n = 0;
  // read may deliver less than asked, so the loop goes on until en_cok bytes are there or a read
  // of 0 marks the end.
  while (n < en_cok) {
    const ssize_t r = ::read(d->fd, s.data() + n, en_cok - n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return hata(son_sistem_hatasi_metni());
    if (r == 0) break;
    n += static_cast<std::size_t>(r);
  }
  s.resize(n);
  return s;
}

namespace {

// Bytes of [bas, bas + n) read into hedef; a short count is the file's end.
Sonuc<std::size_t> parca_oku(int fd, char* hedef, std::size_t bas, std::size_t n) {
  std::size_t dolu = 0;
  while (dolu < n) {
    // pread takes its own offset and leaves the shared file position alone, so several workers can
    // use one descriptor at once.
    const ssize_t r = ::pread(fd, hedef + dolu, n - dolu, static_cast<off_t>(bas + dolu));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return hata(son_sistem_hatasi_metni());
    if (r == 0) break;
    dolu += static_cast<std::size_t>(r);
  }
  return dolu;
}

}  // namespace

Sonuc<std::size_t> konumlu_oku(const DuzenliDosya& dosya, char* hedef, std::size_t boyut) {
  constexpr std::size_t kParca = 4u << 20;
  // Rounded up: 9 MiB gives 3 pieces, the last of 1 MiB. Up to 8 MiB there are at most two pieces,
  // and the calling thread reads them in one go.
  const std::size_t adet = (boyut + kParca - 1) / kParca;
  if (adet <= 2) return parca_oku(dosya.fd, hedef, 0, boyut);
  std::vector<std::optional<Sonuc<std::size_t>>> parcalar(adet);
  paralel_yap(adet, isci_sayisi(), [&](std::size_t i) {
    const std::size_t bas = i * kParca;
    // Each worker fills its own slot and its own range of hedef, so no lock is needed.
    parcalar[i].emplace(parca_oku(dosya.fd, hedef + bas, bas, std::min(kParca, boyut - bas)));
  });
  // As one read from the start would have gone: up to the first error or the
  // first piece the file's end cut short.
  std::size_t okunan = 0;
  for (std::size_t i = 0; i < adet; ++i) {
    if (!*parcalar[i]) return hata(parcalar[i]->hata());
    okunan += **parcalar[i];
    // If 12 MiB are asked of a 6 MiB file, the pieces return 4, 2 and 0 MiB; the sum stops at the
    // second with 6 MiB, and errors in later pieces are ignored.
    if (**parcalar[i] < std::min(kParca, boyut - i * kParca)) break;
  }
  return okunan;
}

std::string dosya_cok_buyuk_metni(std::uint64_t en_cok) {
  // The shift drops fractions of a megabyte: a limit of 1.5 MiB is shown as 1 MB.
  return "dosya çok büyük (en fazla " + std::to_string(en_cok >> 20) + " MB)";
}

Durum tamamini_icine_oku(DuzenliDosya& d, std::string& icerik, std::uint64_t en_cok) {
  const std::uint64_t boyut = d.st.st_size > 0 ? static_cast<std::uint64_t>(d.st.st_size) : 0;
  if (boyut > en_cok) return hata(dosya_cok_buyuk_metni(en_cok));
  // One byte more than the size: a short read is the end of a regular file,
  // and a file that grew meanwhile is still noticed.
  icerik.clear();
  try {
    // For a 100-byte file the buffer holds 101; a read of 100 leaves room and ends the loop
    // without a further call. If the file has grown and fills all 101, the buffer becomes 101 * 2
    // + 4096 = 4298 bytes.
    icerik.resize(static_cast<size_t>(boyut) + 1);
  } catch (const std::bad_alloc&) {
    return hata(sistem_hatasi_metni(ENOMEM));
  }
  size_t dolu = 0;
  for (;;) {
    if (dolu == icerik.size()) {
      if (icerik.size() > en_cok) return hata(dosya_cok_buyuk_metni(en_cok));
      icerik.resize(icerik.size() * 2 + 4096);
    }
    const ssize_t n = ::read(d.fd, icerik.data() + dolu, icerik.size() - dolu);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return hata(son_sistem_hatasi_metni());
    if (n == 0) break;
    dolu += static_cast<size_t>(n);
    if (dolu < icerik.size()) break;
  }
  // Doubling can take the buffer well past en_cok, so the bytes really read are checked once more.
  if (dolu > en_cok) return hata(dosya_cok_buyuk_metni(en_cok));
  icerik.resize(dolu);
  return {};
}

Sonuc<std::string> tamamini_oku(DuzenliDosya& d, std::uint64_t en_cok) {
  std::string icerik;
  if (auto r = tamamini_icine_oku(d, icerik, en_cok); !r) return hata(r.hata());
  return icerik;
}

Sonuc<std::string> duzenli_dosya_oku(const std::filesystem::path& yol, std::uint64_t en_cok) {
  auto ac = duzenli_dosya_ac(yol);
  if (!ac) return hata(ac.hata());
  return tamamini_oku(*ac, en_cok);
}

namespace {

bool sistem_okuyucusu(void* klasor, std::string& ad, unsigned char& tur, int& hata_no) {
  // readdir returns null both at the end and on an error; errno tells them apart only if it was
  // zero before the call.
  errno = 0;
  const dirent* d = ::readdir(static_cast<DIR*>(klasor));
  if (!d) {
    if (errno == 0) return false;
    hata_no = errno;
    return true;
  }
  ad = d->d_name;
  tur = d->d_type;
  hata_no = 0;
  return true;
}

std::filesystem::file_type tur_of(unsigned char t) {
  using std::filesystem::file_type;
  switch (t) {
    case DT_REG: return file_type::regular;
    case DT_DIR: return file_type::directory;
    case DT_LNK: return file_type::symlink;
    case DT_FIFO: return file_type::fifo;
    case DT_CHR: return file_type::character;
    case DT_BLK: return file_type::block;
    case DT_SOCK: return file_type::socket;
    // An unknown type becomes none, which makes klasor_mu and duzenli_mi ask the system.
    default: return file_type::none;
  }
}

// A listing error that repeats this often in a row is the folder's end for us.
constexpr int kArdisikHataSiniri = 16;

}  // namespace

namespace ic {

Sonuc<std::vector<KlasorAdi>> klasor_adlari(const std::filesystem::path& klasor, GirdiOkuyucu okuyucu) {
  DIR* d = ::opendir(klasor.c_str());
  if (!d) return hata(sistem_hatasi_metni(errno));
  std::vector<KlasorAdi> r;
  std::string ad;
  unsigned char tur = 0;
  int hata_no = 0, ardisik = 0;
  while (okuyucu(d, ad, tur, hata_no)) {
    if (hata_no != 0) {
      // Failures count only in a row, as a good entry resets the counter. At the sixteenth the
      // loop ends and the names gathered so far are returned as a success, so a reader that keeps
      // failing cannot hold the caller for ever.
      if (++ardisik >= kArdisikHataSiniri) break;
      continue;
    }
    ardisik = 0;
    if (ad == "." || ad == "..") continue;
    r.push_back({ad, tur_of(tur)});
  }
  ::closedir(d);
  return r;
}

Sonuc<std::vector<KlasorGirdisi>> klasor_girdileri(const std::filesystem::path& klasor, GirdiOkuyucu okuyucu) {
  auto adlar = klasor_adlari(klasor, okuyucu);
  if (!adlar) return hata(adlar.hata());
  std::vector<KlasorGirdisi> r;
  r.reserve(adlar->size());
  for (KlasorAdi& a : *adlar) r.push_back({klasor / a.ad, a.tur});
  return r;
}

}  // namespace ic

Sonuc<std::vector<KlasorGirdisi>> klasor_girdileri(const std::filesystem::path& klasor) {
  return ic::klasor_girdileri(klasor, sistem_okuyucusu);
}

Sonuc<std::vector<KlasorAdi>> klasor_adlari(const std::filesystem::path& klasor) {
  return ic::klasor_adlari(klasor, sistem_okuyucusu);
}

std::string yol_birlestir(std::string_view klasor, std::string_view ad) {
  std::string yol;
  yol.reserve(klasor.size() + 1 + ad.size());
  yol += klasor;
  // "a" and "b" give "a/b", "a/" gets no second slash, and an empty folder leaves the bare name.
  if (!yol.empty() && yol.back() != '/') yol += '/';
  yol += ad;
  return yol;
}

namespace {
// What the listing's type says, and for a link or an unknown type what the
// system says of the path, links followed.
bool klasor_turu_mu(std::filesystem::file_type tur, const auto& yol) {
  using std::filesystem::file_type;
  // yol is a callable, so the path is built only for the entries whose listed type does not settle
  // the question.
  if (tur == file_type::directory) return true;
  if (tur != file_type::symlink && tur != file_type::none) return false;
  std::error_code ec;
  return std::filesystem::is_directory(yol(), ec);
}
}  // namespace

bool klasor_mu(const KlasorGirdisi& g) {
  return klasor_turu_mu(g.tur, [&]() -> const std::filesystem::path& { return g.yol; });
}

bool klasor_mu(const std::filesystem::path& klasor, const KlasorAdi& g) {
  return klasor_turu_mu(g.tur, [&] { return klasor / g.ad; });
}

bool duzenli_mi(const KlasorGirdisi& g) {
  using std::filesystem::file_type;
  if (g.tur == file_type::regular) return true;
  if (g.tur != file_type::symlink && g.tur != file_type::none) return false;
  // With an error code passed, a broken link or a failed lookup yields false instead of an
  // exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(g.yol, ec);
}

}  // namespace motor
