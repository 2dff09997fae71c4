#pragma once
// One UBL-TR 2.1 e-invoice file read into a `Fatura`, or the one Turkish
// reason why it stays out of the company's lists (`HaricFatura`).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl_belgesi.hpp"

namespace motor {

// One invoice line.
struct FaturaKalemi {
  std::string ad;
  std::string miktar_str;  // "5 Adet", "2.5 Kg"
  std::string oran;        // "%20"
  Ondalik net_matrah;      // two places
  Ondalik net_kdv;         // two places
  bool yuklenilebilir = true;  // false when the name holds a rejection keyword
};

// One withholding subtotal of the invoice, as written: a sale may withhold
// under several codes at once (9/10 under 613 and 5/10 under 627).
struct TevkifatAltToplami {
  std::string kod;   // TaxTypeCode as written, or empty
  std::string oran;  // "9/10", or empty
  Ondalik tutar;     // TaxAmount, two places
  bool operator==(const TevkifatAltToplami&) const = default;
};

// The tag of a withheld purchase's note: the part withheld still waits for
// the company's own KDV-2 before it can be deducted.
inline constexpr std::string_view kTevkifatliAlisEtiketi = "[TEVKİFATLI ALIŞ - 2 NO'LU KDV] ";

// One read invoice. `karsi_*` is the buyer of a sale, the seller of a purchase.
struct Fatura {
  std::string dosya_yolu;
  std::string fatura_no;
  std::string ettn;
  std::string tarih_iso;  // year-month-day as written
  std::string tarih_gib;  // day.month.year
  std::string seri;
  std::string sira_no;
  std::string karsi_vkn;
  std::string karsi_unvan;
  std::string tevkifat_orani;  // "7/10" or empty
  std::string tevkifat_kodu;   // as written, or empty
  std::string aciklama_ozet;
  std::string miktar_ozet;
  std::vector<FaturaKalemi> kalemler;
  std::string durum = "OK";  // "HARIC" once a portal status sets it aside
  std::string uyari;
  std::optional<std::string> gecersiz_durum;  // "RED" / "IPTAL" from the portal store
  Ondalik matrah;             // TaxExclusiveAmount
  Ondalik toplam_kdv;         // VAT (code 0015)
  Ondalik indirilen_kdv;      // deductible now; 0 for sales
  Ondalik yuklenilen_kdv;     // part of indirilen_kdv on lines not rejected; 0 for sales
  Ondalik tevkif_edilen_kdv;  // withheld VAT, the whole of the withholding block
  // Every subtotal of the withholding block in document order; the first
  // code and ratio stay in `tevkifat_kodu` and `tevkifat_orani`, which the
  // lists with one code per invoice show.
  std::vector<TevkifatAltToplami> tevkifat_alt_toplamlari;
  // The rate of an invoice in another currency, as written: the amounts
  // above are already in TL at it, those the file itself shows are not.
  std::optional<Ondalik> doviz_kuru;
  // The rate runs from TL to the invoice's currency: TL is the amount divided by it.
  bool doviz_kuru_bolunur = false;
  bool satis_mi = false;
};

// The withheld VAT by code: each subtotal under its own code when there are
// two or more and they add up to `tevkif_edilen_kdv` within 0.01 (the
// rounding gap goes to the first, so the shares add up to the total);
// otherwise one share, the whole total under the first code and ratio.
std::vector<TevkifatAltToplami> tevkifat_kod_paylari(const Fatura& fatura);

// An amount of the file itself (`tutar`, two places) in TL, as the reader
// converted the invoice's own: unchanged for a lira invoice.
Ondalik tl_karsiligi(const Fatura& fatura, const Ondalik& tutar);

// The distinct codes among those shares, in first-seen order.
std::vector<std::string> tevkifat_kodlari(const Fatura& fatura);

// What is kept of a left-out file that could still be parsed.
struct FaturaOzeti {
  std::string dosya_yolu;
  std::string fatura_no;
  std::string ettn;
  std::string tarih_iso;
  std::string tarih_gib;
  std::string karsi_unvan;  // party name only, no person-name fallback
  Ondalik matrah;           // TaxExclusiveAmount
  Ondalik toplam_kdv;       // TaxInclusiveAmount - TaxExclusiveAmount
};

struct HaricFatura {
  std::string dosya_yolu;
  std::string fatura_no;  // invoice ID, or the file name when it could not be parsed
  std::string uyari;      // the reason
  std::optional<FaturaOzeti> ozet;
};

using OkunanFatura = std::variant<Fatura, HaricFatura>;

// One tax subtotal of the invoice as a whole (TaxTotal/TaxSubtotal of the
// document element): its type code, rate, base and amount, each the trimmed
// text the invoice view shows.
struct FaturaVergisi {
  std::string kod;
  std::string oran;
  std::string matrah;
  std::string tutar;
  bool operator==(const FaturaVergisi&) const = default;
};

// A file read with the invoice's subtotals beside it, for callers that would
// otherwise parse the file a second time for its view's taxes. `vergiler` is
// what the file's view lists (fatura_vergilerini_oku): empty when the file
// is no XML or its document element is not named Invoice.
struct VergiliOkuma {
  OkunanFatura fatura;
  std::vector<FaturaVergisi> vergiler;
};

// Reads one file. `firma_vkn` empty switches the party checks off.
// `red_kelimeleri` are trimmed, non-empty and upper-cased by the caller.
// Fails only on a malformed amount, rate or quantity (the decimal's message);
// unreadable or foreign files come back as `HaricFatura`.
Sonuc<OkunanFatura> ubl_fatura_oku(const std::filesystem::path& dosya_yolu, bool satis_mi,
                                   const std::string& firma_vkn,
                                   const std::vector<std::string>& red_kelimeleri);

// The same for a path given as its text, which a listing of thousands of
// files keeps instead of a path object for each.
Sonuc<OkunanFatura> ubl_fatura_oku_yoldan(const std::string& yol, bool satis_mi, const std::string& firma_vkn,
                                          const std::vector<std::string>& red_kelimeleri);

// The same with the invoice's subtotals.
Sonuc<VergiliOkuma> ubl_fatura_vergileriyle_oku(const std::string& yol, bool satis_mi, const std::string& firma_vkn,
                                                const std::vector<std::string>& red_kelimeleri);

// The same, on bytes already in memory; `dosya_yolu` only names them.
Sonuc<OkunanFatura> ubl_fatura_oku_bellek(std::string_view icerik,
                                          const std::filesystem::path& dosya_yolu, bool satis_mi,
                                          const std::string& firma_vkn,
                                          const std::vector<std::string>& red_kelimeleri);

// What the screens that only sort files need of one: whether it is an
// invoice (also inside its envelope), its number and date and both parties'
// tax numbers as ubl_fatura_oku reads them; or, for any other document, the
// reason it is left out of the invoices.
struct FaturaKimligi {
  bool fatura = false;
  bool zarf = false;
  std::string tur;    // no invoice: as UblBelgesi::tur
  std::string neden;  // no invoice: fatura_degil_nedeni with the file name
  std::string fatura_no, tarih_iso, satici_vkn, alici_vkn;
};
// Fails with the reader's text when the file cannot be read or is not XML.
Sonuc<FaturaKimligi> fatura_kimligi_oku(const std::filesystem::path& yol);

// unitCode -> label ("KGM" -> "Kg"); unknown codes give "Adet".
std::string birim_adi(std::string_view kod);

// True when any non-empty keyword occurs in `metin`.
bool red_kelimesi_iceriyor(const std::vector<std::string>& red_kelimeleri, std::string_view metin);

HaricFatura haric_birak(const FaturaOzeti& ozet, std::string dosya_yolu, std::string fatura_no,
                        std::string neden);

// Every type code ending in "IADE" (IADE, TEVKIFATIADE, YTBIADE, ...) is a return.
bool iade_tipi_mi(std::string_view fatura_tipi);

// The path as UTF-8 text, invalid sequences replaced.
std::string yol_metni(const std::filesystem::path& yol);

}  // namespace motor
