// Invoice intake from the command line: one file, a folder, the status store.
#include <iostream>
#include <optional>

#include "arac.hpp"
#include "fatura_durum.hpp"
#include "fatura_klasoru.hpp"
#include "platform/metin.hpp"
#include "ubl.hpp"
#include "utils.hpp"

namespace {

using namespace motor;

// Three commands for invoices: read one file, read a folder, and mark an invoice's status in a
// store. The two readers share ayikla for their options and yaz for their JSON output, while the
// marking command takes its arguments by position alone. The folder command applies the stored
// statuses first and sorts out duplicates afterwards, so both steps shape the lists it prints.
// Results reach stdout at the end of a handler; a failed step leaves early through arac::hata.
struct Secenekler {
  std::vector<std::string> konumlu;
  bool satis = false;
  std::string vkn;
  std::optional<FaturaDonemi> donem;
  std::optional<std::string> durumlar;
  std::vector<std::string> red;
  bool gecerli = true;
};

// An option that lacks its values fails its size test and falls through to the "--" branch, which
// marks the whole set as bad. With KLASÖR --donem 2024, i is 1 and i + 2 equals the size 3, so the
// result is a usage error and not a half-filled period.
Secenekler ayikla(const arac::Argumanlar& a) {
  Secenekler s;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    if (x == "--satis") s.satis = true;
    else if (x == "--vkn" && i + 1 < a.size()) s.vkn = std::string(kirp(a[++i]));
    else if (x == "--donem" && i + 2 < a.size()) {
      s.donem = FaturaDonemi{a[i + 1], a[i + 2]};
      i += 2;
    } else if (x == "--durumlar" && i + 1 < a.size()) s.durumlar = a[++i];
    else if (x == "--red" && i + 1 < a.size()) {
      // Each --red adds one more keyword, trimmed and upper-cased; a blank one adds nothing.
      std::string k = tr_buyuk_harf(std::string(kirp(a[++i])));
      if (!k.empty()) s.red.push_back(k);
    } else if (x.rfind("--", 0) == 0) s.gecerli = false;
    else s.konumlu.push_back(x);
  }
  return s;
}

// Broken UTF-8 in an invoice text is written as the replacement character; with the default strict
// handler dump would throw instead.
void yaz(const nlohmann::json& j) {
  std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

const arac::AracKaydi kFatura{
    "fatura", "DOSYA [--satis] [--vkn VKN] [--red KELIME]...", [](const arac::Argumanlar& a) {
      Secenekler s = ayikla(a);
      if (!s.gecerli || s.konumlu.size() != 1) return arac::kullanim_hatasi("fatura");
      auto o = ubl_fatura_oku(s.konumlu[0], s.satis, s.vkn, s.red);
      if (!o) return arac::hata(o.hata());
      yaz(tarama_ogesi_json(*o));
      return 0;
    }};

const arac::AracKaydi kFaturaKlasoru{
    "fatura-klasoru",
    "KLASÖR [--satis] [--vkn VKN] [--donem YYYY AA] [--durumlar DURUMLAR.json] [--red KELIME]...",
    [](const arac::Argumanlar& a) {
      Secenekler s = ayikla(a);
      if (!s.gecerli || s.konumlu.size() != 1) return arac::kullanim_hatasi("fatura-klasoru");
      auto t = fatura_klasoru_oku(s.konumlu[0], s.satis, s.vkn, s.red, s.donem);
      if (!t) return arac::hata(t.hata());
      std::optional<FaturaDurumlari> depo;
      if (s.durumlar) {
        auto d = fatura_durumlari_ac(*s.durumlar);
        if (!d) return arac::hata(d.hata());
        depo = std::move(*d);
      }
      // Without --durumlar the store pointer is null. depo is declared outside the if so that the
      // store is still alive here.
      DurumAyrimi ayrim = portal_durumlarini_uygula(std::move(t->faturalar), depo ? &*depo : nullptr);
      std::vector<Fatura> faturalar = mukerrer_faturalari_ayikla(std::move(ayrim.faturalar), t->uyarilar);
      nlohmann::json j = nlohmann::json::object();
      // The arrays are made up front so that an empty list prints as [] and its key is still
      // there.
      j["faturalar"] = nlohmann::json::array();
      for (const Fatura& f : faturalar) j["faturalar"].push_back(fatura_json(f));
      j["iptal"] = nlohmann::json::array();
      for (const Fatura& f : ayrim.iptal) j["iptal"].push_back(fatura_json(f));
      j["haric"] = nlohmann::json::array();
      for (const OkunanFatura& o : t->haric) j["haric"].push_back(tarama_ogesi_json(o));
      j["uyarilar"] = t->uyarilar;
      yaz(j);
      return 0;
    }};

const arac::AracKaydi kIsaretle{
    "durum-isaretle", "DURUMLAR.json FATURA_NO DURUM [ETTN]  (boş DURUM kaydı siler)",
    [](const arac::Argumanlar& a) {
      if (a.size() < 3 || a.size() > 4) return arac::kullanim_hatasi("durum-isaretle");
      FaturaDurumlari depo = fatura_durumlari_yukle(a[0]);
      const std::string ettn = a.size() == 4 ? a[3] : std::string();
      Durum d = a[2].empty() ? durum_kaldir(depo, a[1], ettn, true)
                             : durum_isaretle(depo, a[1], a[2], ettn, "elle", "");
      if (!d) return arac::hata(d.hata());
      // An empty path marks a store that was not read, so the command must end as an error and not
      // print the store as if the mark had been kept.
      if (depo.yol.empty())
        return arac::hata("Durum dosyası okunamadı; değişiklik kaydedilmedi: " + yol_metni(a[0]));
      std::cout << durumlar_metni(depo) << '\n';
      return 0;
    }};

}  // namespace
