#pragma once
// Turkish texts for operating-system errors. glibc's messages are English and no
// Turkish locale is installed, so every reader and writer takes its text from here:
// "{mesaj} (os error {n})", with a path and ": " in front where the caller has one.
#include <filesystem>
#include <string>
#include <system_error>

namespace motor {

// The bare Turkish message for an errno value, without the "(os error n)" suffix.
// Codes outside our table fall back to strerror_r.
std::string sistem_hatasi_mesaji(int hata_no);

// "{mesaj} (os error {n})".
std::string sistem_hatasi_metni(int hata_no);
// Same, for the current errno. Read errno before any other call can change it.
std::string son_sistem_hatasi_metni();
// System and generic categories go through the errno table; any other category
// gives a Turkish text with its code.
std::string sistem_hatasi_metni(const std::error_code& ec);
// "{path1}: {metin}" when the exception carries a path, else only the text.
std::string sistem_hatasi_metni(const std::filesystem::filesystem_error& e);

// "{yol}: {metin}".
std::string yollu_sistem_hatasi_metni(const std::filesystem::path& yol, int hata_no);
std::string yollu_sistem_hatasi_metni(const std::filesystem::path& yol,
                                      const std::error_code& ec);

}  // namespace motor
