// A company's documents: where each kind goes, the intake, the yearly
// summary and the folder lists; what a file is lies in belge_siniflama.cpp,
// the intake's preview in belge_onizleme.cpp, the commands in
// belgeler_komutlari.cpp. Nothing here writes outside the company's type
// folders, and an intake never replaces a file (motor::ustune_yazmadan_kopyala
// publishes each copy in one step that fails when the name is already taken).
#include "belgeler.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <variant>

#include "belge_siniflama.hpp"
#include "beyanname.hpp"
#include "fatura_okuyucu.hpp"
#include "komutlar.hpp"
#include "platform/dosya_islemleri.hpp"
#include "platform/dosya_kopyala.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/metin.hpp"
#include "platform/okuma_payi.hpp"
#include "platform/sistem_hatasi.hpp"
#include "ubl.hpp"
#include "utils.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool rakam(char32_t c) { return c >= U'0' && c <= U'9'; }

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

using motor::Kopya;

int klasor_olustur(const fs::path& klasor) {
  std::error_code ec;
  fs::create_directories(klasor, ec);
  return ec ? ec.value() : 0;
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
std::string hedef_klasor_metni(const fs::path& klasor) { return yol_metni(klasor) + " klasörüne yazılamadı: "; }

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
      taninmayan.push_back(yol_metni(d.yol));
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
      return motor::hata(yol_metni(d.yol) + ": " + kopya_hata_metni(k, hedef));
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
    o["yol"] = yol_metni(*k);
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
    liste.push_back({{"ad", ad ? yol_metni(*ad) : std::string()},
                     {"boyut", d.boyut},
                     {"yol", yol_metni(d.yol)},
                     {"zaman", d.zaman}});
  }
  return json{{"dosyalar", std::move(liste)}, {"toplam", toplam}};
}

}  // namespace orvanta
