#pragma once
// The check of a company's year of declarations for the interface: the check
// itself with its progress and correction chain as JSON, and its workbook
// written into the company's output folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "beyanname_kontrol.hpp"
#include "firma.hpp"
#include "iade_komutlari.hpp"
#include "platform/sonuc.hpp"
#include "platform/takvim.hpp"
#include "uygulama.hpp"

namespace orvanta {

// The year as donem_dogrula reads it ("Geçersiz yıl" otherwise), within 0 to
// 9999: the checks write a period's year in four digits and read it back from
// them, so a longer one would put every due date in another year.
motor::Sonuc<int32_t> kontrol_yili_oku(std::string_view yil);

// "%Y-%m-%d" naming a calendar day; anything else, absent included, is no
// date, which the check takes as the day of the run.
std::optional<motor::Tarih> hesap_tarihi_oku(const std::optional<std::string>& metin);

// The check's input from the company (folders as stored, the signed class
// with values below 1 taken as 1) and its statuses.
motor::KontrolGirdisi kontrol_girdisi_kur(const Firma& f, motor::FaturaDurumlari durumlar, int32_t yil,
                                          std::optional<motor::Tarih> hesap_tarihi);

// The command bodies (registered as beyanname_kontrol and beyanname_raporu_yaz).
// The check is refused when neither declaration folder is there or set; its
// answer adds `eksik_klasorler`, the input folders missing or not set.
motor::Sonuc<nlohmann::json> beyanname_kontrol(Uygulama& u, KontrolIstegi istek);
motor::Sonuc<nlohmann::json> beyanname_raporu_yaz(Uygulama& u, KontrolIstegi istek);

}  // namespace orvanta
