#pragma once
// The compact form of a listing's rows, asked for by the screens that show
// long months: each row an array of the values of the keys the caller names,
// in the caller's order, instead of an object carrying every key's name. A
// month of 50,000 invoices then travels as a fraction of its objects' size
// and is read in a fraction of the time; the values are the objects' own.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fatura_durum.hpp"
#include "reconciler.hpp"
#include "ubl.hpp"

namespace orvanta {

struct SatirAlani {
  std::string ad;
  // For a key whose value is a list of objects: those objects compacted too.
  std::optional<std::vector<std::string>> alt;
};
using SatirAlanlari = std::vector<SatirAlani>;

// `alanlar` as the interface sends it: an array whose items are key texts or
// objects of one key naming the keys of that key's list ({"defter_detaylari":
// ["yevmiye_no", "tutar"]}); nullopt for any other form.
std::optional<SatirAlanlari> satir_alanlari_oku(const nlohmann::json& alanlar);

// One row object as its array: the value of each key, null where the row has
// none. The row's values are moved out.
nlohmann::json satir_dizisi(nlohmann::json&& nesne, const SatirAlanlari& alanlar);

// Every object of `satirlar` (an array) as its array, in place.
void satirlari_sikistir(nlohmann::json& satirlar, const SatirAlanlari& alanlar);

// The same rows written straight from the records, for a month's tens of
// thousands of them: no view object is built and taken apart. Each writes
// the text `satir_dizisi` gives for the record's view (`fatura_json` with the
// listing's `portal_durum` and `mukerrer`; a row of `mutabakat_json`).
class FaturaSatiriYazici {
 public:
  // Nullopt when a key asks for more than texts (`kalemler`, or a key's list).
  static std::optional<FaturaSatiriYazici> kur(const SatirAlanlari& alanlar);
  // `durum`: the invoice's saved status, or nullptr; `mukerrer`: a copy the refund run drops.
  void yaz(std::string& hedef, const motor::Fatura& f, const motor::FaturaDurumu* durum, bool mukerrer) const;

 private:
  std::vector<int> kodlar_;
};

class MutabakatSatiriYazici {
 public:
  explicit MutabakatSatiriYazici(const SatirAlanlari& alanlar);
  void yaz(std::string& hedef, const motor::MutabakatSatiri& s) const;

 private:
  struct Alan {
    int kod;
    std::optional<std::vector<int>> alt;  // the ledger lines' keys, when asked for
  };
  std::vector<Alan> alanlar_;
};

// An object's text (keys in byte order, as every answer's objects) from
// `nesne` and members whose values are written already.
std::string nesne_metni(const nlohmann::json& nesne, std::vector<std::pair<std::string, std::string>> hazir);

}  // namespace orvanta
