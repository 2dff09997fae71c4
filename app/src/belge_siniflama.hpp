#pragma once
// What a loose file is, told from its name and its first bytes or pages: one
// of the five document kinds, with its period and what the intake preview
// says of it. Shared by the preview and the intake of the documents module.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "firma.hpp"

namespace orvanta {

inline constexpr const char* kTaninmayan = "TANINMAYAN";

struct Siniflama {
  std::string tur = kTaninmayan;
  std::string ayrinti = "Tanınmayan dosya türü ya da bozuk XML";
  std::string donem;
  // The tax number the document carries when it is not the company's: the
  // preview offers another company's documents unticked.
  std::string baska_vkn;
  // An invoice's identity (fatura_kimligi), empty for other documents.
  std::string kimlik;
};

// The kind of the file at `yol` named `ad`: by its extension, then its head
// (XML), its pages (PDF) or its name (a ledger's packages and style sheets).
Siniflama sinifla(const Firma& f, const std::filesystem::path& yol, const std::string& ad);

// What an invoice is whatever its file is called: its ETTN, or, without one,
// its number with the seller's tax number (numbers are the seller's own
// series). Empty when the file shows neither.
std::string fatura_kimligi(std::string_view ettn, std::string_view no, std::string_view satici_vkn);

// A path as the screen gets it: lossy UTF-8.
std::string yol_metni(const std::filesystem::path& p);
// The first bytes of a regular file; nothing when it cannot be read.
std::string dosyanin_basi(const std::filesystem::path& yol, std::size_t en_cok);
// Whether a file's head is an invoice's, or an e-ledger's.
bool fatura_isareti(std::string_view bas);
bool defter_isareti(std::string_view bas);
// The company's tax number as typed, without surrounding blanks.
std::string vkn_kirpik(const Firma& f);

}  // namespace orvanta
