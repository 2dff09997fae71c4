// yuklenilen: the incurred-VAT list from invoices as JSON (an array of
// invoice objects, or the object that `fatura-klasoru` prints).
// mutabakat-raporu: the reconciliation report from the reconciliation as JSON,
// in the form the reconciliation screen receives. Amounts are decimal texts.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "arac.hpp"
#include "excel.hpp"
#include "platform/json_dosya.hpp"
#include "utils.hpp"

namespace {

using motor::Hata;
using motor::Ondalik;
using motor::Sonuc;
using nlohmann::json;

// Each failure gets the same message with the path, whether the file could not be read or its
// content is not valid JSON.
Sonuc<json> json_oku(const std::string& yol) {
  auto j = motor::json_dosyasi_oku(yol);
  if (!j) return motor::hata(yol + ": JSON dosyası okunamadı ya da geçerli değil");
  return std::move(*j);
}

// Reads the fields of one object; the first fault is kept with its key.
class Alanlar {
 public:
  Alanlar(const json& j, std::string yer) : j_(j), yer_(std::move(yer)) {}

  std::string metin(const char* ad) {
    const json* d = bul(ad);
    // A missing field and a null are both taken as empty text without a fault; only a value of
    // another type is one.
    if (!d || d->is_null()) return {};
    if (d->is_string()) return d->get<std::string>();
    hata(ad, "metin bekleniyordu");
    return {};
  }
  Ondalik tutar(const char* ad) {
    const json* d = bul(ad);
    // A missing amount is zero, rounded to two decimals, and not a fault.
    if (!d || d->is_null()) return Ondalik::tam(0).yuvarla(2, motor::Yuvarlama::YarimCift);
    if (!d->is_string() && !d->is_number()) {
      hata(ad, "tutar bekleniyordu");
      return {};
    }
    // A JSON number is turned back into text and goes through the same decimal reader as a string,
    // so both forms meet the same rules: 12.5 and "12.5" both arrive as the text 12.5.
    auto t = motor::ondalik_oku(d->is_string() ? d->get<std::string>() : d->dump());
    if (!t) {
      hata(ad, t.hata());
      return {};
    }
    return *t;
  }
  motor::MutabakatDurumu durum(const char* ad) {
    // If the field is not text, `metin` has already recorded that fault, and the one below is then
    // ignored because the first is kept.
    if (auto d = motor::durum_kodu_oku(metin(ad))) return *d;
    hata(ad, "DEFTERDE_YOK, TUTAR_FARKI, XML_YOK ya da TAM_ESLESTI bekleniyordu");
    return {};
  }
  uint64_t adet(const char* ad) {
    const json* d = bul(ad);
    if (!d || d->is_null()) return 0;
    // The JSON parser marks whole numbers without a minus sign as unsigned, so 3 passes while -1
    // and 3.0 are faults.
    if (d->is_number_unsigned()) return d->get<uint64_t>();
    hata(ad, "negatif olmayan tam sayı bekleniyordu");
    return 0;
  }
  bool bayrak(const char* ad, bool varsayilan) {
    const json* d = bul(ad);
    if (!d || d->is_null()) return varsayilan;
    if (d->is_boolean()) return d->get<bool>();
    hata(ad, "true ya da false bekleniyordu");
    return varsayilan;
  }
  const std::string& ilk_hata() const { return hata_; }

 private:
  const json* bul(const char* ad) const {
    // A value that is not an object is treated as having no fields, so each reader takes its
    // missing-field path.
    if (!j_.is_object()) return nullptr;
    auto it = j_.find(ad);
    // The pointer leads into `j_` itself, without copying the field.
    return it == j_.end() ? nullptr : &*it;
  }
  void hata(const char* ad, const std::string& neden) {
    if (hata_.empty()) hata_ = yer_ + ", " + ad + ": " + neden;
  }

