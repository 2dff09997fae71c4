#pragma once
// Cell formats and helpers shared by the engine's .xlsx reports (the bordered
// body cell, the dark header cell, the header row and the status colours),
// and the declaration check's workbook. Each format is a fresh value; callers
// change their copy freely.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "beyanname_kontrol.hpp"
#include "platform/sonuc.hpp"
#include "platform/xlsx.hpp"

namespace motor {

// Calibri 11, thin D9D9D9 borders on all four sides, General.
XlsxBicimi kenarlik_bicimi();

// Calibri 10 bold white on solid 1F4E78, centred both ways, wrapped, no border.
XlsxBicimi baslik_bicimi();

// Fill colour of a status word of the declaration-check workbook (finding
// levels and declaration states); none for any other text. Exact, byte for
// byte: "hata" or "BİLGI" has no colour.
std::optional<XlsxRenk> durum_rengi(std::string_view durum_metni);

// Writes the titles into the first row with the header format and sets each
// column's width (Excel characters), for as many columns as both lists have;
// then makes the first row 37 pixels high. Stops at the first failure, whose
// message it returns.
Durum baslik_satiri_yaz(XlsxSayfasi& sayfa, const std::vector<std::string>& basliklar,
                        const std::vector<double>& genislikler);

// ---- The declaration check workbook ---------------------------------------

// "Birinci sınıf tüccar / serbest meslek erbabı" for 1, "İkinci sınıf tüccar /
// basit usul" for 2, "Diğer mükellefler" for any other class.
std::string mukellef_sinifi_metni(uint64_t sinif);

// The closing note of the penalty sheet, naming the rate table's date, the
// class and the calculation date of the run.
std::string kontrol_kitabi_notu(const KontrolSonucu& sonuc);

// The four sheets of a finished check, "Dönem Özeti", "Bulgular", "Ceza ve
// Vergi Hesabı" and "Eksik Dosyalar", written to `yol` (its folder must exist;
// the file appears only whole). The first failure's message is returned and
// nothing is left at `yol`.
Durum kontrol_kitabi_yaz(const KontrolSonucu& sonuc, const std::filesystem::path& yol);

// The workbook of a finished check in `cikti_klasoru`, created with its
// parents when missing: "Beyanname_Kontrol_{yıl}_{%Y%m%d_%H%M%S}.xlsx", the
// stamp taken now. It is written under a temporary name and published without
// replacing anything: a second run in the same second gets the name with
// "_2" before the extension. Gives the file's path.
Sonuc<std::filesystem::path> kontrol_raporu_yaz(const KontrolSonucu& sonuc,
                                                const std::filesystem::path& cikti_klasoru);

}  // namespace motor
