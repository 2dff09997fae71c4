#pragma once
// KDV-1 and KDV-2 declarations read from the PDF print-outs of the filed
// forms: recognition of the kind, the record with its rows, the folder read
// and the choice of one declaration per tax period (the latest filing, so a
// correction replaces the declaration it corrects).
//
// The readers match fixed patterns against the page text of pdf_metin; the
// patterns use three placeholders that ifade_derle expands:
//   {NUM}    a Turkish amount ("1.234,56": "." between thousands, two decimals)
//   {BOLUM}  the bracketed communiqué section ("[KDVGUT-(I/C-2.1.3.2.1)]"),
//            whose one group is the section number
//   {AY_ALT} the twelve Turkish month names, caseless ("Mart", "MART"), the
//            dotted and dotless i taken as one letter ("HAZİRAN", "HAZIRAN")
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf_metin.hpp"
#include "platform/duzenli.hpp"
#include "platform/ondalik.hpp"

namespace motor {

// One rate row of a KDV-1 (sales without withholding, or deductible VAT on
// purchases).
struct OranSatiri {
  Ondalik matrah;
  int64_t oran = 0;  // percent
  Ondalik vergi;
};

// One row of a withholding section (either kind).
struct TevkifatSatiri {
  Ondalik matrah;
  int64_t oran = 0;            // VAT rate in percent; 0 when the digits are no number
  std::string tevkifat_orani;  // as printed, such as "5/10"
  Ondalik vergi;               // on a KDV-2 the withheld VAT
  std::string islem;           // operation name, white space collapsed
  std::string bolum;           // communiqué section number, as printed ("2.1.3.2.1")
};

// One invoice row of the KDV-1 withholding annex.
struct EkFaturaSatiri {
  std::string vkn;        // 10 or 11 digits
  std::string unvan;      // trimmed
  std::string tarih;      // day/month/year, as printed
  std::string fatura_no;  // series and number, white space removed, upper case
  std::string kod;        // 3-digit operation code
  Ondalik matrah;
  int64_t oran = 0;
  Ondalik kdv;
  std::string tevkifat_orani;
  Ondalik tevkifat;  // withheld VAT
};

// One row of the KDV-2 list of parties withheld from.
struct KesintiSatiri {
  std::string unvan;  // words joined by single blanks
  std::string vkn;    // 10 or 11 digits
  Ondalik ilk_tutar;  // the number that opens the printed row (the withheld VAT)
  Ondalik son_tutar;  // the number that closes it
};

// Year, month, day, hour, minute, second.
using OnayZamani = std::array<int64_t, 6>;

// One declaration. Absent optionals and empty lists are what the form did
// not yield; fields a kind does not fill stay fresh.
struct Beyanname {
  std::string tur;         // "KDV1" or "KDV2"
  std::string dosya_yolu;  // the PDF's file name (last path component, lossy UTF-8), not the full path
  std::string metin;       // page texts joined with "\n"
  uint64_t sayfa_sayisi = 0;
  int64_t yil = 0;  // 0 when not read
  int64_t ay = 0;   // 1..12; 0 when not read
  std::optional<OnayZamani> onay_zamani;
  std::string duzeltme_nedeni;  // empty without a reason line; "(belirtilmemiş)" when the line is empty
  // The taxpayer's tax number from the head of the first page, as printed;
  // empty when it did not read (see mukellef_vkn_oku).
  std::string vkn;
  std::vector<std::string> uyarilar;

  std::vector<OranSatiri> oran_satirlari;  // KDV-1: sales without withholding
  std::vector<OranSatiri> alis_satirlari;  // KDV-1: deductible VAT on purchases
  std::vector<TevkifatSatiri> tevkifat_satirlari;
  std::vector<EkFaturaSatiri> ek_fatura_satirlari;  // KDV-1 annex
  // KDV-1 returns of purchased goods, at most one pair: first the VAT added
  // back, second the base.
  std::vector<std::pair<Ondalik, Ondalik>> iade_satirlari;
  std::vector<Ondalik> tecil_tutarlari;          // KDV-1: amounts of the deferral section
  std::vector<KesintiSatiri> kesinti_satirlari;  // KDV-2

