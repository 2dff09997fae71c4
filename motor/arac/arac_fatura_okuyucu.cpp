// The invoice window's reader and the ignore list from the command line.
#include <fstream>
#include <iostream>
#include <sstream>

#include "arac.hpp"
#include "fatura_okuyucu.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/xml.hpp"
#include "reconciler.hpp"
#include "yok_say.hpp"

namespace {

using namespace motor;
using nlohmann::json;

// Commands that show an invoice file in several forms, find one by its number, and keep and apply
// the ignore list. Each handler checks its argument count first, then loads, then prints, and
// turns a failed load into an error text. The last command has the longest path: sonuc_oku
// rebuilds a reconciliation result from JSON with the help of three small field readers, and the
// result is printed again with the ignore list applied.
const arac::AracKaydi kGorunum{"fatura-gorunumu", "DOSYA", [](const arac::Argumanlar& a) {
                                 if (a.size() != 1) return arac::kullanim_hatasi("fatura-gorunumu");
                                 std::cout << json_guzel_yaz(fatura_oku(a[0])) << '\n';
                                 return 0;
                               }};

// The template goes out byte for byte: it is the sender's content, never run here.
const arac::AracKaydi kSablon{"sablon", "DOSYA", [](const arac::Argumanlar& a) {
                                if (a.size() != 1) return arac::kullanim_hatasi("sablon");
                                Sonuc<XmlBelge> b = XmlBelge::dosyadan(a[0]);
                                if (!b) return arac::hata("XML okunamadı: " + b.hata());
                                auto s = gomulu_sablon(*b);
                                if (!s) return arac::hata("Faturada gömülü XSLT şablonu yok.");
                                // Writing with an explicit length keeps zero bytes inside the
                                // template, and no line feed is added after it.
                                std::cout.write(s->data(), static_cast<std::streamsize>(s->size()));
                                return 0;
                              }};

const arac::AracKaydi kXml{"xml-goster", "DOSYA", [](const arac::Argumanlar& a) {
                             if (a.size() != 1) return arac::kullanim_hatasi("xml-goster");
                             Sonuc<XmlBelge> b = XmlBelge::dosyadan(a[0]);
                             if (!b) return arac::hata("XML okunamadı: " + b.hata());
                             std::string cikti;
                             xml_goster(cikti, b->kok(), 0);
                             std::cout << cikti;
                             return 0;
                           }};

const arac::AracKaydi kBul{"fatura-bul", "NO KLASOR...", [](const arac::Argumanlar& a) {
                             if (a.size() < 2) return arac::kullanim_hatasi("fatura-bul");
                             // The first argument is the number and the rest are folders; the size
                             // test above guarantees at least one folder.
                             std::vector<std::string> klasorler(a.begin() + 1, a.end());
                             std::string yol = fatura_dosyasi_bul(klasorler, a[0]);
                             if (yol.empty()) return arac::hata("Bu numaralı fatura dosyası bulunamadı: " + a[0]);
                             std::cout << yol << '\n';
                             return 0;
                           }};

const arac::AracKaydi kEkle{
    "yok-say-ekle", "LISTE.json DONEM NO NEDEN [DURUM]", [](const arac::Argumanlar& a) {
      if (a.size() != 4 && a.size() != 5) return arac::kullanim_hatasi("yok-say-ekle");
      YokSayListesi liste = yok_say_yukle(a[0]);
      // One new entry must not replace a list that only could not be read.
      if (!liste.uyari.empty()) return arac::hata(liste.uyari);
      // A missing DURUM is passed on as an empty text, the same as one given empty on the command
      // line.
      Durum d = kayit_ekle(liste, a[1], a[2], a[3], a.size() == 5 ? a[4] : std::string());
      if (!d) return arac::hata(d.hata());
      std::cout << yok_say_metni(liste) << '\n';
      return 0;
    }};

// --- The reconciliation result as the reconciliation view writes it ----------

Sonuc<Ondalik> tutar_al(const json& o, const char* ad) {
  // Only a missing field counts as zero, rounded to two places. A field that is there must be a
  // text: null or 12.5 is an error that names the field, so no amount passes through a double.
  auto it = o.find(ad);
  if (it == o.end()) return Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  if (!it->is_string()) return hata(std::string(ad) + ": tutar metin olarak yazılmalı");
  Sonuc<Ondalik> d = Ondalik::oku(it->get<std::string>());
  if (!d) return hata(std::string(ad) + ": " + d.hata());
  return d;
}

// Lenient, unlike tutar_al: a missing field and one of another type both give an empty text, so
// the caller cannot tell them apart.
std::string metin_al(const json& o, const char* ad) {
  auto it = o.find(ad);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The parser stores whole numbers without a minus sign as unsigned, so 12 is read as 12, while -1,
// 3.0 and "12" all give 0.
uint64_t adet_al(const json& o, const char* ad) {
  auto it = o.find(ad);
  return it != o.end() && it->is_number_unsigned() ? it->get<uint64_t>() : 0;
}

// Stops at the first error and returns no partial result. Amounts, row shapes and status codes can
// fail; other texts and the counts fall back to empty or 0.
Sonuc<MutabakatSonucu> sonuc_oku(const json& j) {
  if (!j.is_object()) return hata("Mutabakat sonucu bir JSON nesnesi olmalı.");
  MutabakatSonucu s;
  s.yil = metin_al(j, "yil");
  s.ay = metin_al(j, "ay");
  s.toplam_xml_adet = adet_al(j, "toplam_xml_adet");
  s.toplam_defter_adet = adet_al(j, "toplam_defter_adet");
  // Each pair ties a JSON field name to the member it fills, so a new amount needs just one more
  // pair. The first element spells out std::pair because the list takes its element type from it.
  for (auto [ad, hedef] : {std::pair{"toplam_xml_kdv", &s.toplam_xml_kdv}, {"toplam_defter_borc", &s.toplam_defter_borc}}) {
    Sonuc<Ondalik> d = tutar_al(j, ad);
    if (!d) return d.hata_al();
    *hedef = *d;
  }
  // A missing list, or one that is not an array, yields a result without rows. Inside an array,
  // however, a single element that is not an object fails the whole read.
  auto satirlar = j.find("satirlar");
  if (satirlar != j.end() && satirlar->is_array()) {
    for (const json& o : *satirlar) {
      if (!o.is_object()) return hata("Mutabakat satırı bir JSON nesnesi olmalı.");
      MutabakatSatiri r;
      r.fatura_no = metin_al(o, "fatura_no");
      r.fatura_tarihi = metin_al(o, "fatura_tarihi");
      r.cari_unvan = metin_al(o, "cari_unvan");
      r.cari_vkn = metin_al(o, "cari_vkn");
      // The status is the one text field of a row that is checked, since it must map to an enum
      // value. The label below is taken from the JSON as it stands and is not derived from this
      // code.
      const std::optional<MutabakatDurumu> durum = durum_kodu_oku(metin_al(o, "durum"));
      if (!durum)
        return hata("Mutabakat satırının durumu DEFTERDE_YOK, TUTAR_FARKI, XML_YOK ya da TAM_ESLESTI olmalı.");
      r.durum = *durum;
      r.durum_etiketi = metin_al(o, "durum_etiketi");
      r.aciklama = metin_al(o, "aciklama");
      r.yevmiye_no = metin_al(o, "yevmiye_no");
      r.hesap_kodu = metin_al(o, "hesap_kodu");
      r.dosya_yolu = metin_al(o, "dosya_yolu");
      // The same name-to-member pairs as for the totals, here pointing into the current row; they
      // are used up before the row is moved into the list.
      for (auto [ad, hedef] : {std::pair{"xml_matrah", &r.xml_matrah}, {"xml_kdv", &r.xml_kdv},
                               {"defter_kdv", &r.defter_kdv}, {"fark", &r.fark}}) {
        Sonuc<Ondalik> d = tutar_al(o, ad);
        if (!d) return d.hata_al();
        *hedef = *d;
      }
      s.satirlar.push_back(std::move(r));
    }
  }
  return s;
}

const arac::AracKaydi kUygula{
    "yok-say-uygula", "LISTE.json SONUC.json", [](const arac::Argumanlar& a) {
      if (a.size() != 2) return arac::kullanim_hatasi("yok-say-uygula");
      YokSayListesi liste = yok_say_yukle(a[0]);
      auto j = json_dosyasi_oku(a[1]);
      // Both failures put the file name first, so the user can tell the result file from the
      // ignore list.
      if (!j) return arac::hata(a[1] + ": JSON olarak okunamadı.");
      Sonuc<MutabakatSonucu> s = sonuc_oku(*j);
      if (!s) return arac::hata(a[1] + ": " + s.hata());
      std::cout << json_guzel_yaz(yok_sayilmis_mutabakat_json(*s, liste)) << '\n';
      return 0;
    }};

}  // namespace
