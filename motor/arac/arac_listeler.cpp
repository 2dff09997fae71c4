// The refund run's list, petition and action-plan writers on JSON input:
//   liste1 ROWS.json OUT.xls YYYY MM   deductible-VAT list
//   liste3 INVOICES.json OUT.xls       withheld-sales invoice list
//   dilekce INFO.json OUT.rtf          refund petition
//   eylem WARNINGS.json OUT.txt        action-plan report
// Field names are the records' own; amounts are plain decimal texts ("1234.50")
// or whole numbers, so that no floating point touches them.
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "dilekce.hpp"
#include "eylem_plani.hpp"
#include "utils.hpp"
#include "xls_listeleri.hpp"

namespace {

using arac::Argumanlar;
using json = nlohmann::json;
using motor::Durum;
using motor::Ondalik;
using motor::Sonuc;

// Reads JSON records into structs and hands them to the writers of the lists, the petition and the
// action plan. The field readers fill a target by reference and leave it untouched when the field
// is missing or null; a wrong type is an error that names the field. hepsi joins their outcomes,
// so a whole record is read in one expression. Each command loads, converts and writes in that
// order, and prints the output path only once the writer has succeeded.
Durum metin_al(const json& o, const char* ad, std::string& hedef) {
  if (!o.contains(ad) || o[ad].is_null()) return {};
  if (!o[ad].is_string()) return motor::hata(std::string("\"") + ad + "\" metin olmalı");
  hedef = o[ad].get<std::string>();
  return {};
}

// The field name serves only the error text. Integers are parsed from their JSON text, so 1234 is
// accepted, while an unquoted 1234.5 is refused.
Sonuc<Ondalik> tutar(const json& j, const char* ad) {
  if (j.is_number_integer()) return Ondalik::oku(j.dump());
  if (!j.is_string()) return motor::hata(std::string("\"") + ad + "\" tutarı metin olarak yazılmalı");
  return motor::ondalik_oku(j.get<std::string>());
}

// A missing amount is no error: hedef keeps the value the struct gave it.
Durum tutar_al(const json& o, const char* ad, Ondalik& hedef) {
  if (!o.contains(ad) || o[ad].is_null()) return {};
  auto t = tutar(o[ad], ad);
  if (!t) return t.hata_al();
  hedef = *t;
  return {};
}

// Keeps "not given" apart from zero: a missing or null field leaves the optional as it was, while
// "0.00" sets it to zero.
Durum secimli_tutar_al(const json& o, const char* ad, std::optional<Ondalik>& hedef) {
  if (!o.contains(ad) || o[ad].is_null()) return {};
  auto t = tutar(o[ad], ad);
  if (!t) return t.hata_al();
  hedef = *t;
  return {};
}

// The elements of a braced list are evaluated from left to right before the call, so every field
// is read even when an early one fails. The first error in written order is returned: with both
// matrah and toplam_kdv wrong, the message is about matrah. The record may then be partly filled,
// which is why callers drop it on error.
Durum hepsi(std::initializer_list<Durum> d) {
  for (const Durum& x : d)
    if (!x) return x;
  return {};
}

Sonuc<std::vector<motor::Fatura>> faturalari_oku(const json& j) {
  if (!j.is_array()) return motor::hata("Fatura listesi bir dizi olmalı");
  std::vector<motor::Fatura> r;
  for (const json& o : j) {
    // contains() is false for anything that is not an object, so without this test a stray number
    // would pass as an invoice with all its fields missing.
    if (!o.is_object()) return motor::hata("Her fatura bir nesne olmalı");
    motor::Fatura f;
    // The list holds sales invoices, so the flag is set here and not read from the JSON.
    f.satis_mi = true;
    if (auto d = hepsi({metin_al(o, "fatura_no", f.fatura_no), metin_al(o, "tarih_gib", f.tarih_gib),
                        metin_al(o, "karsi_unvan", f.karsi_unvan), metin_al(o, "karsi_vkn", f.karsi_vkn),
                        metin_al(o, "aciklama_ozet", f.aciklama_ozet),
                        metin_al(o, "miktar_ozet", f.miktar_ozet),
                        metin_al(o, "tevkifat_kodu", f.tevkifat_kodu),
                        tutar_al(o, "matrah", f.matrah), tutar_al(o, "toplam_kdv", f.toplam_kdv),
                        tutar_al(o, "tevkif_edilen_kdv", f.tevkif_edilen_kdv)});
        !d)
      return d.hata_al();
    r.push_back(std::move(f));
  }
  return r;
}

// Accepts whole numbers without a minus sign: 5 passes, while -5, 5.0 and "5" are errors.
Durum adet_al(const json& o, const char* ad, uint64_t& hedef) {
  if (!o.contains(ad) || o[ad].is_null()) return {};
  if (!o[ad].is_number_unsigned()) return motor::hata(std::string("\"") + ad + "\" bir adet olmalı");
  hedef = o[ad].get<uint64_t>();
  return {};
}

// Only the JSON literals true and false pass; 1 or "true" is an error and is not converted.
Durum bayrak_al(const json& o, const char* ad, bool& hedef) {
  if (!o.contains(ad) || o[ad].is_null()) return {};
  if (!o[ad].is_boolean()) return motor::hata(std::string("\"") + ad + "\" true ya da false olmalı");
  hedef = o[ad].get<bool>();
  return {};
}

// Year and month go to the writer as the texts given on the command line.
int liste1(const Argumanlar& a) {
  if (a.size() != 4) return arac::kullanim_hatasi("liste1");
  auto j = arac::json_dosyadan(a[0]);
  if (!j) return arac::hata(j.hata());
  auto s = arac::indirilecek_satirlari_oku(*j);
  if (!s) return arac::hata(s.hata());
  if (auto d = motor::indirilecek_kdv_listesi_yaz(*s, a[1], a[2], a[3]); !d) return arac::hata(d.hata());
  std::cout << a[1] << "\n";
  return 0;
}

int liste3(const Argumanlar& a) {
  if (a.size() != 2) return arac::kullanim_hatasi("liste3");
  auto j = arac::json_dosyadan(a[0]);
  if (!j) return arac::hata(j.hata());
  auto f = faturalari_oku(*j);
  if (!f) return arac::hata(f.hata());
  if (auto d = motor::tevkifatli_satis_listesi_yaz(*f, a[1]); !d) return arac::hata(d.hata());
  std::cout << a[1] << "\n";
  return 0;
}

int dilekce(const Argumanlar& a) {
  if (a.size() != 2) return arac::kullanim_hatasi("dilekce");
  auto j = arac::json_dosyadan(a[0]);
  if (!j) return arac::hata(j.hata());
  // Without this test an array would read as an object with every field missing, and the petition
  // would be made from defaults alone.
  if (!j->is_object()) return arac::hata("Dilekçe bilgisi bir nesne olmalı");
  const json& o = *j;
  motor::DilekceBilgisi b;
  // No field is required at this step: an empty object leaves b with its default values and goes
  // on to the writer.
  if (auto d = hepsi({metin_al(o, "vergi_dairesi", b.vergi_dairesi), metin_al(o, "unvan", b.unvan),
                      metin_al(o, "vkn", b.vkn), metin_al(o, "donem", b.donem),
                      metin_al(o, "iade_turu", b.iade_turu),
                      metin_al(o, "tevkifat_metni", b.tevkifat_metni), tutar_al(o, "iade", b.iade),
                      tutar_al(o, "tevkifat", b.tevkifat), tutar_al(o, "yuk_kdv", b.yuk_kdv),
                      adet_al(o, "satis_adet", b.satis_adet),
                      adet_al(o, "yuklenilen_adet", b.yuklenilen_adet),
                      secimli_tutar_al(o, "mahsup", b.mahsup),
                      bayrak_al(o, "belge_gerekir", b.belge_gerekir),
                      bayrak_al(o, "tam_tasdik", b.tam_tasdik)});
      !d)
    return arac::hata(d.hata());
  if (auto d = motor::iade_dilekcesi_yaz(b, a[1]); !d) return arac::hata(d.hata());
  std::cout << a[1] << "\n";
  return 0;
}

int eylem(const Argumanlar& a) {
  if (a.size() != 2) return arac::kullanim_hatasi("eylem");
  auto j = arac::json_dosyadan(a[0]);
  if (!j) return arac::hata(j.hata());
  if (!j->is_array()) return arac::hata("Uyarı listesi bir dizi olmalı");
  std::vector<std::string> uyarilar;
  for (const json& u : *j) {
    // One element that is not a text stops the command before the report is started.
    if (!u.is_string()) return arac::hata("Her uyarı bir metin olmalı");
    uyarilar.push_back(u.get<std::string>());
  }
  auto r = motor::eylem_plani_raporu_yaz(uyarilar, a[1]);
  if (!r) return arac::hata(r.hata());
  // Success has two outcomes: true means that the report was written and its path is printed,
  // false that there was nothing to report.
  std::cout << (*r ? a[1] : std::string("Uyarı yok; rapor yazılmadı.")) << "\n";
  return 0;
}

const arac::AracKaydi k1{"liste1", "ROWS.json OUT.xls YYYY MM", liste1};
const arac::AracKaydi k3{"liste3", "INVOICES.json OUT.xls", liste3};
const arac::AracKaydi kd{"dilekce", "INFO.json OUT.rtf", dilekce};
const arac::AracKaydi ke{"eylem", "WARNINGS.json OUT.txt", eylem};

}  // namespace

