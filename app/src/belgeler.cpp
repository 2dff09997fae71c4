// A company's documents: classification, preview, intake, summary and folder
// lists; the commands that call them are in belgeler_komutlari.cpp. Nothing
// here writes outside the company's type folders, and an intake never
// replaces a file (motor::ustune_yazmadan_kopyala publishes each copy in one
// step that fails when the name is already taken).
#include "belgeler.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>

#include <unicode/ucol.h>

#include "beyanname.hpp"
#include "edefter.hpp"
#include "fatura_klasoru.hpp"
#include "fatura_okuyucu.hpp"
#include "ubl_ad_alanlari.hpp"
#include "komutlar.hpp"
#include "pdf_metin.hpp"
#include "platform/dosya_islemleri.hpp"
#include "platform/dosya_kopyala.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/dosya_ozeti.hpp"
#include "platform/isci_havuzu.hpp"
#include "platform/metin.hpp"
#include "platform/okuma_payi.hpp"
#include "platform/sistem_hatasi.hpp"
#include "tahakkuk.hpp"
#include "ubl.hpp"
#include "utils.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string metin(const fs::path& p) { return motor::utf8_onar(p.native()); }

bool rakam(char32_t c) { return c >= U'0' && c <= U'9'; }

// The first bytes of a regular file; nothing when it cannot be read.
std::string dosyanin_basi(const fs::path& yol, std::size_t en_cok) {
  auto s = motor::dosya_basi_oku(yol, en_cok);
  return s ? std::move(*s) : std::string();
}

