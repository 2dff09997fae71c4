#pragma once
// The year's refund plan and refund request table for the interface: twelve
// refund runs for the monthly amounts and their grouping, and the table with
// its claim lists and workbook in the company's output folder.
#include <nlohmann/json.hpp>

#include "iade_komutlari.hpp"
#include "platform/sonuc.hpp"
#include "uygulama.hpp"

namespace orvanta {

// The command bodies (registered as iade_plani and iade_talep_tablosu_komutu).
//
// The plan needs no output folder and writes nothing: only each month's
// figures are computed. It is refused, before any month, when the sales
// folder is missing or not set and when the offset amount does not read.
// {gruplar, iadeler (always twelve, "01" to "12", each with its `tutar`,
// "0.00" for a month whose run failed, and its minimum claim `asgari`),
// metin, yil}; one "ilerleme" line per month, done or failed.
motor::Sonuc<nlohmann::json> iade_plani(Uygulama& u, YilIstegi istek);

// The table writes below the company's output folder, which must be chosen;
// one run per company and year at a time. Its own and the check's lines go
// out as "ilerleme" events. The engine's table as JSON, each row with its
// month's minimum claim `asgari`, `dosyalar` as output file entries with the
// workbook first, and `eksik_klasorler`, the input folders missing or not set.
motor::Sonuc<nlohmann::json> iade_talep_tablosu_komutu(Uygulama& u, YilIstegi istek);

}  // namespace orvanta
