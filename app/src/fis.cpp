// Receipts: the store under `7_Fisler`, the photo reader for the screen and
// the backend's reading of a photo. A record is written under a temporary
// name and claimed under its final one in a step that refuses a taken name,
// so a confirmed receipt is never cut short by a crash and two saves of the
// same receipt at once take two names. The commands are in fis_komutlari.cpp.
#include "fis.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>

#include "belgeler.hpp"
#include "calisma.hpp"
#include "fatura_komutlari.hpp"
#include "gunluk.hpp"
#include "platform/cikti_yayini.hpp"
#include "platform/dosya_agaci.hpp"
#include "platform/dosya_islemleri.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/yerel_saat.hpp"
#include "uygulama.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::uint64_t kAzamiResim = 26214400;  // 25 MiB
constexpr int kEnFazlaAd = 10000;
constexpr double kEnBuyukToplam = 999999999999.99;

std::string metin(const fs::path& p) { return motor::utf8_onar(p.native()); }

// "2025-03-14": four, two and two ASCII digits joined by "-", a real day.
bool takvim_tarihi_mi(const json& t) {
  if (!t.is_string()) return false;
  const std::string& s = t.get_ref<const std::string&>();
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  int y = std::stoi(s.substr(0, 4)), a = std::stoi(s.substr(5, 2)), g = std::stoi(s.substr(8, 2));
  return std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(a)),
                                     std::chrono::day(static_cast<unsigned>(g))}
      .ok();
}

// The total with two decimals, the double's exact value rounded, ties to even.
// to_chars, as printf's "%.2f" in the C locale: the window's toolkit sets the
// desktop's, where printf writes a comma.
std::string iki_ondalik(double d) {
  char b[400];
  return std::string(b, std::to_chars(b, b + sizeof b, d, std::chars_format::fixed, 2).ptr);
}

std::string kayit_zamani(const Uygulama& u) {
  std::time_t t = std::chrono::system_clock::to_time_t(u.simdi());
  const std::tm yerel = motor::yerel_zaman(t);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M", &yerel);
  return b;
}

// "json" for "a.json"; nothing for ".json" or a name without a dot.
std::optional<std::string> ham_uzanti(const fs::path& yol) {
  const std::string ad = yol.filename().native();
  std::size_t n = ad.rfind('.');
  if (n == std::string::npos || n == 0) return std::nullopt;
  return ad.substr(n + 1);
}

}  // namespace

std::string dosya_adi_temizle(std::string_view girdi) {
  std::string s;
  for (char32_t c : motor::Karakterler(girdi)) {
    if (motor::harf_ya_da_rakam_mi(c) || c == U'-') motor::utf8_ekle(s, c);
    else s.push_back('_');
  }
  std::size_t bas = s.find_first_not_of('_');
  if (bas == std::string::npos) return {};
  std::size_t son = s.find_last_not_of('_');
  return std::string(motor::ilk_karakterler(std::string_view(s).substr(bas, son - bas + 1), 30));
}

bool duz_resim_adi_mi(std::string_view ad) {
  if (ad.empty() || ad == "." || ad == "..") return false;
  if (ad.find('/') != std::string_view::npos || ad.find('\\') != std::string_view::npos) return false;
  return ad.size() > 4 && ad.substr(ad.size() - 4) == ".jpg";
}

std::vector<FisOgesi> fis_kayitlari(const std::vector<fs::path>& yollar) {
  std::vector<FisOgesi> v;
  for (const auto& y : yollar) {
    auto uz = ham_uzanti(y);
    if (!uz || *uz != "json") continue;
    auto j = motor::json_dosyasi_oku(y);
    if (!j) continue;
    FisOgesi o;
    o.yol = y;
    if (j->is_object()) {
      auto r = j->find("resim");
      if (r != j->end() && r->is_string() && duz_resim_adi_mi(r->get_ref<const std::string&>())) {
        fs::path p = y.parent_path() / r->get<std::string>();
        if (motor::yol_var_mi(p)) o.resim = std::move(p);
      }
    }
    o.kayit = std::move(*j);
    v.push_back(std::move(o));
  }
  return v;
}

