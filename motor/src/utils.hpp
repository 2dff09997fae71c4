#pragma once
// Text, amount and date helpers shared by every reader, writer and check of
// the engine. All are pure: no state, no files, no logging.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"

namespace motor {

// Comparison form of an invoice or document number: trimmed, spaces (U+0020)
// and "-" removed, Turkish upper case with "İ" then taken as "I", leading
// zeros dropped from an all-digit key ("0" when only zeros remain). Keys are
// compared, never raw numbers.
std::string fatura_no_anahtari(std::string_view numara);
// The same key written into `anahtar`, whose room is reused: for loops over
// a period's invoices that only look the key up.
void fatura_no_anahtari_yaz(std::string_view numara, std::string& anahtar);

// Turkish upper case: i -> İ, ı -> I, then the full Unicode mapping (ß -> SS).
std::string tr_buyuk_harf(std::string_view metin);

// "İ", "I" and "ı" turned into "i": the print-outs write month names and
// labels in capitals with or without the dot, so "NİSAN", "NISAN" and
// "Nisan" must compare alike.
std::string i_katla(std::string_view metin);

// A literal text (a word, or words separated by "|") as a pattern in which
// each of "i", "İ", "I" and "ı" matches any of the four; put it under "(?i)"
// for a caseless match that treats the dotted and dotless letters as one.
std::string i_katlamali_desen(std::string_view metin);

// Trimmed plain decimal text, or scientific ("1.5E3") when the plain form
// fails and the text holds an "e"/"E". Keeps the scale as written; on failure
// the decimal type's own message.
Sonuc<Ondalik> ondalik_oku(std::string_view metin);

// Amount as found in XML ("." decimal point): two decimals, half away from
// zero (1.005 -> 1.01); an empty or blank text is 0.00.
Sonuc<Ondalik> tutar_oku(std::string_view metin);

// 0.00: every money sum starts from it, so an empty sum still has its two places.
inline Ondalik sifir_tl() {
  static const Ondalik sifir = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  return sifir;
}

// Turkish money text: two decimals half to even, "." between thousands,
// "," before the decimals (-1234567.8 -> "-1.234.567,80"); zero is "0,00".
std::string tl_metni(const Ondalik& tutar);
// A count grouped like the amounts: 20400 -> "20.400".
std::string adet_metni(std::size_t n);

// A rate or a quantity in a Turkish sentence: the plain text with "," before
// the decimals and no grouping ("33,3", "4,5", "100").
std::string virgullu_metin(const Ondalik& deger);

// Turkish money text as typed or printed ("1.234,56 TL"). No value when
// nothing is left after trimming and dropping "TL" and spaces; otherwise the
// amount as read, or "Geçersiz tutar: {}" naming the cleaned text.
Sonuc<std::optional<Ondalik>> tl_tutar_oku(std::string_view metin);

// One-line cell text: white-space runs become one space, ends trimmed, cut to
// `uzunluk` characters (not bytes).
std::string metni_sadelestir(std::string_view metin, std::size_t uzunluk);

// Series and sequence columns of the tax-office lists.
struct SeriSira {
  std::string seri;
  std::string sira_no;
  bool operator==(const SeriSira&) const = default;
};
// `belge_kodu` "05", "08" and "99" never split; e-invoice numbers
// (three characters, the year, nine digits) go whole into `sira_no`.
SeriSira fatura_no_bol(std::string_view numara, std::string_view belge_kodu);

// Engine date (year-month-day, maybe with a time) to the forms' day.month.year;
// anything that is not such a date comes back trimmed and unchanged.
std::string gib_tarihi(std::string_view tarih);

// A comma-separated keyword setting ("kira, avans,,"): pieces trimmed,
// upper-cased the Turkish way (as the invoice reader compares them), empty
// pieces dropped, order and repeats kept.
struct VirgulluListeDurumu {
  std::string_view metin;
  std::size_t konum = 0;  // just past the last comma found
  bool bitti = false;
};
std::optional<std::string> virgullu_liste_sonraki(VirgulluListeDurumu& durum);
std::vector<std::string> virgullu_liste(std::string_view metin);

}  // namespace motor
