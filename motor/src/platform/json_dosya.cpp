#include "platform/json_dosya.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

// One mutex per target path, alive while someone writes it.
class HedefKilitleri {
 public:
  struct Kayit {
    std::mutex m;
    int kullanan = 0;
  };
  Kayit& al(const std::string& anahtar) {
    std::lock_guard<std::mutex> l(m_);
    Kayit& k = harita_[anahtar];
    ++k.kullanan;
    return k;
  }
  void birak(const std::string& anahtar) {
    std::lock_guard<std::mutex> l(m_);
    auto it = harita_.find(anahtar);
    if (it != harita_.end() && --it->second.kullanan == 0) harita_.erase(it);
  }

 private:
  std::mutex m_;
  std::map<std::string, Kayit> harita_;
};

HedefKilitleri& kilitler() {
  static HedefKilitleri k;
  return k;
}

class HedefKilidi {
 public:
  explicit HedefKilidi(std::string anahtar) : anahtar_(std::move(anahtar)), k_(kilitler().al(anahtar_)) {
    k_.m.lock();
  }
  ~HedefKilidi() {
    k_.m.unlock();
    kilitler().birak(anahtar_);
  }
  HedefKilidi(const HedefKilidi&) = delete;
  HedefKilidi& operator=(const HedefKilidi&) = delete;

 private:
  std::string anahtar_;
  HedefKilitleri::Kayit& k_;
};

std::string kilit_anahtari(const fs::path& hedef) {
  std::error_code ec;
  fs::path mutlak = fs::absolute(hedef, ec);
  return (ec ? hedef : mutlak).lexically_normal().string();
}

// Writes the whole buffer, retrying interrupted and partial writes.
int hepsini_yaz(int fd, std::string_view veri, bool& bos_yazim) {
  bos_yazim = false;
  const char* p = veri.data();
  size_t kalan = veri.size();
  while (kalan > 0) {
    ssize_t n = ::write(fd, p, kalan);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) {
      bos_yazim = true;
      return 0;
    }
    p += n;
    kalan -= static_cast<size_t>(n);
  }
  return 0;
}

// A fresh file (never through a link left at its name), written and flushed.
// Gives 0 or the errno; `asama` tells which step failed.
enum class Asama { Acma, Yazma, Bosaltma };
int dosya_yaz(const fs::path& yol, std::string_view veri, Asama& asama, bool& bos_yazim) {
  bos_yazim = false;
  asama = Asama::Acma;
  ::unlink(yol.c_str());
  int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  asama = Asama::Yazma;
  int e = hepsini_yaz(fd, veri, bos_yazim);
  if (e == 0 && !bos_yazim) {
    asama = Asama::Bosaltma;
    if (::fsync(fd) != 0) e = errno;
  }
  if (::close(fd) != 0 && e == 0 && !bos_yazim) e = errno;
  return e;
}

}  // namespace

