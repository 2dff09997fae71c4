#pragma once
// E-ledger (e-Defter, XBRL GL) journals: finding the journal files of a period
// and reading their account-191 ("İNDİRİLECEK KDV") lines, which the
// reconciliation compares with the purchase invoices of the same month.
#include <cstdint>
#include <filesystem>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"

namespace motor {

// One journal line on account 191 (or one of its sub-accounts).
struct Defter191Satiri {
  std::string yevmiye_no;      // entryNumber of the entry header
  std::string yevmiye_tarih;   // enteredDate, as written
  std::string madde_aciklama;  // entryComment
  std::string satir_no;        // lineNumber
  std::string hesap_kodu;      // first account id of the line beginning with "191"
  std::string hesap_adi;       // first non-empty account description, else "İNDİRİLECEK KDV"
  std::string borc_alacak;     // "D" debit, "C" credit ("debit"/"credit" read as D/C)
  std::string belge_tipi;      // documentType
  std::string belge_no;        // documentNumber, as written
  std::string belge_anahtari;  // fatura_no_anahtari(belge_no)
  std::string belge_tarihi;    // documentDate, as written
  std::string satir_aciklama;  // detailComment
  std::string dosya_adi;       // name of the journal file holding the line
  Ondalik tutar;               // two decimal places
};

// The account-191 lines of one period.
struct Defter191Okumasi {
  std::vector<std::string> dosyalar;     // journal files of the period read, also unreadable ones
  std::vector<Defter191Satiri> satirlar;  // file by file, document order within a file
  Ondalik borc_toplami;                   // lines with borc_alacak "D"; 0.00 when none
  Ondalik alacak_toplami;                 // lines with borc_alacak "C"; 0.00 when none
  // One Turkish text per journal file (or folder) that could not be read,
  // naming it and the reason. Its lines are missing from `satirlar`, so the
  // callers must show these: without them an invoice booked in that file would
  // look as if it were not in the ledger.
  std::vector<std::string> uyarilar;
};

// The journal files of a period (year and month texts as given), sorted by
// their path texts, each once. Never fails.
std::vector<std::string> defter_dosyalari(const std::string& klasor, const std::string& yil,
                                          const std::string& ay);

// Adds the journal files directly inside `klasor` (a month or period folder)
// to `dosyalar`. Never fails.
void klasordeki_yevmiye_dosyalari(const std::filesystem::path& klasor, std::set<std::string>& dosyalar);

// Reads the account-191 lines of the period's journals. Fails with
// "{file}: {cause}" when a line's amount cannot be read. A journal found
// twice (same file name, or same bytes, in two of the period's places), and
// two files of one journal part (yevmiye_parcasi), are read once, with a
// warning. With `firma_vkn` a tax number (10 or 11
// digits), a journal whose own number (yevmiye_vkn) reads and differs is
// left out with a warning. Neither is then in `dosyalar`.
Sonuc<Defter191Okumasi> defter_191_oku(const std::string& klasor, const std::string& yil,
                                       const std::string& ay, const std::string& firma_vkn = {});

// The taxpayer a journal file belongs to: the tax number of its context
// identifier (xbrli:identifier), else the leading digits of the file name.
// Digits only, and only a number of 10 (VKN) or 11 (TCKN) digits counts:
// "202503-Y-000001.xml" names a period, not a taxpayer. Empty when neither
// gives one; a file that cannot be read as XML leaves only its name to tell.
// The identifier is looked for in the file's first 64 KB only, where the
// context stands; only that much is read.
std::string yevmiye_vkn(const std::string& yol);

// --- Shared with the ledger search, which reads the same files the same way.

// Like defter_dosyalari; an existing folder that cannot be listed adds a
// warning to `uyarilar` (when given).
std::vector<std::string> defter_dosyalari_bul(const std::string& klasor, const std::string& yil,
                                              const std::string& ay, std::vector<std::string>* uyarilar);

// A journal file read whole, checked to be UTF-8, leading byte-order marks
// left out of `metin`.
struct YevmiyeMetni {
  std::unique_ptr<char[]> veri;
  std::string_view metin;
};
// The largest journal file read: far above any real month's.
inline constexpr std::uint64_t kEnBuyukYevmiye = 1ull << 30;
// Fails with the Turkish reason (system error, not UTF-8, "dosya çok büyük
// (en fazla 1024 MB)").
Sonuc<YevmiyeMetni> yevmiye_metni_oku(const std::string& yol);

// The warning for a journal file or folder that was passed over.
std::string okunamayan_dosya_uyarisi(const std::string& yol, const std::string& neden);

namespace edefter_ic {
// What the account-191 reader asks of each journal before its walk, compiled
// apart from that walk.

// The journals a reading has taken so far. A journal copied into its month
// folder (the document intake files it there) is found twice; read twice it
// would double every account-191 line. Same name or same bytes: one journal.
class OkunanYevmiyeler {
 public:
  // The warning when `yol` repeats a journal already taken: by its name, or,
  // given its text, by its bytes.
  std::optional<std::string> tekrari(const std::string& yol, std::optional<std::string_view> metin = {}) const;
  void ekle(const std::string& yol, std::size_t boyut);

 private:
  struct Okunan {
    std::string yol, ad;
    std::size_t boyut;
  };
  std::vector<Okunan> okunanlar_;
};

// The warning when a journal (its text, UTF-8 without byte-order marks) is
// another taxpayer's than `firma` (a number of 10 or 11 digits).
std::optional<std::string> baska_mukellef_uyarisi(std::string_view metin, const std::string& yol,
                                                  const std::string& firma);

// One part of a month's journal: the taxpayer, the period (yyyymm) and the
// part number (without leading zeros). A journal downloaded again lands
// beside the first with other bytes (signed again) and often a copy suffix;
// read twice it would double every account-191 line.
struct YevmiyeParcasi {
  std::string vkn, donem, sira;
  auto operator<=>(const YevmiyeParcasi&) const = default;
};
// From the journal's header (the context's identifier and the uniqueID
// "YEV{yyyymm}{sıra}"), read in its first 64 KB, where it has both; else from
// the file name's standard form "{vkn}-{yyyymm}-Y-{sıra}.xml", a copy suffix
// " (n)" left out. None when neither tells.
std::optional<YevmiyeParcasi> yevmiye_parcasi(const std::string& yol);
// Of the files of one part, every one but the newer by modification time (at
// one time: the one without a copy suffix, then the first), each mapped to
// the one read. Files with one name are left to the name check.
std::map<std::string, std::string> tekrarlanan_parcalar(const std::vector<std::string>& yollar);
std::string parca_tekrari_uyarisi(const std::string& okunan, const std::string& atlanan);
}  // namespace edefter_ic

// A debitCreditCode text (trimmed, not empty) as a side: upper case, with
// "debit" and "credit" read as "D" and "C".
std::string defter_tarafi(std::string_view kirpilmis);
// The last component of a path text; empty when it has none.
std::string dosya_adi_metni(const std::string& yol);

}  // namespace motor
