/*
 * Keeps a list of reconciliation rows to be ignored in a JSON file and applies it to a
 * reconciliation result. Adding, removing and marking all look an entry up by one text: the
 * period, a bar and the invoice-number key, so a change to that form has to be made in all three.
 * In memory the entries sit in a map by key, with a vector of the same keys for the file order,
 * and the two must change together. Applying the list first marks rows and then recounts the
 * groups from the marks.
 */
#include "yok_say.hpp"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "platform/yerel_saat.hpp"
#include "utils.hpp"

namespace motor {
namespace {

// The empty text is refused by hand because all_of is true for an empty range. Comparing with '0'
// to '9' also refuses signs and blanks, which std::stoi would accept.
bool rakamlar_mi(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

YokSayKaydi kayit_oku(const nlohmann::json& o) {
  YokSayKaydi k;
  if (!o.is_object()) return k;
  // A missing or non-string field leaves the default empty text; without the type check
  // get<std::string> would throw and one odd entry would stop the whole load.
  auto al = [&](const char* ad, std::string& hedef) {
    auto it = o.find(ad);
    if (it != o.end() && it->is_string()) hedef = it->get<std::string>();
  };
  al("anahtar", k.anahtar);
  al("donem", k.donem);
  al("fatura_no", k.fatura_no);
  al("neden", k.neden);
  al("durum", k.durum);
  al("tarih", k.tarih);
  return k;
}


// Keys once kept "İ" where an invoice number has "I"; a list written then is
// read with today's keys, so its rows are still marked and can be removed.
std::string bugunku_anahtar(std::string anahtar) {
  // The period before the bar is copied as it is and the rest is rewritten: "2025-03|AİB1" becomes
  // "2025-03|AIB1". A key without a bar comes back unchanged.
  const std::size_t bar = anahtar.find('|');
  if (bar == std::string::npos) return anahtar;
  std::string r = anahtar.substr(0, bar + 1);
  for (std::size_t i = bar + 1; i < anahtar.size(); ++i) {
    // The letter takes two bytes in UTF-8, so two are compared and the second is skipped. At the
    // last byte compare sees just one byte and does not match.
    if (anahtar.compare(i, 2, "\xC4\xB0") == 0) {  // İ
      r += 'I';
      ++i;
    } else {
      r += anahtar[i];
    }
  }
  return r;
}

}  // namespace

Sonuc<std::string> yok_say_donemi(std::string_view donem) {
  const std::string_view d = kirp(donem);
  const auto tire = d.find('-');
  if (tire == std::string_view::npos) return hata("Dönem geçersiz.");
  const std::string_view yil = d.substr(0, tire), ay = d.substr(tire + 1);
  // Two digits at most reach std::stoi below, so it can neither throw nor overflow. "2025-003"
  // stops here, "2025-13" at the range check.
  if (yil.size() != 4 || !rakamlar_mi(yil) || ay.empty() || ay.size() > 2 || !rakamlar_mi(ay))
    return hata("Dönem geçersiz.");
  const int a = std::stoi(std::string(ay));
  if (a < 1 || a > 12) return hata("Dönem geçersiz.");
  return std::string(yil) + (a < 10 ? "-0" : "-") + std::to_string(a);
}

YokSayListesi yok_say_yukle(const std::filesystem::path& yol) {
  YokSayListesi liste;
  liste.yol = yol;
  std::error_code ec;
  // A file that is plainly absent ends here without a warning. When the lookup itself fails, the
  // load below still runs and can report why.
  const bool var = std::filesystem::exists(yol, ec);
  if (!ec && !var) return liste;
  auto j = json_yedekli_yukle(yol, {}, kEnBuyukFaturaDeposu, SinirOtesi::buyumus);
  if (!j) {
    liste.uyari = "[YOK SAYILANLAR OKUNAMADI] Yok sayılanlar dosyası okunamıyor (" + utf8_onar(yol.native()) +
                  "): " + j.hata() + "; hiçbir satır yok sayılmadı.";
    return liste;
  }
  if (!j->is_object()) return liste;
  auto it = j->find("kayitlar");
  if (it == j->end() || !it->is_array()) return liste;
  for (const nlohmann::json& e : *it) {
    YokSayKaydi k = kayit_oku(e);
    k.anahtar = bugunku_anahtar(std::move(k.anahtar));
    // The stored key is the entry's identity, even when it disagrees with its
    // period and number: that is what the user added and may remove.
    if (!liste.kayitlar.count(k.anahtar)) liste.sira.push_back(k.anahtar);
    std::string anahtar = k.anahtar;
    // When two entries share a key the later one's fields win, while the key keeps its first place
    // in the order.
    liste.kayitlar[anahtar] = std::move(k);
  }
  return liste;
}

Durum kayit_ekle(YokSayListesi& liste, std::string_view donem, std::string_view fatura_no, std::string_view neden,
                 std::string_view durum) {
  Sonuc<std::string> d = yok_say_donemi(donem);
  if (!d) return d.hata_al();
  YokSayKaydi k;
  k.anahtar = *d + "|" + fatura_no_anahtari(fatura_no);
  k.donem = *d;
  k.fatura_no = std::string(fatura_no);
  k.neden = neden.empty() ? std::string("(neden belirtilmedi)") : std::string(neden);
  k.durum = std::string(durum);
  k.tarih = simdi_metni("%d.%m.%Y %H:%M");
  // This must come before the map insertion: afterwards the key would look known, would not enter
  // `sira` and would be missing from the written file.
  if (!liste.kayitlar.count(k.anahtar)) liste.sira.push_back(k.anahtar);
  std::string anahtar = k.anahtar;
  liste.kayitlar[anahtar] = std::move(k);
  return yok_say_kaydet(liste);
}

Durum kayit_kaldir(YokSayListesi& liste, std::string_view donem, std::string_view fatura_no) {
  Sonuc<std::string> d = yok_say_donemi(donem);
  if (!d) return d.hata_al();
  const std::string anahtar = *d + "|" + fatura_no_anahtari(fatura_no);
  // The entry is found by its key, not by its period and number fields. With no such key, neither
  // the order nor the file is touched.
  if (liste.kayitlar.erase(anahtar) == 0) return {};
  liste.sira.erase(std::remove(liste.sira.begin(), liste.sira.end(), anahtar), liste.sira.end());
  return yok_say_kaydet(liste);
}

nlohmann::json yok_say_kaydi_json(const YokSayKaydi& k) {
  return {{"anahtar", k.anahtar}, {"donem", k.donem}, {"durum", k.durum},
          {"fatura_no", k.fatura_no}, {"neden", k.neden}, {"tarih", k.tarih}};
}

std::string yok_say_metni(const YokSayListesi& liste) {
  nlohmann::json dizi = nlohmann::json::array();
  // Walking `sira` and not the map gives the file its order of addition. A key without an entry is
  // skipped.
  for (const std::string& anahtar : liste.sira) {
    auto it = liste.kayitlar.find(anahtar);
    if (it != liste.kayitlar.end()) dizi.push_back(yok_say_kaydi_json(it->second));
  }
  nlohmann::json j = nlohmann::json::object();
  j["kayitlar"] = std::move(dizi);
  return json_guzel_yaz(j);
}

Durum yok_say_kaydet(const YokSayListesi& liste) {
  return json_var_olan_klasore_yaz(liste.yol, yok_say_metni(liste), kEnBuyukFaturaDeposu);
}

std::vector<const MutabakatSatiri*> durumdaki_satirlar(const std::vector<MutabakatSatiri>& satirlar,
                                                       MutabakatDurumu durum) {
  // The pointers lead into `satirlar`, so they hold while that vector lives and does not grow or
  // shrink.
  std::vector<const MutabakatSatiri*> r;
  for (const MutabakatSatiri& s : satirlar)
    if (s.durum == durum) r.push_back(&s);
  return r;
}

void yok_say_uygula(MutabakatSonucu& sonuc, const std::map<std::string, YokSayKaydi>& kayitlar) {
  // The month is padded to match the stored keys: "3" gives "2025-03". The size test keeps the
  // unsigned subtraction from wrapping on a longer text.
  const std::string donem =
      sonuc.yil + "-" + (sonuc.ay.size() < 2 ? std::string(2 - sonuc.ay.size(), '0') : std::string()) + sonuc.ay;
  for (MutabakatSatiri& s : sonuc.satirlar) {
    // Old marks are cleared first, so a result can be marked again with a changed list.
    s.yok_sayildi = false;
    s.yok_neden.clear();
    if (s.durum == MutabakatDurumu::TamEslesti) continue;
    auto it = kayitlar.find(donem + "|" + fatura_no_anahtari(s.fatura_no));
    if (it != kayitlar.end()) {
      s.yok_sayildi = true;
      s.yok_neden = it->second.neden;
    }
  }
  uint64_t kalan_adet = 0;
  // Counts the unmarked rows of one status and sums the amount that `tutar` picks from each; it
  // relies on the marks set above.
  auto topla = [&](MutabakatDurumu durum, auto tutar) {
    std::pair<uint64_t, Ondalik> r{0, sifir_tl()};
    for (const MutabakatSatiri& s : sonuc.satirlar) {
      if (s.yok_sayildi || s.durum != durum) continue;
      ++r.first;
      r.second += tutar(s);
    }
    return r;
  };
  std::tie(sonuc.tam_eslesen_adet, sonuc.tam_eslesen_kdv) =
      topla(MutabakatDurumu::TamEslesti, [](const MutabakatSatiri& s) { return s.xml_kdv; });
  // Absolute values, as the reconciliation sums them: opposite differences must not cancel.
  std::tie(sonuc.tutar_farki_adet, sonuc.toplam_fark) =
      topla(MutabakatDurumu::TutarFarki, [](const MutabakatSatiri& s) { return s.fark.mutlak(); });
  std::tie(sonuc.defterde_olmayan_adet, sonuc.defterde_olmayan_kdv) =
      topla(MutabakatDurumu::DefterdeYok, [](const MutabakatSatiri& s) { return s.xml_kdv; });
  std::tie(sonuc.xml_olmayan_adet, sonuc.xml_olmayan_kdv) =
      topla(MutabakatDurumu::XmlYok, [](const MutabakatSatiri& s) { return s.defter_kdv; });
  for (const MutabakatSatiri& s : sonuc.satirlar)
    if (!s.yok_sayildi) ++kalan_adet;
  sonuc.yok_sayilan_adet = sonuc.satirlar.size() - kalan_adet;
  // Ignored rows no longer stand in the way: a result whose differences are all ignored counts as
  // fully matching.
  sonuc.tam_uyumlu_mu = sonuc.tutar_farki_adet == 0 && sonuc.defterde_olmayan_adet == 0 && sonuc.xml_olmayan_adet == 0;
}

nlohmann::json yok_sayilmis_mutabakat_json(MutabakatSonucu& sonuc, const YokSayListesi& liste) {
  // Marks the caller's own result, which stays marked after the view is built.
  yok_say_uygula(sonuc, liste.kayitlar);
  nlohmann::json j = mutabakat_json(sonuc);
  if (!liste.uyari.empty()) j["uyarilar"] = nlohmann::json::array({liste.uyari});
  return j;
}

}  // namespace motor
