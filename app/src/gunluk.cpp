#include "gunluk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/json_dosya.hpp"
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

void hatayi_yaz(const std::string& metin) {
  std::shared_ptr<const platform::Yollar> y;
  {
    std::lock_guard<std::mutex> l(kanca_kilidi());
    y = kanca_yollari();
  }
  if (y) gunluge_yaz(*y, "HATA", metin);
  std::fprintf(stderr, "%s\n", metin.c_str());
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
    int fd = ::open(yol->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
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

std::vector<std::string> son_gunluk_satirlari(const platform::Yollar& yollar, size_t adet) {
  std::vector<std::string> satirlar;
  try {
    auto yol = gunluk_dosyasi(yollar);
    if (!yol) return satirlar;
    std::FILE* f = std::fopen(yol->c_str(), "rbe");
    if (!f) return satirlar;
    std::string veri;
    char tampon[65536];
    size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) veri.append(tampon, n);
    bool hata = std::ferror(f);
    std::fclose(f);
    if (hata) return satirlar;
    veri = motor::utf8_onar(veri);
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
  {
    std::lock_guard<std::mutex> l(kanca_kilidi());
    kanca_yollari() = std::move(yollar);
  }
  std::set_terminate(sonlandirma_kancasi);
}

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
