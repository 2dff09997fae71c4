/*
 * Supplies the separate steps of a self-update, which the caller has to chain in order: the
 * manifest text becomes a Bildirim, its address goes to indir, the received bytes go with its
 * signature and version to imza_dogrula, and only then should programi_degistir put them in place
 * of the executable. The package stays in memory until that last step writes it to disk. During a
 * download two libcurl callbacks can stop the transfer, and each leaves a flag from which indir
 * picks the error text. Failures are returned as Turkish texts in motor results, not thrown.
 */
#include "platform/guncelleyici.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/json_dosya.hpp"
#include "platform/http.hpp"
#include "platform/sistem_hatasi.hpp"

extern char** environ;

namespace orvanta::guncelleyici {

namespace {

// At most nine digits keeps the value below 1,000,000,000, so a std::stoul call on a string
// accepted here can neither throw nor overflow. An empty string does not count as a number.
bool rakamlar(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

struct Parcalar {
  unsigned long sayi[3] = {0, 0, 0};
  std::string on;  // pre-release, empty for a release
};

std::optional<Parcalar> parcala(std::string_view s) {
  Parcalar p;
  auto tire = s.find('-');
  std::string_view cekirdek = s.substr(0, tire);
  if (tire != std::string_view::npos) {
    p.on = std::string(s.substr(tire + 1));
    // A dash with nothing after it is refused, so an empty `on` in a parsed version can only mean
    // a release. surum_karsilastir relies on that.
    if (p.on.empty()) return std::nullopt;
    for (char c : p.on)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
  }
  for (int i = 0; i < 3; ++i) {
    auto n = cekirdek.find('.');
    std::string_view parca = i < 2 ? cekirdek.substr(0, n) : cekirdek;
    if (i < 2 && n == std::string_view::npos) return std::nullopt;
    if (!rakamlar(parca)) return std::nullopt;
    p.sayi[i] = std::stoul(std::string(parca));
    if (i < 2) cekirdek.remove_prefix(n + 1);
  }
  return p;
}

// Walks both strings one identifier at a time, with i and j at the start of the next one. "beta.2"
// against "beta.10" ties on "beta" and then gives -1, because 2 is less than 10; compared as text
// the order would be the reverse.
int on_karsilastir(const std::string& a, const std::string& b) {
  // Dot-separated identifiers: numbers numerically and below words.
  size_t i = 0, j = 0;
  while (i <= a.size() && j <= b.size()) {
    if (i == a.size() && j == b.size()) return 0;
    // One side has run out while everything before was equal, and the shorter one is lower. For
    // "beta" against "beta.1", i is now 4, the size of the first, while j is 5, so the result is
    // -1.
    if (i >= a.size()) return -1;
    if (j >= b.size()) return 1;
    auto ai = a.find('.', i), bj = b.find('.', j);
    std::string x = a.substr(i, ai - i), y = b.substr(j, bj - j);
    bool xs = rakamlar(x), ys = rakamlar(y);
    int c;
    if (xs && ys) c = std::stoul(x) < std::stoul(y) ? -1 : std::stoul(x) > std::stoul(y) ? 1 : 0;
    else if (xs != ys) c = xs ? -1 : 1;
    else c = x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
    if (c) return c;
    i = ai == std::string::npos ? a.size() : ai + 1;
    j = bj == std::string::npos ? b.size() : bj + 1;
    if (ai == std::string::npos && bj == std::string::npos) return 0;
  }
  return 0;
}

std::optional<std::string> b64_coz(std::string_view s) {
  // Decoded data is never longer than its Base64 text, so the input's length is enough room; n
  // later cuts the string to its real size.
  std::string cikti(s.size(), '\0');
  size_t n = 0;
  // Blanks and line ends inside the text are skipped. No end pointer is passed, so any other
  // leftover character makes the call fail instead of ending the data early.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(cikti.data()), cikti.size(), s.data(), s.size(), " \r\n\t",
                        &n, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  cikti.resize(n);
  return cikti;
}

// Empty lines are kept, because imza_dogrula finds its fields by line number. A final newline adds
// no extra entry: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> satirlar(const std::string& s) {
  std::vector<std::string> v;
  size_t i = 0;
  while (i < s.size()) {
    auto n = s.find('\n', i);
    std::string l = s.substr(i, n == std::string::npos ? std::string::npos : n - i);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    v.push_back(l);
    if (n == std::string::npos) break;
    i = n + 1;
  }
  return v;
}

void sodium_hazirla() {
  static std::once_flag b;
  std::call_once(b, [] {
    // sodium_init returns 1 when the library was already set up, so only a negative result ends
    // the program.
    if (sodium_init() < 0) std::abort();
  });
}

}  // namespace

bool surum_gecerli(std::string_view s) { return parcala(s).has_value(); }

int surum_karsilastir(std::string_view a, std::string_view b) {
  auto x = parcala(a), y = parcala(b);
  // 0 here does not mean equal: check both strings with surum_gecerli before trusting the result.
  if (!x || !y) return 0;
  for (int i = 0; i < 3; ++i)
    if (x->sayi[i] != y->sayi[i]) return x->sayi[i] < y->sayi[i] ? -1 : 1;
  // The numbers are equal, so a release outranks a pre-release: "1.2.3" against "1.2.3-beta" gives
  // 1, and two releases give 0.
  if (x->on.empty() || y->on.empty()) return x->on.empty() == y->on.empty() ? 0 : (x->on.empty() ? 1 : -1);
  return on_karsilastir(x->on, y->on);
}

motor::Sonuc<Bildirim> bildirim_coz(std::string_view govde) {
  auto j = motor::json_ayristir(govde);
  if (!j || !j->is_object()) return motor::hata("Güncelleme bildirimi okunamadı: geçerli bir JSON nesnesi değil.");
  // A missing field and one of another type both come back empty, so a numeric "version" is
  // reported as no version at all.
  auto metin = [](const nlohmann::json& o, const char* k) -> std::optional<std::string> {
    auto it = o.find(k);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  Bildirim b;
  auto s = metin(*j, "version");
  if (!s) return motor::hata("Güncelleme bildiriminde sürüm yok.");
  b.surum = *s;
  b.notlar = metin(*j, "notes");
  const nlohmann::json* yer = &*j;
  auto p = j->find("platforms");
  // A "url" at the top level wins over "platforms". Address and signature are then read from the
  // same object, so they cannot come from two different entries; version and notes are read from
  // the top level in both layouts.
  if (!metin(*j, "url") && p != j->end() && p->is_object()) {
    auto q = p->find(kPlatform);
    if (q == p->end() || !q->is_object()) return motor::hata("Güncelleme bildiriminde bu sistem için paket yok.");
    yer = &*q;
  }
  auto adres = metin(*yer, "url");
  auto imza = metin(*yer, "signature");
  if (!adres || !imza) return motor::hata("Güncelleme bildiriminde paket adresi ya da imza yok.");
  b.adres = *adres;
  b.imza = *imza;
  return b;
}

// Unpacks the key and signature files, checks two Ed25519 signatures, and only then reads the
// trusted comment, whose words prove nothing before that. Both inputs are Base64 twice over: the
// argument wraps a whole file, and the key or signature line inside it is Base64 again.
motor::Durum imza_dogrula(std::string_view veri, std::string_view imza_b64, std::string_view anahtar_b64,
                          std::string_view surum) {
  sodium_hazirla();
  const auto kotu_anahtar = motor::hata("Güncelleme anahtarı geçersiz.");
  const auto kotu_imza = motor::hata("Güncelleme imzası okunamadı.");
  auto anahtar_dosyasi = b64_coz(anahtar_b64);
  if (!anahtar_dosyasi) return kotu_anahtar;
  auto as = satirlar(*anahtar_dosyasi);
  if (as.size() < 2) return kotu_anahtar;
  auto anahtar = b64_coz(as[1]);
  // Two algorithm letters, an 8-byte key id and the 32-byte public key, 42 bytes together. The
  // signature line has the same layout with 64 bytes at the end, 74 together.
  if (!anahtar || anahtar->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || anahtar->compare(0, 2, "Ed") != 0)
    return kotu_anahtar;

  auto imza_dosyasi = b64_coz(imza_b64);
  if (!imza_dosyasi) return kotu_imza;
  auto is = satirlar(*imza_dosyasi);
  // The four lines are a free comment, the package signature, the trusted comment, and a second
  // signature over the previous two.
  if (is.size() < 4) return kotu_imza;
  auto imza = b64_coz(is[1]);
  const std::string on_ek = "trusted comment: ";
  if (!imza || imza->size() != 2 + 8 + crypto_sign_BYTES || is[2].rfind(on_ek, 0) != 0) return kotu_imza;
  std::string guvenilen = is[2].substr(on_ek.size());
  auto genel = b64_coz(is[3]);
  if (!genel || genel->size() != crypto_sign_BYTES) return kotu_imza;

  std::string alg = imza->substr(0, 2);
  if (alg != "Ed" && alg != "ED") return motor::hata("Güncelleme imzasının türü desteklenmiyor.");
  // Comparing the key ids only gives a clearer message for a package signed with another key; the
  // proof is in the signature checks below.
  if (imza->compare(2, 8, *anahtar, 2, 8) != 0)
    return motor::hata("Güncelleme paketi tanınmayan bir anahtarla imzalanmış.");
  const auto* pk = reinterpret_cast<const unsigned char*>(anahtar->data() + 10);
  const auto* sig = reinterpret_cast<const unsigned char*>(imza->data() + 10);

  std::string ileti;
  // "ED" signs the 64-byte BLAKE2b hash of the package, "Ed" the package bytes themselves. The
  // hash length must stay at 64, or signatures of the first kind stop matching.
  if (alg == "ED") {
    unsigned char h[crypto_generichash_BYTES_MAX];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(veri.data()), veri.size(), nullptr, 0);
    ileti.assign(reinterpret_cast<char*>(h), sizeof h);
  } else {
    ileti.assign(veri);
  }
  const auto dogrulanamadi = motor::hata("Güncelleme paketinin imzası doğrulanamadı.");
  if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(ileti.data()), ileti.size(), pk) != 0)
    return dogrulanamadi;
  // The second signature covers the 64 raw signature bytes followed by the comment text without
  // its "trusted comment: " prefix. It binds the comment to this package signature, so neither can
  // be exchanged alone.
  std::string genel_ileti = std::string(reinterpret_cast<const char*>(sig), crypto_sign_BYTES) + guvenilen;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(genel->data()),
                                  reinterpret_cast<const unsigned char*>(genel_ileti.data()), genel_ileti.size(),
                                  pk) != 0)
    return dogrulanamadi;

  // The manifest is not signed: only the trusted comment ties the package to
  // the version it is offered as.
  bool surum_var = false, platform_var = false;
  size_t i = 0;
  // Goes through the words between blanks, as in "surum:1.2.3 platform:linux-x86_64". Unknown
  // words are passed over, but every "surum:" or "platform:" word has to match, so a repeated one
  // with another value fails too.
  while (i <= guvenilen.size()) {
    auto n = guvenilen.find_first_of(" \t", i);
    std::string t = guvenilen.substr(i, n == std::string::npos ? std::string::npos : n - i);
    if (t.rfind("surum:", 0) == 0) {
      if (t.substr(6) != surum) return motor::hata("İmzalı paketin sürümü (" + t.substr(6) + ") beklenen sürüm değil.");
      surum_var = true;
    } else if (t.rfind("platform:", 0) == 0) {
      if (t.substr(9) != kPlatform) return motor::hata("İmzalı paket bu sistem için değil.");
      platform_var = true;
    }
    if (n == std::string::npos) break;
    i = n + 1;
  }
  if (!surum_var) return motor::hata("Güncelleme imzası paketin sürümünü belirtmiyor.");
  // A package signed without its platform may be another system's build of
  // the same version.
  if (!platform_var) return motor::hata("Güncelleme imzası paketin hangi sistem için olduğunu belirtmiyor.");
  return {};
}

