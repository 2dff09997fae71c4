/*
 * Turns listing rows into arrays of chosen columns, by two routes whose results have to agree. The
 * JSON route takes built objects apart and moves their values out; the direct route appends JSON
 * text from the records. For the direct route, column names are resolved into table indexes once,
 * when a writer is set up, so a row costs table calls and no name lookup. On both routes a name
 * the row lacks gives null, which keeps positions in step with the caller's key list.
 */
#include "satir_bicimi.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "edefter.hpp"
#include "platform/json_metin.hpp"

namespace orvanta {

using nlohmann::json;

namespace {

// All or nothing: one item that is not a text refuses the whole list. An empty array gives an
// empty list, not nullopt.
std::optional<std::vector<std::string>> metinler(const json& j) {
  if (!j.is_array()) return std::nullopt;
  std::vector<std::string> v;
  v.reserve(j.size());
  for (const json& e : j) {
    if (!e.is_string()) return std::nullopt;
    v.push_back(e.get<std::string>());
  }
  return v;
}

// Goes one level deep: a list or object inside `nesne` is moved over as it is. A `nesne` that is
// no object gives an empty array, not a row of nulls.
json nesne_dizisi(json&& nesne, const std::vector<std::string>& alanlar) {
  json d = json::array();
  if (!nesne.is_object()) return d;
  for (const std::string& a : alanlar) {
    auto it = nesne.find(a);
    d.push_back(it == nesne.end() ? json(nullptr) : std::move(*it));
  }
  return d;
}

}  // namespace

std::optional<SatirAlanlari> satir_alanlari_oku(const json& alanlar) {
  if (!alanlar.is_array()) return std::nullopt;
  SatirAlanlari s;
  s.reserve(alanlar.size());
  for (const json& a : alanlar) {
    if (a.is_string()) {
      s.push_back({a.get<std::string>(), std::nullopt});
      continue;
    }
    // With exactly one member, begin() is that member: its key is the column and its value the
    // list of subkeys. An empty object is refused before begin() is read.
    if (!a.is_object() || a.size() != 1) return std::nullopt;
    auto alt = metinler(a.begin().value());
    if (!alt) return std::nullopt;
    s.push_back({a.begin().key(), std::move(*alt)});
  }
  return s;
}

// With the columns b (subkeys y, x), c and a, the object {"a": 1, "b": [{"x": 2, "y": 3}]} becomes
// [[[3, 2]], null, 1].
json satir_dizisi(json&& nesne, const SatirAlanlari& alanlar) {
  json d = json::array();
  if (!nesne.is_object()) return d;
  for (const SatirAlani& a : alanlar) {
    auto it = nesne.find(a.ad);
    if (it == nesne.end()) {
      d.push_back(nullptr);
      continue;
    }
    // Subkeys apply to an array only; another kind of value under the key falls through and is
    // moved whole.
    if (a.alt && it->is_array()) {
      json liste = json::array();
      for (json& e : *it) liste.push_back(nesne_dizisi(std::move(e), *a.alt));
      d.push_back(std::move(liste));
      continue;
    }
    d.push_back(std::move(*it));
  }
  return d;
}

void satirlari_sikistir(json& satirlar, const SatirAlanlari& alanlar) {
  if (!satirlar.is_array()) return;
  // The new array is complete before the assignment, so `s` can be both source and target.
  for (json& s : satirlar) s = satir_dizisi(std::move(s), alanlar);
}

namespace {

using motor::json_metni_ekle;

// The text members of an invoice's view, as `fatura_json` sets them.
struct FaturaUyesi {
  std::string_view ad;
  // Appends one complete JSON value. A plain function pointer, so the table's lambdas can capture
  // nothing.
  void (*yaz)(std::string&, const motor::Fatura&);
};
// `ifade` is expanded inside the lambda, where the record is called `f`.
#define METIN(ad, ifade) {ad, [](std::string& o, const motor::Fatura& f) { json_metni_ekle(o, ifade); }}
// A writer stores an entry's position here as the column's code. The counterparty fills one side
// only: when `satis_mi` is set the `alici_` members carry it and the `satici_` ones are empty
// texts, otherwise the reverse.
const FaturaUyesi kFaturaUyeleri[] = {
    METIN("dosya_yolu", f.dosya_yolu),
    METIN("fatura_no", f.fatura_no),
    METIN("ettn", f.ettn),
    METIN("tarih_iso", f.tarih_iso),
    METIN("tarih_gib", f.tarih_gib),
    METIN("seri", f.seri),
    METIN("sira_no", f.sira_no),
    METIN("karsi_vkn", f.karsi_vkn),
    METIN("satici_vkn", f.satis_mi ? std::string_view() : f.karsi_vkn),
    METIN("alici_vkn", f.satis_mi ? std::string_view(f.karsi_vkn) : std::string_view()),
    METIN("karsi_unvan", f.karsi_unvan),
    METIN("satici_unvan", f.satis_mi ? std::string_view() : f.karsi_unvan),
    METIN("alici_unvan", f.satis_mi ? std::string_view(f.karsi_unvan) : std::string_view()),
    METIN("toplam_matrah", f.matrah.metin()),
    METIN("matrah", f.matrah.metin()),
    METIN("toplam_kdv", f.toplam_kdv.metin()),
    METIN("indirilen_kdv", f.indirilen_kdv.metin()),
    METIN("yuklenilen_kdv", f.yuklenilen_kdv.metin()),
    METIN("tevkif_edilen_kdv", f.tevkif_edilen_kdv.metin()),
    METIN("hesaplanan_kdv", f.toplam_kdv.metin()),
    METIN("tevkifat_orani", f.tevkifat_orani),
    METIN("tevkifat_kodu", f.tevkifat_kodu),
    METIN("aciklama_ozet", f.aciklama_ozet),
    METIN("mal_hizmet", f.aciklama_ozet),
    METIN("miktar_ozet", f.miktar_ozet),
    METIN("miktar", f.miktar_ozet),
    METIN("durum", f.durum),
    METIN("uyari", f.uyari),
    {"gecersiz_durum",
     [](std::string& o, const motor::Fatura& f) {
       if (f.gecersiz_durum) json_metni_ekle(o, *f.gecersiz_durum);
       else o += "null";
     }},
};
#undef METIN
// Negative, so they cannot collide with a table index. The last two mark values that the record
// does not hold and `yaz` receives as arguments.
constexpr int kYok = -1, kPortalDurum = -2, kMukerrer = -3;

// The members of a reconciliation row, and of its ledger lines, as `mutabakat_json` sets them.
struct MutabakatUyesi {
  std::string_view ad;
  void (*yaz)(std::string&, const motor::MutabakatSatiri&);
};
#define METIN(ad, ifade) {ad, [](std::string& o, const motor::MutabakatSatiri& s) { json_metni_ekle(o, ifade); }}
// Amounts go out as texts through metin(), `yok_sayildi` as a bare boolean. The `defter_detaylari`
// entry writes whole line objects and serves requests without subkeys.
const MutabakatUyesi kMutabakatUyeleri[] = {
    METIN("fatura_no", s.fatura_no),
    METIN("fatura_tarihi", s.fatura_tarihi),
    METIN("cari_unvan", s.cari_unvan),
    METIN("cari_vkn", s.cari_vkn),
    METIN("xml_matrah", s.xml_matrah.metin()),
    METIN("xml_kdv", s.xml_kdv.metin()),
    METIN("defter_kdv", s.defter_kdv.metin()),
    METIN("fark", s.fark.metin()),
    METIN("durum", motor::durum_kodu(s.durum)),
    METIN("durum_etiketi", s.durum_etiketi),
    METIN("aciklama", s.aciklama),
    METIN("yevmiye_no", s.yevmiye_no),
    METIN("hesap_kodu", s.hesap_kodu),
    METIN("dosya_yolu", s.dosya_yolu),
    METIN("yok_neden", s.yok_neden),
    {"yok_sayildi", [](std::string& o, const motor::MutabakatSatiri& s) { o += s.yok_sayildi ? "true" : "false"; }},
    {"defter_detaylari",
     [](std::string& o, const motor::MutabakatSatiri& s) {
       o.push_back('[');
       for (std::size_t i = 0; i < s.defter_detaylari.size(); ++i) {
         if (i) o.push_back(',');
         o += motor::json_kisa_yaz(motor::defter_satiri_json(s.defter_detaylari[i]));
       }
       o.push_back(']');
     }},
};
#undef METIN

struct DefterUyesi {
  std::string_view ad;
  void (*yaz)(std::string&, const motor::Defter191Satiri&);
};
#define METIN(ad, ifade) {ad, [](std::string& o, const motor::Defter191Satiri& d) { json_metni_ekle(o, ifade); }}
// Codes for the subkeys of `defter_detaylari`. Key and field names differ at `belge_no_norm`,
// which is read from `belge_anahtari`.
const DefterUyesi kDefterUyeleri[] = {
    METIN("yevmiye_no", d.yevmiye_no),
    METIN("yevmiye_tarih", d.yevmiye_tarih),
    METIN("madde_aciklama", d.madde_aciklama),
    METIN("satir_no", d.satir_no),
    METIN("hesap_kodu", d.hesap_kodu),
    METIN("hesap_adi", d.hesap_adi),
    METIN("tutar", d.tutar.metin()),
    METIN("borc_alacak", d.borc_alacak),
    METIN("belge_tipi", d.belge_tipi),
    METIN("belge_no", d.belge_no),
    METIN("belge_no_norm", d.belge_anahtari),
    METIN("belge_tarihi", d.belge_tarihi),
    METIN("satir_aciklama", d.satir_aciklama),
    METIN("dosya_adi", d.dosya_adi),
};
#undef METIN

// A linear search is enough because it runs per column at set-up, not per row.
template <class Tablo>
int kod_bul(const Tablo& tablo, std::string_view ad) {
  for (std::size_t i = 0; i < std::size(tablo); ++i)
    if (tablo[i].ad == ad) return static_cast<int>(i);
  return kYok;
}

}  // namespace

std::optional<FaturaSatiriYazici> FaturaSatiriYazici::kur(const SatirAlanlari& alanlar) {
  FaturaSatiriYazici y;
  for (const SatirAlani& a : alanlar) {
    if (a.alt || a.ad == "kalemler") return std::nullopt;
    // The two special names are not in the table, so they are tested before the search, which
    // would return kYok for them.
    y.kodlar_.push_back(a.ad == "portal_durum" ? kPortalDurum : a.ad == "mukerrer" ? kMukerrer : kod_bul(kFaturaUyeleri, a.ad));
  }
  return y;
}

// Appends without clearing `o`, so rows can be gathered in one text; the commas between rows are
// left to the caller.
void FaturaSatiriYazici::yaz(std::string& o, const motor::Fatura& f, const motor::FaturaDurumu* durum,
                             bool mukerrer) const {
  o.push_back('[');
  for (std::size_t i = 0; i < kodlar_.size(); ++i) {
    if (i) o.push_back(',');
    const int k = kodlar_[i];
    // A false `mukerrer` is written as null, not false: for the columns portal_durum and mukerrer,
    // no status and no copy give [null,null].
    if (k >= 0) kFaturaUyeleri[k].yaz(o, f);
    else if (k == kPortalDurum && durum) json_metni_ekle(o, durum->durum);
    else if (k == kMukerrer && mukerrer) o += "true";
    else o += "null";
  }
  o.push_back(']');
}

MutabakatSatiriYazici::MutabakatSatiriYazici(const SatirAlanlari& alanlar) {
  for (const SatirAlani& a : alanlar) {
    Alan alan{kod_bul(kMutabakatUyeleri, a.ad), std::nullopt};
    // Subkeys on another column are dropped and its value is written plainly, matching how
    // `satir_dizisi` treats a value that is no array.
    if (a.ad == "defter_detaylari" && a.alt) {
      alan.alt.emplace();
      for (const std::string& d : *a.alt) alan.alt->push_back(kod_bul(kDefterUyeleri, d));
    }
    alanlar_.push_back(std::move(alan));
  }
}

void MutabakatSatiriYazici::yaz(std::string& o, const motor::MutabakatSatiri& s) const {
  o.push_back('[');
  for (std::size_t i = 0; i < alanlar_.size(); ++i) {
    if (i) o.push_back(',');
    const Alan& a = alanlar_[i];
    if (a.kod < 0) {
      o += "null";
    } else if (!a.alt) {
      kMutabakatUyeleri[a.kod].yaz(o, s);
    } else {
      // One inner array per ledger line: two lines asked for `satir_no` and an unknown key give
      // [["1",null],["2",null]], and no lines give [].
      o.push_back('[');
      for (std::size_t d = 0; d < s.defter_detaylari.size(); ++d) {
        if (d) o.push_back(',');
        o.push_back('[');
        for (std::size_t k = 0; k < a.alt->size(); ++k) {
          if (k) o.push_back(',');
          const int kod = (*a.alt)[k];
          if (kod >= 0) kDefterUyeleri[kod].yaz(o, s.defter_detaylari[d]);
          else o += "null";
        }
        o.push_back(']');
      }
      o.push_back(']');
    }
  }
  o.push_back(']');
}

// The values in `hazir` must already be valid JSON, as they are copied unescaped; only keys are
// escaped here. Its keys must not repeat those of `nesne`, since both members would be written.
std::string nesne_metni(const json& nesne, std::vector<std::pair<std::string, std::string>> hazir) {
  std::vector<std::pair<std::string, std::string>> uyeler = std::move(hazir);
  for (const auto& [k, v] : nesne.items()) uyeler.emplace_back(k, motor::json_kisa_yaz(v));
  // Merges both sources into one key order: {"b":1} with a ready member a holding [] gives
  // {"a":[],"b":1}.
  std::sort(uyeler.begin(), uyeler.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string o = "{";
  for (std::size_t i = 0; i < uyeler.size(); ++i) {
    if (i) o.push_back(',');
    json_metni_ekle(o, uyeler[i].first);
    o.push_back(':');
    o += uyeler[i].second;
  }
  o.push_back('}');
  return o;
}

}  // namespace orvanta
