// motor_arac defter-191 / defter-ara: the e-ledger readers on a folder.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "defter_arama.hpp"
#include "edefter.hpp"
#include "platform/metin.hpp"

namespace {

using nlohmann::json;

// Text of a value dumped with indent 2, to stand `girinti` blanks deeper.
std::string girintili(const std::string& metin, size_t girinti) {
  // Blanks are added after each line break but not before the first line, which the caller has
  // already placed. Line breaks inside JSON strings are escaped by `dump`, so only layout breaks
  // are met and no value changes.
  std::string r;
  r.reserve(metin.size());
  for (char c : metin) {
    r += c;
    if (c == '\n') r.append(girinti, ' ');
  }
  return r;
}

int defter_191(const arac::Argumanlar& a) {
  if (a.size() != 3 && a.size() != 4) return arac::kullanim_hatasi("defter-191");
  auto okuma = motor::defter_191_oku(a[0], a[1], a[2], a.size() == 4 ? a[3] : std::string());
  if (!okuma) return arac::hata(okuma.hata());
  json dosyalar = json::array();
  // The dumps in this function use the default error handler, which throws on invalid UTF-8. File
  // names can hold such bytes, so they are repaired before they enter the JSON.
  for (const auto& d : okuma->dosyalar) dosyalar.push_back(motor::utf8_onar(d));
  // The same text as one object dumped with indent 2, written line by line:
  // a tree of every line would cost many times the journals.
  std::cout << "{\n  \"alacak_toplami\": " << json(okuma->alacak_toplami.metin()).dump()
            << ",\n  \"borc_toplami\": " << json(okuma->borc_toplami.metin()).dump()
            << ",\n  \"dosyalar\": " << girintili(dosyalar.dump(2), 2) << ",\n  \"satirlar\": [";
  bool ilk = true;
  // Each row's tree is built, printed and dropped before the next one, so just one is held at a
  // time.
  for (const auto& s : okuma->satirlar) {
    json satir{{"yevmiye_no", s.yevmiye_no},         {"yevmiye_tarih", s.yevmiye_tarih},
               {"madde_aciklama", s.madde_aciklama}, {"satir_no", s.satir_no},
               {"hesap_kodu", s.hesap_kodu},         {"hesap_adi", s.hesap_adi},
               {"borc_alacak", s.borc_alacak},       {"belge_tipi", s.belge_tipi},
               {"belge_no", s.belge_no},             {"belge_anahtari", s.belge_anahtari},
               {"belge_tarihi", s.belge_tarihi},     {"satir_aciklama", s.satir_aciklama},
               {"dosya_adi", motor::utf8_onar(s.dosya_adi)}, {"tutar", s.tutar.metin()}};
    // The separator comes before a row, which leaves no comma after the last one. Rows stand four
    // blanks deep: the separator supplies them for the first line and `girintili` for the others.
    std::cout << (ilk ? "\n    " : ",\n    ") << girintili(satir.dump(2), 4);
    ilk = false;
  }
  // Without rows the bracket closes at once as `[]`, just as `dump` writes an empty array;
  // otherwise it goes on a line of its own.
  std::cout << (ilk ? "]" : "\n  ]") << ",\n  \"uyarilar\": " << girintili(json(okuma->uyarilar).dump(2), 2)
            << "\n}\n";
  return 0;
}

int defter_ara(const arac::Argumanlar& a) {
  if (a.size() != 2 && a.size() != 3) return arac::kullanim_hatasi("defter-ara");
  std::optional<std::chrono::year_month_day> tarih;
  if (a.size() == 3) {
    // The date is optional, but one that is given and cannot be read is an error, so the search
    // never runs as if no date had been asked for.
    tarih = motor::arama_tarihi_oku(a[2]);
    if (!tarih) return arac::hata("Geçersiz tarih: " + a[2] + " (YYYY-AA-GG bekleniyor)");
  }
  std::cout << motor::defter_arama_json(motor::yevmiye_ara(a[0], a[1], tarih)).dump(2) << '\n';
  return 0;
}

const arac::AracKaydi k191{"defter-191", "KLASÖR YYYY AA [VKN]", defter_191};
const arac::AracKaydi kAra{"defter-ara", "KLASÖR FATURA_NO [YYYY-AA-GG]", defter_ara};

}  // namespace
