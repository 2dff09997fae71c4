// Commands on a company's ignore list, counter-examination settings and
// invoice statuses.
#include "firma_depolari.hpp"

#include <iterator>
#include <system_error>
#include <utility>

#include "firma.hpp"
#include "komutlar.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "yok_say.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

// The id passes firma_veri_klasoru before it becomes part of a path, so text such as "../x" is
// refused and never joined to the data folder. Both readers here and every command below start
// with that check, directly or through a helper.
motor::Sonuc<motor::KitAyarlari> kit_ayarlari_oku(const Uygulama& u, std::string_view firma_id) {
  auto k = firma_veri_klasoru(u, firma_id);
  if (!k) return motor::hata(k.hata());
  return motor::kit_ayarlari_yukle(*k / motor::kKitAyarlariDosyasi);
}

// For reading only: it takes no lock and hands the opener's own failure text on. A mark or an
// import goes through durumlar_degisim_icin instead, whose refusal says that nothing was changed.
motor::Sonuc<motor::FaturaDurumlari> fatura_durumlari_oku(const Uygulama& u, std::string_view firma_id) {
  auto k = firma_veri_klasoru(u, firma_id);
  if (!k) return motor::hata(k.hata());
  return motor::fatura_durumlari_ac(*k / motor::kFaturaDurumlariDosyasi);
}

