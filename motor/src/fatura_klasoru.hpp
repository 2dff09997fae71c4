#pragma once
// A company's invoice folder for one period: read every XML file, set aside
// what the portal statuses invalidate, drop repeated copies; and the JSON
// views of the results for the screens.
#include <filesystem>
#include <functional>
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

// Stable sort by tarih_iso, then fatura_no, byte by byte.
void faturalari_sirala(std::vector<Fatura>& faturalar);

DurumAyrimi portal_durumlarini_uygula(std::vector<Fatura> faturalar,
                                      const FaturaDurumlari* durumlar);

// Keeps the first of invoices with equal (karsi_vkn, seri, sira_no) and adds a
// "[GEK11 - MÜKERRER] ... atlandı." warning for each dropped copy.
std::vector<Fatura> mukerrer_faturalari_ayikla(std::vector<Fatura> faturalar,
                                               std::vector<std::string>& uyarilar);
// The same rule as marks: true for each copy that the removal above drops.
std::vector<bool> mukerrer_isaretleri(const std::vector<Fatura>& faturalar);
std::string mukerrer_uyarisi(const Fatura& fatura);

nlohmann::json fatura_json(const Fatura& fatura);
nlohmann::json tarama_ogesi_json(const OkunanFatura& oge);

}  // namespace motor
