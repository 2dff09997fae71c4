#include "gunluk.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/dosya_oku.hpp"
#include "platform/isci_havuzu.hpp"
#include "platform/json_dosya.hpp"
#include "platform/kutuphane_gunlugu.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "veri.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

std::mutex& yazim_kilidi() {
  static std::mutex m;
  return m;
}

// Length in bytes of the UTF-8 character starting with this (valid) byte.
size_t karakter_uzunlugu(unsigned char c) {
  if (c < 0x80) return 1;
  if (c < 0xE0) return 2;
  if (c < 0xF0) return 3;
  return 4;
}

std::mutex& kanca_kilidi() {
  static std::mutex m;
  return m;
}
std::shared_ptr<const platform::Yollar>& kanca_yollari() {
  static std::shared_ptr<const platform::Yollar> y;
  return y;
}

// ---- the crash line from a signal handler ----------------------------------
// Only async-signal-safe calls there: a descriptor opened beforehand (it
// follows the log when it is rotated or deleted), write, time, and the local
// time from an offset taken outside the handler.

std::atomic<int> cokme_fd{-1};
std::atomic<long> utc_farki{0};
// Set once a fault line is written, so the abort that follows adds no second.
std::atomic<bool> cokme_yazildi{false};

void utc_farkini_al() {
  std::time_t t = std::time(nullptr);
  std::tm yerel{};
  if (::localtime_r(&t, &yerel)) utc_farki.store(yerel.tm_gmtoff);
}

// Keeps the crash descriptor on the file `fd` names, when it is another.
void cokme_dosyasini_izle(int fd) {
  int eski = cokme_fd.load();
  struct stat a, b;
  if (::fstat(fd, &a) != 0) return;
  if (eski >= 0 && ::fstat(eski, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) return;
  int yeni = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (yeni < 0) return;
  eski = cokme_fd.exchange(yeni);
  if (eski >= 0) ::close(eski);
}

char* sayi_yaz(char* p, long deger, int basamak) {
  for (int i = basamak - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + deger % 10);
    deger /= 10;
  }
  return p + basamak;
}

char* metin_ekle(char* p, const char* son, const char* m) {
  while (*m && p < son) *p++ = *m++;
  return p;
}

// "2025-03-14 09:05:07" from seconds since the epoch, local by the offset.
char* zaman_yaz(char* p, long long saniye) {
  long long gun = saniye / 86400, kalan = saniye % 86400;
  if (kalan < 0) {
    kalan += 86400;
    --gun;
  }
  // Days to a civil date (proleptic Gregorian).
  long long z = gun + 719468;
  long long cag = (z >= 0 ? z : z - 146096) / 146097;
  long long gc = z - cag * 146097;
  long long yc = (gc - gc / 1460 + gc / 36524 - gc / 146096) / 365;
  long long y = yc + cag * 400;
  long long yg = gc - (365 * yc + yc / 4 - yc / 100);
  long long mp = (5 * yg + 2) / 153;
  long long g = yg - (153 * mp + 2) / 5 + 1;
  long long a = mp < 10 ? mp + 3 : mp - 9;
  if (a <= 2) ++y;
  p = sayi_yaz(p, static_cast<long>(y), 4);
  *p++ = '-';
  p = sayi_yaz(p, static_cast<long>(a), 2);
  *p++ = '-';
  p = sayi_yaz(p, static_cast<long>(g), 2);
  *p++ = ' ';
  p = sayi_yaz(p, static_cast<long>(kalan / 3600), 2);
  *p++ = ':';
  p = sayi_yaz(p, static_cast<long>(kalan / 60 % 60), 2);
  *p++ = ':';
  return sayi_yaz(p, static_cast<long>(kalan % 60), 2);
}

const char* sinyal_metni(int s) {
  switch (s) {
    case SIGSEGV: return "SIGSEGV, geçersiz bellek erişimi";
    case SIGBUS: return "SIGBUS, hatalı bellek erişimi";
    case SIGFPE: return "SIGFPE, aritmetik hata";
    case SIGILL: return "SIGILL, geçersiz işlemci komutu";
    case SIGABRT: return "SIGABRT, program durduruldu";
    default: return "bilinmeyen sinyal";
  }
}

