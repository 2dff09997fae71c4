#pragma once
// The invoices a refund run claims on: each folder's invoices with the
// portal statuses applied and every copy once, and the period's sales split
// into those withheld under the chosen code and the rest. The run and the
// claim chain's earlier months take them the same way.
#include <cstdint>
#include <string>
#include <vector>

#include "fatura_durum.hpp"
#include "fatura_klasoru.hpp"
#include "iade_donemi.hpp"
#include "iade_ilerlemesi.hpp"
#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"
#include "ubl.hpp"

namespace motor::iade_ic {

// The sales the statuses leave, each copy once (a sale saved twice would be
// claimed twice), with the sums of them all.
struct Satislar {
  std::vector<Fatura> faturalar;
  uint64_t adet = 0;
  Ondalik matrah;
  Ondalik kdv;
};

Sonuc<Satislar> satislari_al(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar, Uyarilar& uyarilar);

// The purchases the statuses leave, each copy once; those a status set aside
// go on for the reconciliation's notes.
struct Alislar {
  std::vector<Fatura> faturalar;
  std::vector<Fatura> iptal;
};

Sonuc<Alislar> alislari_al(Sonuc<FaturaTaramasi> okuma, const FaturaDurumlari* durumlar, Uyarilar& uyarilar);

// Withheld sales of the chosen code. Of the sales without withholding only
// their count and sums are kept; a sale withheld under another code drops out.
struct SatisAyrimi {
  std::vector<Fatura> tevkifatli;
  uint64_t tevkifatsiz_adet = 0;
  Ondalik tevkifatsiz_matrah;
  Ondalik tevkifatsiz_kdv;
  std::vector<FarkliTevkifatKodu> farkli_kodlular;
  // Purchases may not be dated after the last withheld sale they serve.
  std::string son_satis_tarihi;
};

SatisAyrimi tevkifatli_satislari_ayir(std::vector<Fatura> satislar, const std::string& secili_kod);

}  // namespace motor::iade_ic
