#include "platform/json_dosya.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dosya_oku.hpp"
#include "platform/dosya_yaz.hpp"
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

// The targets whose DepoKilidi this thread holds: its own writes to them
// must not wait for the lock it has.
std::vector<std::string>& tutulan_kilitler() {
  thread_local std::vector<std::string> v;
  return v;
}

bool bu_is_parcacigi_tutuyor(const std::string& anahtar) {
  const auto& v = tutulan_kilitler();
  return std::find(v.begin(), v.end(), anahtar) != v.end();
}

// The cross-process lock of one target: an advisory flock on "{target}.kilit"
// beside it, held for the whole write, so two processes saving one store
// take turns instead of losing a save. The lock file stays; removing it would
// let a third writer lock a new file while the second holds the old one.
class DosyaKilidi {
 public:
  // Failures name the store: the lock file is ours, not the user's.
  static Sonuc<DosyaKilidi> al(const fs::path& hedef) {
    const fs::path yol = kilit_yolu(hedef);
    int fd = ::open(yol.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return hata(yollu_sistem_hatasi_metni(hedef, errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return hata(utf8_onar(hedef.native()) + ": kaydedilemedi, yanındaki kilit dosyası normal bir dosya değil.");
    }
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      // A file system without locks still gets the in-process lock.
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) break;
      const int e = errno;
      ::close(fd);
      return hata(yollu_sistem_hatasi_metni(hedef, e));
    }
    return DosyaKilidi(fd);
  }
  DosyaKilidi(DosyaKilidi&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  DosyaKilidi& operator=(DosyaKilidi&&) = delete;
  ~DosyaKilidi() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }

  // "{target}.kilit"; a target whose name leaves no room for the suffix gets
  // a short name of its own, made from its name.
  static fs::path kilit_yolu(const fs::path& hedef) {
    const std::string ad = hedef.filename().native();
    const fs::path klasor = hedef.parent_path();
    long sinir = ::pathconf(klasor.empty() ? "." : klasor.c_str(), _PC_NAME_MAX);
    if (sinir <= 0) sinir = 255;
    if (ad.size() + 6 <= static_cast<size_t>(sinir)) return klasor / (ad + ".kilit");
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : ad) h = (h ^ c) * 1099511628211ull;
    char onaltilik[17];
    std::snprintf(onaltilik, sizeof onaltilik, "%016llx", static_cast<unsigned long long>(h));
    return klasor / (std::string(".orvanta-") + onaltilik + ".kilit");
  }

 private:
  explicit DosyaKilidi(int fd) : fd_(fd) {}
  int fd_;
};

// Flushes and closes a temporary file once written (`e` is the error of the
// writing, 0 when none); on any failure the file is removed again. Failure:
// the error number.
int gecici_bitir(GeciciDosya& g, int e) {
  if (e == 0 && ::fsync(g.fd) != 0) e = errno;
  if (::close(std::exchange(g.fd, -1)) != 0 && e == 0) e = errno;
  if (e != 0) ::unlink(g.yol.c_str());
  return e;
}

int gecici_yaz(GeciciDosya& g, std::string_view veri) { return gecici_bitir(g, hepsini_yaz(g.fd, veri)); }

// Makes `yedek` the target's current content, never by rewriting it in place:
// a hard link to the target under a temporary name (no bytes are copied, so a
// full disk cannot cut it short), or a complete copy where the file system has
// no hard links, and then one rename. A kill or a failure at any point leaves
// the previous backup whole. Failures are ignored: the save goes on.
void yedegi_degistir(const fs::path& hedef, const fs::path& yedek, const fs::path& klasor, std::string_view eski) {
  GeciciDosya g;
  if (gecici_dosya_ac(klasor, g, 0600) != 0) return;
  bool hazir = false;
  ::close(std::exchange(g.fd, -1));
  ::unlink(g.yol.c_str());
  if (::link(hedef.c_str(), g.yol.c_str()) == 0) {
    hazir = true;
  } else {
    int fd = ::open(g.yol.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      g.fd = fd;
      hazir = gecici_yaz(g, eski) == 0;
    }
  }
  if (!hazir || ::rename(g.yol.c_str(), yedek.c_str()) != 0) ::unlink(g.yol.c_str());
}

}  // namespace