  std::optional<Ondalik> matrah_toplami;
  std::optional<Ondalik> toplam_kdv;         // first amount after "Toplam Katma Değer Vergisi"
  std::optional<Ondalik> toplam_kdv_ikinci;  // computed VAT, when that line has three amounts
  std::optional<Ondalik> toplam_kdv_ucuncu;  // VAT deducted earlier and added back
  std::optional<Ondalik> devreden;
  std::optional<Ondalik> satis_iade_kdv;
  std::optional<Ondalik> yurtici_alim_kdv;
  std::optional<Ondalik> indirimler_toplami;
  std::optional<Ondalik> genel_toplam_ilk;     // KDV-2 "Genel TOPLAM": base
  std::optional<Ondalik> genel_toplam_ikinci;  // KDV-2 "Genel TOPLAM": total tax
};

// ---- Reading one declaration -----------------------------------------------

// Reads one PDF: a KDV-2 or a KDV-1, or nothing when the file cannot be read,
// the path has no file name, or the text is of neither kind. Never fails.
std::optional<Beyanname> beyanname_oku(const std::string& yol);

// The same on page texts already extracted (`dosya_adi` is kept as given).
std::optional<Beyanname> beyanname_ayristir(std::string dosya_adi, const std::vector<std::string>& sayfalar);

// "KDV2", "KDV1" or nothing: the kind of declaration a PDF's text shows.
std::optional<std::string_view> beyanname_turu(std::string_view metin);

// A text recognised as a KDV-1, read into a record; never fails.
Beyanname kdv1_ayristir(std::string dosya_adi, std::string_view metin, uint64_t sayfa_sayisi);

// Expands the placeholders and compiles. The templates are the program's own:
// one that does not compile ends the process ("düzenli ifade hatası ...").
Duzenli ifade_derle(std::string_view sablon);

// Group 1 of the first match of "(?s)" + the template; nothing when there is
// no match or the group took no part.
std::optional<std::string> ilk_grup(std::string_view sablon, std::string_view metin);

// "1.234,56" -> 1234.56; empty or unreadable text -> 0.00.
Ondalik beyan_tutari(std::string_view metin);

// The taxpayer's tax number in the taxpayer block of a form's first page:
// the first number of 10 or 11 digits after the first "Vergi Kimlik" or
// "T.C. Kimlik" label, searched only up to the first amount, so a number of
// the annex rows (the parties withheld from, the buyers) is never taken.
// Empty when there is none.
std::string mukellef_vkn_oku(std::string_view ilk_sayfa);

// Fills yil, ay, onay_zamani and duzeltme_nedeni from the text (both kinds).
void donem_onay_duzeltme_oku(Beyanname& beyanname, std::string_view metin);

enum class TevkifatSutunlari {
  KDV1,  // base, ratio, tax with the rate glued after it
  KDV2,  // base, rate, ratio, tax
};
std::vector<TevkifatSatiri> tevkifat_satirlari_oku(std::string_view metin, TevkifatSutunlari sira);

// Independent copies (records own all their texts and lists).
Beyanname beyanname_kopyala(const Beyanname& beyanname);
std::vector<TevkifatSatiri> tevkifat_satirlarini_kopyala(const std::vector<TevkifatSatiri>& satirlar);

// ---- A folder of declarations ----------------------------------------------

struct BeyannameOkumasi {
  std::vector<Beyanname> beyannameler;  // accepted, in path order
  std::vector<std::string> uyarilar;    // at most one per PDF, in path order
};

// The regular files (links followed) directly in the folder whose extension
// is "pdf" in any letter case, as full paths in the order the system lists
// them. A missing or unreadable folder gives none; unreadable entries are skipped.
std::vector<std::string> pdf_dosyalari(const std::filesystem::path& klasor);

// Stable sort of path texts, byte by byte (no case folding).
void yollari_sirala(std::vector<std::string>& yollar);

// `beklenen_tur` "KDV1" or "KDV2": declarations of the other kind are dropped
// with a warning. With `firma_vkn` a tax number (10 or 11 digits), a
// declaration whose own number reads and differs from it is dropped with a
// warning too: another company's return, approved later, would otherwise take
// the period. One whose number does not read is kept. A PDF of neither kind
// is named in a warning unless it is an accrual slip or 11 pages or longer.
// Never fails: an unreadable folder gives an empty result.
// `depo`, when given, serves the files' page texts (and keeps those it reads).
BeyannameOkumasi beyanname_klasorunu_oku(const std::string& klasor, std::optional<std::string_view> beklenen_tur,
                                         std::string_view firma_vkn = {}, PdfSayfaDeposu* depo = nullptr);

// The digits of a tax number as written ("123 456 7890" -> "1234567890").
std::string vkn_rakamlari(std::string_view vkn);
// The company's number as the readers compare it: its digits when they are
// 10 or 11, else empty (nothing to compare with).
std::string karsilastirilacak_vkn(std::string_view firma_vkn);

// "2025-03"; the year with at least four digits ("0999-01").
std::string donem_metni(int64_t yil, int64_t ay);

// Ascending: no approval time first, then by approval time, then by file name
// byte by byte; stable, so among equals the later input stays later.
void beyannameleri_sirala(std::vector<Beyanname>& beyannameler);

// One declaration per period ("2025-03"): the last of its group after
// beyannameleri_sirala. Declarations without year or month are left out. The
// map holds copies; the input is unchanged.
std::map<std::string, Beyanname> donemlere_gore_beyannameler(const std::vector<Beyanname>& beyannameler);

// The same choice, together with each period's other declarations in
// ascending order (empty when the period has only one), for the checks that
// compare a correction with what it replaced.
struct DonemBeyannameleri {
  std::map<std::string, Beyanname> secilenler;
  std::map<std::string, std::vector<Beyanname>> digerleri;
};
DonemBeyannameleri donemlere_gore_tum_beyannameler(const std::vector<Beyanname>& beyannameler);

// ---- A company's KDV-1s ----------------------------------------------------

// The company's KDV-1 folder as the year's checks, the refund request table
// and the refund run read it: beyanname_klasorunu_oku for "KDV1" with the
// company's tax number trimmed. A folder not set reads as none. `depo` as
// for beyanname_klasorunu_oku.
BeyannameOkumasi kdv1_klasorunu_oku(const std::filesystem::path& klasor, std::string_view firma_vkn,
                                    PdfSayfaDeposu* depo = nullptr);

// What a KDV-1 carries forward to the next period: its deductions, less
// `geri_alinan` (deductions that must be taken back), less its computed VAT;
// 0.00 when VAT is payable instead; none when either amount did not read.
std::optional<Ondalik> sonraki_doneme_devreden(const Beyanname& kdv1, const Ondalik& geri_alinan);

}  // namespace motor
