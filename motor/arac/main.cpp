/*
 * Runs one subcommand per call, picked by the first argument. Each subcommand is a static
 * AracKaydi object whose constructor adds its name, usage text and function to one shared table
 * before main starts. main looks the name up, passes on the remaining arguments and returns the
 * function's result as the exit code. Errors go to stderr, with 1 for a failure and 2 for wrong
 * usage.
 */
#include "arac.hpp"

#include <cstdio>
#include <iostream>
#include <map>

#include "platform/buyuk_sayfa.hpp"
#include "platform/ondalik.hpp"

namespace arac {
namespace {

struct Kayit {
  std::string kullanim;
  AracIslevi islev;
};

// The table is a local static, built on first use, because the registering objects sit in other
// source files and the order of static initialization between files is not fixed.
std::map<std::string, Kayit>& kayitlar() {
  static std::map<std::string, Kayit> k;
  return k;
}

}  // namespace

// emplace keeps the existing entry, so a second registration under the same name has no effect.
AracKaydi::AracKaydi(std::string ad, std::string kullanim, AracIslevi islev) {
  kayitlar().emplace(std::move(ad), Kayit{std::move(kullanim), std::move(islev)});
}

int hata(const std::string& mesaj) {
  std::cerr << mesaj << '\n';
  return 1;
}

int kullanim_hatasi(const std::string& ad) {
  auto it = kayitlar().find(ad);
  std::cerr << "Kullanım: motor_arac " << ad << ' ' << (it == kayitlar().end() ? "" : it->second.kullanim)
            << '\n';
  return 2;
}

}  // namespace arac

int main(int argc, char** argv) {
  using namespace arac;
  motor::buyuk_sayfalarla_baslat(argv);
  if (argc < 2) {
    std::cerr << "Kullanım: motor_arac KOMUT [ARGÜMANLAR]\nKomutlar:\n";
    for (const auto& [ad, k] : kayitlar()) std::cerr << "  " << ad << ' ' << k.kullanim << '\n';
    return 2;
  }
  std::string ad = argv[1];
  Argumanlar args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Only a "--" ahead of the other arguments is dropped; a later one is passed on as a value.
    if (a == "--" && args.empty()) continue;  // lets a value start with "-"
    args.push_back(std::move(a));
  }
  auto it = kayitlar().find(ad);
  if (it == kayitlar().end()) return arac::hata("Bilinmeyen komut: " + ad);
  // Exceptions from a subcommand end here as a message and exit code 1 instead of terminating the
  // program.
  try {
    return it->second.islev(args);
  } catch (const motor::OndalikTasmasi& e) {
    return arac::hata(e.mesaj);
  } catch (const std::exception& e) {
    return arac::hata(std::string("Beklenmeyen hata: ") + e.what());
  }
}
