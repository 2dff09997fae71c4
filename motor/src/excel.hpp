#pragma once
// The .xlsx files of a refund run: the incurred-VAT list of the purchase
// invoices and the ledger-191 reconciliation report. Each is built in memory
// and written in one save; an existing file of the same name is replaced only
// by a complete new one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/sonuc.hpp"
#include "reconciler.hpp"
#include "ubl.hpp"

namespace motor {

// One cell of the incurred-VAT list: text, whole number or fractional number.
using ListeHucresi = std::variant<std::string, int64_t, double>;

// The width a value needs on screen, in characters: a text's characters; a
// number's shortest decimal form ("1234.0", "1.5e-05"); 0 for zero.
std::size_t gorunen_uzunluk(const ListeHucresi& deger);

// The rows of the list: invoices with incurred VAT above zero, in input order,
// each as the eleven cells A..K.
std::vector<std::vector<ListeHucresi>> yuklenilen_kdv_satirlari(const std::vector<Fatura>& faturalar);

// Sheet "Yuklenilen_KDV": a header row and one row per invoice whose
// `yuklenilen_kdv` is above zero. Failures are Turkish and name the file.
Durum yuklenilen_kdv_listesi_yaz(const std::vector<Fatura>& faturalar, const std::filesystem::path& yol);

// Sheets "Mutabakat Özeti" (status, totals, the four categories) and
// "Detaylı Karşılaştırma" (one row per reconciliation row, coloured by status).
Durum mutabakat_raporu_yaz(const MutabakatSonucu& sonuc, const std::filesystem::path& yol);

}  // namespace motor
