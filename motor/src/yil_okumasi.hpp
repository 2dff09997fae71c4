#pragma once
// One intake of a company's year for the work that goes over its months (the
// refund plan, the refund request table and the declaration check): every
// invoice of the sales and purchase folders, each month's journal and the
// PDFs of the declaration folders are read once, on the workers at once,
// and each month's refund run and the year's check take what they need from
// the intake instead of reading the folders again. What they give is what
// they give when they read the folders themselves.
#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "edefter.hpp"
#include "fatura_klasoru.hpp"
#include "fatura_okuyucu.hpp"
#include "pdf_metin.hpp"
#include "platform/sonuc.hpp"

namespace motor {

// What an intake reads: the company's folders, its tax number (trimmed) and
// rejection keywords (as the refund run splits them), and the year.
struct YilKaynaklari {
  std::string yil;  // normalised, "2025"
  std::string firma_vkn;
  std::vector<std::string> red_kelimeleri;
  std::filesystem::path satis_dir;
  std::filesystem::path alis_dir;
  std::filesystem::path edefter_dir;
  std::filesystem::path pdf_dir;
  std::filesystem::path kdv1_dir;
  // The declaration check's needs too: every invoice's subtotals and the
  // KDV-1 folder's PDFs.
  bool kontrol_icin = false;
  bool operator==(const YilKaynaklari&) const = default;
};

// The month's journal reading, or what reading it threw: a run meets it at
// its ledger step, as when it reads the journal itself.
struct DefterAyi {
  std::optional<Sonuc<Defter191Okumasi>> okuma;
  std::exception_ptr istisna;
};

struct YilOkumasi {
  YilKaynaklari kaynaklar;
  FaturaKlasoruOkumasi satislar;
  FaturaKlasoruOkumasi alislar;
  std::array<DefterAyi, 12> defterler;  // January to December
  // Page texts of the PDF folder's (and, for the check, the KDV-1 folder's)
  // files. Readers that find a file not read at the intake read and keep it,
  // so the intake serves one run at a time.
  PdfSayfaDeposu pdfler;
  // Each invoice file's subtotals by its path text as the invoices carry it
  // (for the check; only paths that are valid UTF-8, which that text names).
  FaturaVergiHaritasi vergiler;
};

// Reads the year. Never fails: each folder's failure, each journal's and each
// PDF's is kept and met by the run that reads it, as it would meet it.
YilOkumasi yil_oku(const YilKaynaklari& kaynaklar);

}  // namespace motor