namespace arac {

// Lies outside the unnamed namespace because the karsit command calls it too, so a change to the
// accepted fields affects both commands. One bad row fails the whole list, and no rows are
// returned.
motor::Sonuc<std::vector<motor::IndirilecekSatir>> indirilecek_satirlari_oku(const json& j) {
  if (!j.is_array()) return motor::hata("Satır listesi bir dizi olmalı");
  std::vector<motor::IndirilecekSatir> r;
  for (const json& o : j) {
    if (!o.is_object()) return motor::hata("Her satır bir nesne olmalı");
    motor::IndirilecekSatir s;
    // k and l are optional amounts and stay empty when missing; the other amounts keep the
    // defaults of the struct.
    if (auto d = hepsi({metin_al(o, "belge_kodu", s.belge_kodu), metin_al(o, "seri", s.seri),
                        metin_al(o, "sira_no", s.sira_no), metin_al(o, "fatura_no", s.fatura_no),
                        metin_al(o, "tarih", s.tarih), metin_al(o, "unvan", s.unvan),
                        metin_al(o, "mal_hizmet", s.mal_hizmet), metin_al(o, "miktar", s.miktar),
                        metin_al(o, "vkn", s.vkn), tutar_al(o, "matrah", s.matrah),
                        tutar_al(o, "kdv", s.kdv), tutar_al(o, "m", s.m),
                        secimli_tutar_al(o, "k", s.k), secimli_tutar_al(o, "l", s.l)});
        !d)
      return d.hata_al();
    r.push_back(std::move(s));
  }
  return r;
}

}  // namespace arac
