// Subcommands for the refund procedure and the annual refund plan.
#include <iostream>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "iade_plani.hpp"
#include "iade_usulu.hpp"
#include "mevzuat.hpp"
#include "utils.hpp"

namespace {

using arac::Argumanlar;
using json = nlohmann::json;

// Amounts are read from texts (or whole numbers) so that no floating point
// touches them: 1234.50 in JSON would already be a double.
motor::Sonuc<motor::Ondalik> tutar_degeri(const json& j) {
  // A whole number is parsed from its own JSON text: 1500 becomes "1500" and then a decimal.
  // 1234.50 is neither an integer nor a string and is refused on the next line.
  if (j.is_number_integer()) return motor::Ondalik::oku(j.dump());
  if (!j.is_string()) return motor::hata("Tutar metin olarak yazılmalı: " + j.dump());
  auto d = motor::tl_tutar_oku(j.get<std::string>());
  if (!d.ok()) return d.hata_al();
  // The reader has two levels: the outer result fails on a malformed text, the inner optional is
  // empty for a blank one. Both are ruled out before the double dereference below.
  if (!*d) return motor::hata("Tutar boş");
  return **d;
}

// CODES.json: [{"kod": "601", "tutar": "100.00"}, ...] or {"601": "100.00", ...}.
motor::Sonuc<std::vector<motor::KodTevkifati>> kodlari_oku(const json& j) {
  std::vector<motor::KodTevkifati> kodlar;
  // Both JSON shapes go through this one lambda, so the code and amount checks are the same for
  // either. It appends to the outer vector and reports the first fault.
  auto ekle = [&](const json& kod, const json& tutar) -> motor::Durum {
    if (!kod.is_string()) return motor::hata("Kod metin olmalı: " + kod.dump());
    auto t = tutar_degeri(tutar);
    if (!t.ok()) return t.hata_al();
    kodlar.push_back({kod.get<std::string>(), *t});
    return {};
  };
  // An nlohmann::json object iterates in key order, so {"602": ..., "601": ...} gives 601 first.
  // The array form keeps the order of the file and may name the same code more than once.
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (auto d = ekle(json(it.key()), it.value()); !d.ok()) return d.hata_al();
  } else if (j.is_array()) {
    for (const auto& o : j) {
      if (!o.is_object() || !o.contains("kod") || !o.contains("tutar"))
        return motor::hata("Her öğe \"kod\" ve \"tutar\" içermeli");
      if (auto d = ekle(o["kod"], o["tutar"]); !d.ok()) return d.hata_al();
    }
  } else {
    return motor::hata("Kod listesi bir dizi ya da nesne olmalı");
  }
  return kodlar;
}

// The first four arguments are fixed by position and options start at index 4. An unknown word, or
// --mahsup without an amount after it, ends in the usage error.
int usul(const Argumanlar& a) {
  if (a.size() < 4) return arac::kullanim_hatasi("usul");
  auto donem_sonu = motor::donem_sonu_normallestir(a[0]);
  if (!donem_sonu.ok()) return arac::hata(donem_sonu.hata());
  auto j = arac::json_dosyadan(a[1]);
  if (!j.ok()) return arac::hata(j.hata());
  auto kodlar = kodlari_oku(*j);
  if (!kodlar.ok()) return arac::hata(kodlar.hata());
  auto toplam = motor::tl_tutar_oku(a[2]);
  if (!toplam.ok()) return arac::hata(toplam.hata());
  // The total is required, so a blank text is an error here; this is what makes the double
  // dereference in the call below valid.
  if (!*toplam) return arac::hata("Toplam iade tutarı boş");
  bool tam_tasdik = false;
  std::optional<motor::Ondalik> mahsup;
  for (std::size_t i = 4; i < a.size(); ++i) {
    if (a[i] == "--tam-tasdik") {
      tam_tasdik = true;
    } else if (a[i] == "--mahsup" && i + 1 < a.size()) {
      auto m = motor::tl_tutar_oku(a[++i]);
      if (!m.ok()) return arac::hata(m.hata());
      // The parsed value is itself optional, so a blank amount leaves mahsup empty, just as if the
      // option had not been given. When the option is repeated, the last one counts.
      mahsup = *m;
    } else {
      return arac::kullanim_hatasi("usul");
    }
  }
  for (const auto& satir :
       motor::iade_usulu_metni(*donem_sonu, *kodlar, **toplam, a[3], tam_tasdik, mahsup))
    std::cout << satir << '\n';
  return 0;
}

