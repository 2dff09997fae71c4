#pragma once
// The records of the .xls Workbook stream, built from the workbook model:
// the globals (fonts, formats, XFs, the shared strings, the sheet's entry)
// and then the worksheet substream (rows, cells, merged ranges). The file
// writer wraps the stream in its compound file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sonuc.hpp"
#include "xls.hpp"

namespace motor {

// The Workbook stream: globals, then the worksheet substream.
Sonuc<std::string> calisma_kitabi_akisi(const XlsKitabi& k);
std::string sayfa_akisi(const XlsKitabi& k);
Sonuc<std::string> font_kaydi(const XlsYaziTipi& f);  // FONT body
std::string xf_govdesi(uint16_t yazi_tipi, uint16_t sayi_bicimi, const HucreBicimi& b, bool stil_xf);
Sonuc<std::string> sst_yaz(const PaylasilanMetinler& p);  // SST and its CONTINUE records
// The framed BOUNDSHEET record for a sheet whose BOF is at `konum`.
Sonuc<std::string> sayfa_kaydi(std::string_view sayfa_adi, uint32_t konum);
// The cached value of a SUM formula cell (row, column 0-based).
double formul_sonucu(const XlsKitabi& k, uint32_t satir, uint32_t sutun);

}  // namespace motor
