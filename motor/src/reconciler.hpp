#pragma once
// Reconciliation of ledger account 191 with the purchase invoices of one
// period: every invoice and every ledger document that no invoice matches
// becomes a row with its status, and the result counts and sums the groups.
#include <cstdint>
#include <string>
#include <vector>

#include "edefter.hpp"
#include "platform/ondalik.hpp"

namespace motor {

namespace mutabakat_detay {
// Every sum and amount of a fresh row or result starts from 0.00, so an empty
// group still prints with two decimals.
inline Ondalik sifir_tl() { return Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift); }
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

}  // namespace motor