// A head cut at a byte count may end inside a character: that piece goes.
std::string_view tam_karakterler(std::string_view s) {
  std::size_t i = s.size(), devam = 0;
  while (i > 0 && devam < 3 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i, ++devam;
  if (i == 0) return s;
  const unsigned char c = static_cast<unsigned char>(s[i - 1]);
  const std::size_t boy = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return boy > devam + 1 ? s.substr(0, i - 1) : s;
}

// How much of an invoice the yearly summary reads: the signature block before
// the issue date is a few kilobytes; the rest (lines, embedded files) is not needed.
constexpr std::size_t kFaturaBasi = 64 << 10;

bool fatura_isareti(std::string_view bas) {
  return bas.find("<Invoice") != std::string_view::npos || bas.find(":Invoice") != std::string_view::npos;
}

// A UBL document of another kind (a despatch advice, an application
// response): worth naming why it is not taken.
bool ubl_isareti(std::string_view bas) {
  return bas.find(motor::kUblOneki) != std::string_view::npos;
}

bool defter_isareti(std::string_view bas) {
  return bas.find("entryHeader") != std::string_view::npos || bas.find("gl-cor") != std::string_view::npos ||
         bas.find("xbrli") != std::string_view::npos;
}

std::string iki_hane(int64_t n) {
  char b[32];
  std::snprintf(b, sizeof b, "%02lld", static_cast<long long>(n));
  return b;
}

using motor::Kopya;

int klasor_olustur(const fs::path& klasor) {
  std::error_code ec;
  fs::create_directories(klasor, ec);
  return ec ? ec.value() : 0;
}

// ---- Classification ---------------------------------------------------------

constexpr const char* kTaninmayan = "TANINMAYAN";

struct Siniflama {
  std::string tur = kTaninmayan;
  std::string ayrinti = "Tanınmayan dosya türü ya da bozuk XML";
  std::string donem;
  // The tax number the document carries when it is not the company's: the
  // preview offers another company's documents unticked.
  std::string baska_vkn;
  // An invoice's identity (fatura_kimligi), empty for other documents.
  std::string kimlik;
};

std::string vkn_kirpik(const Firma& f) { return std::string(motor::kirp(f.vkn)); }

// What an invoice is whatever its file is called: its ETTN, or, without one,
// its number with the seller's tax number (numbers are the seller's own
// series). Empty when the file shows neither.
std::string fatura_kimligi(std::string_view ettn, std::string_view no, std::string_view satici_vkn) {
  std::string e(motor::kirp(ettn));
  if (!e.empty()) {
    for (char& c : e)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return "E|" + e;
  }
  std::string n = motor::fatura_no_anahtari(no);
  if (n.empty()) return {};
  return "N|" + n + "|" + motor::vkn_rakamlari(satici_vkn);
}

std::string gorunum_metni(const json& g, const char* anahtar) {
  auto it = g.find(anahtar);
  return it != g.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "29.580,00 TL": the amount as the office reads money, the lira by its
// Turkish name; an amount that does not read is shown as written.
std::string para_metni(const std::string& tutar, const std::string& para) {
  const std::string birim = para.empty() || para == "TRY" ? "TL" : para;
  auto d = motor::Ondalik::oku(motor::kirp(tutar));
  return (d ? motor::tl_metni(*d) : tutar) + " " + birim;
}

// The number a document carries, when it reads and is not the company's;
// nothing to say when either is missing.
std::string baska_vkn_mi(const std::string& firma, std::string_view belgedeki) {
  const std::string v = motor::vkn_rakamlari(belgedeki);
  if (firma.empty() || v.empty() || v == firma) return {};
  return std::string(motor::kirp(belgedeki));
}

// Why a UBL file is no invoice to file: another document (a despatch advice,
// an application response) or an envelope without exactly one invoice.
std::string fatura_degil(const motor::FaturaKimligi& k) {
  if (k.zarf && k.tur.empty()) return "Zarfın içinde tek bir fatura yok";
  return "Fatura değil (" + k.tur + ")";
}

Siniflama xml_sinifla(const Firma& f, const fs::path& yol, const std::string& ad) {
  Siniflama s;
  std::string bas = motor::utf8_onar(dosyanin_basi(yol, 4096));
  if (fatura_isareti(bas) || ubl_isareti(bas)) {
    // The parties as the refund run reads them, also inside a sender envelope.
    auto k = motor::fatura_kimligi_oku(yol);
    if (!k) return s;
    if (!k->fatura) {
      s.ayrinti = fatura_degil(*k);
      return s;
    }
    if (!fatura_isareti(bas)) return s;
    json g = motor::fatura_oku(yol);
    if (!g.is_object() || g.contains("hata")) return s;
    const std::string vkn = vkn_kirpik(f);
    const bool satis = !vkn.empty() && vkn == k->satici_vkn;
    s.tur = satis ? "SATIS" : "ALIS";
    const std::string tarih = gorunum_metni(g, "tarih");
    s.ayrinti = gorunum_metni(g, "no") + " · " + motor::gib_tarihi(tarih) + " · " +
                json_ic_metin(g, satis ? "alici" : "satici", "ad") + " · " +
                para_metni(json_ic_metin(g, "toplam", "PayableAmount"), gorunum_metni(g, "para"));
    if (tarih.size() >= 7 && (tarih.size() == 7 || (static_cast<unsigned char>(tarih[7]) & 0xC0) != 0x80))
      s.donem = tarih.substr(0, 7);
    // The company is one of the two parties of its own invoices. Of one in
    // which it is neither, the buyer is the number shown: filed here it would
    // be a purchase, and the buyer is whose purchase it is.
    const std::string firma = motor::karsilastirilacak_vkn(f.vkn);
    if (!firma.empty() && motor::vkn_rakamlari(k->satici_vkn) != firma && motor::vkn_rakamlari(k->alici_vkn) != firma)
      s.baska_vkn = std::string(motor::kirp(motor::kirp(k->alici_vkn).empty() ? k->satici_vkn : k->alici_vkn));
    s.kimlik = fatura_kimligi(gorunum_metni(g, "ettn"), k->fatura_no, k->satici_vkn);
    return s;
  }
  if (defter_isareti(bas)) {
    s.tur = "EDEFTER";
    if (auto b = donem_belirteci(ad)) s.donem = donem_etiketi(*b);
    s.ayrinti = "e-Defter " + s.donem;
    s.baska_vkn = baska_vkn_mi(motor::karsilastirilacak_vkn(f.vkn), motor::yevmiye_vkn(yol.native()));
    return s;
  }
  return s;
}

constexpr const char* kArsivNotu = "Arşiv dosyası: içindekileri çıkarıp yeniden seçin.";

Siniflama yardimci_sinifla(const std::string& ad, const std::string& uz) {
  Siniflama s;
  // "KEBİRLER" as "kebirler": İ, I, ı and i are one letter here, as the
  // ledger's own packages write them either way.
  const std::string kucuk = motor::kucuk_harf(motor::i_katla(ad));
  auto b = donem_belirteci(kucuk);
  auto basliyor = [&](std::string_view on) { return kucuk.rfind(on, 0) == 0; };
  if (!b && uz != "xslt" && !basliyor("beratlar") && !basliyor("kebirler") && !basliyor("yevmiyeler")) {
    // Invoices come from the portal zipped; an archive is not opened here.
    if (uz == "zip") s.ayrinti = kArsivNotu;
    return s;
  }
  s.tur = "EDEFTER";
  s.ayrinti = "e-Defter yardımcı dosyası";
  if (b) s.donem = donem_etiketi(*b);
  return s;
}

// The taxpayer an e-ledger package names (VKN-202403-Y-000001.zip), by its
// leading digits as the journal's own file name tells it; the package is
// not opened.
std::string paket_vkn(std::string_view ad) {
  std::size_t n = 0;
  while (n < ad.size() && ad[n] >= '0' && ad[n] <= '9') ++n;
  return n == 10 || n == 11 ? std::string(ad.substr(0, n)) : std::string();
}

Siniflama pdf_sinifla(const Firma& f, const fs::path& yol, const std::string& ad) {
  Siniflama s;
  s.ayrinti = "KDV beyannamesi ya da tahakkuk fişi olarak tanınmayan PDF";
  // One page reading serves the declaration, the slip and their numbers.
  auto sayfalar = motor::pdf_sayfalari(yol.string());
  if (!sayfalar) return s;
  const std::string firma = motor::karsilastirilacak_vkn(f.vkn);
  if (auto b = motor::beyanname_ayristir(motor::utf8_onar(ad), *sayfalar)) {
    const bool kdv1 = b->tur == "KDV1";
    s.tur = kdv1 ? "KDV1" : "KDV2";
    s.ayrinti =
        std::string(kdv1 ? "KDV-1" : "KDV-2") + " beyannamesi " + std::to_string(b->yil) + "/" + iki_hane(b->ay);
    s.donem = std::to_string(b->yil) + "-" + iki_hane(b->ay);
    s.baska_vkn = baska_vkn_mi(firma, b->vkn);
    return s;
  }
  const std::string metin = motor::sayfalari_birlestir(*sayfalar);
  if (!motor::tahakkuk_fisi_mi(metin)) return s;
  s.tur = "KDV2";
  s.donem = motor::tahakkuk_donemi(metin, ad);
  s.ayrinti = "Tahakkuk fişi";
  if (!s.donem.empty()) s.ayrinti += " " + s.donem.substr(0, 4) + "/" + s.donem.substr(5);
  s.baska_vkn = baska_vkn_mi(firma, motor::mukellef_vkn_oku(metin));
  return s;
}

Siniflama sinifla(const Firma& f, const fs::path& yol, const std::string& ad) {
  auto uz = uzanti(ad);
  if (!uz) return {};
  if (*uz == "xml") return xml_sinifla(f, yol, ad);
  if (*uz == "zip" || *uz == "xslt") {
    Siniflama s = yardimci_sinifla(ad, *uz);
    if (s.tur != kTaninmayan) s.baska_vkn = baska_vkn_mi(motor::karsilastirilacak_vkn(f.vkn), paket_vkn(ad));
    return s;
  }
  if (*uz == "pdf") return pdf_sinifla(f, yol, ad);
  Siniflama s;
  if (*uz == "rar" || *uz == "7z") s.ayrinti = kArsivNotu;
  return s;
}

std::string sistem_metni(int e) { return motor::sistem_hatasi_metni(e); }

}  // namespace

// ---- Types, periods and targets --------------------------------------------

std::optional<fs::path> tur_klasoru(const Firma& f, std::string_view kod) {
  for (const auto& t : BELGE_TURLERI) {
    if (kod != t.kod) continue;
    const std::string& k = f.*t.klasor;
    if (motor::kirp(k).empty()) return std::nullopt;
    return fs::path(k);
  }
  return std::nullopt;
}

std::optional<std::string> donem_belirteci(std::string_view ad) {
  std::size_t bas = 0;
  for (std::size_t i = 0; i <= ad.size(); ++i) {
    if (i < ad.size() && ad[i] != '_' && ad[i] != '-') continue;
    std::string_view parca = ad.substr(bas, i - bas);
    if (parca.size() == 6 && std::all_of(parca.begin(), parca.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::string(parca);
    bas = i + 1;
  }
  return std::nullopt;
}

std::string donem_etiketi(std::string_view b) {
  return std::string(b.substr(0, 4)) + "-" + std::string(b.substr(4, 2));
}

std::optional<fs::path> belge_hedefi(const Firma& f, std::string_view kod, const fs::path& ad) {
  auto k = tur_klasoru(f, kod);
  if (!k) return std::nullopt;
  fs::path h = *k;
  if (kod == "EDEFTER")
    if (auto b = donem_belirteci(ad.native())) h /= b->substr(4, 2);
  return h / ad;
}

std::optional<fs::path> dosya_adi(const fs::path& yol) {
  fs::path ad = yol.filename();
  if (ad.empty() || ad == "." || ad == "..") return std::nullopt;
  return ad;
}

std::optional<std::string> uzanti(const fs::path& ad) {
  const std::string& s = ad.native();
  std::size_t n = s.rfind('.');
  if (n == std::string::npos || n == 0 || s == "..") return std::nullopt;
  std::string_view uz = std::string_view(s).substr(n + 1);
  if (std::all_of(uz.begin(), uz.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string k(uz);
    for (char& c : k)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return k;
  }
  return motor::kucuk_harf(motor::utf8_onar(uz));
}

std::size_t dosyalari_topla(const fs::path& yol, std::vector<ToplananDosya>& liste, int derinlik, std::size_t sinir) {
  return motor::dosya_agacini_topla(yol, derinlik, 5, sinir, liste);
}

void dosyalari_topla(const fs::path& yol, std::vector<fs::path>& liste, int derinlik) {
  std::vector<ToplananDosya> d;
  dosyalari_topla(yol, d, derinlik);
  for (auto& b : d) liste.push_back(std::move(b.yol));
}

std::string json_ic_metin(const json& g, std::string_view anahtar, std::string_view ic) {
  if (!g.is_object()) return {};
  auto it = g.find(anahtar);
  if (it == g.end() || !it->is_object()) return {};
  auto j = it->find(ic);
  if (j == it->end() || !j->is_string()) return {};
  return j->get<std::string>();
}

// ---- Preview -----------------------------------------------------------------

namespace {

// Still the file that was read: the same device, inode, size and status
// change time.
bool ayni_durumda(const motor::DosyaIzi& a, const motor::DosyaIzi& b) {
  return a.ayni_dosya(b) && a.boyut == b.boyut && a.degisim_ns == b.degisim_ns;
}

// What was read of one invoice filed in a folder, and the file it was.
struct DosyalanmisFatura {
  motor::DosyaIzi iz;
  std::string kimlik;
};

std::mutex dosyalanmis_kilidi;
std::unordered_map<std::string, std::unordered_map<std::string, DosyalanmisFatura>>& dosyalanmis_dizini() {
  static auto* d = new std::unordered_map<std::string, std::unordered_map<std::string, DosyalanmisFatura>>();
  return *d;
}

// The invoices directly in `klasor`, where the refund run reads them: identity
// to file name, the first name in byte order for a repeated one. What was
// read stays for the process, so a folder of thousands of invoices is parsed
// once and later previews only list it; a file that changed is read again.
std::unordered_map<std::string, std::string> dosyalanmis_faturalar(const fs::path& klasor) {
  std::unordered_map<std::string, std::string> sonuc;
  auto adlar = motor::xml_dosyalari(klasor);
  if (!adlar) return sonuc;
  std::lock_guard kilit(dosyalanmis_kilidi);
  auto& dizin = dosyalanmis_dizini();
  // A process that previews into many companies keeps only the recent ones.
  if (dizin.size() > 32 && !dizin.count(klasor.native())) dizin.clear();
  auto& eski = dizin[klasor.native()];
  std::unordered_map<std::string, DosyalanmisFatura> guncel;
  std::vector<std::pair<std::size_t, DosyalanmisFatura>> okunacak;
  for (std::size_t i = 0; i < adlar->size(); ++i) {
    const auto iz = motor::dosya_izi(motor::yol_birlestir(klasor.native(), (*adlar)[i]));
    if (!iz) continue;
    DosyalanmisFatura f{*iz, {}};
    auto e = eski.find((*adlar)[i]);
    if (e != eski.end() && ayni_durumda(e->second.iz, f.iz))
      guncel.emplace((*adlar)[i], e->second);
    else
      okunacak.emplace_back(i, std::move(f));
  }
  motor::paralel_yap(okunacak.size(), motor::isci_sayisi(), [&](std::size_t j) {
    auto& [i, f] = okunacak[j];
    // Read as a purchase with no party check: the counterparty is then the
    // seller, whoever the parties are.
    auto o = motor::ubl_fatura_oku_yoldan(motor::yol_birlestir(klasor.native(), (*adlar)[i]), false, {}, {});
    if (!o) return;
    if (const auto* fa = std::get_if<motor::Fatura>(&*o))
      f.kimlik = fatura_kimligi(fa->ettn, fa->fatura_no, fa->karsi_vkn);
    else if (const auto& h = std::get<motor::HaricFatura>(*o); h.ozet)
      f.kimlik = fatura_kimligi(h.ozet->ettn, "", "");
  });
  for (auto& [i, f] : okunacak) guncel.emplace((*adlar)[i], std::move(f));
  eski = std::move(guncel);
  for (const std::string& ad : *adlar)
    if (auto e = eski.find(ad); e != eski.end() && !e->second.kimlik.empty())
      sonuc.try_emplace(e->second.kimlik, motor::utf8_onar(ad));
  return sonuc;
}

// Device and inode, the key of a file whatever its path.
struct DosyaAnahtari {
  std::uint64_t aygit = 0;
  std::uint64_t dugum = 0;
  bool operator==(const DosyaAnahtari&) const = default;
};
struct DosyaAnahtariOzeti {
  std::size_t operator()(const DosyaAnahtari& k) const { return std::hash<std::uint64_t>{}(k.dugum * 31 + k.aygit); }
};
struct OzetinOzeti {
  std::size_t operator()(const motor::DosyaOzeti& o) const {
    std::size_t h;
    std::memcpy(&h, o.data(), sizeof h);
    return h;
  }
};

motor::DosyaIzi izi(const ToplananDosya& d) { return {d.aygit, d.dugum, d.boyut, d.degisim_ns}; }

// Digests already made, for the process, by path: a file that is still the
// same (device, inode, size and status change time) is not read again, so
// only the first preview into a company reads its files of a new file's
// size. Past a few companies' worth of files it starts over.
struct OkunmusOzet {
  motor::DosyaIzi iz;
  std::optional<motor::DosyaOzeti> ozet;
};
std::mutex ozet_kilidi;
std::unordered_map<std::string, OkunmusOzet>& ozet_onbellegi() {
  static auto* o = new std::unordered_map<std::string, OkunmusOzet>();
  return *o;
}

std::optional<motor::DosyaOzeti> ozet_al(const fs::path& yol, const motor::DosyaIzi& iz) {
  {
    std::lock_guard kilit(ozet_kilidi);
    auto& o = ozet_onbellegi();
    if (auto it = o.find(yol.native()); it != o.end() && ayni_durumda(it->second.iz, iz)) return it->second.ozet;
  }
  auto ozet = motor::dosya_ozeti(yol, motor::kEnBuyukDosya);
  std::lock_guard kilit(ozet_kilidi);
  auto& o = ozet_onbellegi();
  if (o.size() >= 100000) o.clear();
  o[yol.native()] = OkunmusOzet{iz, ozet};
  return ozet;
}

// Files by size, for the question whether one of them holds the bytes of
// another file. Nothing is read for a size no file has; for a size several
// have, the same file reached again (the company's own folder chosen once
// more, a link) is told by its device and inode, the others by digest, each
// file read once. Of equal files the first added is the one named.
class BoyaGoreDosyalar {
 public:
  void ekle(fs::path yol, const motor::DosyaIzi& iz) {
    // An empty file is no document, whatever else is empty.
    if (iz.boyut == 0) return;
    Grup& g = gruplar_[iz.boyut];
    const std::size_t n = g.dosyalar.size();
    g.dosyalar.push_back({std::move(yol), iz});
    g.kimlikler.try_emplace({iz.aygit, iz.dugum}, n);
  }

  // The name of the file with the bytes of `yol` (`iz` its trace), or nothing.
  std::optional<std::string> bul(const fs::path& yol, const motor::DosyaIzi& iz) {
    auto g = gruplar_.find(iz.boyut);
    if (iz.boyut == 0 || g == gruplar_.end()) return std::nullopt;
    Grup& grup = g->second;
    if (auto it = grup.kimlikler.find({iz.aygit, iz.dugum}); it != grup.kimlikler.end()) return ad(grup, it->second);
    const auto ozet = ozet_al(yol, iz);
    if (!ozet) return std::nullopt;
    for (; grup.okunan < grup.dosyalar.size(); ++grup.okunan)
      if (auto o = ozet_al(grup.dosyalar[grup.okunan].yol, grup.dosyalar[grup.okunan].iz))
        grup.ozetler.try_emplace(*o, grup.okunan);
    auto it = grup.ozetler.find(*ozet);
    if (it == grup.ozetler.end()) return std::nullopt;
    return ad(grup, it->second);
  }

 private:
  struct Dosya {
    fs::path yol;
    motor::DosyaIzi iz;
  };
  struct Grup {
    std::vector<Dosya> dosyalar;  // in the order added
    std::size_t okunan = 0;       // those before it have their digest in `ozetler`
    std::unordered_map<DosyaAnahtari, std::size_t, DosyaAnahtariOzeti> kimlikler;
    std::unordered_map<motor::DosyaOzeti, std::size_t, OzetinOzeti> ozetler;
  };
  static std::string ad(const Grup& g, std::size_t i) {
    auto a = dosya_adi(g.dosyalar[i].yol);
    return a ? metin(*a) : std::string();
  }
  std::unordered_map<std::uint64_t, Grup> gruplar_;
};

// Which documents of a preview the company already has under another name or
// place, or the same preview holds twice: a file with the bytes of one of the
// company's files or of an earlier file of the preview, an invoice whose
// identity is already filed in its type's folder or came earlier.
class AyniBelgeler {
 public:
  explicit AyniBelgeler(const Firma& f) : firma_(f) {}

  // Whether the bytes are those of a file under one of the company's type
  // folders, the month folders of the ledger included, whatever its name.
  bool firmada_var(const ToplananDosya& d) {
    if (!firma_dosyalari_) firma_dosyalarini_topla();
    return firma_dosyalari_->bul(d.yol, izi(d)).has_value();
  }

  // The name of the earlier file of the preview that holds the same
  // document, or of the file of the type's folder that holds the invoice;
  // empty when there is none.
  std::string ayni_belge(const ToplananDosya& d, const std::string& tur, const std::string& kimlik) {
    if (auto ad = secim_.bul(d.yol, izi(d))) return *ad;
    if (kimlik.empty()) return {};
    const auto& dosyalanmis = hedefteki_faturalar(tur);
    if (auto it = dosyalanmis.find(kimlik); it != dosyalanmis.end()) return it->second;
    if (auto it = secim_kimlikleri_.find(tur + "|" + kimlik); it != secim_kimlikleri_.end()) return it->second;
    return {};
  }

  // Counts the file in for the files after it; the first of equals stays.
  void ekle(const ToplananDosya& d, const std::string& ad, const std::string& tur, const std::string& kimlik) {
    if (!kimlik.empty()) secim_kimlikleri_.try_emplace(tur + "|" + kimlik, ad);
    secim_.ekle(d.yol, izi(d));
  }

 private:
  void firma_dosyalarini_topla() {
    firma_dosyalari_.emplace();
    std::set<std::string> klasorler;
    for (const auto& t : BELGE_TURLERI) {
      auto k = tur_klasoru(firma_, t.kod);
      if (!k || !klasorler.insert(k->native()).second) continue;
      std::vector<ToplananDosya> dosyalar;
      dosyalari_topla(*k, dosyalar, 0);
      for (auto& d : dosyalar) firma_dosyalari_->ekle(std::move(d.yol), izi(d));
    }
  }

  // The invoices directly in the type's folder, by identity; asked once per preview.
  const std::unordered_map<std::string, std::string>& hedefteki_faturalar(const std::string& tur) {
    auto [it, yeni] = hedefler_.try_emplace(tur);
    if (yeni)
      if (auto k = tur_klasoru(firma_, tur)) it->second = dosyalanmis_faturalar(*k);
    return it->second;
  }

  const Firma& firma_;
  std::optional<BoyaGoreDosyalar> firma_dosyalari_;
  BoyaGoreDosyalar secim_;
  std::map<std::string, std::unordered_map<std::string, std::string>> hedefler_;
  std::unordered_map<std::string, std::string> secim_kimlikleri_;
};

// Names compared as a Turkish reader orders them ("Çelik" after "Cam", "ı"
// before "i"); byte order when the collator cannot be had.
class TurkceSira {
 public:
  TurkceSira() {
    UErrorCode e = U_ZERO_ERROR;
    c_.reset(ucol_open("tr", &e));
    if (U_FAILURE(e)) c_.reset();
  }
  bool once_mi(const std::string& a, const std::string& b) const {
    if (!c_) return a < b;
    UErrorCode e = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c_.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &e);
    return U_FAILURE(e) ? a < b : r == UCOL_LESS;
  }

 private:
  struct Kapat {
    void operator()(UCollator* c) const { ucol_close(c); }
  };
  std::unique_ptr<UCollator, Kapat> c_;
};


// The place of a type in the screen's order; unrecognised files last.
std::size_t tur_sirasi(const std::string& kod) {
  for (std::size_t i = 0; i < BELGE_TURLERI.size(); ++i)
    if (kod == BELGE_TURLERI[i].kod) return i;
  return BELGE_TURLERI.size();
}

bool sonu_sayi_parantezi(std::string_view s) {
  if (s.size() < 3 || s.back() != ')') return false;
  std::size_t i = s.size() - 1;
  while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
  return i < s.size() - 1 && i > 0 && s[i - 1] == '(';
}

}  // namespace

// A browser saves a second download as "x (1).xml" (some as "x(1).xml"), a
// file manager its copy as "x - Kopya.xml", "x - Copy (2).xml" or "Copy of
// x.xml".
bool kopya_adi_mi(std::string_view ad) {
  std::string_view g = ad;
  if (auto n = g.rfind('.'); n != std::string_view::npos && n > 0) g = g.substr(0, n);
  if (g.starts_with("Copy of ")) return true;
  if (g.starts_with("Copy (")) {
    const auto son = g.find(") of ");
    if (son != std::string_view::npos && sonu_sayi_parantezi(g.substr(0, son + 1))) return true;
  }
  bool numarali = false;
  if (sonu_sayi_parantezi(g)) {
    numarali = true;
    g = g.substr(0, g.rfind('('));
    if (!g.empty() && g.back() == ' ') g.remove_suffix(1);
  }
  if (g.ends_with(" - Kopya") || g.ends_with(" - Copy")) return true;
  return numarali && !g.empty();
}

json belge_onizleme(const Firma& f, const std::vector<std::string>& yollar) {
  constexpr std::size_t kSinir = 5000;
  std::vector<ToplananDosya> dosyalar;
  std::size_t alinmayan = 0;
  for (const auto& y : yollar) alinmayan += dosyalari_topla(fs::path(y), dosyalar, 0, kSinir);
  std::set<std::string> gorulen;
  AyniBelgeler ayni(f);
  std::map<std::string, std::size_t> klasorsuz;  // per type code: documents with no folder to go to
  json uyarilar = json::array();
  std::vector<std::size_t> sira;
  for (std::size_t i = 0; i < dosyalar.size(); ++i) {
    const auto& d = dosyalar[i];
    // A name that is no UTF-8 cannot travel to the screen and back as text:
    // it would come back as another name.
    if (!motor::utf8_gecerli_mi(d.yol.native())) {
      const std::string& ad = d.yol.filename().native();
      uyarilar.push_back(metin(motor::utf8_gecerli_mi(ad) ? d.yol : fs::path(ad)) +
                         ": dosya adı okunamıyor; dosyayı yeniden adlandırın.");
      continue;
    }
    sira.push_back(i);
  }
  // Of two same documents the first one looked at stays and the other is
  // marked: the original names go first, whatever the folder's listing order.
  std::stable_partition(sira.begin(), sira.end(), [&](std::size_t i) {
    auto ad = dosya_adi(dosyalar[i].yol);
    return !ad || !kopya_adi_mi(ad->native());
  });
  struct Oge {
    std::size_t tur, walk;
    json deger;
  };
  std::vector<Oge> hazir;
  hazir.reserve(sira.size());
  for (std::size_t i : sira) {
    const auto& d = dosyalar[i];
    json o = json::object();
    auto ad = dosya_adi(d.yol);
    const std::string ad_metni = ad ? metin(*ad) : std::string();
    o["yol"] = metin(d.yol);
    o["ad"] = ad_metni;
    o["boyut"] = d.boyut;
    Siniflama s = ad ? sinifla(f, d.yol, ad->native()) : Siniflama{};
    o["tur"] = s.tur;
    o["ayrinti"] = s.ayrinti;
    o["donem"] = s.donem;
    o["baska_vkn"] = s.baska_vkn;
    if (s.tur == kTaninmayan) {
      o["hedef"] = "";
      o["var"] = false;
      o["ayni"] = "";
    } else {
      auto h = belge_hedefi(f, s.tur, *ad);
      if (!h) ++klasorsuz[s.tur];
      bool var = h && motor::yol_var_mi(*h);
      if (!var) var = !gorulen.insert(s.tur + "|" + ad_metni).second;
      if (!var) var = ayni.firmada_var(d);
      std::string ayni_belge = var ? std::string() : ayni.ayni_belge(d, s.tur, s.kimlik);
      ayni.ekle(d, ad_metni, s.tur, s.kimlik);
      o["hedef"] = h ? metin(*h) : std::string();
      o["var"] = var;
      o["ayni"] = std::move(ayni_belge);
    }
    hazir.push_back(Oge{tur_sirasi(s.tur), i, std::move(o)});
  }
  // The user checks a preview by kind, then period (the undated last), then
  // name; files of one name keep the walk's order.
  const TurkceSira turkce;
  std::sort(hazir.begin(), hazir.end(), [&](const Oge& a, const Oge& b) {
    if (a.tur != b.tur) return a.tur < b.tur;
    const std::string& da = a.deger["donem"].get_ref<const std::string&>();
    const std::string& db = b.deger["donem"].get_ref<const std::string&>();
    if (da != db) return !da.empty() && (db.empty() || da < db);
    const std::string& aa = a.deger["ad"].get_ref<const std::string&>();
    const std::string& ab = b.deger["ad"].get_ref<const std::string&>();
    if (turkce.once_mi(aa, ab)) return true;
    if (turkce.once_mi(ab, aa)) return false;
    return a.walk < b.walk;
  });
  json ogeler = json::array();
  for (auto& o : hazir) ogeler.push_back(std::move(o.deger));
  for (const auto& t : BELGE_TURLERI)
    if (auto it = klasorsuz.find(t.kod); it != klasorsuz.end())
      uyarilar.push_back(std::string(t.form_adi) + " klasörü tanımlı değil: bu türden " + motor::adet_metni(it->second) +
                         " belge eklenemez. Klasörü Firmalar > Ayarlar’dan seçin.");
  json turler = json::array();
  for (const auto& t : BELGE_TURLERI) {
    auto k = tur_klasoru(f, t.kod);
    turler.push_back({{"ad", t.ad}, {"klasor", k ? metin(*k) : std::string()}, {"kod", t.kod}});
  }
  return json{{"alinmayan", alinmayan},
              {"ogeler", std::move(ogeler)},
              {"turler", std::move(turler)},
              {"uyarilar", std::move(uyarilar)}};
}

// ---- Intake ------------------------------------------------------------------

std::optional<EkleOge> ekle_ogesi_oku(const json& d) {
  auto u = komut::kayit_uyeleri(d, {"yol", "tur"});
  if (!u) return std::nullopt;
  const json* y = (*u)[0];
  const json* t = (*u)[1];
  if (!y || !t || !y->is_string() || !t->is_string()) return std::nullopt;
  return EkleOge{y->get<std::string>(), t->get<std::string>()};
}

namespace {

// A failure of the company's folder (a full or read-only disk) names that
// folder, which the user knows; the source alone would point at the wrong place.
std::string hedef_klasor_metni(const fs::path& klasor) { return metin(klasor) + " klasörüne yazılamadı: "; }

std::string kopya_hata_metni(const motor::KopyaSonucu& k, const fs::path& hedef) {
  return k.hedefte ? hedef_klasor_metni(hedef.parent_path()) + k.metin : k.metin;
}

}  // namespace

json belgeleri_ekle(const Firma& f, const std::vector<EkleOge>& ogeler) {
  json hatalar = json::array();
  std::map<std::string, int> kopyalanan;
  int zaten_var = 0;
  for (const auto& o : ogeler) {
    const fs::path kaynak(o.yol);
    auto ad = dosya_adi(kaynak);
    if (!ad) continue;
    auto hedef = belge_hedefi(f, o.tur, *ad);
    if (!hedef) {
      hatalar.push_back(o.yol + ": bu tür için firma klasörü tanımlı değil.");
      continue;
    }
    if (motor::yol_var_mi(*hedef)) {
      ++zaten_var;
      continue;
    }
    if (int e = klasor_olustur(hedef->parent_path())) {
      hatalar.push_back(o.yol + ": " + hedef_klasor_metni(hedef->parent_path()) + sistem_metni(e));
      continue;
    }
    auto k = motor::ustune_yazmadan_kopyala(kaynak, *hedef, true);
    switch (k.durum) {
      case Kopya::kopyalandi: ++kopyalanan[o.tur]; break;
      case Kopya::zaten_var: ++zaten_var; break;
      case Kopya::dogrulanamadi: hatalar.push_back(o.yol + ": kopya doğrulanamadı, silindi."); break;
      case Kopya::hata: hatalar.push_back(o.yol + ": " + kopya_hata_metni(k, *hedef)); break;
    }
  }
  json sayilar = json::object();
  for (const auto& [tur, n] : kopyalanan) sayilar[tur] = n;
  return json{{"hatalar", std::move(hatalar)}, {"kopyalanan", std::move(sayilar)}, {"zaten_var", zaten_var}};
}

motor::Sonuc<json> dosyalari_al(const Firma& f, const std::vector<std::string>& yollar) {
  for (const auto* k : {&f.alis_dir, &f.satis_dir, &f.edefter_dir, &f.pdf_dir, &f.kdv1_dir})
    if (motor::kirp(*k).empty()) return motor::hata("Önce firma klasörlerini tanımlayın (Firmalar > Ayarlar).");
  std::vector<ToplananDosya> dosyalar;
  for (const auto& y : yollar) dosyalari_topla(fs::path(y), dosyalar, 0);
  int alis = 0, satis = 0, defter = 0, kdv1 = 0, kdv2 = 0, zaten_var = 0;
  json taninmayan = json::array();
  const std::string vkn = vkn_kirpik(f);
  for (const auto& d : dosyalar) {
    auto ad = dosya_adi(d.yol);
    auto uz = ad ? uzanti(*ad) : std::nullopt;
    fs::path klasor;
    int* sayac = nullptr;
    if (uz && *uz == "xml") {
      std::string bas = motor::utf8_onar(dosyanin_basi(d.yol, 4096));
      if (fatura_isareti(bas)) {
        // A file the reader rejects is no sale of the company.
        json g = motor::fatura_oku(d.yol);
        bool bizim = !vkn.empty() && vkn == json_ic_metin(g, "satici", "vkn");
        klasor = bizim ? f.satis_dir : f.alis_dir;
        sayac = bizim ? &satis : &alis;
      } else if (defter_isareti(bas)) {
        klasor = f.edefter_dir;
        if (auto b = donem_belirteci(ad->native())) klasor /= b->substr(4, 2);
        sayac = &defter;
      }
    } else if (uz && *uz == "pdf") {
      auto b = motor::beyanname_oku(d.yol.string());
      bool k1 = b && b->tur == "KDV1";
      klasor = k1 ? f.kdv1_dir : f.pdf_dir;
      sayac = k1 ? &kdv1 : &kdv2;
    }
    if (!sayac) {
      taninmayan.push_back(metin(d.yol));
      continue;
    }
    if (int e = klasor_olustur(klasor)) return motor::hata(hedef_klasor_metni(klasor) + sistem_metni(e));
    const fs::path hedef = klasor / *ad;
    if (motor::yol_var_mi(hedef)) {
      ++zaten_var;
      continue;
    }
    auto k = motor::ustune_yazmadan_kopyala(d.yol, hedef, false);
    if (k.durum == Kopya::zaten_var) {
      ++zaten_var;
    } else if (k.durum != Kopya::kopyalandi) {
      return motor::hata(metin(d.yol) + ": " + kopya_hata_metni(k, hedef));
    } else {
      ++*sayac;
    }
  }
  return json{{"alis", alis},       {"defter", defter},         {"kdv1", kdv1},
              {"kdv2", kdv2},       {"satis", satis},           {"taninmayan", std::move(taninmayan)},
              {"toplam", dosyalar.size()}, {"zaten_var", zaten_var}};
}

// ---- Summary and folder lists ----------------------------------------------------

namespace {

// A purchase whose VAT the company withheld: then it owes a KDV-2 for the
// month. Read as the declaration check reads it; most purchases carry no
// withholding block, and for those the text is only searched.
// `bas` is the file's head: when it holds the whole file, it is not read again.
bool tevkifatli_alis_mi(const fs::path& yol, const std::string& bas, bool tamami, const std::string& vkn) {
  // A large file is read and parsed within the reading budget, its text gone
  // before its share.
  std::optional<motor::OkumaPayi> pay;
  std::optional<std::string> kalan;
  if (!tamami) {
    pay.emplace(yol);
    auto icerik = motor::duzenli_dosya_oku(yol);
    if (!icerik) return false;
    kalan = std::move(*icerik);
  }
  const std::string& icerik = kalan ? *kalan : bas;
  if (icerik.find("WithholdingTaxTotal") == std::string::npos) return false;
  auto o = motor::ubl_fatura_oku_bellek(icerik, yol, false, vkn, {});
  const auto* fa = o ? std::get_if<motor::Fatura>(&*o) : nullptr;
  return fa && fa->tevkif_edilen_kdv > motor::Ondalik();
}

}  // namespace

std::optional<int> fatura_ayi(std::string_view metin, int32_t yil) {
  std::size_t p = metin.find("IssueDate>");
  if (p == std::string_view::npos) return std::nullopt;
  char32_t c[10];
  int n = 0;
  for (char32_t k : motor::Karakterler(metin.substr(p + 10, 40))) {
    c[n++] = k;
    if (n == 10) break;
  }
  if (n < 10) return std::nullopt;
  if (!std::all_of(c, c + 4, rakam) || !rakam(c[5]) || !rakam(c[6])) return std::nullopt;
  int y = 0;
  for (int i = 0; i < 4; ++i) y = y * 10 + static_cast<int>(c[i] - U'0');
  int ay = static_cast<int>(c[5] - U'0') * 10 + static_cast<int>(c[6] - U'0');
  if (y != yil || ay < 1 || ay > 12) return std::nullopt;
  return ay;
}

json belge_ozeti_hesapla(const Firma& f, int32_t yil) {
  struct Ay {
    int alis = 0, alis_tevkifatli = 0, edefter = 0, kdv1 = 0, kdv2 = 0, satis = 0;
  };
  const std::string vkn = vkn_kirpik(f);
  std::array<Ay, 12> aylar{};
  json klasorler = json::array();
  for (const auto& t : BELGE_TURLERI) {
    const std::string kod = t.kod;
    auto k = tur_klasoru(f, kod);
    json o = {{"ad", t.ad}, {"adet", 0}, {"boyut", 0}, {"tur", kod}, {"var", false}, {"yol", ""}};
    if (!k) {
      klasorler.push_back(std::move(o));
      continue;
    }
    std::vector<ToplananDosya> dosyalar;
    dosyalari_topla(*k, dosyalar, 0);
    std::uint64_t boyut = 0;
    for (const auto& d : dosyalar) {
      boyut += d.boyut;
      auto ad = dosya_adi(d.yol);
      auto uz = ad ? uzanti(*ad) : std::nullopt;
      if (!uz) continue;
      if ((kod == "ALIS" || kod == "SATIS") && *uz == "xml") {
        // The issue date stands in the first kilobytes of an invoice; a file
        // whose head gives none is not counted, however large the rest.
        auto bas = motor::dosya_basi_oku(d.yol, kFaturaBasi);
        if (!bas) continue;
        const std::string_view tam = bas->size() == kFaturaBasi ? tam_karakterler(*bas) : std::string_view(*bas);
        // A despatch advice has an issue date too: only an invoice is counted.
        if (!motor::utf8_gecerli_mi(tam) || !fatura_isareti(tam)) continue;
        auto ay = fatura_ayi(tam, yil);
        if (!ay) continue;
        ++(kod == "ALIS" ? aylar[*ay - 1].alis : aylar[*ay - 1].satis);
        if (kod == "ALIS" && tevkifatli_alis_mi(d.yol, *bas, bas->size() < kFaturaBasi, vkn))
          ++aylar[*ay - 1].alis_tevkifatli;
      } else if (kod == "EDEFTER" && *uz == "xml") {
        auto b = donem_belirteci(ad->native());
        if (!b || std::stoi(b->substr(0, 4)) != yil) continue;
        int ay = std::stoi(b->substr(4, 2));
        if (ay >= 1 && ay <= 12) ++aylar[ay - 1].edefter;
      } else if ((kod == "KDV1" || kod == "KDV2") && *uz == "pdf") {
        auto b = motor::beyanname_oku(d.yol.string());
        if (!b || b->yil != yil || b->ay < 1 || b->ay > 12) continue;
        ++(b->tur == "KDV1" ? aylar[b->ay - 1].kdv1 : aylar[b->ay - 1].kdv2);
      }
    }
    o["adet"] = dosyalar.size();
    o["boyut"] = boyut;
    o["var"] = motor::klasor_var_mi(*k);
    o["yol"] = metin(*k);
    klasorler.push_back(std::move(o));
  }
  json ay_listesi = json::array();
  for (const auto& a : aylar)
    ay_listesi.push_back({{"alis", a.alis}, {"alis_tevkifatli", a.alis_tevkifatli}, {"edefter", a.edefter},
                          {"kdv1", a.kdv1}, {"kdv2", a.kdv2}, {"satis", a.satis}});
  return json{{"aylar", std::move(ay_listesi)}, {"klasorler", std::move(klasorler)}};
}

motor::Sonuc<json> belge_dosyalari_listele(const Firma& f, std::string_view kod) {
  auto k = tur_klasoru(f, kod);
  if (!k) return motor::hata("Bu tür için klasör tanımlı değil.");
  std::vector<ToplananDosya> dosyalar;
  dosyalari_topla(*k, dosyalar, 0);
  const std::size_t toplam = dosyalar.size();
  // Component by component, each name by its bytes.
  std::stable_sort(dosyalar.begin(), dosyalar.end(),
                   [](const ToplananDosya& a, const ToplananDosya& b) { return a.yol < b.yol; });
  if (dosyalar.size() > 3000) dosyalar.resize(3000);
  json liste = json::array();
  for (const auto& d : dosyalar) {
    auto ad = dosya_adi(d.yol);
    liste.push_back({{"ad", ad ? metin(*ad) : std::string()},
                     {"boyut", d.boyut},
                     {"yol", metin(d.yol)},
                     {"zaman", d.zaman}});
  }
  return json{{"dosyalar", std::move(liste)}, {"toplam", toplam}};
}

}  // namespace orvanta
