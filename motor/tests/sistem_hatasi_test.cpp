/*
 * Checks the message text for operating system errors: a Turkish phrase followed by the errno
 * number as "(os error N)". The cases pass sistem_hatasi_metni a bare number, an error_code and a
 * filesystem_error, then try the variant that puts a path in front and the one that reads errno
 * itself. Phrases are compared whole, with the errno numbers of Linux, so the table holds only
 * there.
 */
#include "platform/sistem_hatasi.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;
using namespace motor;

TEST(SistemHatasi, TablodakiKodlarTurkce) {
  struct Durum {
    int no;
    const char* beklenen;
  };
  const Durum durumlar[] = {
      {ENOENT, "Böyle bir dosya ya da dizin yok (os error 2)"},
      {EACCES, "Erişim engellendi (os error 13)"},
      {EPERM, "İşleme izin verilmedi (os error 1)"},
      {ENOSPC, "Aygıtta boş yer kalmadı (os error 28)"},
      {EEXIST, "Dosya zaten var (os error 17)"},
      {EROFS, "Salt okunur dosya sistemi (os error 30)"},
      {ENOTDIR, "Bir dizin değil (os error 20)"},
      {EISDIR, "Bir dizin (os error 21)"},
      {EIO, "Girdi/çıktı hatası (os error 5)"},
      {ENAMETOOLONG, "Dosya adı çok uzun (os error 36)"},
      {ELOOP, "Çok fazla sembolik bağ düzeyi (os error 40)"},
      {EMFILE, "Çok fazla açık dosya (os error 24)"},
      {ENOTEMPTY, "Dizin boş değil (os error 39)"},
      {EXDEV, "Aygıtlar arasında bağ kurulamaz (os error 18)"},
      {EBUSY, "Aygıt ya da kaynak meşgul (os error 16)"},
      {ETXTBSY, "Metin dosyası meşgul (os error 26)"},
      {EFBIG, "Dosya çok büyük (os error 27)"},
      {EINVAL, "Geçersiz argüman (os error 22)"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(sistem_hatasi_metni(d.no), d.beklenen) << d.no;
}

TEST(SistemHatasi, TabloDisindakiKodlarIngilizceBilinmeyeniVermez) {
  EXPECT_EQ(sistem_hatasi_metni(999999), "Bilinmeyen sistem hatası (os error 999999)");
  // A code glibc knows but our table does not still gets a text and the suffix.
  EXPECT_TRUE(sistem_hatasi_metni(EL2HLT).ends_with(" (os error 51)"));
}

TEST(SistemHatasi, HataKoduVeDosyaSistemiIstisnasi) {
  EXPECT_EQ(sistem_hatasi_metni(std::error_code(ENOENT, std::system_category())),
            "Böyle bir dosya ya da dizin yok (os error 2)");
  // make_error_code on std::errc gives the generic category, not the system category used above,
  // so both must lead to the errno table.
  EXPECT_EQ(sistem_hatasi_metni(std::make_error_code(std::errc::permission_denied)),
            "Erişim engellendi (os error 13)");
  // Other categories must not borrow an errno text for their own numbers.
  EXPECT_EQ(sistem_hatasi_metni(std::make_error_code(std::io_errc::stream)).find("os error"),
            std::string::npos);

  try {
    (void)fs::file_size("/yok/boyle/bir/dosya");
    // Reached only when file_size does not throw; without it the test would pass with no message
    // checked.
    FAIL();
  } catch (const fs::filesystem_error& e) {
    EXPECT_EQ(sistem_hatasi_metni(e),
              "/yok/boyle/bir/dosya: Böyle bir dosya ya da dizin yok (os error 2)");
  }
  EXPECT_EQ(yollu_sistem_hatasi_metni("/a/b.json", EACCES),
            "/a/b.json: Erişim engellendi (os error 13)");
  // The byte FD cannot occur in UTF-8, so it is replaced by U+FFFD, written as EF BF BD.
  EXPECT_EQ(yollu_sistem_hatasi_metni("/a/\xFD.json", ENOENT),
            "/a/\xEF\xBF\xBD.json: Böyle bir dosya ya da dizin yok (os error 2)");
}

TEST(SistemHatasi, SonHata) {
  // Nothing may run between this line and the next, since a library call could overwrite errno.
  errno = ENOSPC;
  EXPECT_EQ(son_sistem_hatasi_metni(), "Aygıtta boş yer kalmadı (os error 28)");
}
