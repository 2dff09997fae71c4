#pragma once
// Reconciliation of ledger account 191 with the purchase invoices of one
// period: every invoice and every ledger document that no invoice matches
// becomes a row with its status, and the result counts and sums the groups.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "edefter.hpp"
#include "fatura_durum.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"

namespace motor {

namespace mutabakat_detay {
// Every sum and amount of a fresh row or result starts from 0.00, so an empty
// group still prints with two decimals.
// Made once: every row starts four amounts from it.
inline Ondalik sifir_tl() {
  static const Ondalik sifir = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  return sifir;
}
}  // namespace mutabakat_detay

// One reconciliation row. The status codes are "TAM_ESLESTI", "TUTAR_FARKI",
// "DEFTERDE_YOK" and "XML_YOK".
struct MutabakatSatiri {
  std::string fatura_no;      // as written on the invoice; on a ledger-only row the document number or "YEV-<journal>"
  std::string fatura_tarihi;  // day.month.year
  std::string cari_unvan;     // counterparty; on a ledger-only row a text of the ledger line
  std::string cari_vkn;       // empty on a ledger-only row
  Ondalik xml_matrah = mutabakat_detay::sifir_tl();
  Ondalik xml_kdv = mutabakat_detay::sifir_tl();     // invoice VAT rounded to two places
  Ondalik defter_kdv = mutabakat_detay::sifir_tl();  // ledger amount of the matching document
  Ondalik fark = mutabakat_detay::sifir_tl();        // normally xml_kdv - defter_kdv
  std::string durum;
  std::string durum_etiketi;
  std::string aciklama;  // notes appended, each starting with " | "
  std::string yevmiye_no;  // distinct journal numbers of the document's lines, ", "-joined
  std::string hesap_kodu;  // distinct account codes of the document's lines, ", "-joined
  std::vector<Defter191Satiri> defter_detaylari;  // copies of the document's lines, ledger order
  std::string dosya_yolu;  // invoice file; empty on a ledger-only row
  bool yok_sayildi = false;  // set by the company's ignore list
  std::string yok_neden;     // the ignore list's reason when yok_sayildi
};

// The reconciliation of one period.
struct MutabakatSonucu {
  std::string yil;  // as the caller gave it
  std::string ay;   // as the caller gave it (normally two digits)
  std::vector<MutabakatSatiri> satirlar;
  uint64_t toplam_xml_adet = 0;
  Ondalik toplam_xml_kdv = mutabakat_detay::sifir_tl();  // not rounded
  uint64_t toplam_defter_adet = 0;
  Ondalik toplam_defter_borc = mutabakat_detay::sifir_tl();
  uint64_t tam_eslesen_adet = 0;
  Ondalik tam_eslesen_kdv = mutabakat_detay::sifir_tl();
  uint64_t tutar_farki_adet = 0;
  // Absolute differences: a surplus on one invoice must not hide a shortfall on another.
  Ondalik toplam_fark = mutabakat_detay::sifir_tl();
  uint64_t defterde_olmayan_adet = 0;
  Ondalik defterde_olmayan_kdv = mutabakat_detay::sifir_tl();
  uint64_t xml_olmayan_adet = 0;
  Ondalik xml_olmayan_kdv = mutabakat_detay::sifir_tl();
  uint64_t yok_sayilan_adet = 0;  // rows the ignore list marked
  bool tam_uyumlu_mu = true;      // no difference, no missing ledger line, no missing XML
};

// ---------------------------------------------------------------------------
// Ledger documents. A purchase invoice counts as booked when a debit line of
// account 191 carries its number; the lines of one document are summed.
// ---------------------------------------------------------------------------

// The debit lines of one document key, in ledger order. The pointers point
// into the ledger reading the group was built from.
struct BelgeGrubu {
  std::string anahtar;
  std::vector<const Defter191Satiri*> defter_satirlari;
};

// Lines whose side is exactly "D", in ledger order; credit lines and unknown
// sides take no part in the reconciliation.
std::vector<const Defter191Satiri*> borc_satirlari(std::span<const Defter191Satiri> satirlar);

// The line's document key: its `belge_anahtari`, or "NO_DOC_{journal}_{line}"
// when it has no document number, so that such a line stands alone.
std::string defter_belge_anahtari(const Defter191Satiri& satir);

// Groups by document key, in the order each key first occurs.
std::vector<BelgeGrubu> belge_anahtarlari(const std::vector<const Defter191Satiri*>& borc);

// Sum of `tutar`, starting from 0.00.
Ondalik defter_toplami(std::span<const Defter191Satiri* const> satirlar);
Ondalik defter_toplami(std::span<const Defter191Satiri> satirlar);

// indirilen_kdv + tevkif_edilen_kdv: the invoice's full VAT, not rounded.
Ondalik fatura_kdv_tutari(const Fatura& fatura);

// Two kuruş: amounts this close count as equal.
Ondalik mutabakat_toleransi();

// The document is booked twice or more: at least two lines, X > 0, and the
// ledger sum D equals n × X (within n × 0.02), X + indirilen (I > 0) or
// X + tevkif edilen (T > 0) within the tolerance.
bool mukerrer_kayit_mi(std::span<const Defter191Satiri* const> satirlar, const Ondalik& xml_kdv,
                       const Ondalik& indirilen_kdv, const Ondalik& tevkif_edilen_kdv);

// Row order: problems first (DEFTERDE_YOK, TUTAR_FARKI, XML_YOK, TAM_ESLESTI,
// anything else last), then by date, then by number, both byte by byte.
std::strong_ordering mutabakat_sirasi(const MutabakatSatiri& a, const MutabakatSatiri& b);
// "05.03.2025" -> "2025-03-05"; other texts: the first ten characters, trimmed.
std::string siralama_tarihi(std::string_view tarih);
// Stable.
void mutabakat_satirlarini_sirala(std::vector<MutabakatSatiri>& satirlar);

// One row per invoice and one per ledger document no invoice matches, with
// counts, sums and the problems first. Never fails; the inputs stay as given.
MutabakatSonucu defter_mutabakati(std::span<const Fatura> faturalar, const Defter191Okumasi& defter,
                                  const std::string& yil, const std::string& ay);

// ---------------------------------------------------------------------------
// Void invoices still booked. A cancelled or rejected invoice is set aside
// before the reconciliation, so its booking shows as an "XML_YOK" row; those
// rows get a label and an explanation that ask for the deduction to be undone.
// ---------------------------------------------------------------------------
void hukumsuz_fatura_notlari(std::vector<MutabakatSatiri>& satirlar,
                             std::span<const Fatura> hukumsuz_faturalar);

// ---------------------------------------------------------------------------
// Reconciliation screen.
// ---------------------------------------------------------------------------

// The screen's JSON: every field under its own name, amounts as plain decimal
// strings ("-12.50"), counts as numbers, keys in byte order. Pure. Texts
// are copied as they stand (file names may not be UTF-8): write the value
// with json_kisa_yaz / json_guzel_yaz, which replace bad sequences.
nlohmann::json mutabakat_json(const MutabakatSonucu& sonuc);
nlohmann::json defter_satiri_json(const Defter191Satiri& satir);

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

// ---------------------------------------------------------------------------
// Official-ledger rule: the refund may deduct only what the books carry.
// ---------------------------------------------------------------------------
struct DefterKuraliSonucu {
  std::vector<Fatura> kalanlar;      // kept, input order; adopted ones with the ledger's VAT
  std::vector<Fatura> cikarilanlar;  // not in the ledger: durum "HARIC", uyari says why
  std::vector<std::string> uyarilar;  // at most one per invoice, input order
};

// Never fails; a ledger without debit lines leaves every invoice as it was
// and says so in the one warning. The invoices move into the result: a busy
// month's purchases would otherwise be held twice.
DefterKuraliSonucu defter_kurali_uygula(std::vector<Fatura> faturalar,
                                        std::span<const Defter191Satiri> defter_satirlari);

// ---------------------------------------------------------------------------
// The reconciliation of a company's period as the reconciliation command runs
// it: purchase folder with portal statuses and repeated copies applied,
// ledger read, reconciled, void invoices noted. The ignore list is the
// caller's last step.
// ---------------------------------------------------------------------------
struct DonemMutabakati {
  MutabakatSonucu sonuc;
  std::vector<Fatura> faturalar;       // the invoices reconciled
  std::vector<Fatura> hukumsuzlar;     // set aside by their portal status
  Defter191Okumasi defter;             // the period's ledger reading, for the official-ledger rule
  std::vector<std::string> uyarilar;   // folder, duplicate and ledger warnings
  bool defter_bulundu = false;         // at least one journal file of the period
};

// `yil` and `ay` as typed ("2025", "3"); fails with "Dönem geçersiz." or with
// the readers' messages.
Sonuc<DonemMutabakati> donem_mutabakati(const std::string& alis_klasoru,
                                        const std::string& edefter_klasoru, const std::string& yil,
                                        const std::string& ay, const std::string& firma_vkn,
                                        const std::vector<std::string>& red_kelimeleri,
                                        const FaturaDurumlari* durumlar);

}  // namespace motor