Sonuc<std::string> dosya_icerigi_oku(const fs::path& yol, std::uint64_t en_cok) {
  auto d = duzenli_dosya_ac(yol);
  if (!d) return hata(d.hata());
  return tamamini_oku(*d, en_cok);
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

namespace {

// Whether arrays and objects nest deeper than any file of ours: the writer
// and the readers of the tree recurse once per level.
bool cok_derin(std::string_view metin) {
  constexpr std::size_t kEnCokDerinlik = 1000;
  std::size_t derinlik = 0;
  bool dizede = false;
  for (std::size_t i = 0; i < metin.size(); ++i) {
    const char c = metin[i];
    if (dizede) {
      if (c == '\\') ++i;
      else if (c == '"') dizede = false;
    } else if (c == '"') {
      dizede = true;
    } else if (c == '[' || c == '{') {
      if (++derinlik > kEnCokDerinlik) return true;
    } else if ((c == ']' || c == '}') && derinlik > 0) {
      --derinlik;
    }
  }
  return false;
}

// What every text must pass before it is parsed.
Durum on_denetim(std::string_view metin) {
  if (metin.find_first_not_of(" \t\r\n") == std::string_view::npos) return hata("dosya boş");
  if (cok_derin(metin)) return hata("JSON 1.000 düzeyden derin");
  // nlohmann skips a byte-order mark silently; the standard form has none.
  if (metin.substr(0, 3) == "\xEF\xBB\xBF") return hata("dosya bayt sırası işaretiyle başlıyor");
  if (!utf8_gecerli_mi(metin)) return hata("dosya UTF-8 olmayan baytlar içeriyor");
  return {};
}

// The parser counts from 1; a position past the last byte means the text
// stopped in the middle of a value: the usual sign of a cut-off write.
std::string ayristirma_hatasi(std::string_view metin, std::size_t bayt) {
  if (bayt > metin.size()) return "dosya yarıda kesilmiş (" + std::to_string(metin.size()) + " bayt)";
  return "JSON bozuk (" + std::to_string(bayt) + ". bayt)";
}

// Hands the events on and keeps where the text went wrong.
struct OlayAktarici {
  using json = nlohmann::json;
  json_sax_t& ic;
  std::optional<std::size_t> hata_bayti;

  bool null() { return ic.null(); }
  bool boolean(bool v) { return ic.boolean(v); }
  bool number_integer(json::number_integer_t v) { return ic.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return ic.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return ic.number_float(v, s); }
  bool string(json::string_t& v) { return ic.string(v); }
  bool binary(json::binary_t& v) { return ic.binary(v); }
  bool start_object(std::size_t n) { return ic.start_object(n); }
  bool key(json::string_t& v) { return ic.key(v); }
  bool end_object() { return ic.end_object(); }
  bool start_array(std::size_t n) { return ic.start_array(n); }
  bool end_array() { return ic.end_array(); }
  bool parse_error(std::size_t bayt, const std::string&, const nlohmann::detail::exception&) {
    hata_bayti = bayt;
    return false;
  }
};

}  // namespace

Sonuc<nlohmann::json> json_nedenli_ayristir(std::string_view metin) {
  if (auto d = on_denetim(metin); !d) return d.hata_al();
  try {
    return nlohmann::json::parse(metin.begin(), metin.end(), nullptr, true, false);
  } catch (const nlohmann::json::parse_error& e) {
    return hata(ayristirma_hatasi(metin, e.byte));
  } catch (const nlohmann::json::exception&) {
    return hata("JSON bozuk");
  }
}

Durum json_olaylariyla_ayristir(std::string_view metin, json_sax_t& olaylar) {
  if (metin.substr(0, 3) == "\xEF\xBB\xBF") metin.remove_prefix(3);
  if (auto d = on_denetim(metin); !d) return d;
  OlayAktarici a{olaylar, std::nullopt};
  bool tamam = false;
  try {
    tamam = nlohmann::json::sax_parse(metin.begin(), metin.end(), &a, nlohmann::json::input_format_t::json, true,
                                      false);
  } catch (const nlohmann::json::exception&) {
    return hata("JSON bozuk");
  }
  if (tamam) return {};
  if (a.hata_bayti) return hata(ayristirma_hatasi(metin, *a.hata_bayti));
  return hata("içerik beklenen biçimde değil");
}

namespace {

bool dosya_metni_gecerli_mi(std::string_view metin) {
  if (metin.substr(0, 3) == "\xEF\xBB\xBF") metin.remove_prefix(3);
  if (!on_denetim(metin)) return false;
  try {
    return nlohmann::json::accept(metin.begin(), metin.end(), false);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

std::optional<nlohmann::json> json_ayristir(std::string_view metin) {
  auto j = json_nedenli_ayristir(metin);
  if (!j) return std::nullopt;
  return std::move(*j);
}

Sonuc<nlohmann::json> dosya_metni_ayristir(std::string_view metin) {
  if (metin.substr(0, 3) == "\xEF\xBB\xBF") metin.remove_prefix(3);
  return json_nedenli_ayristir(metin);
}

Sonuc<nlohmann::json> json_dosyasi_yukle(const fs::path& yol, const JsonDenetimi& denetim, std::uint64_t en_cok) {
  auto veri = dosya_icerigi_oku(yol, en_cok);
  if (!veri) return veri.hata_al();
  auto j = dosya_metni_ayristir(*veri);
  if (!j) return j;
  if (denetim && !denetim(*j)) return hata("içerik beklenen biçimde değil");
  return j;
}

std::optional<nlohmann::json> json_dosyasi_oku(const fs::path& yol, const JsonDenetimi& denetim,
                                               std::uint64_t en_cok) {
  auto j = json_dosyasi_yukle(yol, denetim, en_cok);
  if (!j) return std::nullopt;
  return std::move(*j);
}

bool siniri_asiyor(const fs::path& yol, std::uint64_t en_cok) {
  std::error_code ec;
  const auto boyut = fs::file_size(yol, ec);
  return !ec && boyut > en_cok;
}

Sonuc<nlohmann::json> json_yedekli_yukle(const fs::path& hedef, const JsonDenetimi& denetim, std::uint64_t en_cok,
                                         SinirOtesi sinir) {
  return yedegiyle_yukle(hedef, en_cok, sinir,
                         [&](const fs::path& yol) { return json_dosyasi_yukle(yol, denetim, en_cok); });
}

std::optional<nlohmann::json> json_yedekli_oku(const fs::path& hedef, const JsonDenetimi& denetim,
                                               std::uint64_t en_cok) {
  auto j = json_yedekli_yukle(hedef, denetim, en_cok);
  if (!j) return std::nullopt;
  return std::move(*j);
}

namespace {

// The two locks of one target: the in-process one first, then the file's.
struct IkiKilit {
  std::optional<HedefKilidi> hedef;
  std::optional<DosyaKilidi> dosya;
};

Durum kilitleri_al(const fs::path& hedef, const std::string& anahtar, IkiKilit& k) {
  k.hedef.emplace(anahtar);
  auto d = DosyaKilidi::al(hedef);
  if (!d) {
    k.hedef.reset();
    return d.hata_al();
  }
  k.dosya.emplace(std::move(*d));
  return {};
}

// A FIFO, a device or a socket under the target's name is no store to
// replace: the user put it there, or something is badly wrong.
Durum ozel_dosya_degil(const fs::path& hedef) {
  struct stat st;
  if (::stat(hedef.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return {};
  return hata(utf8_onar(hedef.native()) + ": normal bir dosya değil (FIFO, aygıt ya da soket); üzerine yazılmadı.");
}

}  // namespace

struct DepoKilidi::Ic {
  std::string anahtar;
  IkiKilit kilitler;
};

Sonuc<DepoKilidi> DepoKilidi::al(const fs::path& hedef) {
  auto ic = std::make_unique<Ic>();
  ic->anahtar = kilit_anahtari(hedef);
  // Held already by this thread: the outer holder keeps it.
  if (!bu_is_parcacigi_tutuyor(ic->anahtar))
    if (auto d = kilitleri_al(hedef, ic->anahtar, ic->kilitler); !d) return d.hata_al();
  tutulan_kilitler().push_back(ic->anahtar);
  return DepoKilidi(std::move(ic));
}

DepoKilidi::DepoKilidi(std::unique_ptr<Ic> ic) : ic_(std::move(ic)) {}
DepoKilidi::DepoKilidi(DepoKilidi&& o) noexcept = default;
DepoKilidi::~DepoKilidi() {
  if (!ic_) return;
  auto& v = tutulan_kilitler();
  if (auto it = std::find(v.rbegin(), v.rend(), ic_->anahtar); it != v.rend()) v.erase(std::next(it).base());
  // The file's lock goes before the in-process one, the reverse of taking.
  ic_->kilitler.dosya.reset();
  ic_->kilitler.hedef.reset();
}

namespace {

std::string depo_siniri_metni(const fs::path& hedef, std::uint64_t boyut, std::uint64_t en_cok) {
  const auto mb = [](std::uint64_t b) { return std::to_string((b + (1u << 20) - 1) >> 20); };
  return utf8_onar(hedef.native()) + ": kaydedilemedi, kayıt " + mb(boyut) + " MB olurdu; bu dosya en fazla " +
         std::to_string(en_cok >> 20) + " MB olabilir. Dosya değiştirilmedi.";
}

// Whether the current target still reads as a good store. Without a record
// check no tree is built: a large store's tree costs several times its text.
bool yedeklenir(std::string_view eski, const JsonDenetimi& denetim) {
  if (!denetim) return dosya_metni_gecerli_mi(eski);
  auto j = dosya_metni_ayristir(eski);
  return j && denetim(*j);
}

}  // namespace

namespace {

// What filled a temporary file: its size, and the error of the writing (0
// when none).
struct Doldurma {
  std::uint64_t boyut = 0;
  int hata = 0;
};

// The steps of every atomic write, with `doldur` writing the new bytes to the
// temporary file's descriptor. A size past `en_cok` is refused before the
// rename, with the temporary file gone.
Durum atomik_yaz(const fs::path& hedef, const JsonDenetimi& denetim, std::uint64_t en_cok,
                 const std::function<Doldurma(int)>& doldur) {
  const std::string anahtar = kilit_anahtari(hedef);
  const bool tutuluyor = bu_is_parcacigi_tutuyor(anahtar);
  const fs::path ust = hedef.parent_path();
  if (int e = ozel_klasor_olustur(ust)) return hata(sistem_hatasi_metni(e));
  const fs::path klasor = ust.empty() ? fs::path(".") : ust;
  IkiKilit kilit;
  if (!tutuluyor)
    if (auto d = kilitleri_al(hedef, anahtar, kilit); !d) return d;
  if (auto d = ozel_dosya_degil(hedef); !d) return d;

  // Left by writers that were killed: ours by their process, and the one
  // fixed name that earlier versions of the program used.
  eski_gecicileri_sil(klasor);
  ::unlink(uzanti_degistir(hedef, "gecici").c_str());

  GeciciDosya g;
  if (int e = gecici_dosya_ac(klasor, g, 0600)) return hata(yollu_sistem_hatasi_metni(hedef, e));
  const Doldurma d = doldur(g.fd);
  if (d.hata == 0 && d.boyut > en_cok) {
    ::close(std::exchange(g.fd, -1));
    ::unlink(g.yol.c_str());
    return hata(depo_siniri_metni(hedef, d.boyut, en_cok));
  }
  // The temporary is not the user's file: a full disk is named by the store.
  if (int e = gecici_bitir(g, d.hata)) return hata(yollu_sistem_hatasi_metni(hedef, e));

  // Only a target that still reads as a good store may replace the backup;
  // one past the size limit is not read.
  if (auto eski = dosya_icerigi_oku(hedef, en_cok)) {
    if (yedeklenir(*eski, denetim)) yedegi_degistir(hedef, uzanti_degistir(hedef, "bak"), klasor, *eski);
  }

  if (::rename(g.yol.c_str(), hedef.c_str()) != 0) {
    const int e = errno;
    ::unlink(g.yol.c_str());
    return hata(yollu_sistem_hatasi_metni(hedef, e));
  }
  klasoru_bosalt(klasor);
  return {};
}

// The pieces of a streamed write go to the file as they come; past the
// limit (or after a failed write) they are only counted, so that the refusal
// names the size the store would have had.
class DosyayaParcalar {
 public:
  DosyayaParcalar(int fd, std::uint64_t en_cok) : fd_(fd), en_cok_(en_cok) {}
  void operator()(std::string_view parca) {
    sonuc_.boyut += parca.size();
    if (sonuc_.hata == 0 && sonuc_.boyut <= en_cok_) sonuc_.hata = hepsini_yaz(fd_, parca);
  }
  Doldurma sonuc() const { return sonuc_; }

 private:
  int fd_;
  std::uint64_t en_cok_;
  Doldurma sonuc_;
};

}  // namespace

Durum json_yaz_atomik(const fs::path& hedef, std::string_view veri, const JsonDenetimi& denetim,
                      std::uint64_t en_cok) {
  // A store larger than its readers accept would read as damaged: they would
  // fall back to the backup and the next save would lose this one.
  if (veri.size() > en_cok) return hata(depo_siniri_metni(hedef, veri.size(), en_cok));
  return atomik_yaz(hedef, denetim, en_cok, [&](int fd) { return Doldurma{veri.size(), hepsini_yaz(fd, veri)}; });
}

Durum json_akisla_yaz_atomik(const fs::path& hedef, const ParcaYazici& yaz, std::uint64_t en_cok) {
  return atomik_yaz(hedef, {}, en_cok, [&](int fd) {
    DosyayaParcalar parcalar(fd, en_cok);
    yaz([&](std::string_view p) { parcalar(p); });
    return parcalar.sonuc();
  });
}

Durum json_var_olan_klasore_yaz(const fs::path& hedef, std::string_view veri, std::uint64_t en_cok) {
  std::error_code ec;
  if (!fs::is_directory(hedef.parent_path().empty() ? "." : hedef.parent_path(), ec))
    return hata(yollu_sistem_hatasi_metni(hedef, ENOENT));
  return json_yaz_atomik(hedef, veri, {}, en_cok);
}

Durum json_var_olan_klasore_akisla_yaz(const fs::path& hedef, const ParcaYazici& yaz, std::uint64_t en_cok) {
  std::error_code ec;
  if (!fs::is_directory(hedef.parent_path().empty() ? "." : hedef.parent_path(), ec))
    return hata(yollu_sistem_hatasi_metni(hedef, ENOENT));
  return json_akisla_yaz_atomik(hedef, yaz, en_cok);
}

}  // namespace motor
