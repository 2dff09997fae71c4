// Which journals the account-191 reader takes: whose a journal is (the tax
// number in its context, else in its name) and whether it was taken already.
// Kept apart from that reader, whose walk over the whole journal is compiled
// on its own.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "beyanname.hpp"
#include "edefter.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/metin.hpp"
#include "platform/xml_akis.hpp"

namespace motor {
namespace {

// The context's identifier: the first identifier element with character
// data before its first child, that text trimmed, taken when it ends.
struct KimlikOkuyucu {
  std::optional<std::string> kimlik;
  size_t derinlik = 0;
  size_t acik = 0;  // depth of the identifier whose leading text is open; 0: none
  bool karakter = false;
  std::string deger;

  void bitir() {
    if (karakter) kimlik.emplace(kirp(deger));
    acik = 0;
  }
  void baslangic(std::string_view yerel, std::string_view) {
    ++derinlik;
    if (kimlik) return;
    if (acik && derinlik == acik + 1) bitir();
    if (!kimlik && yerel == "identifier") {
      acik = derinlik;
      karakter = false;
      deger.clear();
    }
  }
  void metin(std::string_view parca) {
    if (acik != derinlik || kimlik) return;
    karakter = true;
    deger += parca;
  }
  void diger() {
    if (acik == derinlik && !kimlik) bitir();
  }
  void bitis() {
    if (acik == derinlik && !kimlik) bitir();
    --derinlik;
  }
};

// The identifier stands in the context, before the entries: only the
// journal's first 64 KB (after its byte-order marks) are looked at.
constexpr size_t kKimlikBolgesi = 64 << 10;

// The first kKimlikBolgesi bytes of a text, less a character cut at the end.
std::string_view kimlik_bolgesi(std::string_view metin) {
  if (metin.size() <= kKimlikBolgesi) return metin;
  size_t son = kKimlikBolgesi;
  while (son > 0 && (static_cast<unsigned char>(metin[son]) & 0xC0) == 0x80) --son;
  return metin.substr(0, son);
}

bool ad_karakteri(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':';
}

std::optional<std::string> yuru(std::string_view metin) {
  KimlikOkuyucu o;
  // The text may end inside the document: what was seen by then counts.
  (void)xml_akis::oku(metin, o);
  return o.kimlik;
}

// `bolge`: UTF-8, from kimlik_bolgesi. The walk ends where the first
// identifier's end tag ends, a few hundred bytes in; only when that does not
// give it (the tag stood in a comment) is the whole region walked.
std::optional<std::string> bolgedeki_kimlik(std::string_view bolge) {
  constexpr std::string_view kSon = "identifier>";
  for (size_t k = bolge.find(kSon); k != std::string_view::npos; k = bolge.find(kSon, k + 1)) {
    size_t b = k;
    while (b > 0 && ad_karakteri(bolge[b - 1])) --b;
    if (b < 2 || bolge[b - 1] != '/' || bolge[b - 2] != '<') continue;
    if (auto kimlik = yuru(bolge.substr(0, k + kSon.size()))) return kimlik;
    break;
  }
  return yuru(bolge);
}

// A journal's number: the identifier's digits when they make a tax number,
// else the file name's leading digits when they do.
std::string yevmiye_numarasi(const std::optional<std::string>& kimlik, const std::string& yol) {
  if (kimlik)
    if (std::string n = karsilastirilacak_vkn(*kimlik); !n.empty()) return n;
  const std::string ad = dosya_adi_metni(yol);
  size_t n = 0;
  while (n < ad.size() && ad[n] >= '0' && ad[n] <= '9') ++n;
  return n == 10 || n == 11 ? ad.substr(0, n) : std::string();
}

std::string klasor_metni(const std::string& yol) { return utf8_onar(std::filesystem::path(yol).parent_path().native()); }

}  // namespace

namespace edefter_ic {

std::optional<std::string> OkunanYevmiyeler::tekrari(const std::string& yol, std::optional<std::string_view> metin) const {
  const std::string* onceki = nullptr;
  if (!metin) {
    const std::string ad = dosya_adi_metni(yol);
    for (const Okunan& o : okunanlar_)
      if (o.ad == ad) {
        onceki = &o.yol;
        break;
      }
  } else {
    // Only a journal of the same size is read again to compare.
    for (const Okunan& o : okunanlar_) {
      if (o.boyut != metin->size()) continue;
      Sonuc<YevmiyeMetni> eski = yevmiye_metni_oku(o.yol);
      if (eski && eski->metin == *metin) {
        onceki = &o.yol;
        break;
      }
    }
  }
  if (!onceki) return std::nullopt;
  return "[E-DEFTER İKİ KEZ] " + utf8_onar(*onceki) + ": aynı yevmiye dosyası " + klasor_metni(yol) +
         " içinde de var; bir kez okundu.";
}

void OkunanYevmiyeler::ekle(const std::string& yol, std::size_t boyut) {
  okunanlar_.push_back({yol, dosya_adi_metni(yol), boyut});
}

std::optional<std::string> baska_mukellef_uyarisi(std::string_view metin, const std::string& yol,
                                                  const std::string& firma) {
  // Another taxpayer's journal in the folder would book its purchases as ours.
  const std::string vkn = yevmiye_numarasi(bolgedeki_kimlik(kimlik_bolgesi(metin)), yol);
  if (vkn.empty() || vkn == firma) return std::nullopt;
  return dosya_adi_metni(yol) + ": e-Defter başka bir vergi kimlik numarasına (" + vkn + ") ait; okunmadı.";
}

}  // namespace edefter_ic

std::string yevmiye_vkn(const std::string& yol) {
  std::optional<std::string> kimlik;
  // The region and a few byte-order marks; a file with more marks is read whole.
  constexpr size_t kBas = kKimlikBolgesi + 64;
  if (auto bas = dosya_basi_oku(yol, kBas)) {
    const std::string_view metin = bomlari_at(*bas);
    if (bas->size() == kBas && metin.size() <= kKimlikBolgesi) {
      if (auto m = yevmiye_metni_oku(yol)) kimlik = bolgedeki_kimlik(kimlik_bolgesi(m->metin));
    } else if (const std::string_view bolge = kimlik_bolgesi(metin); utf8_dogrula(bolge)) {
      kimlik = bolgedeki_kimlik(bolge);
    }
  }
  return yevmiye_numarasi(kimlik, yol);
}

}  // namespace motor
