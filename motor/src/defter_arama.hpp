#pragma once
// Ledger search: the journal entries (yevmiye maddeleri) of the e-ledger whose
// lines carry an invoice's number, on every account, so the user sees how the
// invoice was booked.
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"

namespace motor {

// One line of a journal entry (any account).
struct YevmiyeSatiri {
  std::string ana_kod;       // accountMainID
  std::string ana_ad;        // accountMainDescription
  std::string alt_kod;       // accountSubID
  std::string alt_ad;        // accountSubDescription
  std::string bc;            // "D" debit, "C" credit; "D" when missing
  std::string belge_no;      // documentNumber
  std::string belge_tipi;    // documentType
  std::string belge_tarihi;  // documentDate, as written
  std::string aciklama;      // detailComment
  Ondalik tutar;             // two decimal places; 0.00 when missing
};

// One journal entry.
struct YevmiyeMaddesi {
  std::string no;            // entryNumber
  std::string tarih;         // enteredDate as day/month/year
  std::string kayit_tarihi;  // enteredDate as written
  std::string aciklama;      // entryComment
  std::string dosya;         // name of the journal file
  std::vector<YevmiyeSatiri> satirlar;
  Ondalik borc;    // lines with bc "D"
  Ondalik alacak;  // lines with bc "C"
  std::set<std::string> belge_nolari;  // invoice-number keys of the lines' document numbers
};

struct DefterAramaSonucu {
  std::vector<YevmiyeMaddesi> maddeler;
  std::string ozet;
};

// An element of a parsed journal with what the search reads of it: its local
// name, its namespace, its leading character data and its child elements.
// Freed without recursion, so no nesting exhausts a worker's stack; for the
// same reason it is moved, never copied.
struct XmlEleman {
  std::string yerel_ad;
  std::string ad_alani;  // empty: none
  bool karakter = false;  // it has leading character data
  std::string metin;      // that data, untrimmed
  std::vector<XmlEleman> cocuklar;

  XmlEleman() = default;
  XmlEleman(XmlEleman&&) noexcept = default;
  XmlEleman& operator=(XmlEleman&&) noexcept = default;
  XmlEleman(const XmlEleman&) = delete;
  XmlEleman& operator=(const XmlEleman&) = delete;
  ~XmlEleman();
};

// Searches the journals of the invoice's month and the months around it
// (with a date), or of one year (without). Never fails: whatever cannot be
// read is passed over, and the summary says so.
DefterAramaSonucu yevmiye_ara(const std::string& klasor, const std::string& fatura_no,
                              std::optional<std::chrono::year_month_day> tarih);

// The entries of a period's journal files, file by file, in document order.
// An entry whose amount cannot be read is left out; the others stay.
std::vector<YevmiyeMaddesi> donem_maddelerini_oku(const std::string& klasor, const std::string& yil,
                                                  const std::string& ay);

// Reads one entry header element. Fails with the amount parser's message.
Sonuc<YevmiyeMaddesi> defter_maddesi_oku(const XmlEleman& baslik, const std::string& yol);

// Copies of the entries whose document-number keys contain `anahtar`, in order.
std::vector<YevmiyeMaddesi> eslesen_maddeler(const std::vector<YevmiyeMaddesi>& maddeler,
                                             const std::string& anahtar);

// The answer of the command `defter_ara`: {"maddeler": [...], "ozet": "..."}.
nlohmann::json defter_arama_json(const DefterAramaSonucu& sonuc);

// The date the command hands over: the first ten characters of `tarih` as
// year-month-day; none for anything else (15.03.2025 included).
std::optional<std::chrono::year_month_day> arama_tarihi_oku(std::string_view tarih);

// Same search with the year taken when neither a date nor the number gives one.
DefterAramaSonucu yevmiye_ara(const std::string& klasor, const std::string& fatura_no,
                              std::optional<std::chrono::year_month_day> tarih, int varsayilan_yil);

}  // namespace motor
