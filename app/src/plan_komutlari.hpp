#pragma once
// The year's refund plan and refund request table for the interface: twelve
// refund runs for the monthly amounts and their grouping, and the table with
// its claim lists and workbook in the company's output folder.
#include <nlohmann/json.hpp>

#include "iade_komutlari.hpp"
#include "platform/sonuc.hpp"
#include "uygulama.hpp"

namespace orvanta {

inline constexpr const char* kPlanKlasorOneki = "iade_plan_";

// The command bodies (registered as iade_plani and iade_talep_tablosu_komutu).
//
// The plan needs no output folder: the runs write into a private working
// folder that goes on every path. {gruplar, iadeler (always twelve, "01" to
// "12"; "0.00" for a month whose run failed, with one "ilerleme" line), metin, yil}.
motor::Sonuc<nlohmann::json> iade_plani(Uygulama& u, YilIstegi istek);

// The table writes below the company's output folder, which must be chosen;
// one run per company and year at a time. Its own and the check's lines go
// out as "ilerleme" events. The engine's table as JSON, `dosyalar` as output
// file entries with the workbook first.
motor::Sonuc<nlohmann::json> iade_talep_tablosu_komutu(Uygulama& u, YilIstegi istek);

}  // namespace orvanta
