// The commands on company records: save, fetch, delete on this computer, the
// list, and the standard tree of document folders.
#include <unistd.h>

#include <ctime>
#include <system_error>

#include "firma.hpp"
#include "komutlar.hpp"
#include "platform/json_dosya.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Sub-folders of a company's document tree, in answer order.
const std::pair<const char*, const char*> kAltKlasorler[] = {
    {"alis_dir", "1_Alis_Faturalari"},         {"satis_dir", "2_Satis_Faturalari"},
    {"edefter_dir", "3_eDefter"},              {"pdf_dir", "4_KDV2_Beyanname_Tahakkuk"},
    {"kdv1_dir", "5_KDV1_Beyanname"},          {"cikti_dir", "6_Ciktilar"},
};

bool vkn_gecerli(const std::string& v) {
  if (v.size() != 10 && v.size() != 11) return false;
  return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string yerel_zaman(std::chrono::system_clock::time_point an) {
  std::time_t t = std::chrono::system_clock::to_time_t(an);
  std::tm yerel{};
  ::localtime_r(&t, &yerel);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M", &yerel);
  return b;
}

motor::Sonuc<ordered_json> firma_kaydet(Uygulama& u, Firma f) {
  if (motor::kirp(f.unvan).empty()) return motor::hata("Firma unvanı boş olamaz.");
  std::string vkn = vkn_temizle(f.vkn);
  if (!vkn_gecerli(vkn)) return motor::hata("Vergi kimlik no 10, T.C. kimlik no 11 haneli rakam olmalıdır.");
  f.vkn = std::move(vkn);
  if (f.id.empty()) {
    f.id = yeni_firma_kimligi(u.simdi(), static_cast<uint32_t>(::getpid()));
    f.olusturma = yerel_zaman(u.simdi());
  }
  auto klasor = firma_veri_klasoru(u, f.id);
  if (!klasor) return motor::hata(klasor.hata());
  if (int e = motor::ozel_klasor_olustur(*klasor)) return motor::hata(motor::yollu_sistem_hatasi_metni(*klasor, e));
  // A damaged record must not push the last good one out of "firma.bak".
  auto okunur = [](const json& j) { return firma_json_oku(j).has_value(); };
  if (auto d = motor::json_yaz_atomik(*klasor / kFirmaDosyasi, firma_guzel_metni(f), okunur); !d)
    return motor::hata(d.hata());
  return firma_json(f);
}

motor::Sonuc<ordered_json> firma_getir(Uygulama& u, std::string id) { return firma_yanitla(firma_oku(u, id)); }

motor::Durum firma_yerel_sil(Uygulama& u, std::string id) {
  auto klasor = firma_veri_klasoru(u, id);
  if (!klasor) return motor::hata(klasor.hata());
  std::error_code ec;
  fs::file_status st = fs::status(*klasor, ec);
  if (ec || !fs::exists(st)) return {};
  // A company folder that is a link: the link goes, never what it points to.
  fs::file_status kendi = fs::symlink_status(*klasor, ec);
  if (!ec && fs::is_symlink(kendi)) fs::remove(*klasor, ec);
  else if (!ec) fs::remove_all(*klasor, ec);
  if (ec) return motor::hata(motor::sistem_hatasi_metni(ec));
  return {};
}

motor::Sonuc<ordered_json> firma_listesi(Uygulama& u) {
  auto t = firmalari_tara(u);
  if (!t) return motor::hata(t.hata());
  // The list keeps its shape; a company it cannot show is said in the log
  // and, through `okunamayan_firmalar`, on the companies screen.
  for (const OkunamayanFirma& o : t->okunamayanlar) u.gunluk("UYARI", o.klasor + ": firma kaydı okunamadı (" + o.neden + ")");
  ordered_json dizi = ordered_json::array();
  for (const Firma& f : t->firmalar) dizi.push_back(firma_json(f));
  return dizi;
}

motor::Sonuc<json> okunamayan_firmalar(Uygulama& u) {
  auto t = firmalari_tara(u);
  if (!t) return motor::hata(t.hata());
  json dizi = json::array();
  for (const OkunamayanFirma& o : t->okunamayanlar) dizi.push_back({{"klasor", o.klasor}, {"neden", o.neden}});
  return dizi;
}

fs::path karsilastirilir(const fs::path& p) {
  std::error_code ec;
  fs::path k = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : k;
}

// Whether a stored company with another tax number keeps its documents in
// `kok`: two companies of one title must not mix their invoices.
bool baska_firmanin(const Uygulama& u, const fs::path& kok, const std::string& vkn) {
  auto liste = firmalari_listele(u);
  if (!liste) return false;
  const fs::path k = karsilastirilir(kok);
  for (const Firma& f : *liste) {
    if (vkn_temizle(f.vkn) == vkn) continue;
    for (const std::string* d : {&f.alis_dir, &f.satis_dir, &f.edefter_dir, &f.pdf_dir, &f.kdv1_dir, &f.cikti_dir}) {
      std::string_view t = motor::kirp(*d);
      if (t.empty()) continue;
      fs::path p = karsilastirilir(fs::path(std::string(t)));
      auto [a, b] = std::mismatch(k.begin(), k.end(), p.begin(), p.end());
      if (a == k.end()) return true;
    }
  }
  return false;
}

// `olustur` false only proposes: the same answer, nothing created, so a form
// that is then cancelled leaves nothing on disk.
motor::Sonuc<json> firma_klasor_kur(Uygulama& u, std::string unvan, std::optional<std::string> vkn,
                                    std::optional<bool> olustur) {
  auto ad = firma_klasor_adi(unvan);
  if (!ad) return motor::hata(ad.hata());
  auto belgeler = u.yollar().belgeler_klasoru();
  if (!belgeler) return motor::hata(belgeler.hata());
  const fs::path firmalar = *belgeler / "Orvanta" / "Firmalar";
  std::string klasor_adi = *ad;
  if (vkn) {
    std::string v = vkn_temizle(*vkn);
    // Only a well-formed number goes into the name: any other text could
    // carry separators out of the companies' tree.
    if (vkn_gecerli(v) && baska_firmanin(u, firmalar / klasor_adi, v)) klasor_adi += " (" + v + ")";
  }
  const fs::path kok = firmalar / klasor_adi;
  json cevap = json::object();
  cevap["kok"] = kok.string();
  for (const auto& [anahtar, alt] : kAltKlasorler) {
    const fs::path p = kok / alt;
    if (olustur.value_or(true)) {
      std::error_code ec;
      fs::create_directories(p, ec);
      if (ec) return motor::hata(motor::yollu_sistem_hatasi_metni(p, ec));
    }
    cevap[anahtar] = p.string();
  }
  return cevap;
}

// For each path, whether it names an existing folder (blank: false). Reads
// nothing but the file system's answer.
motor::Sonuc<json> klasorler_var_mi(Uygulama&, std::vector<std::string> yollar) {
  json cevap = json::array();
  for (const std::string& y : yollar) {
    std::string_view t = motor::kirp(y);
    std::error_code ec;
    cevap.push_back(!t.empty() && fs::is_directory(fs::path(std::string(t)), ec) && !ec);
  }
  return cevap;
}

using komut::Bicim;
const komut::Kayit k1{"firma_kaydet", Bicim::S, firma_kaydet, komut::kayit<Firma>{"firma", "Firma", firma_json_oku}};
const komut::Kayit k2{"firma_getir", Bicim::I, firma_getir, komut::metin{"id"}};
const komut::Kayit k3{"firma_yerel_sil", Bicim::I, firma_yerel_sil, komut::metin{"id"}};
const komut::Kayit k4{"firma_listesi", Bicim::S, firma_listesi};
const komut::Kayit k6{"okunamayan_firmalar", Bicim::S, okunamayan_firmalar};
const komut::Kayit k5{"firma_klasor_kur", Bicim::S, firma_klasor_kur, komut::metin{"unvan"},
                      komut::metin_ya_da_yok{"vkn"}, komut::mantiksal_ya_da_yok{"olustur"}};
const komut::Kayit k7{"klasorler_var_mi", Bicim::S, klasorler_var_mi, komut::metin_dizisi{"yollar"}};

}  // namespace

}  // namespace orvanta
