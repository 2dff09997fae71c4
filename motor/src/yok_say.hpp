#pragma once
// Per-company ignore list (`yok_sayilanlar.json`): reconciliation rows the user
// knows to be harmless (a private expense, a document that will not be booked)
// stay in the result, marked, and leave the counts and sums of their group.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sonuc.hpp"
#include "reconciler.hpp"

namespace motor {

struct YokSayKaydi {
  std::string anahtar;    // "YYYY-MM|" + invoice-number key
  std::string donem;      // "YYYY-MM"
  std::string fatura_no;  // as given, not normalised
  std::string neden;      // "(neden belirtilmedi)" when none was given
  std::string durum;      // the row's status label; only stored and listed
  std::string tarih;      // "%d.%m.%Y %H:%M", local time of the last addition
};

struct YokSayListesi {
  std::filesystem::path yol;
  std::vector<std::string> sira;                // keys in order of first addition: the file's order
  std::map<std::string, YokSayKaydi> kayitlar;  // by key, byte order: the listing's order
  // Set when the file is there but neither it nor its ".bak" reads: the
  // list then ignores nothing, and whoever shows a reconciliation with it
  // passes this warning on ("[YOK SAYILANLAR OKUNAMADI] ...").
  std::string uyari;
};

inline constexpr const char* kYokSayDosyasi = "yok_sayilanlar.json";

// Never fails: a missing or broken file (and no usable ".bak") gives an
// empty list bound to `yol`; a broken one also sets `uyari`. Erring on the
// side of showing more rows is safe: refund figures never use the list.
YokSayListesi yok_say_yukle(const std::filesystem::path& yol);

// The period as year-month with a two-digit month ("2025-3" -> "2025-03"), the
// form the reconciliation looks entries up by; "Dönem geçersiz." otherwise.
Sonuc<std::string> yok_say_donemi(std::string_view donem);

// Adds or replaces the entry of (period, number) and saves. A bad period
// changes nothing; a failed save keeps the change in memory and is returned.
Durum kayit_ekle(YokSayListesi& liste, std::string_view donem, std::string_view fatura_no, std::string_view neden,
                 std::string_view durum);
// Removes the entry and saves; nothing is written when there was none.
Durum kayit_kaldir(YokSayListesi& liste, std::string_view donem, std::string_view fatura_no);
// Atomic write ("gecici", flush, ".bak", rename). The company's folder is not
// created: a list of a company that is gone must not bring it back.
Durum yok_say_kaydet(const YokSayListesi& liste);
// The file text exactly as written.
std::string yok_say_metni(const YokSayListesi& liste);

nlohmann::json yok_say_kaydi_json(const YokSayKaydi& kayit);

std::vector<const MutabakatSatiri*> durumdaki_satirlar(const std::vector<MutabakatSatiri>& satirlar,
                                                       MutabakatDurumu durum);

// Marks the listed rows (never a "TAM_ESLESTI" one) and recounts the four
// groups over the rows left; the totals and the row order stay.
void yok_say_uygula(MutabakatSonucu& sonuc, const std::map<std::string, YokSayKaydi>& kayitlar);

// The reconciliation view with the list applied: `mutabakat_json` of the
// marked result and, when the list could not be read, its warning as the one
// entry of "uyarilar".
nlohmann::json yok_sayilmis_mutabakat_json(MutabakatSonucu& sonuc, const YokSayListesi& liste);

}  // namespace motor