namespace {

// Target of yaz_cb. `asti` records that the limit stopped the transfer, which libcurl itself would
// report only as a write error.
struct Alici {
  std::string veri;
  std::uint64_t sinir;
  bool asti = false;
};

// Deadline state for ilerleme_cb; `doldu` tells indir that the callback ended the transfer.
struct Sure {
  std::chrono::steady_clock::time_point baslangic = std::chrono::steady_clock::now();
  std::chrono::milliseconds en_az;
  std::uint64_t hiz;
  std::uint64_t sinir;
  bool doldu = false;
};

int ilerleme_cb(void* u, curl_off_t toplam, curl_off_t, curl_off_t, curl_off_t) {
  auto* s = static_cast<Sure*>(u);
  auto sure = s->en_az;
  if (s->hiz > 0) {
    const std::uint64_t boyut = toplam > 0 ? static_cast<std::uint64_t>(toplam) : s->sinir;
    // The division comes first, so the time is in whole seconds: 50,000,000 bytes at 100,000 per
    // second give 500 s, which replaces an `en_az` of 60 s. Until the server announces a size,
    // `toplam` is 0 and the limit stands in for it.
    sure = std::max(sure, std::chrono::milliseconds(boyut / s->hiz * 1000));
  }
  if (std::chrono::steady_clock::now() - s->baslangic <= sure) return 0;
  s->doldu = true;
  // Any value other than 0 makes libcurl abort the transfer.
  return 1;
}

size_t yaz_cb(char* p, size_t b, size_t n, void* u) {
  auto* a = static_cast<Alici*>(u);
  // Checked before appending, so the buffer never grows past the limit. Returning fewer bytes than
  // were offered makes libcurl stop.
  if (a->veri.size() + b * n > a->sinir) {
    a->asti = true;
    return 0;
  }
  a->veri.append(p, b * n);
  return b * n;
}

#ifdef ORVANTA_TEST_DERLEMESI
bool yerel_mi(const std::string& adres) {
  for (const char* o : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://[::1]:"})
    if (adres.rfind(o, 0) == 0) return true;
  return false;
}
#endif

}  // namespace

motor::Sonuc<std::string> indir(const std::string& adres, const IndirmeAyari& ayar) {
  static std::once_flag b;
  std::call_once(b, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  bool yerel = false;
#ifdef ORVANTA_TEST_DERLEMESI
  yerel = ayar.yerel_http && yerel_mi(adres);
#endif
  if (adres.rfind("https://", 0) != 0 && !yerel) return motor::hata("Güncelleme adresi güvenli değil (https gerekli).");
  CURL* c = curl_easy_init();
  if (!c) return motor::hata("İndirme başlatılamadı.");
  Alici a{{}, ayar.sinir};
  curl_easy_setopt(c, CURLOPT_URL, adres.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, yerel ? "http" : "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ayar.sinir));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, yaz_cb);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &a);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 20000L);
  // A large package may take long, but a stalled one is given up.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // The option counts whole seconds and 0 would switch the stall check off, so a setting below
  // 1000 ms is raised to 1.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<long long>(1, ayar.sure_siniri.count() / 1000)));
  Sure sure{std::chrono::steady_clock::now(), ayar.toplam_sure, ayar.asgari_hiz, ayar.sinir};
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ilerleme_cb);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sure);
  if (!ayar.kullanici_araci.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, ayar.kullanici_araci.c_str());
#ifdef ORVANTA_TEST_DERLEMESI
  if (!ayar.ca_dosyasi.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ayar.ca_dosyasi.c_str());
#endif
  CURLcode r = curl_easy_perform(c);
  long durum = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &durum);
  curl_easy_cleanup(c);
  // The flags are looked at before the general error branch, because there a stop by either
  // callback would read as a failed connection.
  if (r == CURLE_FILESIZE_EXCEEDED || a.asti) return motor::hata("İndirilen dosya izin verilen boyutu aşıyor.");
  if (sure.doldu) return motor::hata(kSureDolduMetni);
  if (r == CURLE_TOO_MANY_REDIRECTS) return motor::hata("Güncelleme sunucusu çok fazla yönlendirme yaptı.");
  if (r == CURLE_UNSUPPORTED_PROTOCOL) return motor::hata("Güncelleme sunucusu güvenli olmayan bir adrese yönlendirdi.");
  if (r != CURLE_OK) {
    if (ayar.gunluk) ayar.gunluk(std::string("Güncelleme indirmesi başarısız: ") + curl_easy_strerror(r));
    return motor::hata("Güncelleme sunucusuna ulaşılamadı: " + aktarim_hatasi_metni(r));
  }
  if (durum != 200) return motor::hata("Güncelleme sunucusu " + std::to_string(durum) + " döndürdü.");
  return std::move(a.veri);
}

