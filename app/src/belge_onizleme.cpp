// The intake's preview: every file of the chosen paths with its kind, where
// it would go, and whether the company already has it under any name.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>

#include <unicode/ucol.h>

#include "belge_siniflama.hpp"
#include "belgeler.hpp"
#include "fatura_klasoru.hpp"
#include "platform/dosya_islemleri.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/dosya_ozeti.hpp"
#include "platform/isci_havuzu.hpp"
#include "platform/metin.hpp"
#include "ubl.hpp"
#include "utils.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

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
    if (e != eski.end() && e->second.iz.ayni_durumda(f.iz))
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
    if (auto it = o.find(yol.native()); it != o.end() && it->second.iz.ayni_durumda(iz)) return it->second.ozet;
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
    return a ? yol_metni(*a) : std::string();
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
      uyarilar.push_back(yol_metni(motor::utf8_gecerli_mi(ad) ? d.yol : fs::path(ad)) +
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
    const std::string ad_metni = ad ? yol_metni(*ad) : std::string();
    o["yol"] = yol_metni(d.yol);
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
      o["hedef"] = h ? yol_metni(*h) : std::string();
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
    turler.push_back({{"ad", t.ad}, {"klasor", k ? yol_metni(*k) : std::string()}, {"kod", t.kod}});
  }
  return json{{"alinmayan", alinmayan},
              {"ogeler", std::move(ogeler)},
              {"turler", std::move(turler)},
              {"uyarilar", std::move(uyarilar)}};
}

}  // namespace orvanta
