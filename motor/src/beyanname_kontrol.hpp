#pragma once
// The check of a company's year of filed VAT declarations (KDV-1 and KDV-2)
// against its e-invoices, their portal statuses, the return invoices, the
// e-ledger's account 191 and the previous month's declaration. Everything the
// checks find becomes a finding (`Bulgu`) with a level and a legal reference;
// a missing or late KDV-2 also gets penalty scenarios (`ceza_hesabi`).
//
// This header holds what the callers use: the records of a run, the run
// itself and the result as the check command answers it. The check steps
// and the helpers they share are in beyanname_kontrol_adimlari.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "beyanname.hpp"
#include "ceza_hesabi.hpp"
#include "fatura_durum.hpp"
#include "fatura_okuyucu.hpp"
#include "ilerleme.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "platform/takvim.hpp"
#include "ubl.hpp"
#include "yil_okumasi.hpp"

namespace motor {

// ---- Records ------------------------------------------------------------------

// One observation of a check.
struct Bulgu {
  std::string donem;      // "2025-03"
  std::string beyanname;  // "KDV1" or "KDV2"
  std::string seviye;     // "HATA", "UYARI", "BILGI" or "UYGUN"
  std::string baslik;
  std::string aciklama;
  std::string dayanak;  // legal reference; the run fills an empty one of HATA and UYARI findings
  std::optional<Ondalik> beyan;  // as declared
  std::optional<Ondalik> hesap;  // as computed from invoices, ledger or other declarations
  std::optional<Ondalik> fark;
};

// The input of one run, built by its callers from the company and the request.
struct KontrolGirdisi {
  std::string vkn;  // blanks at the ends are ignored
  std::filesystem::path alis_dir;
  std::filesystem::path satis_dir;
  std::filesystem::path edefter_dir;  // empty: the company keeps no e-ledger
  std::filesystem::path pdf_dir;      // KDV-2 declarations and accrual slips
  std::filesystem::path kdv1_dir;
  std::optional<FaturaDurumlari> fatura_durumlari;  // absent: no status is applied
  uint64_t mukellef_sinifi = 1;  // 0 is taken as 1; fill it with `kontrol_sinifi`
  int32_t yil = 0;
  std::optional<Tarih> hesap_tarihi;  // absent: today in local time
};

// One month of a run.
struct DonemSonucu {
  std::optional<Beyanname> kdv1;  // the one taken into account: the latest approval
  std::optional<Beyanname> kdv2;
  std::string donem;
  std::vector<Beyanname> kdv1_tumu;  // the period's other KDV-1 declarations
  std::vector<Beyanname> kdv2_tumu;
  std::vector<Bulgu> bulgular;       // in the order the checks made them
  std::vector<CezaSenaryosu> ceza;   // filled by the KDV-2 checks only
  bool veri_var = false;
};

// The result of one run.
struct KontrolSonucu {
  std::vector<std::string> eksik_dosyalar;
  std::vector<std::string> okuma_uyarilari;  // KDV-1 folder first, then KDV-2, then ledger reads
  std::vector<Fatura> satis_faturalari;      // kept sales invoices of every date, scan order
  std::map<std::string, DonemSonucu> donemler;  // the twelve months of `yil`
  uint64_t mukellef_sinifi = 1;
  int32_t yil = 0;
  Tarih hesap_tarihi;
};

// The company record keeps any signed class; below 1 counts as class 1, so a
// stored -5 can never wrap into a huge unsigned class.
uint64_t kontrol_sinifi(int64_t firma_sinifi);

// The month names of the texts, entry 0 empty: a period reads "Mart 2025".
extern const std::array<std::string_view, 13> ay_adlari;

// The status word of a period's declaration: "HATALI", "UYARI", "UYGUN",
// "DOSYA YOK", "GEREKMİYOR" or "—".
std::string beyanname_durumu(const DonemSonucu& donem, std::string_view beyanname_kodu, bool beyanname_var);

// Sum over the periods of the `toplam` of each one's scenario at `sira`.
Ondalik ceza_toplami(const KontrolSonucu& sonuc, std::size_t sira);

// ---- The run ------------------------------------------------------------------

// Reads both declaration folders, the sales and purchase invoices of every
// date with their portal statuses and, month by month, the e-ledger, and
// checks the twelve months of `yil`. Sends one progress line. Fails only when
// an invoice file holds an amount that cannot be read (the reader's
// "{file}: {reason}"); everything else becomes findings and warnings.
Sonuc<KontrolSonucu> beyanname_kontrol_et(const KontrolGirdisi& girdi, const IlerlemeBildir& ilerleme);
// The same with the invoice-view cache given by the caller, so that a
// benchmark can see which files the checks parsed into a view (each once;
// the subtotals of the files the scan read come from the scan, so the views
// are only for a file whose path is not UTF-8).
Sonuc<KontrolSonucu> beyanname_kontrol_et(const KontrolGirdisi& girdi, const IlerlemeBildir& ilerleme,
                                          FaturaGorunumOnbellegi& fatura_onbellegi);
// The same on an intake of the year (yil_okumasi.hpp), which it takes over:
// read with `yil_kaynaklari` of `girdi`, or of the refund input of the same
// company and year (its rejection keywords change nothing the checks read).
// Any other intake is set aside and the folders are read.
Sonuc<KontrolSonucu> beyanname_kontrol_et(const KontrolGirdisi& girdi, YilOkumasi&& yil,
                                          const IlerlemeBildir& ilerleme);

// What the check's own intake reads: the year as the check writes it, the
// tax number trimmed, no keywords, the subtotals and the KDV-1 folder.
YilKaynaklari yil_kaynaklari(const KontrolGirdisi& girdi);

// ---- The result as the check command answers it -------------------------------

// {`yil`, `donemler`, `eksik_dosyalar`, `okuma_uyarilari`, `toplam_ceza_a`,
// `toplam_ceza_b`}: each period with its declaration file names (or null),
// `veri_var`, the two status words, the counts of HATA, UYARI and UYGUN, its
// findings and scenarios. Amounts as plain decimal texts, absent ones null;
// keys in byte order. Texts are copied as they stand: write the value with
// json_kisa_yaz / json_guzel_yaz, which replace bad sequences.
nlohmann::json kontrol_sonucu_json(const KontrolSonucu& sonuc);
nlohmann::json bulgu_json(const Bulgu& bulgu);

}  // namespace motor