// Call this before programi_degistir: once the file has been replaced, Linux adds " (deleted)" to
// the link's target. An empty path means failure, and programi_degistir refuses it.
std::filesystem::path calisan_program() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

motor::Durum programi_degistir(const std::filesystem::path& program, std::string_view bayt) {
  if (program.empty()) return motor::hata("Çalışan programın yeri bulunamadı.");
  auto gecici = program;
  // The new file lies in the program's own folder because rename can only replace a file
  // atomically within one file system.
  gecici += ".yeni-" + std::to_string(::getpid());
  ::unlink(gecici.c_str());
  auto yazilamadi = [&](int e) {
    return motor::hata("Program klasörüne yazılamıyor (" + program.parent_path().string() + "): " +
                       motor::sistem_hatasi_metni(e) +
                       ". Güncelleme paketi saklandı; programı yazılabilir bir klasöre kurun.");
  };
  // O_EXCL refuses a name that already exists, links included. Mode 0700 keeps the unfinished file
  // to its owner until fchmod opens it up.
  int fd = ::open(gecici.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) return yazilamadi(errno);
  size_t yazilan = 0;
  while (yazilan < bayt.size()) {
    ssize_t n = ::write(fd, bayt.data() + yazilan, bayt.size() - yazilan);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is saved first, since close and unlink may overwrite it.
      int e = errno;
      ::close(fd);
      ::unlink(gecici.c_str());
      return yazilamadi(e);
    }
    yazilan += static_cast<size_t>(n);
  }
  // The contents must reach the disk before the rename; otherwise a crash could leave the
  // program's name on an incomplete file.
  if (::fsync(fd) != 0 || ::fchmod(fd, 0755) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(gecici.c_str());
    return yazilamadi(e);
  }
  ::close(fd);
  // The running process keeps its old file, as only the name moves to the new one. Up to this call
  // a failure leaves the installed program untouched.
  if (::rename(gecici.c_str(), program.c_str()) != 0) {
    int e = errno;
    ::unlink(gecici.c_str());
    return yazilamadi(e);
  }
  // Flushing the folder makes the rename itself last through a crash. The replacement has already
  // happened, so a failure here is not reported.
  int dfd = ::open(program.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

motor::Durum programi_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar) {
  std::vector<std::string> a{program.string()};
  a.insert(a.end(), argumanlar.begin(), argumanlar.end());
  std::vector<char*> argv;
  // The pointers are taken only after `a` is complete, because growing the vector could move the
  // strings they point to.
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, and it takes the path as given
  // without searching PATH.
  int r = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (r != 0) return motor::hata("Yeni sürüm başlatılamadı: " + motor::sistem_hatasi_metni(r));
  return {};
}

// Best effort: without a session bus, or when the call fails or takes over 2 seconds, it returns
// silently and the caller learns nothing of it.
void tek_ornek_adini_birak(const std::string& kimlik) {
  GError* e = nullptr;
  GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
  if (!c) {
    if (e) g_error_free(e);
    return;
  }
  GVariant* r = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", kimlik.c_str()),
                                            nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &e);
  if (r) g_variant_unref(r);
  if (e) g_error_free(e);
  g_object_unref(c);
}

}  // namespace orvanta::guncelleyici
