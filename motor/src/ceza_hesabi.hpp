#pragma once
// Late payment and penalties of the withholding return (KDV-2): working days
// and due dates, the day-by-day late-payment surcharge, the special
// irregularity penalty of VUK 355, and the scenarios of a return filed late
// or never. Pure functions on values; the rates, holidays and base amounts
// are the dated tables of `mevzuat`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ondalik.hpp"
#include "platform/takvim.hpp"

namespace motor {

// One item of a penalty scenario.
struct CezaKalemi {
  std::string ad;
  Ondalik tutar;
  std::string aciklama;
};

// An itemised estimate of what a period's late or missing return costs.
struct CezaSenaryosu {
  std::string donem;
  std::string senaryo;  // "VERILMEDI" or "GEC_VERILDI"
  std::vector<CezaKalemi> kalemler;
  std::vector<std::string> notlar;
  Ondalik vergi;
  Ondalik toplam = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);  // the items' sum
  Tarih vade;
  Tarih tarih;  // the calculation date (never filed) or the filing date
};

// Appends the item and adds its amount to `toplam`.
void ceza_kalemi_ekle(CezaSenaryosu& senaryo, std::string ad, Ondalik tutar, std::string aciklama);

// The scenario as the check command shows it: `senaryo`, `vergi`, `vade`
// (year-month-day), `toplam`, `kalemler` (`ad`, `tutar`, `aciklama`) and
// `notlar`; amounts as plain decimal texts.
nlohmann::json ceza_senaryosu_json(const CezaSenaryosu& senaryo);

// ---- Working days and due dates -------------------------------------------

// The date itself when it is a working day, else the first one after it:
// Saturdays, Sundays and the fixed public holidays are not.
Tarih sonraki_is_gunu(const Tarih& tarih);

struct DonemParcalari {
  int32_t yil = 0;
  uint32_t ay = 1;
};
// "2025-03" -> (2025, 3). The first four characters as a signed number (0
// when they are none), the sixth and seventh as an unsigned one (1 when they
// are none); the hyphen is not looked at. Never fails.
DonemParcalari donem_ayristir(std::string_view donem);

// The working day on or after day `gun` of the month after the period. A
// month outside 1 to 12 is taken as the nearest of them, so a malformed
// period still gives a date.
Tarih izleyen_ay_vadesi(std::string_view donem, unsigned gun);
// Due date of a KDV-2: the 26th of the next month, moved to a working day.
Tarih kdv2_vadesi(std::string_view donem);
// Due date of a KDV-1: the 28th of the next month, moved to a working day.
Tarih kdv1_vadesi(std::string_view donem);

// ---- Late-payment surcharge -------------------------------------------------

struct ZamSonucu {
  Ondalik tutar;                   // exactly two places
  std::vector<std::string> notlar;  // "%4.5 aylık oranla 30 gün", ..., then the warning
};

// Surcharge on `tutar` for every day after `baslangic` up to and including
// `bitis`, each day at a thirtieth of its monthly rate. The days are counted
// per rate and the total is divided once, then rounded half away from zero,
// so an exact half cent is never lost to a cut repeating quotient. Zero or
// negative amounts and empty or reversed ranges give 0.00 without notes.
ZamSonucu gunluk_zam_hesapla(const Ondalik& tutar, const Tarih& baslangic, const Tarih& bitis);

// ---- Penalties ----------------------------------------------------------------

struct UsulsuzlukCezasi {
  Ondalik tutar;
  std::string aciklama;
};

// VUK 355 for a return due on `vade` and filed on `verilis` (never filed when
// absent). `sinif` is the taxpayer class as the company record holds it,
// signed: below 2 counts as class 1, above 3 as class 3.
UsulsuzlukCezasi ozel_usulsuzluk_cezasi(const Tarih& vade, const std::optional<Tarih>& verilis, int64_t sinif);

// A KDV-2 never filed: scenario A (filed now of one's own accord) and B (the
// administration assesses it), in that order.
std::vector<CezaSenaryosu> kdv2_verilmedi_senaryolari(std::string_view donem, const Ondalik& vergi,
                                                      const Tarih& hesap_tarihi, int64_t sinif);
// Tax left out of a KDV-2 filed in time on `verilis`: the same two scenarios,
// but the VUK 355 item is that of a return filed on `verilis` (0.00 when on
// time), since a short return filed in time is corrected or assessed, not
// punished as a return not filed.
std::vector<CezaSenaryosu> kdv2_eksik_beyan_senaryolari(std::string_view donem, const Ondalik& vergi,
                                                        const Tarih& hesap_tarihi, const Tarih& verilis,
                                                        int64_t sinif);
// A KDV-2 filed on `verilis`; none when that is on or before its due date.
std::optional<CezaSenaryosu> gec_verilen_beyan_senaryosu(std::string_view donem, const Ondalik& vergi,
                                                         const Tarih& verilis, int64_t sinif);

}  // namespace motor