namespace {

const char* kYokSayOkunamadi =
    "Yok sayılanlar dosyası okunamıyor; bozuk dosyanın üzerine yazılmaması için değişiklik yapılmadı.";
const char* kDurumlarOkunamadi =
    "Fatura durumları dosyası okunamıyor; bozuk dosyanın üzerine yazılmaması için değişiklik yapılmadı.";

// The store for a mark or an import: a damaged one is refused with its own
// text, which says that nothing was changed.
motor::Sonuc<motor::FaturaDurumlari> durumlar_degisim_icin(const Uygulama& u, std::string_view firma_id) {
  auto k = firma_veri_klasoru(u, firma_id);
  if (!k) return motor::hata(k.hata());
  // This is the motor function, not the one of the same name above, and it takes the company's
  // folder rather than the path of the file. It has no error result: an empty yol in the store is
  // the sign that it could not be read, so it must be tested before the store is changed.
  motor::FaturaDurumlari depo = motor::fatura_durumlari_oku(*k);
  if (depo.yol.empty()) return motor::hata(kDurumlarOkunamadi);
  return depo;
}

// neden and etiket may be missing or null; yok_say_ekle then stores them as empty texts.
struct YokSayIstegi {
  std::string firma_id;
  std::string donem;
  std::string fatura_no;
  std::optional<std::string> neden;
  std::optional<std::string> etiket;
};

// All three lists are required, since metinler_oku refuses a missing one. A caller that wants to
// change one list has to send the other two as well, with [] for an empty one.
struct KitAyarIstegi {
  std::string firma_id;
  std::vector<std::string> muaf_vkn;
  std::vector<std::string> zorunlu_vkn;
  std::vector<std::string> ek_muaf_kelime;
};

// A durum that is missing, null or "" asks for the invoice's mark to be removed, not for a mark
// without a status.
struct DurumIsaret {
  std::string firma_id;
  std::string fatura_no;
  std::optional<std::string> ettn;
  std::optional<std::string> durum;
  std::optional<std::string> neden;
};

// A null pointer fails just as a wrong type does, which makes the member required. hedef is left
// untouched on failure.
bool metin_oku(const json* d, std::string& hedef) {
  if (!d || !d->is_string()) return false;
  hedef = d->get<std::string>();
  return true;
}

// A missing member and a JSON null both succeed and leave hedef without a value; a number or a
// list still fails the whole request.
bool metin_ya_da_yok_oku(const json* d, std::optional<std::string>& hedef) {
  if (!d || d->is_null()) return true;
  if (!d->is_string()) return false;
  hedef = d->get<std::string>();
  return true;
}

// Appends as it goes, so ["a", 5] returns false with "a" already in hedef. That does no harm
// because the request reader drops the half-filled request. An empty array is accepted.
bool metinler_oku(const json* d, std::vector<std::string>& hedef) {
  if (!d || !d->is_array()) return false;
  for (const json& e : *d) {
    if (!e.is_string()) return false;
    hedef.push_back(e.get<std::string>());
  }
  return true;
}

std::optional<YokSayIstegi> yok_say_istegi_oku(const json& d) {
  // The members come back by position, in the order of the names given here: index 3 is neden, 4
  // is etiket. Adding or moving a name means renumbering the reads below.
  auto u = komut::kayit_uyeleri(d, {"firma_id", "donem", "fatura_no", "neden", "etiket"});
  if (!u) return std::nullopt;
  YokSayIstegi i;
  if (!metin_oku((*u)[0], i.firma_id) || !metin_oku((*u)[1], i.donem) || !metin_oku((*u)[2], i.fatura_no) ||
      !metin_ya_da_yok_oku((*u)[3], i.neden) || !metin_ya_da_yok_oku((*u)[4], i.etiket))
    return std::nullopt;
  return i;
}

std::optional<KitAyarIstegi> kit_ayar_istegi_oku(const json& d) {
  auto u = komut::kayit_uyeleri(d, {"firma_id", "muaf_vkn", "zorunlu_vkn", "ek_muaf_kelime"});
  if (!u) return std::nullopt;
  KitAyarIstegi i;
  if (!metin_oku((*u)[0], i.firma_id) || !metinler_oku((*u)[1], i.muaf_vkn) ||
      !metinler_oku((*u)[2], i.zorunlu_vkn) || !metinler_oku((*u)[3], i.ek_muaf_kelime))
    return std::nullopt;
  return i;
}

// Checks types only. Whether durum is a known status is decided in fatura_durum_isaretle, which
// answers with a message of its own.
std::optional<DurumIsaret> durum_isaret_oku(const json& d) {
  auto u = komut::kayit_uyeleri(d, {"firma_id", "fatura_no", "ettn", "durum", "neden"});
  if (!u) return std::nullopt;
  DurumIsaret i;
  if (!metin_oku((*u)[0], i.firma_id) || !metin_oku((*u)[1], i.fatura_no) || !metin_ya_da_yok_oku((*u)[2], i.ettn) ||
      !metin_ya_da_yok_oku((*u)[3], i.durum) || !metin_ya_da_yok_oku((*u)[4], i.neden))
    return std::nullopt;
  return i;
}

// The list of a company for a change, or why the change is refused: a file
// that is there but reads neither itself nor through its ".bak" would be
// replaced by the one entry of this change.
motor::Sonuc<motor::YokSayListesi> yok_say_degisim_icin(const Uygulama& u, const std::string& firma_id) {
  // Call this with the store's lock held, as both callers do; otherwise another change could be
  // saved between this read and the caller's save.
  auto k = firma_veri_klasoru(u, firma_id);
  if (!k) return motor::hata(k.hata());
  motor::YokSayListesi liste = motor::yok_say_yukle(*k / motor::kYokSayDosyasi);
  if (!liste.uyari.empty()) return motor::hata(kYokSayOkunamadi);
  return liste;
}

motor::Durum yok_say_kaydi_sonucu(const motor::Durum& d) {
  if (d) return {};
  return motor::hata("Yok sayılanlar kaydedilemedi: " + d.hata());
}

// A change holds the store's lock from its read to its save: changes made
// at the same time, in this program or another, each land.
motor::Sonuc<motor::DepoKilidi> depo_kilidi(const Uygulama& u, const std::string& firma_id, const char* dosya) {
  // The lock is handed to the caller, who keeps it in a local until the command returns, so that
  // it spans both the read and the save.
  auto k = firma_veri_klasoru(u, firma_id);
  if (!k) return motor::hata(k.hata());
  return motor::DepoKilidi::al(*k / dosya);
}

// Without the lock (the company's folder is gone) nothing can be saved; a
// bad period is still told as such.
motor::Durum yok_say_kilitsiz(const motor::Hata& h, const std::string& donem) {
  if (auto d = motor::yok_say_donemi(donem); !d) return d.hata_al();
  // The lock's error turns into a failed Durum here, so it gets the same "kaydedilemedi" prefix as
  // a failed save.
  return yok_say_kaydi_sonucu(h);
}

motor::Durum yok_say_ekle(Uygulama& u, YokSayIstegi i) {
  // Checked ahead of the lock although depo_kilidi checks it too: from there a bad id would come
  // back through yok_say_kilitsiz with the save prefix, or hidden behind a bad period's message.
  if (auto k = firma_veri_klasoru(u, i.firma_id); !k) return motor::hata(k.hata());
  auto kilit = depo_kilidi(u, i.firma_id, motor::kYokSayDosyasi);
  if (!kilit) return yok_say_kilitsiz(kilit.hata_al(), i.donem);
  auto liste = yok_say_degisim_icin(u, i.firma_id);
  if (!liste) return motor::hata(liste.hata());
  auto d = motor::kayit_ekle(*liste, i.donem, i.fatura_no, i.neden.value_or(""), i.etiket.value_or(""));
  if (!d && !motor::yok_say_donemi(i.donem)) return d;  // the period's own message
  return yok_say_kaydi_sonucu(d);
}

motor::Durum yok_say_kaldir(Uygulama& u, std::string firma_id, std::string donem, std::string fatura_no) {
  if (auto k = firma_veri_klasoru(u, firma_id); !k) return motor::hata(k.hata());
  auto kilit = depo_kilidi(u, firma_id, motor::kYokSayDosyasi);
  if (!kilit) return yok_say_kilitsiz(kilit.hata_al(), donem);
  auto liste = yok_say_degisim_icin(u, firma_id);
  if (!liste) return motor::hata(liste.hata());
  auto d = motor::kayit_kaldir(*liste, donem, fatura_no);
  // d does not tell what kind of failure it is, so the period is checked again: a bad one goes out
  // in its own words, any other failure gets the save prefix.
  if (!d && !motor::yok_say_donemi(donem)) return d;
  return yok_say_kaydi_sonucu(d);
}

motor::Sonuc<json> yok_say_listesi(Uygulama& u, std::string firma_id) {
  auto k = firma_veri_klasoru(u, firma_id);
  if (!k) return motor::hata(k.hata());
  motor::YokSayListesi liste = motor::yok_say_yukle(*k / motor::kYokSayDosyasi);
  json dizi = json::array();
  for (const auto& [_, r] : liste.kayitlar)
    dizi.push_back({{"donem", r.donem}, {"durum", r.durum}, {"fatura_no", r.fatura_no}, {"neden", r.neden},
                    {"tarih", r.tarih}});
  return dizi;
}

motor::Sonuc<json> kit_ayar_oku(Uygulama& u, std::string firma_id) {
  auto a = kit_ayarlari_oku(u, firma_id);
  if (!a) return motor::hata(a.hata());
  return json{{"ek_muaf_kelime", a->ek_muaf_kelime}, {"muaf_vkn", a->muaf_vkn}, {"zorunlu_vkn", a->zorunlu_vkn}};
}

motor::Durum kit_ayar_yaz(Uygulama& u, KitAyarIstegi i) {
  auto k = firma_veri_klasoru(u, i.firma_id);
  if (!k) return motor::hata(k.hata());
  return motor::kit_ayarlarini_yaz(i.muaf_vkn, i.zorunlu_vkn, i.ek_muaf_kelime, *k / motor::kKitAyarlariDosyasi);
}

// Also the test for a valid status: fatura_durum_isaretle refuses a code for which this gives "".
// The comparison is exact, so "RED" is accepted and "red" is not. A new status needs its line here
// to be markable.
const char* durum_adi(const std::string& durum) {
  if (durum == "IPTAL") return "e-Arşiv İPTAL";
  if (durum == "RED") return "REDDEDİLDİ (alıcı)";
  if (durum == "ITIRAZ") return "İtiraz edilmiş";
  if (durum == "DIGER") return "Diğer durum";
  return "";
}

motor::Durum fatura_durum_isaretle(Uygulama& u, DurumIsaret i) {
  if (auto k = firma_veri_klasoru(u, i.firma_id); !k) return motor::hata(k.hata());
  const std::string durum = i.durum.value_or("");
  if (!durum.empty() && *durum_adi(durum) == '\0') return motor::hata("Geçersiz durum.");
  auto kilit = depo_kilidi(u, i.firma_id, motor::kFaturaDurumlariDosyasi);
  if (!kilit) return motor::hata("Fatura durumu kaydedilemedi: " + kilit.hata());
  auto depo = durumlar_degisim_icin(u, i.firma_id);
  if (!depo) return motor::hata(depo.hata());
  const std::string ettn = i.ettn.value_or("");
  // With durum null the mark is removed and neden is ignored; with "IPTAL" the mark is stored with
  // the source "elle".
  motor::Durum d = durum.empty() ? motor::durum_kaldir(*depo, i.fatura_no, ettn, true)
                                 : motor::durum_isaretle(*depo, i.fatura_no, durum, ettn, "elle", i.neden.value_or(""));
  if (!d) return motor::hata("Fatura durumu kaydedilemedi: " + d.hata());
  return {};
}

// Written straight from the records: the tree of a large client's million
// statuses would cost several gigabytes.
motor::Sonuc<komut::HazirJson> fatura_durum_kayitlari(Uygulama& u, std::string firma_id) {
  auto depo = fatura_durumlari_oku(u, firma_id);
  if (!depo) return motor::hata(depo.hata());
  std::string o = "[";
  // Two bytes for the brackets and an estimated 200 for each record: 1,000 records reserve 200,002
  // bytes. A low estimate only costs a reallocation.
  o.reserve(2 + depo->kayitlar.size() * 200);
  for (const motor::FaturaDurumu& r : depo->kayitlar) {
    // The views point into r and into literals, so nothing is copied. The keys stand in
    // alphabetical order, as nlohmann::json would write them; keep that when adding one.
    const std::pair<const char*, std::string_view> alanlar[] = {
        {"durum", r.durum}, {"durum_adi", durum_adi(r.durum)}, {"ettn", r.ettn}, {"fatura_no", r.fatura_no},
        {"kaynak", r.kaynak}, {"neden", r.neden}, {"tarih", r.tarih}};
    // A size of 1 means only "[" has been written, so the first record gets no comma. Two records
    // give [{...},{...}] and an empty store gives [].
    o += o.size() == 1 ? "{" : ",{";
    for (std::size_t i = 0; i < std::size(alanlar); ++i) {
      if (i) o += ',';
      o += '"';
      o += alanlar[i].first;
      o += "\":";
      // Values can hold quotes or line breaks and go through the JSON text writer; the keys are
      // plain literals and are appended as they are.
      motor::json_metni_ekle(o, alanlar[i].second);
    }
    o += '}';
  }
  return komut::HazirJson{o + "]"};
}

// Runs on the blocking pool: a portal export can hold many thousand rows.
motor::Sonuc<json> fatura_durum_portal_ice_aktar(Uygulama& u, std::string firma_id, std::string dosya) {
  // A damaged store is refused before the portal file is handed to the import.
  auto depo = durumlar_degisim_icin(u, firma_id);
  if (!depo) return motor::hata(depo.hata());
  auto s = motor::portal_ice_aktar(*depo, dosya);
  if (!s) return motor::hata(s.hata());
  return motor::portal_aktarim_json(*s);
}

using komut::Bicim;
const komut::Kayit k1{"yok_say_ekle", Bicim::S, yok_say_ekle,
                      komut::kayit<YokSayIstegi>{"istek", "YokSayIstegi", yok_say_istegi_oku}};
// The arguments are matched to the handler by position. All three are strings, so swapping donem
// and faturaNo here would still compile and pass each in the other's place.
const komut::Kayit k2{"yok_say_kaldir", Bicim::S, yok_say_kaldir, komut::metin{"firmaId"}, komut::metin{"donem"},
                      komut::metin{"faturaNo"}};
const komut::Kayit k3{"yok_say_listesi", Bicim::S, yok_say_listesi, komut::metin{"firmaId"}};
const komut::Kayit k4{"kit_ayar_oku", Bicim::S, kit_ayar_oku, komut::metin{"firmaId"}};
const komut::Kayit k5{"kit_ayar_yaz", Bicim::S, kit_ayar_yaz,
                      komut::kayit<KitAyarIstegi>{"istek", "KitAyarIstegi", kit_ayar_istegi_oku}};
const komut::Kayit k6{"fatura_durum_isaretle", Bicim::I, fatura_durum_isaretle,
                      komut::kayit<DurumIsaret>{"istek", "DurumIsaret", durum_isaret_oku}};
const komut::Kayit k7{"fatura_durum_kayitlari", Bicim::I, fatura_durum_kayitlari, komut::metin{"firmaId"}};
const komut::Kayit k8{"fatura_durum_portal_ice_aktar", Bicim::B, fatura_durum_portal_ice_aktar,
                      komut::metin{"firmaId"}, komut::metin{"dosya"}};

}  // namespace

}  // namespace orvanta
