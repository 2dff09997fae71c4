// Subcommands for working days, due dates, the late-payment surcharge and
// the penalty scenarios of a withholding return.
#include <charconv>
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "ceza_hesabi.hpp"
#include "platform/json_metin.hpp"
#include "utils.hpp"

namespace {

using arac::Argumanlar;
using namespace motor;

// Unqualified `hata` here is the one from `motor`, which makes a failed `Sonuc` and prints
// nothing. The command prints the message later through `arac::hata`, which also gives the exit
// code.
Sonuc<Tarih> tarih_arg(const std::string& metin) {
  auto t = tarih_oku("%Y-%m-%d", metin);
  if (!t) return hata("Geçersiz tarih: " + metin + " (YYYY-AA-GG bekleniyor)");
  return *t;
}

Sonuc<int64_t> sinif_arg(const std::string& metin) {
  int64_t n = 0;
  const char* son = metin.data() + metin.size();
  auto [p, ec] = std::from_chars(metin.data(), son, n);
  // The whole text must be one number: "2x" stops before `son`, and "+2" or " 2" fails at once,
  // since `from_chars` skips neither a plus nor blanks. Which classes exist is not checked here,
  // so "-1" passes as a number.
  if (metin.empty() || ec != std::errc() || p != son) return hata("Geçersiz mükellef sınıfı: " + metin);
  return n;
}

// An empty list prints as `[]` with exit code 0, so having no scenario is a valid answer and not a
// failure.
int senaryolari_yaz(const std::vector<CezaSenaryosu>& senaryolar) {
  nlohmann::json j = nlohmann::json::array();
  for (const CezaSenaryosu& s : senaryolar) j.push_back(ceza_senaryosu_json(s));
  std::cout << json_guzel_yaz(j) << '\n';
  return 0;
}

const arac::AracKaydi is_gunu_k{"is-gunu", "YYYY-AA-GG", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("is-gunu");
  auto t = tarih_arg(a[0]);
  if (!t) return arac::hata(t.hata());
  std::cout << tarih_yaz("%Y-%m-%d", sonraki_is_gunu(*t)) << '\n';
  return 0;
}};

const arac::AracKaydi kdv2_vadesi_k{"kdv2-vadesi", "YYYY-AA", [](const Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("kdv2-vadesi");
  std::cout << tarih_yaz("%Y-%m-%d", kdv2_vadesi(a[0])) << '\n';
  return 0;
}};

// Arguments are checked from left to right and the first bad one is reported. The surcharge is
// printed as decimal text, together with the notes that came with it.
const arac::AracKaydi zam_k{"zam", "TUTAR BASLANGIC BITIS", [](const Argumanlar& a) {
  if (a.size() != 3) return arac::kullanim_hatasi("zam");
  auto tutar = ondalik_oku(a[0]);
  if (!tutar) return arac::hata(tutar.hata());
  auto bas = tarih_arg(a[1]);
  if (!bas) return arac::hata(bas.hata());
  auto bit = tarih_arg(a[2]);
  if (!bit) return arac::hata(bit.hata());
  const ZamSonucu z = gunluk_zam_hesapla(*tutar, *bas, *bit);
  std::cout << json_guzel_yaz(nlohmann::json{{"tutar", z.tutar.metin()}, {"notlar", z.notlar}}) << '\n';
  return 0;
}};

// Both scenario commands: period, tax, a date and the class.
struct SenaryoGirdisi {
  Ondalik vergi;
  Tarih tarih;
  int64_t sinif = 1;
};
// Reads `a[1]` to `a[3]` without a size check, so callers must first make sure of four arguments.
// The period in `a[0]` is not part of the result; the callers pass it on themselves.
Sonuc<SenaryoGirdisi> senaryo_girdisi(const Argumanlar& a) {
  auto vergi = ondalik_oku(a[1]);
  // `hata_al` hands the failure on from a `Sonuc` of one value type to a `Sonuc` of another,
  // keeping the original message.
  if (!vergi) return vergi.hata_al();
  auto tarih = tarih_arg(a[2]);
  if (!tarih) return tarih.hata_al();
  auto sinif = sinif_arg(a[3]);
  if (!sinif) return sinif.hata_al();
  return SenaryoGirdisi{*vergi, *tarih, *sinif};
}

// Differs from `ceza-gec` in what the third argument means: here it is the calculation date, there
// the date on which the return was filed. Both go through `SenaryoGirdisi::tarih`.
const arac::AracKaydi ceza_verilmedi_k{"ceza-verilmedi", "YYYY-AA VERGI HESAP_TARIHI SINIF", [](const Argumanlar& a) {
  if (a.size() != 4) return arac::kullanim_hatasi("ceza-verilmedi");
  auto g = senaryo_girdisi(a);
  if (!g) return arac::hata(g.hata());
  return senaryolari_yaz(kdv2_verilmedi_senaryolari(a[0], g->vergi, g->tarih, g->sinif));
}};

const arac::AracKaydi ceza_gec_k{"ceza-gec", "YYYY-AA VERGI BEYAN_TARIHI SINIF", [](const Argumanlar& a) {
  if (a.size() != 4) return arac::kullanim_hatasi("ceza-gec");
  auto g = senaryo_girdisi(a);
  if (!g) return arac::hata(g.hata());
  std::vector<CezaSenaryosu> v;
  // This call gives at most one scenario, unlike the list in `ceza-verilmedi`. It is wrapped in a
  // vector so that both commands print an array, here with zero or one element.
  if (auto s = gec_verilen_beyan_senaryosu(a[0], g->vergi, g->tarih, g->sinif)) v.push_back(std::move(*s));
  return senaryolari_yaz(v);
}};

}  // namespace
