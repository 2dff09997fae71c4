// Which journals the account-191 reader takes: whose a journal is (the tax
// number in its context, else in its name) and whether it was taken already.
// Kept apart from that reader, whose walk over the whole journal is compiled
// on its own.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The journal's own name for itself: the context's identifier and the
// document information's uniqueID ("YEV" + year, month and part number).
// The walk stops where the document information ends, near the top.
struct ParcaOkuyucu {
  KimlikOkuyucu kimlik;
  std::optional<std::string> benzersiz;
  size_t bilgi = 0;  // depth of the open documentInfo; 0: none
  size_t acik = 0;   // depth of its uniqueID child whose leading text is open; 0: none
  bool karakter = false, bitti = false;
  std::string deger;

  void uniqueid_bitir() {
    if (karakter) benzersiz.emplace(kirp(deger));
    acik = 0;
  }
  void baslangic(std::string_view yerel, std::string_view ad_alani) {
    kimlik.baslangic(yerel, ad_alani);
    const size_t d = kimlik.derinlik;
    if (acik && d == acik + 1) uniqueid_bitir();
    if (!bilgi && yerel == "documentInfo") bilgi = d;
    else if (bilgi && d == bilgi + 1 && !benzersiz && !acik && yerel == "uniqueID") {
      acik = d;
      karakter = false;
      deger.clear();
    }
  }
  void metin(std::string_view parca) {
    kimlik.metin(parca);
    if (acik && acik == kimlik.derinlik) {
      karakter = true;
      deger += parca;
    }
  }
  void diger() {
    kimlik.diger();
    if (acik && acik == kimlik.derinlik) uniqueid_bitir();
  }
  void bitis() {
    const size_t d = kimlik.derinlik;
    if (acik && acik == d) uniqueid_bitir();
    if (bilgi && bilgi == d) bitti = true;
    kimlik.bitis();
  }
  bool dur() const { return bitti; }
};

bool rakamlar_mi(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A part number as a number: "000001" and "1" are one part.
std::string sira_sayisi(std::string_view s) {
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  return std::string(s);
}

// "YEV202503000001": the period and the part number.
std::optional<std::pair<std::string, std::string>> benzersiz_parcasi(std::string_view b) {
  if (b.size() < 10 || (b.substr(0, 3) != "YEV" && b.substr(0, 3) != "yev")) return std::nullopt;
  const std::string_view donem = b.substr(3, 6), sira = b.substr(9);
  if (!rakamlar_mi(donem) || !rakamlar_mi(sira)) return std::nullopt;
  return std::pair{std::string(donem), sira_sayisi(sira)};
}

// A file name's copy suffix, " (1)" before the extension, as a browser or a
// file manager adds to a second download: its length, 0 when there is none.
size_t kopya_eki(std::string_view govde) {
  if (govde.size() < 4 || govde.back() != ')') return 0;
  const size_t ac = govde.rfind(" (");
  if (ac == std::string_view::npos || !rakamlar_mi(govde.substr(ac + 2, govde.size() - ac - 3))) return 0;
  return govde.size() - ac;
}

std::string_view xml_siz(std::string_view ad) {
  if (ad.size() >= 4 && kucuk_harf(ad.substr(ad.size() - 4)) == ".xml") ad.remove_suffix(4);
  return ad;
}

// The standard name "{vkn}-{yyyymm}-Y-{sıra}.xml", a copy suffix left out.
std::optional<edefter_ic::YevmiyeParcasi> addaki_parca(const std::string& yol) {
  const std::string ad = dosya_adi_metni(yol);
  std::string_view g = xml_siz(ad);
  g.remove_suffix(kopya_eki(g));
  const size_t a = g.find('-');
  if (a == std::string_view::npos || (a != 10 && a != 11) || !rakamlar_mi(g.substr(0, a))) return std::nullopt;
  const std::string_view kalan = g.substr(a + 1);
  if (kalan.size() < 10 || !rakamlar_mi(kalan.substr(0, 6)) || (kalan.substr(6, 3) != "-Y-" && kalan.substr(6, 3) != "-y-") ||
      !rakamlar_mi(kalan.substr(9)))
    return std::nullopt;
  return edefter_ic::YevmiyeParcasi{std::string(g.substr(0, a)), std::string(kalan.substr(0, 6)), sira_sayisi(kalan.substr(9))};
}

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

std::optional<YevmiyeParcasi> yevmiye_parcasi(const std::string& yol) {
  constexpr size_t kBas = kKimlikBolgesi + 64;
  if (auto bas = dosya_basi_oku(yol, kBas)) {
    const std::string_view bolge = kimlik_bolgesi(bomlari_at(*bas));
    if (utf8_dogrula(bolge)) {
      ParcaOkuyucu o;
      (void)xml_akis::oku(bolge, o);
      const std::string vkn = o.kimlik.kimlik ? karsilastirilacak_vkn(*o.kimlik.kimlik) : std::string();
      if (auto b = o.benzersiz ? benzersiz_parcasi(*o.benzersiz) : std::nullopt; b && !vkn.empty())
        return YevmiyeParcasi{vkn, std::move(b->first), std::move(b->second)};
    }
  }
  return addaki_parca(yol);
}

std::map<std::string, std::string> tekrarlanan_parcalar(const std::vector<std::string>& yollar) {
  std::map<std::string, std::string> atlanan;
  if (yollar.size() < 2) return atlanan;
  // A name met again is the same file, which the name check takes after the
  // first of the name is read; the parts are told among the first of each
  // name, and a first that is not read takes the others of its name along.
  std::map<std::string, std::vector<const std::string*>> adlar;
  std::map<YevmiyeParcasi, std::vector<const std::string*>> parcalar;
  for (const std::string& yol : yollar) {
    auto& ayni_ad = adlar[dosya_adi_metni(yol)];
    ayni_ad.push_back(&yol);
    if (ayni_ad.size() > 1) continue;
    if (auto p = yevmiye_parcasi(yol)) parcalar[*p].push_back(&yol);
  }
  for (const auto& [parca, dosyalar] : parcalar) {
    if (dosyalar.size() < 2) continue;
    // The newer download is the one the taxpayer meant; at one time the one
    // without a copy suffix, then the first.
    auto anahtar = [](const std::string& yol) {
      std::error_code ec;
      auto zaman = std::filesystem::last_write_time(yol, ec);
      const bool kopya = kopya_eki(xml_siz(dosya_adi_metni(yol))) > 0;
      return std::pair{ec ? std::filesystem::file_time_type::min() : zaman, !kopya};
    };
    const std::string* secilen = dosyalar.front();
    auto en_iyi = anahtar(*secilen);
    for (const std::string* y : dosyalar)
      if (auto a = anahtar(*y); a > en_iyi) {
        en_iyi = a;
        secilen = y;
      }
    for (const std::string* y : dosyalar)
      if (y != secilen)
        for (const std::string* ayni : adlar[dosya_adi_metni(*y)]) atlanan[*ayni] = *secilen;
  }
  return atlanan;
}

std::string parca_tekrari_uyarisi(const std::string& okunan, const std::string& atlanan) {
  return "[E-DEFTER İKİ KEZ] " + utf8_onar(okunan) + ": aynı yevmiye parçası " + utf8_onar(atlanan) +
         " olarak da var; bir kez okundu.";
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