void tam_yaz(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

extern "C" void cokme_sinyali(int s) {
  const int hata_no = errno;
  if (!cokme_yazildi.exchange(true)) {
    char satir[256];
    char* son = satir + sizeof satir - 1;
    char* p = zaman_yaz(satir, static_cast<long long>(::time(nullptr)) + utc_farki.load());
    p = metin_ekle(p, son, " HATA  [ÇÖKME] sinyal ");
    p = metin_ekle(p, son, sinyal_metni(s));
    *p++ = '\n';
    int fd = cokme_fd.load();
    if (fd >= 0) tam_yaz(fd, satir, static_cast<size_t>(p - satir));
    // stderr gets the text without the time, as the other fault lines.
    const char* m = satir + 26;
    tam_yaz(2, m, static_cast<size_t>(p - m));
  }
  errno = hata_no;
  // The handler was reset on entry: the signal now ends the process as it
  // would have, with its core dump.
  ::raise(s);
}

constexpr int kCokmeSinyalleri[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void cokme_sinyallerini_kur() {
  struct sigaction e{};
  e.sa_handler = cokme_sinyali;
  sigemptyset(&e.sa_mask);
  e.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (int s : kCokmeSinyalleri) ::sigaction(s, &e, nullptr);
}

void hatayi_yaz(const std::string& metin) {
  std::shared_ptr<const platform::Yollar> y;
  {
    std::lock_guard<std::mutex> l(kanca_kilidi());
    y = kanca_yollari();
  }
  if (y) gunluge_yaz(*y, "HATA", metin);
  std::fprintf(stderr, "%s\n", metin.c_str());
  cokme_yazildi.store(true);
}

[[noreturn]] void sonlandirma_kancasi() {
  std::string metin = "[ÇÖKME] yakalanmamış istisna";
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      metin += ": ";
      metin += x.what();
    } catch (...) {
    }
  }
  hatayi_yaz(metin);
  std::abort();
}

}  // namespace

motor::Sonuc<fs::path> gunluk_klasoru(const platform::Yollar& yollar) {
  auto v = veri_klasoru(yollar);
  if (!v) return v;
  fs::path k = *v / "gunluk";
  if (int e = motor::ozel_klasor_olustur(k)) return motor::hata(motor::sistem_hatasi_metni(e));
  return k;
}

motor::Sonuc<fs::path> gunluk_dosyasi(const platform::Yollar& yollar) {
  auto k = gunluk_klasoru(yollar);
  if (!k) return k;
  return *k / "orvanta.log";
}

std::string gunluk_mesaji(std::string_view mesaj) {
  std::string temiz = motor::utf8_onar(mesaj);
  std::string o;
  o.reserve(temiz.size());
  size_t karakter = 0;
  for (size_t i = 0; i < temiz.size() && karakter < kGunlukMesajSiniri; ++karakter) {
    size_t n = karakter_uzunlugu(static_cast<unsigned char>(temiz[i]));
    char c = temiz[i];
    if (c == '\r' || c == '\n') o.push_back(' ');
    else o.append(temiz, i, n);
    i += n;
  }
  return o;
}

std::string gunluk_satiri(const std::tm& yerel, std::string_view duzey, std::string_view mesaj) {
  char zaman[32];
  std::strftime(zaman, sizeof zaman, "%Y-%m-%d %H:%M:%S", &yerel);
  std::string s = zaman;
  s.push_back(' ');
  s.append(duzey);
  if (duzey.size() < 5) s.append(5 - duzey.size(), ' ');
  s.push_back(' ');
  s += gunluk_mesaji(mesaj);
  s.push_back('\n');
  return s;
}

namespace {

// The log file open for appending, or -1. Without waiting: a FIFO under its
// name would hold every writer, the panic hook too; a FIFO, a device or a
// socket there is skipped, and said once on standard error.
int gunluk_ac(const fs::path& yol) {
  static std::atomic<bool> soylendi{false};
  auto ozel = [&] {
    if (!soylendi.exchange(true))
      std::fprintf(stderr, "%s: normal bir dosya değil (FIFO, aygıt ya da soket); günlük yazılmıyor.\n",
                   motor::utf8_onar(yol.native()).c_str());
    return -1;
  };
  int fd = ::open(yol.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return errno == ENXIO ? ozel() : -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ozel();
  }
  return fd;
}

}  // namespace