Sonuc<std::string> dosya_icerigi_oku(const fs::path& yol) {
  int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return hata(sistem_hatasi_metni(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return hata(sistem_hatasi_metni(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return hata(S_ISDIR(st.st_mode) ? sistem_hatasi_metni(EISDIR) : "normal bir dosya değil");
  }
  std::string veri;
  char tampon[65536];
  for (;;) {
    ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return hata(sistem_hatasi_metni(e));
    }
    if (n == 0) break;
    veri.append(tampon, static_cast<size_t>(n));
  }
  ::close(fd);
  return veri;
}

namespace {

void klasoru_bosalt(const fs::path& klasor) {
  int fd = ::open(klasor.empty() ? "." : klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse this; the rename has happened anyway
  ::close(fd);
}

}  // namespace

int ozel_klasor_olustur(const fs::path& klasor) {
  if (klasor.empty()) return 0;
  struct stat st;
  if (::stat(klasor.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  fs::path ust = klasor.parent_path();
  if (!ust.empty() && ust != klasor)
    if (int e = ozel_klasor_olustur(ust)) return e;
  if (::mkdir(klasor.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

fs::path uzanti_degistir(const fs::path& yol, std::string_view uzanti) {
  fs::path p = yol;
  p.replace_extension(fs::path(std::string(uzanti)));
  return p;
}

Sonuc<nlohmann::json> json_nedenli_ayristir(std::string_view metin) {
  if (metin.find_first_not_of(" \t\r\n") == std::string_view::npos) return hata("dosya boş");
  // nlohmann skips a byte-order mark silently; the standard form has none.
  if (metin.substr(0, 3) == "\xEF\xBB\xBF") return hata("dosya bayt sırası işaretiyle başlıyor");
  if (!utf8_gecerli_mi(metin)) return hata("dosya UTF-8 olmayan baytlar içeriyor");
  try {
    return nlohmann::json::parse(metin.begin(), metin.end(), nullptr, true, false);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser counts from 1; a position past the last byte means the text
    // stopped in the middle of a value: the usual sign of a cut-off write.
    if (e.byte > metin.size()) return hata("dosya yarıda kesilmiş (" + std::to_string(metin.size()) + " bayt)");
    return hata("JSON bozuk (" + std::to_string(e.byte) + ". bayt)");
  } catch (const nlohmann::json::exception&) {
    return hata("JSON bozuk");
  }
}

std::optional<nlohmann::json> json_ayristir(std::string_view metin) {
  auto j = json_nedenli_ayristir(metin);
  if (!j) return std::nullopt;
  return std::move(*j);
}

Sonuc<nlohmann::json> dosya_metni_ayristir(std::string_view metin) {
  if (metin.substr(0, 3) == "\xEF\xBB\xBF") metin.remove_prefix(3);
  return json_nedenli_ayristir(metin);
}

Sonuc<nlohmann::json> json_dosyasi_yukle(const fs::path& yol, const JsonDenetimi& denetim) {
  auto veri = dosya_icerigi_oku(yol);
  if (!veri) return veri.hata_al();
  auto j = dosya_metni_ayristir(*veri);
  if (!j) return j;
  if (denetim && !denetim(*j)) return hata("içerik beklenen biçimde değil");
  return j;
}

std::optional<nlohmann::json> json_dosyasi_oku(const fs::path& yol, const JsonDenetimi& denetim) {
  auto j = json_dosyasi_yukle(yol, denetim);
  if (!j) return std::nullopt;
  return std::move(*j);
}

Sonuc<nlohmann::json> json_yedekli_yukle(const fs::path& hedef, const JsonDenetimi& denetim) {
  auto j = json_dosyasi_yukle(hedef, denetim);
  if (j) return j;
  if (auto b = json_dosyasi_yukle(uzanti_degistir(hedef, "bak"), denetim)) return b;
  return j;
}

std::optional<nlohmann::json> json_yedekli_oku(const fs::path& hedef, const JsonDenetimi& denetim) {
  auto j = json_yedekli_yukle(hedef, denetim);
  if (!j) return std::nullopt;
  return std::move(*j);
}

Durum json_yaz_atomik(const fs::path& hedef, std::string_view veri, const JsonDenetimi& denetim) {
  HedefKilidi kilit(kilit_anahtari(hedef));

  const fs::path klasor = hedef.parent_path();
  if (int e = ozel_klasor_olustur(klasor)) return hata(sistem_hatasi_metni(e));

  const fs::path gecici = uzanti_degistir(hedef, "gecici");
  Asama asama;
  bool bos_yazim;
  if (int e = dosya_yaz(gecici, veri, asama, bos_yazim)) {
    if (asama == Asama::Acma) return hata(yollu_sistem_hatasi_metni(gecici, e));
    return hata(sistem_hatasi_metni(e));
  }
  if (bos_yazim) return hata("dosya tümüyle yazılamadı: sistem hiçbir bayt kabul etmedi");

  // Only a target that still reads as a good store may replace the backup.
  if (auto eski = dosya_icerigi_oku(hedef)) {
    auto eski_j = dosya_metni_ayristir(*eski);
    if (eski_j && (!denetim || denetim(*eski_j))) {
      Asama a;
      bool b;
      (void)dosya_yaz(uzanti_degistir(hedef, "bak"), *eski, a, b);  // a failed copy is ignored
    }
  }

  if (::rename(gecici.c_str(), hedef.c_str()) != 0) return hata(yollu_sistem_hatasi_metni(hedef, errno));
  klasoru_bosalt(klasor);
  return {};
}

Durum json_var_olan_klasore_yaz(const fs::path& hedef, std::string_view veri) {
  std::error_code ec;
  if (!fs::is_directory(hedef.parent_path().empty() ? "." : hedef.parent_path(), ec))
    return hata(yollu_sistem_hatasi_metni(uzanti_degistir(hedef, "gecici"), ENOENT));
  return json_yaz_atomik(hedef, veri);
}

}  // namespace motor