// AMOUNTS.json: {"01": "1500.00", "3": "250,00", ...} or an array of up to
// twelve amounts for January onwards.
motor::Sonuc<motor::AylikIade> aylari_oku(const json& j) {
  motor::AylikIade aylik;
  auto ekle = [&](const std::string& ay, const json& tutar) -> motor::Durum {
    auto anahtar = motor::ay_normallestir(ay);
    if (!anahtar.ok()) return motor::hata("Geçersiz ay: " + ay);
    auto t = tutar_degeri(tutar);
    if (!t.ok()) return t.hata_al();
    // The check works on the normalised month, so two spellings of one month in an object collide
    // here. emplace does not overwrite, and the failed insert becomes an error instead of one
    // amount being lost.
    if (!aylik.emplace(*anahtar, *t).second) return motor::hata("Ay iki kez verilmiş: " + *anahtar);
    return {};
  };
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (auto d = ekle(it.key(), it.value()); !d.ok()) return d.hata_al();
  } else if (j.is_array()) {
    if (j.size() > 12) return motor::hata("En çok 12 aylık tutar verilebilir");
    // Position stands for the month, shifted by one: j[0] is read as month "1" and j[11] as "12".
    // The size limit above keeps the index from running past December.
    for (std::size_t i = 0; i < j.size(); ++i)
      if (auto d = ekle(std::to_string(i + 1), j[i]); !d.ok()) return d.hata_al();
  } else {
    return motor::hata("Aylık tutarlar bir nesne ya da dizi olmalı");
  }
  return aylik;
}

int plan(const Argumanlar& a) {
  if (a.size() != 2) return arac::kullanim_hatasi("plan");
  auto yil = motor::yil_normallestir(a[0]);
  if (!yil.ok()) return arac::hata(yil.hata());
  auto j = arac::json_dosyadan(a[1]);
  if (!j.ok()) return arac::hata(j.hata());
  auto aylik = aylari_oku(*j);
  if (!aylik.ok()) return arac::hata(aylik.hata());
  // The number comes from the normalised year, not from the raw argument, and the same y goes to
  // both the grouping and the text.
  const int32_t y = std::stoi(*yil);
  const auto gruplar = motor::donemleri_grupla(*aylik, y);
  for (const auto& satir : motor::iade_plani_metni(y, *aylik, gruplar)) std::cout << satir << '\n';
  return 0;
}

// A decimal overflow is thrown, not returned in a Sonuc, so the checks inside usul cannot see it.
// The catch turns it into the same kind of error as the others.
const arac::AracKaydi usul_k{"usul", "DONEM_SONU KODLAR.json TOPLAM TUR [--tam-tasdik] [--mahsup TUTAR]",
                             [](const Argumanlar& a) {
                               try {
                                 return usul(a);
                               } catch (const motor::OndalikTasmasi& t) {
                                 return arac::hata(t.mesaj);
                               }
                             }};

// The same guard for plan, where an overflow would otherwise leave the handler as an exception.
const arac::AracKaydi plan_k{"plan", "YYYY TUTARLAR.json", [](const Argumanlar& a) {
                               try {
                                 return plan(a);
                               } catch (const motor::OndalikTasmasi& t) {
                                 return arac::hata(t.mesaj);
                               }
                             }};

}  // namespace