void gunluge_yaz(const platform::Yollar& yollar, std::string_view duzey, std::string_view mesaj) {
  try {
    auto yol = gunluk_dosyasi(yollar);
    if (!yol) return;
    std::time_t simdi = std::time(nullptr);
    std::tm yerel{};
    ::localtime_r(&simdi, &yerel);
    const std::string satir = gunluk_satiri(yerel, duzey, mesaj);

    // Rotation and append under one lock, so two writers past the limit do not
    // rotate twice and lose the older generation.
    std::lock_guard<std::mutex> l(yazim_kilidi());
    struct stat st;
    if (::stat(yol->c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > kGunlukDonmeSiniri) {
      fs::path eski = *yol;
      eski += ".1";
      ::rename(yol->c_str(), eski.c_str());  // a failed move leaves the line in the large file
    }
    int fd = gunluk_ac(*yol);
    if (fd < 0) return;
    if (cokme_fd.load() >= 0) {
      cokme_dosyasini_izle(fd);
      utc_farkini_al();
    }
    // One write per line, so lines of concurrent writers never interleave.
    ssize_t n;
    do {
      n = ::write(fd, satir.data(), satir.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
  } catch (...) {
    // Logging runs while something already went wrong; it must not add to it.
  }
}

namespace {

// The end of the log, enough for its last lines: the rotation keeps it near
// 2 MiB, but another program may have made it any size, or a FIFO. Past the
// limit the read starts that far from the end, after the next line feed.
motor::Sonuc<std::string> gunluk_sonu_oku(const fs::path& yol) {
  constexpr std::uint64_t kEnCok = kGunlukDonmeSiniri + (1u << 20);
  auto d = motor::duzenli_dosya_ac(yol);
  if (!d) return d.hata_al();
  const std::uint64_t boyut = static_cast<std::uint64_t>(d->st.st_size);
  const bool kesik = boyut > kEnCok;
  if (kesik && ::lseek(d->fd, static_cast<off_t>(boyut - kEnCok), SEEK_SET) < 0)
    return motor::hata(motor::son_sistem_hatasi_metni());
  std::string veri(static_cast<std::size_t>(std::min(boyut, kEnCok)), '\0');
  std::size_t dolu = 0;
  while (dolu < veri.size()) {
    const ssize_t n = ::read(d->fd, veri.data() + dolu, veri.size() - dolu);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return motor::hata(motor::son_sistem_hatasi_metni());
    if (n == 0) break;
    dolu += static_cast<std::size_t>(n);
  }
  veri.resize(dolu);
  if (kesik) veri.erase(0, std::min(veri.size(), veri.find('\n') + 1));
  return veri;
}

}  // namespace

std::vector<std::string> son_gunluk_satirlari(const platform::Yollar& yollar, size_t adet) {
  std::vector<std::string> satirlar;
  try {
    auto yol = gunluk_dosyasi(yollar);
    if (!yol) return satirlar;
    auto veri_sonuc = gunluk_sonu_oku(*yol);
    if (!veri_sonuc) return satirlar;
    std::string veri = motor::utf8_onar(*veri_sonuc);
    std::vector<std::string_view> hepsi;
    std::string_view v = veri;
    while (!v.empty()) {
      size_t lf = v.find('\n');
      std::string_view s = v.substr(0, lf);
      if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
      hepsi.push_back(s);
      if (lf == std::string_view::npos) break;
      v.remove_prefix(lf + 1);
    }
    size_t bas = hepsi.size() > adet ? hepsi.size() - adet : 0;
    for (size_t i = bas; i < hepsi.size(); ++i) satirlar.emplace_back(hepsi[i]);
  } catch (...) {
    satirlar.clear();
  }
  return satirlar;
}

void panik_kancasi_kur(std::shared_ptr<const platform::Yollar> yollar) {
  auto yollar_kopyasi = yollar;
  {
    std::lock_guard<std::mutex> l(kanca_kilidi());
    kanca_yollari() = std::move(yollar);
    if (auto yol = gunluk_dosyasi(*kanca_yollari())) {
      int fd = gunluk_ac(*yol);
      if (fd >= 0) {
        cokme_dosyasini_izle(fd);
        ::close(fd);
      }
    }
  }
  kutuphane_gunlugunu_bagla(yollar_kopyasi);
  utc_farkini_al();
  std::set_terminate(sonlandirma_kancasi);
  sinyal_yigini_kur();
  motor::isci_baslangic_kancasi_kur(sinyal_yigini_kur);
  cokme_sinyallerini_kur();
}

void kutuphane_gunlugunu_bagla(std::shared_ptr<const platform::Yollar> yollar) {
  if (!yollar) return motor::kutuphane_kancasi_kur({});
  motor::kutuphane_kancasi_kur([y = std::move(yollar)](std::string_view mesaj) { gunluge_yaz(*y, "HATA", mesaj); });
}

namespace {

// Unmapped when its thread ends; the kernel stops using it first.
struct SinyalYigini {
  void* taban = nullptr;
  std::size_t boyut = 0;
  ~SinyalYigini() {
    if (!taban) return;
    stack_t kapali{};
    kapali.ss_flags = SS_DISABLE;
    ::sigaltstack(&kapali, nullptr);
    ::munmap(taban, boyut);
  }
};

}  // namespace

void sinyal_yigini_kur() {
  static thread_local SinyalYigini y;
  if (y.taban) return;
  const std::size_t boyut = 64 * 1024;
  void* p = ::mmap(nullptr, boyut, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) return;
  stack_t s{};
  s.ss_sp = p;
  s.ss_size = boyut;
  if (::sigaltstack(&s, nullptr) != 0) {
    ::munmap(p, boyut);
    return;
  }
  y.taban = p;
  y.boyut = boyut;
}

#ifdef ORVANTA_TEST_DERLEMESI
namespace {
// The volatile frame and flag keep the compiler from turning it into a loop.
volatile bool yigin_sonu = false;
[[gnu::noinline]] int derin_cagri(int n) {
  volatile char cerceve[2048];
  cerceve[0] = static_cast<char>(n);
  if (yigin_sonu) return cerceve[0];
  return derin_cagri(n + 1) + cerceve[0];
}
}  // namespace

void yigin_tasir() {
  derin_cagri(0);
  std::abort();
}
#endif

void ic_hata(std::string_view mesaj, std::source_location yer) {
  std::string metin = "[ÇÖKME] program hatası, yer: ";
  metin += yer.file_name();
  metin += ':' + std::to_string(yer.line()) + ':' + std::to_string(yer.column());
  if (!mesaj.empty()) {
    metin += ":\n";
    metin.append(mesaj);
  }
  hatayi_yaz(metin);
  std::abort();
}

}  // namespace orvanta
