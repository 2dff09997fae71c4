#pragma once
// The counter-examination of one company's month for the interface: one
// month's refund figures (no files) for its deductible-VAT list, the plan on
// that list with the company's settings, and the plan as JSON.
#include <nlohmann/json.hpp>

#include "iade_komutlari.hpp"
#include "karsit_inceleme.hpp"
#include "platform/sonuc.hpp"
#include "uygulama.hpp"

namespace orvanta {

// Keys in byte order: the six amounts as decimal texts with the plan's scale,
// `ucte_bir_aktif`, `notlar`, `ozet` (count and total of each of the four
// groups) and `firmalar` with `sinif_aciklama`, `yapilacak` and `belgeler`.
nlohmann::json kit_sonucu_json(const motor::KarsitIncelemeSonucu& sonuc);

// "ZORUNLU — belge hadi aşıldı" and the other class descriptions; empty for
// a class it does not know.
const char* sinif_aciklamasi(std::string_view sinif);

// The command body (registered as kit_hesapla_komutu). Sends no progress.
// Refused when the purchases folder is missing or not set, and when the
// offset amount does not read; the answer adds `eksik_klasorler`, the
// ledger and KDV-2 folders that are missing or not set.
motor::Sonuc<nlohmann::json> kit_hesapla_komutu(Uygulama& u, DonemIstegi istek, bool muaf_yuzdeye_dahil);

}  // namespace orvanta
