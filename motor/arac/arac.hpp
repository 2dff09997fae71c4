#pragma once
// motor_arac: runs one engine operation and prints its result. Each module
// registers its subcommands from a file of its own in this folder:
//
//   const AracKaydi tl_metni_k{"tl-metni", "TUTAR", [](const Argumanlar& a) { ... }};
//
// The files are built as one translation unit: names in their anonymous
// namespaces must differ from file to file.
//
// A subcommand prints its result to stdout and returns the exit code; on
// failure it returns `hata(mesaj)`, which prints the Turkish message to stderr.
#include <functional>
#include <string>
#include <vector>

namespace arac {

using Argumanlar = std::vector<std::string>;
using AracIslevi = std::function<int(const Argumanlar&)>;

struct AracKaydi {
  AracKaydi(std::string ad, std::string kullanim, AracIslevi islev);
};

// Prints the message to stderr and returns 1.
int hata(const std::string& mesaj);
// Prints the usage line of the subcommand and returns 2.
int kullanim_hatasi(const std::string& ad);

}  // namespace arac
