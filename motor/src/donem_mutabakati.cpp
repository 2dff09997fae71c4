/*
 * Builds one month's purchase reconciliation by reading the invoice folder and the account-191
 * journal lines side by side, then matching them. The ledger read is handed to the folder reader
 * as an extra job, so its result or exception is parked in locals and examined only once the
 * invoices are back. Warnings gather in one list, and the ledger ends up shared between the result
 * and its rows.
 */
#include "donem_mutabakati.hpp"

#include <exception>
#include <optional>
#include <utility>

#include "fatura_klasoru.hpp"
#include "mevzuat.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

Sonuc<DonemMutabakati> donem_mutabakati(const std::string& alis_klasoru,
                                        const std::string& edefter_klasoru, const std::string& yil,
                                        const std::string& ay, const std::string& firma_vkn,
                                        const std::vector<std::string>& red_kelimeleri,
                                        const FaturaDurumlari* durumlar) {
  auto donem = donem_normallestir(yil, ay);
  if (!donem || donem->yil_sayi < 2000 || donem->yil_sayi > 2100) return hata("Dönem geçersiz.");
  DonemMutabakati m;
  // The journal is read by one worker while the others parse the invoices:
  // a busy month's journal is as long a read as its folder.
  std::optional<Sonuc<Defter191Okumasi>> defter;
  std::exception_ptr defter_istisnasi;
  auto defteri_oku = [&] {
    try {
      defter.emplace(defter_191_oku(edefter_klasoru, donem->yil, donem->ay, firma_vkn));
    } catch (...) {
      defter_istisnasi = std::current_exception();
    }
  };
  const FaturaKlasoru klasor[] = {{alis_klasoru, false}};
  auto okumalar = fatura_klasorlerini_oku(klasor, std::string(kirp(firma_vkn)), red_kelimeleri,
                                          FaturaDonemi{donem->yil, donem->ay}, defteri_oku);
  // The parked exception is checked first: when it is set, `defter` was not filled and the
  // dereference further down would have no value.
  if (defter_istisnasi) std::rethrow_exception(defter_istisnasi);
  Sonuc<FaturaTaramasi>& tarama = okumalar[0];
  if (!tarama) return tarama.hata_al();
  m.uyarilar = std::move(tarama->uyarilar);
  // Statuses are applied before duplicates are removed, so an invoice set aside as void does not
  // compete with the remaining copies.
  DurumAyrimi ayrim = portal_durumlarini_uygula(std::move(tarama->faturalar), durumlar);
  m.faturalar = mukerrer_faturalari_ayikla(std::move(ayrim.faturalar), m.uyarilar);
  m.hukumsuzlar = std::move(ayrim.iptal);
  if (!*defter) return defter->hata_al();
  m.defter_bulundu = !(*defter)->dosyalar.empty();
  for (const std::string& u : (*defter)->uyarilar) m.uyarilar.push_back(u);
  // Moved only now, since the file list and the warnings are read from it above.
  m.defter = std::make_shared<const Defter191Okumasi>(std::move(**defter));
  m.sonuc = defter_mutabakati(m.faturalar, m.defter, donem->yil, donem->ay);
  hukumsuz_fatura_notlari(m.sonuc.satirlar, m.hukumsuzlar);
  return m;
}

}  // namespace motor
