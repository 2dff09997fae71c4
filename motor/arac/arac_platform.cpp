// Subcommands for the platform layers: regular expressions, text decoding,
// Base64, XML trees and system error texts.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "platform/duzenli.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xml.hpp"

namespace {

using arac::Argumanlar;

// Reads in binary mode, so the bytes reach the decoder with no line-end conversion. An empty file
// gives an empty string, not an error.
motor::Sonuc<std::string> dosya_oku(const std::string& yol) {
  std::ifstream f(yol, std::ios::binary);
  // The message is built from errno as the failed open left it, so no other call may come between
  // the open and this line.
  if (!f) return motor::hata(motor::yollu_sistem_hatasi_metni(yol, errno));
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every match as {"eslesme", "baslangic", "gruplar"}; a group that took no part is null.
const arac::AracKaydi duzenli_k{"duzenli", "DESEN METIN", [](const Argumanlar& a) {
  if (a.size() != 2) return arac::kullanim_hatasi("duzenli");
  auto d = motor::Duzenli::derle(a[0]);
  if (!d) return arac::hata(d.hata());
  nlohmann::json sonuc = nlohmann::json::array();
  for (const auto& e : d->hepsi(a[1])) {
    nlohmann::json gruplar = nlohmann::json::array();
    // Starts at 1 because group 0 is the whole match, already printed as "eslesme". A pattern
    // without groups gives an empty "gruplar" array.
    for (std::size_t i = 1; i < e.grup_sayisi(); ++i) {
      auto g = e.grup(i);
      // nlohmann's dump throws on invalid UTF-8, so the matched bytes go through utf8_kayipli
      // first. A default-constructed json is null, which keeps an absent group apart from one that
      // matched an empty text.
      gruplar.push_back(g ? nlohmann::json(motor::utf8_kayipli(*g)) : nlohmann::json());
    }
    sonuc.push_back({{"eslesme", motor::utf8_kayipli(e.metin())},
                     {"baslangic", e.baslangic()},
                     {"gruplar", gruplar}});
  }
  std::cout << sonuc.dump(2) << '\n';
  return 0;
}};

const arac::AracKaydi kod_coz_k{"kod-coz", "KODLAMA DOSYA", [](const Argumanlar& a) {
  if (a.size() != 2) return arac::kullanim_hatasi("kod-coz");
  auto bayt = dosya_oku(a[1]);
  if (!bayt) return arac::hata(bayt.hata());
  auto metin = motor::kod_coz(*bayt, a[0]);
  if (!metin) return arac::hata(metin.hata());
  // No newline is added, so a redirected output holds the decoded text alone.
  std::cout << *metin;
  return 0;
}};

const arac::AracKaydi base64_coz_k{"base64-coz", "METIN", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("base64-coz");
  auto b = motor::base64_coz(a[0]);
  if (!b) return arac::hata(b.hata());
  std::cout << *b;
  return 0;
}};

// One line per element: indentation, "{namespace}local name", then the element
// text as JSON when it has one.
const arac::AracKaydi xml_agac_k{"xml-agac", "DOSYA", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("xml-agac");
  auto belge = motor::XmlBelge::dosyadan(a[0]);
  if (!belge) return arac::hata(belge.hata());
  // The stack size is the depth of the current element. Elements come in document order, and an
  // entry is popped once the index has passed its last descendant. With last descendants 3, 2, 2
  // for elements 0, 1, 2, the stack before element 3 is [3, 2, 2]; both 2s go, one entry stays,
  // and element 3 is indented by two spaces.
  std::vector<std::int32_t> acik;  // the last descendants of the open elements
  for (std::size_t i = 0; i < belge->ogeler().size(); ++i) {
    while (!acik.empty() && acik.back() < static_cast<std::int32_t>(i)) acik.pop_back();
    const motor::XmlDugum e = belge->oge_dugumu(i);
    std::cout << std::string(2 * acik.size(), ' ') << '{' << e.ad_alani() << '}' << e.yerel_ad();
    // Writing the text as JSON escapes its line breaks, which keeps each element on one line.
    if (auto m = e.metin(); !m.empty()) std::cout << ' ' << nlohmann::json(m).dump();
    std::cout << '\n';
    // Pushed after printing, so an element indents its descendants but not itself.
    acik.push_back(belge->ogeler()[i].son_alt);
  }
  return 0;
}};

const arac::AracKaydi sistem_hatasi_k{"sistem-hatasi", "ERRNO", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("sistem-hatasi");
  char* son = nullptr;
  long n = std::strtol(a[0].c_str(), &son, 10);
  // strtol leaves the end pointer on the terminator for an empty text too, so without the first
  // test "" would pass as 0. "12x" stops at the x and is refused.
  if (a[0].empty() || *son != '\0') return arac::kullanim_hatasi("sistem-hatasi");
  std::cout << motor::sistem_hatasi_metni(static_cast<int>(n)) << '\n';
  return 0;
}};

}  // namespace