void fisleri_tarihe_gore_sirala(std::vector<FisOgesi>& fisler) {
  auto tarih = [](const FisOgesi& o) -> const std::string* {
    if (!o.kayit.is_object()) return nullptr;
    auto it = o.kayit.find("tarih");
    return it != o.kayit.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  std::stable_sort(fisler.begin(), fisler.end(), [&](const FisOgesi& a, const FisOgesi& b) {
    const std::string *ta = tarih(a), *tb = tarih(b);
    if (!ta || !tb) return ta && !tb;
    return *ta > *tb;  // std::string compares bytes as unsigned
  });
}

motor::Sonuc<fs::path> firmanin_fis_klasoru(const Uygulama& u, const Firma& f) {
  auto k = fis_klasoru(f.alis_dir);
  if (!k) return k;
  if (fis_klasoru_paylasiliyor(u, f)) return motor::hata(paylasilan_fis_klasoru_metni(*k));
  return k;
}

motor::Sonuc<json> fisi_kaydet(const Uygulama& u, const Firma& f, const json& kayit,
                               const std::optional<std::string>& goruntu) {
  auto klasor = firmanin_fis_klasoru(u, f);
  if (!klasor) return motor::hata(klasor.hata());
  if (!kayit.is_object() || !kayit.contains("tarih") || !takvim_tarihi_mi(kayit["tarih"]))
    return motor::hata("Fiş tarihi gerekli (GG.AA.YYYY).");
  auto t = kayit.find("toplam");
  if (t == kayit.end() || !t->is_number() || !(t->get<double>() > 0))
    return motor::hata("Fiş toplamı sıfırdan büyük olmalı.");
  // Beyond the money texts the program writes: a total of 1e22 would reach
  // the screen and the name as "1e+22".
  if (t->get<double>() > kEnBuyukToplam) return motor::hata("Fiş toplamı en fazla 999.999.999.999,99 TL olabilir.");
  // The photo is decoded before anything is made, so a refused save writes nothing.
  std::optional<std::string> resim;
  if (goruntu && !goruntu->empty()) {
    auto b = motor::base64_coz(motor::kirp(*goruntu));
    if (!b) return motor::hata("Görüntü çözülemedi.");
    resim = std::move(*b);
  }
  const std::string tarih = kayit["tarih"].get<std::string>();
  const fs::path ay = *klasor / tarih.substr(0, 7);
  std::error_code ec;
  fs::create_directories(ay, ec);
  if (ec) return motor::hata(motor::yollu_sistem_hatasi_metni(ay, ec));

  auto s = kayit.find("satici_unvan");
  std::string ad_parcasi = dosya_adi_temizle(s != kayit.end() && s->is_string() ? s->get<std::string>() : "fis");
  std::string kok = tarih + "_" + ad_parcasi + "_" + iki_ondalik(t->get<double>());
  std::replace(kok.begin(), kok.end(), '.', ',');

  json kopya = kayit;
  if (!resim) {
    auto r = kopya.find("resim");
    if (r != kopya.end() && !(r->is_string() && duz_resim_adi_mi(r->get_ref<const std::string&>()))) kopya.erase(r);
  }
  kopya["kayit_zamani"] = kayit_zamani(u);

  fs::path resim_gecici;
  if (resim) {
    auto g = motor::gecici_dosyaya_yaz(ay, *resim);
    if (!g) return motor::hata(g.hata());
    resim_gecici = std::move(*g);
  }
  auto resmi_birak = [&] {
    if (!resim_gecici.empty()) (void)motor::dosya_sil(resim_gecici);
  };
  // The photo takes its name first and the record after it: a save cut
  // short between the two leaves a photo without a record, which nothing
  // lists, never a record whose photo is missing.
  for (int n = 1; n <= kEnFazlaAd; ++n) {
    const std::string taban = n == 1 ? kok : kok + "_" + std::to_string(n);
    const fs::path yol = ay / (taban + ".json");
    const fs::path jpg = ay / (taban + ".jpg");
    if (motor::ad_alinmis_mi(yol) || motor::ad_alinmis_mi(jpg)) continue;
    if (resim) {
      bool dolu = false;
      motor::Durum d = motor::yeni_ad_olarak_yayinla(resim_gecici, jpg, &dolu);
      if (!d) {
        if (dolu) continue;  // another save took this name a moment ago
        resmi_birak();
        return motor::hata(d.hata());
      }
      kopya["resim"] = taban + ".jpg";
    }
    // The photo back under its temporary name, for the next name or to go.
    auto resmi_geri_al = [&] {
      if (resim && !motor::yeniden_adlandir(jpg, resim_gecici)) (void)motor::dosya_sil(jpg);
    };
    auto gecici = motor::gecici_dosyaya_yaz(ay, motor::json_guzel_yaz(kopya));
    if (!gecici) {
      resmi_geri_al();
      resmi_birak();
      return motor::hata(gecici.hata());
    }
    bool dolu = false;
    motor::Durum d = motor::yeni_ad_olarak_yayinla(*gecici, yol, &dolu);
    if (!d) {
      (void)motor::dosya_sil(*gecici);
      resmi_geri_al();
      if (dolu) continue;
      resmi_birak();
      return motor::hata(d.hata());
    }
    return json{{"yol", metin(yol)}};
  }
  resmi_birak();
  return motor::hata(motor::sistem_hatasi_metni(EEXIST));
}

motor::Sonuc<json> fisleri_listele(const Uygulama& u, const Firma& f) {
  auto klasor = firmanin_fis_klasoru(u, f);
  if (!klasor) return motor::hata(klasor.hata());
  // No link is followed: one into another company's receipts would list
  // them here (and fisi_sil would refuse them).
  std::vector<motor::AgactakiDosya> dosyalar;
  motor::dosya_agacini_topla(*klasor, 0, 5, SIZE_MAX, dosyalar, false);
  std::vector<fs::path> yollar;
  yollar.reserve(dosyalar.size());
  for (auto& d : dosyalar) yollar.push_back(std::move(d.yol));
  auto fisler = fis_kayitlari(yollar);
  fisleri_tarihe_gore_sirala(fisler);
  if (fisler.size() > 2000) fisler.resize(2000);
  json liste = json::array();
  for (auto& o : fisler) {
    liste.push_back({{"kayit", std::move(o.kayit)},
                     {"resim", o.resim ? json(metin(*o.resim)) : json(nullptr)},
                     {"yol", metin(o.yol)}});
  }
  return json{{"fisler", std::move(liste)}, {"klasor", metin(*klasor)}};
}

motor::Durum fisi_sil(const Uygulama& u, const Firma& f, const std::string& yol) {
  auto klasor = firmanin_fis_klasoru(u, f);
  if (!klasor) return motor::hata(klasor.hata());
  std::error_code ec;
  const fs::path kok = fs::canonical(*klasor, ec);
  if (ec) return motor::hata("Fiş klasörü bulunamadı.");
  const fs::path kayit = yol.empty() ? fs::path() : fs::canonical(yol, ec);
  if (ec || kayit.empty()) return motor::hata("Dosya bulunamadı.");
  auto [a, b] = std::mismatch(kok.begin(), kok.end(), kayit.begin(), kayit.end());
  auto uz = ham_uzanti(kayit);
  if (a != kok.end() || b == kayit.end() || !uz || *uz != "json") return motor::hata("Bu dosya silinemez.");
  fs::path resim = kayit;
  resim.replace_extension("jpg");
  (void)motor::dosya_sil(resim);
  return motor::dosya_sil(kayit);
}

motor::Sonuc<json> fis_goruntusunu_oku(const Uygulama& u, const std::string& yol) {
  // Only what the user picked in this run: a page cannot read any image of the disk.
  if (!secilen_dosyalar(u).secildi_mi(yol)) return motor::hata("Bu dosya seçilmemiş; fotoğrafı yeniden seçin.");
  const fs::path p(yol);
  auto uz = ham_uzanti(p);
  const std::string kucuk = uz ? motor::kucuk_harf(motor::utf8_onar(*uz)) : std::string();
  if (!uz || (kucuk != "jpg" && kucuk != "jpeg" && kucuk != "png" && kucuk != "webp" && kucuk != "bmp" &&
              kucuk != "gif"))
    return motor::hata("Yalnızca resim dosyaları (JPG, PNG, WEBP) okunabilir.");
  auto ad = dosya_adi(p);
  const std::string ad_metni = ad ? metin(*ad) : std::string();
  // The card says what to do, in words of its own; the system's reason, with
  // the path, is for the log.
  auto okunamadi = [&](const std::string& neden) {
    gunluge_yaz(u.yollar(), "UYARI", "Fiş fotoğrafı okunamadı: " + neden);
    return motor::hata(fis_fotografi_okunamadi_metni(ad_metni));
  };
  // Without blocking: a FIFO named like a photo would keep the card, and the
  // photos after it, waiting for ever.
  auto ac = motor::duzenli_dosya_ac(p);
  if (!ac) {
    if (ac.hata() == motor::kNormalDosyaDegil) return motor::hata(ad_metni + ": " + ac.hata());
    return okunamadi(ac.hata());
  }
  if (static_cast<std::uint64_t>(ac->st.st_size) > kAzamiResim) return motor::hata("Dosya çok büyük (en fazla 25 MB).");
  auto bayt = motor::tamamini_oku(*ac, kAzamiResim);
  if (!bayt) {
    // A file that grew while it was read.
    if (bayt.hata() == motor::dosya_cok_buyuk_metni(kAzamiResim)) return motor::hata("Dosya çok büyük (en fazla 25 MB).");
    return okunamadi(bayt.hata());
  }
  return json{{"ad", ad_metni}, {"base64", motor::base64_yaz(*bayt)}};
}

std::string fis_hata_metni(std::string_view hata) {
  std::size_t n = hata.find(": ");
  return std::string(n == std::string_view::npos ? hata : hata.substr(n + 2));
}

asio::awaitable<motor::Sonuc<json>> fis_oku(Uygulama& u, Hesap& h, std::string goruntu,
                                           std::chrono::milliseconds sinir) {
  auto belirtec = co_await erisim_belirteci_al(u, h);
  if (!belirtec) co_return motor::hata(belirtec.hata());
  HttpIstegi istek;
  istek.yontem = "POST";
  istek.adres = h.arka_uc().taban_adres + "/functions/v1/fis-oku";
  istek = apikey_basligi_ekle(std::move(istek), h.arka_uc());
  istek.basliklar.emplace_back("Authorization", "Bearer " + *belirtec);
  istek.basliklar.emplace_back("Content-Type", "application/json");
  {
    nlohmann::ordered_json govde;
    govde["goruntu"] = std::move(goruntu);
    govde["tip"] = "image/jpeg";
    istek.govde = govde.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  istek.sure_siniri = sinir;
  const HttpIstemci* istemci = &h.http();
  const HttpIstegi* paket = &istek;
  auto yanit = co_await engelleyende(u.calisma(), [istemci, paket] { return istemci->gonder(*paket); });
  co_return fis_yanitini_coz(yanit);
}

std::string fis_fotografi_okunamadi_metni(std::string_view ad) {
  return std::string(ad.empty() ? "Fotoğraf" : ad) + " okunamadı; fotoğrafı yeniden seçin.";
}

motor::Sonuc<json> fis_yanitini_coz(const motor::Sonuc<HttpYaniti>& yanit) {
  if (!yanit) return motor::hata(baglanti_hata_metni(yanit.hata()));
  json deger = yanit_govdesi_coz(yanit->govde);
  if (yanit->durum >= 200 && yanit->durum <= 299) return deger;
  // A failing server speaks for itself in its own language ("Internal Server
  // Error"): the user reads ours, with the status for a call to support.
  if (yanit->durum >= 500 && yanit->durum <= 599)
    return motor::hata("Sunucu şu an yanıt veremiyor (" + std::to_string(yanit->durum) +
                       "); biraz sonra yeniden deneyin.");
  std::string mesaj;
  if (deger.is_object()) {
    auto it = deger.find("hata");
    if (it != deger.end() && it->is_string()) mesaj = fis_hata_metni(it->get<std::string>());
  }
  // An empty reason ("" or "KOD: ") would show the user nothing at all.
  if (motor::kirp(mesaj).empty()) mesaj = "Fiş okunamadı.";
  return motor::hata(mesaj);
}

}  // namespace orvanta
