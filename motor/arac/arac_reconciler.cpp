// motor_arac mutabakat / defter-kurali: ledger-191 reconciliation of a
// purchase folder and a ledger folder for one period.
#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "defter_kurali.hpp"
#include "donem_mutabakati.hpp"
#include "fatura_durum.hpp"
#include "fatura_klasoru.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "reconciler.hpp"
#include "utils.hpp"
#include "yok_say.hpp"

namespace {

using namespace motor;

// What both subcommands take from their arguments. konumlu holds the purchase folder, the ledger
// folder, the year and the month in that order. The two optional members tell an option that was
// not given from one given with an empty value.
struct MutabakatSecenekleri {
  std::vector<std::string> konumlu;
  std::string vkn;
  std::string red;  // comma-separated, as the company setting holds it
  std::optional<std::string> durumlar;
  std::optional<std::string> yok_say;
  bool gecerli = true;
};

// An option takes the next argument as its value, whatever it looks like, and a repeated option
// keeps the last value. An option in last place has no value, fails its own test and falls through
// to the "--" branch, which makes the whole line invalid. Options may stand before, between or
// after the positional arguments.
MutabakatSecenekleri mutabakat_secenekleri(const arac::Argumanlar& a) {
  MutabakatSecenekleri s;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    if (x == "--vkn" && i + 1 < a.size()) s.vkn = a[++i];
    else if (x == "--red" && i + 1 < a.size()) s.red = a[++i];
    else if (x == "--durumlar" && i + 1 < a.size()) s.durumlar = a[++i];
    else if (x == "--yok-say" && i + 1 < a.size()) s.yok_say = a[++i];
    else if (x.rfind("--", 0) == 0) s.gecerli = false;
    else s.konumlu.push_back(x);
  }
  // oku() indexes konumlu[0] to konumlu[3] without a test of its own, so callers must check
  // gecerli before they call it.
  if (s.konumlu.size() != 4) s.gecerli = false;
  return s;
}

// Readers' warnings go to stderr so that stdout stays the JSON alone.
void uyarilari_yaz(const std::vector<std::string>& uyarilar) {
  for (const std::string& u : uyarilar) std::cerr << utf8_onar(u) << '\n';
}

// Runs the period reconciliation for both subcommands, so they work on the same invoices and
// ledger lines for the same arguments.
Sonuc<DonemMutabakati> oku(const MutabakatSecenekleri& s) {
  std::optional<FaturaDurumlari> depo;
  if (s.durumlar) {
    // A status file that was asked for but fails to open ends the run with its error instead of
    // going on without statuses.
    auto d = fatura_durumlari_ac(*s.durumlar);
    if (!d) return d.hata_al();
    depo = std::move(*d);
  }
  // The store is passed as a pointer to a local, valid only until this function returns; without
  // --durumlar the pointer is null.
  return donem_mutabakati(s.konumlu[0], s.konumlu[1], s.konumlu[2], s.konumlu[3], s.vkn,
                          virgullu_liste(s.red), depo ? &*depo : nullptr);
}

// Exit codes: 2 for a wrong command line, 1 for a failed reading, 0 once the JSON is printed.
int mutabakat(const arac::Argumanlar& a) {
  MutabakatSecenekleri s = mutabakat_secenekleri(a);
  if (!s.gecerli) return arac::kullanim_hatasi("mutabakat");
  auto m = oku(s);
  if (!m) return arac::hata(m.hata());
  uyarilari_yaz(m->uyarilar);
  // As the reconciliation command does: the ignore list last, before the view.
  const nlohmann::json j = s.yok_say ? yok_sayilmis_mutabakat_json(m->sonuc, yok_say_yukle(*s.yok_say))
                                     : mutabakat_json(m->sonuc);
  std::cout << json_guzel_yaz(j) << '\n';
  return 0;
}

int defter_kurali(const arac::Argumanlar& a) {
  MutabakatSecenekleri s = mutabakat_secenekleri(a);
  if (!s.gecerli) return arac::kullanim_hatasi("defter-kurali");
  // The rule runs on the invoices the reconciliation would see, against the
  // same ledger lines.
  auto m = oku(s);
  if (!m) return arac::hata(m.hata());
  uyarilari_yaz(m->uyarilar);
  DefterKuraliSonucu k = defter_kurali_uygula(m->faturalar, m->defter->satirlar);
  nlohmann::json j = nlohmann::json::object();
  // Both lists are created before they are filled, so a list with no invoices is printed as [] and
  // its key is still there.
  j["kalanlar"] = nlohmann::json::array();
  for (const Fatura& f : k.kalanlar) j["kalanlar"].push_back(fatura_json(f));
  j["cikarilanlar"] = nlohmann::json::array();
  for (const Fatura& f : k.cikarilanlar) j["cikarilanlar"].push_back(fatura_json(f));
  j["uyarilar"] = k.uyarilar;
  std::cout << json_guzel_yaz(j) << '\n';
  return 0;
}

// Constructing this object enters the subcommand in the table that main searches. The usage text
// is what kullanim_hatasi prints after the name, so it has to follow the options
// mutabakat_secenekleri reads.
const arac::AracKaydi kMutabakat{
    "mutabakat",
    "ALIS_KLASORU EDEFTER_KLASORU YYYY AA [--vkn VKN] [--red KELIMELER] [--durumlar DURUMLAR.json] "
    "[--yok-say YOK_SAYILANLAR.json]",
    mutabakat};
const arac::AracKaydi kDefterKurali{
    "defter-kurali",
    "ALIS_KLASORU EDEFTER_KLASORU YYYY AA [--vkn VKN] [--red KELIMELER] [--durumlar DURUMLAR.json]",
    defter_kurali};

}  // namespace
