/*
 * Turns errno numbers, error codes and filesystem exceptions into one-line Turkish texts. The
 * public functions feed one another: the forms with a path put it before the plain form, the
 * error_code form passes errno-like values to the int form, and that form adds the number to the
 * bare message. The bare message comes from a constant table, with the C library as fallback.
 * Nothing here keeps state between calls, and errno itself is read in a single function.
 */
#include "platform/sistem_hatasi.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/kod_cozme.hpp"

namespace motor {
namespace {

// The text is a string literal, so the pointer stays valid for the whole run and the table can be
// constexpr.
struct HataMetni {
  int no;
  const char* mesaj;
};

// The codes a file, folder, process or socket operation of this program can meet.
constexpr HataMetni kHataMetinleri[] = {
    {EPERM, "İşleme izin verilmedi"},
    {ENOENT, "Böyle bir dosya ya da dizin yok"},
    {ESRCH, "Böyle bir süreç yok"},
    {EINTR, "Sistem çağrısı kesildi"},
    {EIO, "Girdi/çıktı hatası"},
    {ENXIO, "Böyle bir aygıt ya da adres yok"},
    {E2BIG, "Argüman listesi çok uzun"},
    {ENOEXEC, "Çalıştırılabilir dosya biçimi hatalı"},
    {EBADF, "Geçersiz dosya tanıtıcısı"},
    {ECHILD, "Alt süreç yok"},
    {EAGAIN, "Kaynak geçici olarak kullanılamıyor"},
    {ENOMEM, "Bellek yetersiz"},
    {EACCES, "Erişim engellendi"},
    {EFAULT, "Geçersiz adres"},
    {EBUSY, "Aygıt ya da kaynak meşgul"},
    {EEXIST, "Dosya zaten var"},
    {EXDEV, "Aygıtlar arasında bağ kurulamaz"},
    {ENODEV, "Böyle bir aygıt yok"},
    {ENOTDIR, "Bir dizin değil"},
    {EISDIR, "Bir dizin"},
    {EINVAL, "Geçersiz argüman"},
    {ENFILE, "Sistemde çok fazla açık dosya var"},
    {EMFILE, "Çok fazla açık dosya"},
    {ENOTTY, "Aygıt için uygun olmayan işlem"},
    {ETXTBSY, "Metin dosyası meşgul"},
    {EFBIG, "Dosya çok büyük"},
    {ENOSPC, "Aygıtta boş yer kalmadı"},
    {ESPIPE, "Geçersiz konumlama"},
    {EROFS, "Salt okunur dosya sistemi"},
    {EMLINK, "Çok fazla bağ"},
    {EPIPE, "Bozuk boru"},
    {EDEADLK, "Kaynak kilitlenmesi önlendi"},
    {ENAMETOOLONG, "Dosya adı çok uzun"},
    {ENOLCK, "Kullanılabilir kilit kalmadı"},
    {ENOSYS, "İşlev gerçeklenmemiş"},
    {ENOTEMPTY, "Dizin boş değil"},
    {ELOOP, "Çok fazla sembolik bağ düzeyi"},
    {EOVERFLOW, "Değer, veri türü için çok büyük"},
    {EILSEQ, "Geçersiz ya da eksik çok baytlı karakter"},
    {ENOTSUP, "İşlem desteklenmiyor"},
    {EADDRINUSE, "Adres zaten kullanımda"},
    {EADDRNOTAVAIL, "İstenen adres atanamıyor"},
    {ENETDOWN, "Ağ çalışmıyor"},
    {ENETUNREACH, "Ağa ulaşılamıyor"},
    {ECONNABORTED, "Bağlantı yazılım tarafından kesildi"},
    {ECONNRESET, "Bağlantı karşı taraftan sıfırlandı"},
    {ENOTCONN, "Bağlantı kurulu değil"},
    {ETIMEDOUT, "Bağlantı zaman aşımına uğradı"},
    {ECONNREFUSED, "Bağlantı reddedildi"},
    {EHOSTUNREACH, "Sunucuya ulaşılamıyor"},
    {ESTALE, "Geçersiz NFS dosya tanıtıcısı"},
    {EDQUOT, "Disk kotası aşıldı"},
    {ECANCELED, "İşlem iptal edildi"},
};

// Linux paths are bytes; a message must stay valid UTF-8 for JSON and the screen.
std::string yol_metni(const std::filesystem::path& yol) { return utf8_kayipli(yol.native()); }

}  // namespace

// The table is scanned from the top, so the first entry with the number answers. The result is the
// bare text; callers that need the number go through sistem_hatasi_metni.
std::string sistem_hatasi_mesaji(int hata_no) {
  for (const auto& h : kHataMetinleri)
    if (h.no == hata_no) return h.mesaj;
  // GNU strerror_r may return a static string instead of filling the buffer.
  char tampon[256] = {};
  // Read the result through m and not through the buffer, which may still be empty after the call.
  const char* m = strerror_r(hata_no, tampon, sizeof tampon);
  // glibc answers a number it does not know with "Unknown error N". That is replaced by a general
  // Turkish text, and nothing is lost because sistem_hatasi_metni still appends the number.
  if (m == nullptr || *m == '\0' || std::string_view(m).starts_with("Unknown error"))
    return "Bilinmeyen sistem hatası";
  return m;
}

// For ENOENT, which is 2 on Linux, this gives "Böyle bir dosya ya da dizin yok (os error 2)".
std::string sistem_hatasi_metni(int hata_no) {
  return sistem_hatasi_mesaji(hata_no) + " (os error " + std::to_string(hata_no) + ")";
}

// errno is copied into the argument before any string is built, so allocations made while
// formatting cannot change the reported number.
std::string son_sistem_hatasi_metni() { return sistem_hatasi_metni(errno); }

std::string sistem_hatasi_metni(const std::error_code& ec) {
  // Only these two categories carry errno numbers on Linux. Another category counts in its own
  // way: value 1 of the iostream category must not be looked up as EPERM, so its category name is
  // printed with the value.
  if (ec.category() == std::system_category() || ec.category() == std::generic_category())
    return sistem_hatasi_metni(ec.value());
  return "Beklenmeyen hata (" + std::string(ec.category().name()) + " " +
         std::to_string(ec.value()) + ")";
}

std::string sistem_hatasi_metni(const std::filesystem::filesystem_error& e) {
  if (e.path1().empty()) return sistem_hatasi_metni(e.code());
  return yollu_sistem_hatasi_metni(e.path1(), e.code());
}

std::string yollu_sistem_hatasi_metni(const std::filesystem::path& yol, int hata_no) {
  return yol_metni(yol) + ": " + sistem_hatasi_metni(hata_no);
}

std::string yollu_sistem_hatasi_metni(const std::filesystem::path& yol,
                                      const std::error_code& ec) {
  return yol_metni(yol) + ": " + sistem_hatasi_metni(ec);
}

}  // namespace motor
