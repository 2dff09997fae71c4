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

// The company's invoice statuses, for every command whose answer depends on
// them: the refund run, the reconciliation view, the invoice list, the status
// list, the declaration checks, the refund plan and request table and the
// counter-examination. A missing file is an empty store; a file that is there
// but reads neither itself nor through its ".bak" is refused with
// "Fatura durumları dosyası okunamıyor ({yol}): {neden}. ..." rather than
// taken as empty, which would put cancelled and rejected invoices back into
// the figures. Other failure: the company id's.
motor::Sonuc<motor::FaturaDurumlari> fatura_durumlari_oku(const Uygulama& u, std::string_view firma_id);

}  // namespace orvanta
