// The refund result as the interface and motor_arac read it: money as text,
// every text of the files made valid UTF-8.
#include "iade_pipeline.hpp"

#include <filesystem>
#include <utility>

#include "fatura_klasoru.hpp"
#include "platform/metin.hpp"
#include "ubl.hpp"

namespace motor {

// Copies a finished result into one object and computes no figure itself. nlohmann::json keeps
// object keys sorted, so the output follows the key names and not the order of the assignments
// below. Keys are spelled out apart from the field names (`defterde_yok` comes from
// `defterde_olmayan_adet`): renaming a field leaves the output as it is, while changing a key
// changes what readers get.
nlohmann::json iade_sonucu_json(const IadeSonucu& s) {
  using nlohmann::json;
  auto tutar = [](const Ondalik& d) { return d.metin(); };
  // A missing amount becomes null with its key still present, so a reader can tell it from an
  // amount of zero.
  auto belki = [](const std::optional<Ondalik>& d) { return d ? json(d->metin()) : json(nullptr); };
  json j = json::object();
  j["ozet"] = {
      {"satis_matrah", tutar(s.satis_matrah)},
      {"tevkifat", tutar(s.tevkifat)},
      {"iade", tutar(s.iade)},
      {"ind_kdv", tutar(s.ind_kdv)},
      {"yuk_kdv", tutar(s.yuk_kdv)},
      {"defter_borc", tutar(s.defter_borc)},
      {"alis_adet", s.alis_adet},
      {"yuklenilen_adet", s.yuklenilen_adet},
      {"satis_adet", s.satis_adet},
      {"pdf_adet", s.pdf_adet},
      {"uyari_adet", s.uyari_adet},
      {"defter_cikarilan", s.defter_cikarilan},
      {"tevkifsiz_adet", s.tevkifsiz_adet},
      {"tevkifsiz_matrah", tutar(s.tevkifsiz_matrah)},
      {"tevkifsiz_kdv", tutar(s.tevkifsiz_kdv)},
      {"tum_satis_adet", s.tum_satis_adet},
      {"tum_satis_matrah", tutar(s.tum_satis_matrah)},
      {"tum_satis_kdv", tutar(s.tum_satis_kdv)},
      {"kdv2_toplam", belki(s.kdv2_toplam)},
      {"kdv1_devreden", belki(s.kdv1_devreden)},
  };
  const MutabakatSonucu& m = s.mutabakat;
  j["mutabakat"] = {
      {"tam_eslesen", m.tam_eslesen_adet},
      {"tam_eslesen_kdv", tutar(m.tam_eslesen_kdv)},
      {"tutar_farki", m.tutar_farki_adet},
      {"toplam_fark", tutar(m.toplam_fark)},
      {"defterde_yok", m.defterde_olmayan_adet},
      {"defterde_yok_kdv", tutar(m.defterde_olmayan_kdv)},
      {"xml_yok", m.xml_olmayan_adet},
      {"xml_yok_kdv", tutar(m.xml_olmayan_kdv)},
      {"toplam_xml_adet", m.toplam_xml_adet},
      {"toplam_xml_kdv", tutar(m.toplam_xml_kdv)},
      {"toplam_defter_adet", m.toplam_defter_adet},
      {"toplam_defter_borc", tutar(m.toplam_defter_borc)},
      {"tam_uyumlu", m.tam_uyumlu_mu},
      {"yok_sayilan", m.yok_sayilan_adet},
  };
  // Starting from json::array() keeps an empty list as []; a default json would be written as
  // null.
  json ind = json::array();
  // The texts go through utf8_onar because nlohmann's dump throws on invalid UTF-8 by default, so
  // one bad byte in a title would cost the whole output.
  for (const IndirilecekSatir& r : s.ind_satirlar)
    ind.push_back({{"fatura_no", utf8_onar(r.fatura_no)},
                   {"tarih", utf8_onar(r.tarih)},
                   {"unvan", utf8_onar(r.unvan)},
                   {"vkn", utf8_onar(r.vkn)},
                   {"belge_kodu", r.belge_kodu},
                   {"matrah", tutar(r.matrah)},
                   {"kdv", tutar(r.kdv)},
                   {"k", belki(r.k)},
                   {"l", belki(r.l)},
                   {"m", tutar(r.m)}});
  j["ind_satirlar"] = std::move(ind);
  json satislar = json::array();
  for (const Fatura& f : s.tevkifatli_satislar) satislar.push_back(fatura_json(f));
  j["tevkifatli_satislar"] = std::move(satislar);
  j["klasor"] = yol_metni(s.klasor);
  json dosyalar = json::array();
  for (const std::filesystem::path& p : s.dosyalar) dosyalar.push_back(yol_metni(p));
  j["dosyalar"] = std::move(dosyalar);
  auto metinler = [](const std::vector<std::string>& v) {
    json a = json::array();
    for (const std::string& x : v) a.push_back(utf8_onar(x));
    return a;
  };
  j["uyarilar"] = metinler(s.uyarilar);
  j["iade_usulu"] = metinler(s.iade_usulu);
  j["gunluk"] = metinler(s.gunluk);
  json kodlar = json::array();
  // `kodlar` must already be an array here: push_back then turns the two braced pairs into one
  // object with `kod` and `tutar` and appends it as a single element.
  for (const KodTevkifati& k : s.kod_tevkifat) kodlar.push_back({{"kod", utf8_onar(k.kod)}, {"tutar", tutar(k.tutar)}});
  j["kod_tevkifat"] = std::move(kodlar);
  return j;
}

}  // namespace motor

