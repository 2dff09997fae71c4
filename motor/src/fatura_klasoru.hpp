#pragma once
// A company's invoice folder for one period: read every XML file, set aside
// what the portal statuses invalidate, drop repeated copies; and the JSON
// views of the results for the screens.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fatura_durum.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"

namespace motor {

// A period as the screens send it: "2025" and "3" or "03".
struct FaturaDonemi {
  std::string yil;
  std::string ay;
};

struct FaturaTaramasi {
  std::vector<Fatura> faturalar;    // valid invoices of the period, sorted
  std::vector<OkunanFatura> haric;  // left-out files of the period and valid invoices of others
  std::vector<std::string> uyarilar;
};

struct DurumAyrimi {
  std::vector<Fatura> faturalar;  // kept
  std::vector<Fatura> iptal;      // set aside by a "RED" or "IPTAL" status
};

// "2025-03" for 2025 and 3.
std::string donem_metni(const FaturaDonemi& donem);

// The names of the XML files directly inside `klasor` (extension "xml" in
// any case), in path order. Entries that cannot be read are skipped.
Sonuc<std::vector<std::string>> xml_dosyalari(const std::filesystem::path& klasor);

// A missing folder gives an empty result with the warning "Klasör bulunamadı: ...".
// Fails when the folder cannot be listed, or with "{file}: {error}" on a
// malformed amount in any file (then nothing is returned).
Sonuc<FaturaTaramasi> fatura_klasoru_oku(const std::filesystem::path& klasor, bool satis_mi,
                                         const std::string& firma_vkn,
                                         const std::vector<std::string>& red_kelimeleri,
                                         const std::optional<FaturaDonemi>& donem);

// Several folders read at once, the workers sharing their files; each answer
// is what fatura_klasoru_oku gives for its folder, in the order asked.
// `yan_is`, when given, is a long piece of other work (the journal of the
// same period) that one worker takes before any file, so that it runs while
// the others parse; it must not throw. With one worker it simply runs first.
struct FaturaKlasoru {
  std::filesystem::path klasor;
  bool satis_mi = false;
};
std::vector<Sonuc<FaturaTaramasi>> fatura_klasorlerini_oku(std::span<const FaturaKlasoru> klasorler,
                                                          const std::string& firma_vkn,
                                                          const std::vector<std::string>& red_kelimeleri,
                                                          const std::optional<FaturaDonemi>& donem,
                                                          const std::function<void()>& yan_is = {});

// A folder's files read once and kept, each file's outcome by its place in
// path order, for callers that take several periods from one reading (the
// months of a year, then the year itself).
struct FaturaKlasoruOkumasi {
  std::filesystem::path klasor;
  // The answer for every period when the folder gave one before any file:
  // not found (with its warning) or not listable.
  std::optional<Sonuc<FaturaTaramasi>> cevap;
  std::vector<std::string> dosyalar;  // names, path order
  std::vector<Fatura> kayitlar;       // the invoices, in the order they were read
  std::vector<std::size_t> yerler;    // file i's invoice is kayitlar[yerler[i]]
  // A left-out file or the failure of one, by file; null for an invoice and
  // for the files after the first failure, which are not read.
  std::vector<std::unique_ptr<Sonuc<HaricFatura>>> digerleri;
  // Each file's subtotals (ubl_fatura_vergileriyle_oku), when asked for.
  std::vector<std::vector<FaturaVergisi>> vergiler;
};

// Reads the folders as fatura_klasorlerini_oku does, with its side jobs taken
// first, and keeps every outcome; `vergileriyle` keeps each file's subtotals too.
std::vector<FaturaKlasoruOkumasi> fatura_klasorlerini_tara(std::span<const FaturaKlasoru> klasorler,
                                                           const std::string& firma_vkn,
                                                           const std::vector<std::string>& red_kelimeleri,
                                                           std::span<const std::function<void()>> yan_isler,
                                                           bool vergileriyle);

// What fatura_klasoru_oku gives for `donem`, from a folder read once: the
// reading is copied from and stays as it was, and `haric` leaves out the
// valid invoices of other periods (a year's months would each copy the
// other eleven); the period's left-out files are there.
Sonuc<FaturaTaramasi> donem_taramasi(const FaturaKlasoruOkumasi& okuma, const std::optional<FaturaDonemi>& donem);
// Exactly what fatura_klasoru_oku gives, taking the reading's records.
Sonuc<FaturaTaramasi> donem_taramasi(FaturaKlasoruOkumasi&& okuma, const std::optional<FaturaDonemi>& donem);

// Stable sort by tarih_iso, then fatura_no, byte by byte.
void faturalari_sirala(std::vector<Fatura>& faturalar);

DurumAyrimi portal_durumlarini_uygula(std::vector<Fatura> faturalar,
                                      const FaturaDurumlari* durumlar);

// Drops repeated copies of one invoice and adds a "[GEK11 - MÜKERRER] ...
// atlandı." warning for each, in list order. Purchases: equal (karsi_vkn,
// seri, sira_no), the first in the list kept. Sales: equal ETTN (any case) or
// equal fatura_no, the first by dosya_yolu kept, the warning naming both files.
std::vector<Fatura> mukerrer_faturalari_ayikla(std::vector<Fatura> faturalar,
                                               std::vector<std::string>& uyarilar);
// The same rule per invoice: the index of the kept invoice it repeats, none
// for a kept one.
std::vector<std::optional<std::size_t>> mukerrer_asillari(const std::vector<Fatura>& faturalar);
// The same rule as marks: true for each copy that the removal above drops.
std::vector<bool> mukerrer_isaretleri(const std::vector<Fatura>& faturalar);
std::string mukerrer_uyarisi(const Fatura& kopya, const Fatura& asil);

nlohmann::json fatura_json(const Fatura& fatura);
nlohmann::json tarama_ogesi_json(const OkunanFatura& oge);

}  // namespace motor
