#pragma once
// The per-company stores beside `firma.json` as the commands open them: the
// counter-examination settings and the invoice statuses. Both check the
// company id first; that is their only failure.
#include <string_view>

#include "fatura_durum.hpp"
#include "karsit_inceleme.hpp"
#include "platform/sonuc.hpp"
#include "uygulama.hpp"

namespace orvanta {

// Three empty lists for a missing, unreadable or damaged file.
motor::Sonuc<motor::KitAyarlari> kit_ayarlari_oku(const Uygulama& u, std::string_view firma_id);

// The company's status store: bound to its file, or to no file when that
// file exists but neither it nor its ".bak" reads (changes then stay in
// memory, and the commands that change it refuse to).
motor::Sonuc<motor::FaturaDurumlari> fatura_durumlari_oku(const Uygulama& u, std::string_view firma_id);

}  // namespace orvanta
