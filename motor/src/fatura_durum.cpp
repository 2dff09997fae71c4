#include "fatura_durum.hpp"

#include <iterator>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "platform/yerel_saat.hpp"
#include "utils.hpp"

namespace motor {
namespace {

FaturaDurumu kayit_oku(const nlohmann::json& o) {
  FaturaDurumu k;
  if (!o.is_object()) return k;
  auto al = [&](const char* ad, std::string& hedef) {
    auto it = o.find(ad);
    if (it != o.end() && it->is_string()) hedef = it->get<std::string>();
  };
  al("fatura_no", k.fatura_no);
  al("ettn", k.ettn);
  al("durum", k.durum);
  al("kaynak", k.kaynak);
  al("neden", k.neden);
  al("tarih", k.tarih);
  return k;
}

std::vector<FaturaDurumu> kayitlari_al(const nlohmann::json& j) {
  std::vector<FaturaDurumu> v;
  if (j.is_object()) {
    auto it = j.find("kayitlar");
    if (it != j.end() && it->is_array())
      for (const auto& e : *it) v.push_back(kayit_oku(e));
  }
  return v;
}

}  // namespace

std::set<std::string> durum_anahtarlari(const std::string& fatura_no, const std::string& ettn) {
  std::set<std::string> s;
  if (!fatura_no.empty()) {
    std::string k = fatura_no_anahtari(fatura_no);
    if (!k.empty()) s.insert("NO:" + k);
  }
  if (!ettn.empty()) {
    std::string k = kucuk_harf(kirp(ettn));
    if (!k.empty()) s.insert("ETTN:" + k);
  }
  return s;
}

bool anahtarlar_ayrik(const std::set<std::string>& anahtarlar, const FaturaDurumu& kayit) {
  for (const std::string& k : durum_anahtarlari(kayit.fatura_no, kayit.ettn))
    if (anahtarlar.count(k)) return false;
  return true;
}

const FaturaDurumu* durum_bul(const std::vector<FaturaDurumu>& kayitlar, const std::string& fatura_no,
                              const std::string& ettn) {
  const std::set<std::string> a = durum_anahtarlari(fatura_no, ettn);
  if (a.empty()) return nullptr;
  for (auto it = kayitlar.rbegin(); it != kayitlar.rend(); ++it)
    if (!anahtarlar_ayrik(a, *it)) return &*it;
  return nullptr;
}

DurumDizini::DurumDizini(const std::vector<FaturaDurumu>& kayitlar) : kayitlar_(kayitlar) {
  son_.reserve(kayitlar.size() * 2);
  for (std::size_t i = 0; i < kayitlar.size(); ++i)
    for (const std::string& k : durum_anahtarlari(kayitlar[i].fatura_no, kayitlar[i].ettn)) son_[k] = i;
}

const FaturaDurumu* DurumDizini::bul(const std::string& fatura_no, const std::string& ettn) const {
  if (son_.empty()) return nullptr;
  const FaturaDurumu* en_yeni = nullptr;
  std::size_t sira = 0;
  for (const std::string& k : durum_anahtarlari(fatura_no, ettn)) {
    auto it = son_.find(k);
    if (it == son_.end()) continue;
    if (!en_yeni || it->second > sira) {
      sira = it->second;
      en_yeni = &kayitlar_[sira];
    }
  }
  return en_yeni;
}

Durum durum_kaldir(FaturaDurumlari& depo, const std::string& fatura_no, const std::string& ettn,
                   bool kaydet) {
  const std::set<std::string> a = durum_anahtarlari(fatura_no, ettn);
  std::vector<FaturaDurumu> kalan;
  kalan.reserve(depo.kayitlar.size());
  for (FaturaDurumu& k : depo.kayitlar)
    if (anahtarlar_ayrik(a, k)) kalan.push_back(std::move(k));
  depo.kayitlar = std::move(kalan);
  if (kaydet) return durum_kaydet(depo);
  return {};
}

Durum durum_isaretle(FaturaDurumlari& depo, const std::string& fatura_no, const std::string& durum,
                     const std::string& ettn, const std::string& kaynak, const std::string& neden) {
  (void)durum_kaldir(depo, fatura_no, ettn, false);
  depo.kayitlar.push_back(FaturaDurumu{fatura_no, ettn, durum, kaynak, neden, simdi_metni("%d.%m.%Y %H:%M")});
  return durum_kaydet(depo);
}

// Written as json_guzel_yaz writes the tree of the same records (keys in
// byte order), without the tree: a store of a hundred thousand records
// would take some 60 MB as one.
std::string durumlar_metni(const FaturaDurumlari& depo) {
  if (depo.kayitlar.empty()) return "{\n  \"kayitlar\": []\n}";
  std::string o;
  o.reserve(64 + depo.kayitlar.size() * 256);
  o += "{\n  \"kayitlar\": [";
  bool ilk = true;
  for (const FaturaDurumu& k : depo.kayitlar) {
    o += ilk ? "\n    {" : ",\n    {";
    ilk = false;
    const std::pair<const char*, const std::string*> alanlar[] = {{"durum", &k.durum},   {"ettn", &k.ettn},
                                                                  {"fatura_no", &k.fatura_no}, {"kaynak", &k.kaynak},
                                                                  {"neden", &k.neden}, {"tarih", &k.tarih}};
    for (std::size_t i = 0; i < std::size(alanlar); ++i) {
      o += i ? ",\n      \"" : "\n      \"";
      o += alanlar[i].first;
      o += "\": ";
      json_metni_ekle(o, *alanlar[i].second);
    }
    o += "\n    }";
  }
  o += "\n  ]\n}";
  return o;
}

Durum durum_kaydet(const FaturaDurumlari& depo) {
  if (depo.yol.empty()) return {};
  return json_var_olan_klasore_yaz(depo.yol, durumlar_metni(depo), kEnBuyukFaturaDeposu);
}

FaturaDurumlari fatura_durumlari_oku(const std::filesystem::path& firma_klasoru) {
  return fatura_durumlari_yukle(firma_klasoru / kFaturaDurumlariDosyasi);
}

std::string durumlar_okunamiyor_metni(const std::filesystem::path& yol, std::string_view neden) {
  return "Fatura durumları dosyası okunamıyor (" + utf8_onar(yol.native()) + "): " + std::string(neden) +
         (neden.ends_with('.') ? "" : ".") +
         " Dosyayı onarın; silerseniz iptal ve red durumlarını portaldan yeniden içe aktarın. Durumlar "
         "okunmadan işlem yapılmaz.";
}

Sonuc<FaturaDurumlari> fatura_durumlari_ac(const std::filesystem::path& yol) {
  FaturaDurumlari depo;
  depo.yol = yol;
  std::error_code ec;
  const bool var = std::filesystem::exists(yol, ec);
  if (!ec && !var) return depo;
  auto j = json_yedekli_yukle(yol, {}, kEnBuyukFaturaDeposu);
  if (!j) return hata(durumlar_okunamiyor_metni(yol, j.hata()));
  depo.kayitlar = kayitlari_al(*j);
  return depo;
}

FaturaDurumlari fatura_durumlari_yukle(const std::filesystem::path& yol) {
  FaturaDurumlari depo;
  std::error_code ec;
  const bool var = std::filesystem::exists(yol, ec);
  if (!ec && !var) {
    depo.yol = yol;
    return depo;
  }
  // A broken store falls back to the copy kept by the last save; without
  // one it stays unbound so the next change cannot overwrite it with less.
  if (auto j = json_yedekli_oku(yol, {}, kEnBuyukFaturaDeposu)) {
    depo.kayitlar = kayitlari_al(*j);
    depo.yol = yol;
  }
  return depo;
}

}  // namespace motor