  const json& j_;
  std::string yer_;
  std::string hata_;
};

Sonuc<std::vector<motor::Fatura>> faturalari_oku(const std::string& yol) {
  auto j = json_oku(yol);
  if (!j) return j.hata_al();
  const json* dizi = &*j;
  // `contains` comes first because `[]` on a non-const object would add a missing key. An object
  // without "faturalar" leaves `dizi` on the object itself, and the array check below refuses it.
  if (j->is_object() && j->contains("faturalar")) dizi = &(*j)["faturalar"];
  if (!dizi->is_array()) return motor::hata(yol + ": fatura dizisi ya da \"faturalar\" alanı bekleniyordu");
  std::vector<motor::Fatura> faturalar;
  for (size_t i = 0; i < dizi->size(); ++i) {
    const json& o = (*dizi)[i];
    if (!o.is_object()) return motor::hata(yol + ": " + std::to_string(i + 1) + ". fatura bir nesne değil");
    // Messages count from one, so the element at index 0 is reported as "1. fatura".
    Alanlar a(o, yol + ": " + std::to_string(i + 1) + ". fatura");
    motor::Fatura f;
    f.fatura_no = a.metin("fatura_no");
    f.tarih_iso = a.metin("tarih_iso");
    f.tarih_gib = a.metin("tarih_gib");
    // `tarih_gib` may be left out of the input; it is then derived from the ISO date, which must
    // therefore be read first.
    if (f.tarih_gib.empty()) f.tarih_gib = motor::gib_tarihi(f.tarih_iso);
    f.seri = a.metin("seri");
    f.sira_no = a.metin("sira_no");
    f.karsi_vkn = a.metin("karsi_vkn");
    f.karsi_unvan = a.metin("karsi_unvan");
    f.aciklama_ozet = a.metin("aciklama_ozet");
    f.miktar_ozet = a.metin("miktar_ozet");
    f.matrah = a.tutar("matrah");
    f.toplam_kdv = a.tutar("toplam_kdv");
    f.indirilen_kdv = a.tutar("indirilen_kdv");
    f.yuklenilen_kdv = a.tutar("yuklenilen_kdv");
    // One faulty invoice refuses the whole list, so no report is written from part of the input.
    if (!a.ilk_hata().empty()) return motor::hata(a.ilk_hata());
    faturalar.push_back(std::move(f));
  }
  return faturalar;
}

Sonuc<motor::MutabakatSonucu> mutabakati_oku(const std::string& yol) {
  auto j = json_oku(yol);
  if (!j) return j.hata_al();
  if (!j->is_object()) return motor::hata(yol + ": mutabakat nesnesi bekleniyordu");
  Alanlar a(*j, yol);
  motor::MutabakatSonucu m;
  m.yil = a.metin("yil");
  m.ay = a.metin("ay");
  m.toplam_xml_adet = a.adet("toplam_xml_adet");
  m.toplam_xml_kdv = a.tutar("toplam_xml_kdv");
  m.toplam_defter_adet = a.adet("toplam_defter_adet");
  m.toplam_defter_borc = a.tutar("toplam_defter_borc");
  m.tam_eslesen_adet = a.adet("tam_eslesen_adet");
  m.tam_eslesen_kdv = a.tutar("tam_eslesen_kdv");
  m.tutar_farki_adet = a.adet("tutar_farki_adet");
  m.toplam_fark = a.tutar("toplam_fark");
  m.defterde_olmayan_adet = a.adet("defterde_olmayan_adet");
  m.defterde_olmayan_kdv = a.tutar("defterde_olmayan_kdv");
  m.xml_olmayan_adet = a.adet("xml_olmayan_adet");
  m.xml_olmayan_kdv = a.tutar("xml_olmayan_kdv");
  m.yok_sayilan_adet = a.adet("yok_sayilan_adet");
  // Unlike the row flag `yok_sayildi`, which falls back to false, this one is true when missing.
  m.tam_uyumlu_mu = a.bayrak("tam_uyumlu_mu", true);
  if (!a.ilk_hata().empty()) return motor::hata(a.ilk_hata());
  // The rows are the one field that must be present, since a missing list would look like a
  // reconciliation without rows. An empty array is accepted.
  if (!j->contains("satirlar") || !(*j)["satirlar"].is_array())
    return motor::hata(yol + ", satirlar: mutabakat satırlarının dizisi bekleniyordu");
  {
    const json& satirlar = (*j)["satirlar"];
    for (size_t i = 0; i < satirlar.size(); ++i) {
      // Each row gets a reader of its own, so its first fault is kept apart and the message names
      // the row.
      Alanlar s(satirlar[i], yol + ": " + std::to_string(i + 1) + ". satır");
      motor::MutabakatSatiri r;
      r.fatura_no = s.metin("fatura_no");
      r.fatura_tarihi = s.metin("fatura_tarihi");
      r.cari_unvan = s.metin("cari_unvan");
      r.cari_vkn = s.metin("cari_vkn");
      r.xml_matrah = s.tutar("xml_matrah");
      r.xml_kdv = s.tutar("xml_kdv");
      r.defter_kdv = s.tutar("defter_kdv");
      r.fark = s.tutar("fark");
      r.durum = s.durum("durum");
      r.durum_etiketi = s.metin("durum_etiketi");
      r.aciklama = s.metin("aciklama");
      r.yevmiye_no = s.metin("yevmiye_no");
      r.hesap_kodu = s.metin("hesap_kodu");
      r.dosya_yolu = s.metin("dosya_yolu");
      r.yok_sayildi = s.bayrak("yok_sayildi", false);
      r.yok_neden = s.metin("yok_neden");
      if (!s.ilk_hata().empty()) return motor::hata(s.ilk_hata());
      m.satirlar.push_back(std::move(r));
    }
  }
  return m;
}

const arac::AracKaydi kYuklenilen{"yuklenilen", "FATURALAR.json ÇIKTI.xlsx", [](const arac::Argumanlar& a) {
                                    if (a.size() != 2) return arac::kullanim_hatasi("yuklenilen");
                                    auto f = faturalari_oku(a[0]);
                                    if (!f) return arac::hata(f.hata());
                                    // The declaration inside the `if` keeps `d` in reach for its
                                    // error text, while `!d` is the condition. The "Yazıldı" line
                                    // is printed only after the writer has reported success.
                                    if (auto d = motor::yuklenilen_kdv_listesi_yaz(*f, a[1]); !d)
                                      return arac::hata(d.hata());
                                    std::cout << "Yazıldı: " << a[1] << '\n';
                                    return 0;
                                  }};

// Follows the same steps as `yuklenilen`: the input is read and checked in full before the writer
// is called, so faulty JSON never reaches the output path.
const arac::AracKaydi kMutabakatRaporu{"mutabakat-raporu", "SONUC.json ÇIKTI.xlsx", [](const arac::Argumanlar& a) {
                                         if (a.size() != 2) return arac::kullanim_hatasi("mutabakat-raporu");
                                         auto m = mutabakati_oku(a[0]);
                                         if (!m) return arac::hata(m.hata());
                                         if (auto d = motor::mutabakat_raporu_yaz(*m, a[1]); !d)
                                           return arac::hata(d.hata());
                                         std::cout << "Yazıldı: " << a[1] << '\n';
                                         return 0;
                                       }};

}  // namespace
