#pragma once
// A company's documents as loose files: which of the five kinds a file is,
// where in the company's folders it belongs, the intake that copies the
// confirmed files there without ever overwriting one, and the yearly summary
// and folder lists of the documents screen.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "firma.hpp"
#include "platform/dosya_agaci.hpp"
#include "platform/sonuc.hpp"

namespace orvanta {

struct BelgeTuru {
  const char* kod;   // "ALIS"
  const char* ad;    // "Alış faturaları"
  std::string Firma::*klasor;
  const char* form_adi;  // the folder's name in the company form, for the texts that say which to set
};

// In this order everywhere: the preview's `turler`, the summary's `klasorler`.
inline const std::array<BelgeTuru, 5> BELGE_TURLERI{{
    {"ALIS", "Alış faturaları", &Firma::alis_dir, "Alış faturaları"},
    {"SATIS", "Satış faturaları", &Firma::satis_dir, "Satış faturaları"},
    {"EDEFTER", "e-Defter", &Firma::edefter_dir, "e-Defter"},
    {"KDV2", "KDV-2 beyanname / tahakkuk", &Firma::pdf_dir, "KDV-2 beyanname ve tahakkuk"},
    {"KDV1", "KDV-1 beyanname", &Firma::kdv1_dir, "KDV-1 beyannameleri"},
}};

// The folder the company keeps for a type code, exactly as stored, when it is
// not blank; nothing for an unknown code.
std::optional<std::filesystem::path> tur_klasoru(const Firma& f, std::string_view kod);

// The first "_"/"-" separated piece of a name that is six ASCII digits
// (VKN-202403-Y-000001.xml gives 202403), and its label "2024-03".
std::optional<std::string> donem_belirteci(std::string_view ad);
std::string donem_etiketi(std::string_view belirtec);

// Where a file of this type goes: the type's folder, for e-ledger files the
// month folder of the name's period ("03"), then the name.
std::optional<std::filesystem::path> belge_hedefi(const Firma& f, std::string_view kod,
                                                  const std::filesystem::path& dosya_adi);

// The last component, or nothing when there is none (also for "." and "..").
std::optional<std::filesystem::path> dosya_adi(const std::filesystem::path& yol);
// The text after the last "." of a name, lower-cased; nothing when the name
// has no "." or only a leading one.
std::optional<std::string> uzanti(const std::filesystem::path& ad);

// What the walk saw of a file, links followed.
using ToplananDosya = motor::AgactakiDosya;

// The walk of the document commands: depth-first over files and folders in
// listing order, links followed; folders down to depth 5 are opened, a
// folder already on the way down is not entered again, our writers'
// temporaries are passed over (motor::dosya_agacini_topla). Stops adding once
// `sinir` files are collected. Never fails; unreadable entries add nothing.
void dosyalari_topla(const std::filesystem::path& yol, std::vector<std::filesystem::path>& liste, int derinlik);
// Gives the number of files left out past `sinir`.
std::size_t dosyalari_topla(const std::filesystem::path& yol, std::vector<ToplananDosya>& liste, int derinlik,
                            std::size_t sinir = SIZE_MAX);

// view[anahtar][ic] when that is a text, else "".
std::string json_ic_metin(const nlohmann::json& gorunum, std::string_view anahtar, std::string_view ic);

// ---- Commands' work (registered in belgeler_komutlari.cpp, also used by the
// tools and tests) ---------------------------------------------------------------

// The preview's items sorted by type (the table's order, unrecognised last),
// period and name in Turkish order. Of two same documents the one whose name
// is not a copy's (kopya_adi_mi) is the one kept, the other marked `ayni`.
nlohmann::json belge_onizleme(const Firma& f, const std::vector<std::string>& yollar);
// Whether a file name carries a copy's mark: " (2)", "(2)", " - Kopya",
// " - Copy" (also numbered) before the extension, or a leading "Copy of ".
bool kopya_adi_mi(std::string_view ad);

struct EkleOge {
  std::string yol;
  std::string tur;
};
std::optional<EkleOge> ekle_ogesi_oku(const nlohmann::json& deger);

nlohmann::json belgeleri_ekle(const Firma& f, const std::vector<EkleOge>& ogeler);
motor::Sonuc<nlohmann::json> dosyalari_al(const Firma& f, const std::vector<std::string>& yollar);
nlohmann::json belge_ozeti_hesapla(const Firma& f, int32_t yil);
motor::Sonuc<nlohmann::json> belge_dosyalari_listele(const Firma& f, std::string_view kod);

// The year and month of an invoice text by the first "IssueDate>", when the
// year is `yil` and the month 1 to 12.
std::optional<int> fatura_ayi(std::string_view metin, int32_t yil);

}  // namespace orvanta
