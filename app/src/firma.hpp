#pragma once
// The company record and how the rest of the program finds one: each company
// has a folder of its own under "firmalar" in the data folder, named by its
// id, holding `firma.json` beside the company's other stores.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sonuc.hpp"
#include "uygulama.hpp"

namespace orvanta {

// Members in the order of every JSON form of the record.
struct Firma {
  std::string id;  // the name of the company's data folder
  std::string unvan;
  std::string vkn;  // 10 or 11 ASCII digits in a saved record
  std::string vergi_dairesi;
  std::string iade_turu = "MAHSUBEN VE NAKDEN";
  int64_t mukellef_sinifi = 1;
  std::string tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  std::string alis_dir;
  std::string satis_dir;
  std::string edefter_dir;
  std::string pdf_dir;
  std::string kdv1_dir;
  std::string cikti_dir;
  std::string red_kelimeler_str;
  std::string riskli_vkn_str;
  bool edefter_kurali = true;
  bool tam_tasdik = false;
  std::string mahsup_tutari;
  std::string olusturma;  // "%Y-%m-%d %H:%M", local time of the first save
};

inline constexpr const char* kFirmaDosyasi = "firma.json";
inline constexpr const char* kGecersizFirmaKimligi = "Geçersiz firma kimliği";

// 1 to 64 of A-Z, a-z, 0-9 and "-": nothing that could leave the companies
// folder or name another one.
bool firma_kimligi_gecerli(std::string_view id);

// "f" + nanoseconds since 1970 + process id, both lower-case hexadecimal.
std::string yeni_firma_kimligi(std::chrono::system_clock::time_point an, uint32_t pid);

// A record from a JSON object: missing keys take their defaults, unknown keys
// are dropped, a member of the wrong type makes the whole record unreadable.
std::optional<Firma> firma_json_oku(const nlohmann::json& deger);
// The same from a file's text, which must be one JSON value in UTF-8 (a
// leading byte-order mark is passed over) with no key repeated in any object.
std::optional<Firma> firma_metni_oku(std::string_view metin);
// The same, with why the text gives no record.
motor::Sonuc<Firma> firma_metni_coz(std::string_view metin);

nlohmann::ordered_json firma_json(const Firma& f);
std::string firma_guzel_metni(const Firma& f);

// The companies folder, created when missing.
motor::Sonuc<std::filesystem::path> firmalar_klasoru(const Uygulama& u);
// The company's data folder; checks the id, neither creates nor examines it.
motor::Sonuc<std::filesystem::path> firma_veri_klasoru(const Uygulama& u, std::string_view id);
// `firma.json`, else `firma.bak`; "Firma bulunamadı" when neither reads. The
// answer's id is the folder's name whatever the file says, so a record copied
// from another company can never make a command act on that one.
motor::Sonuc<Firma> firma_oku(const Uygulama& u, std::string_view id);
// The record as compact JSON, or the failure text as the call's error.
motor::Sonuc<nlohmann::ordered_json> firma_yanitla(const motor::Sonuc<Firma>& sonuc);

// The receipts folder: the parent of the trimmed purchase folder joined with
// "7_Fisler"; neither created nor examined.
motor::Sonuc<std::filesystem::path> fis_klasoru(std::string_view alis_dir);

// Whether another stored company's receipts folder is the same folder as this
// one's (compared in weakly canonical form: it may not exist yet). Their
// receipts would mix, so neither may use it.
bool fis_klasoru_paylasiliyor(const Uygulama& u, const Firma& f);
// "Bu fiş klasörünü başka bir firma da kullanıyor: {klasor}. Firmaların alış
// faturası klasörlerini ayırın."
std::string paylasilan_fis_klasoru_metni(const std::filesystem::path& klasor);

// The six folders of the record, then its receipts folder when it has one and
// no other company shares it.
std::vector<std::string> firma_klasorleri(const Uygulama& u, const Firma& f);

// The path guard: the canonical form of `yol` when it lies inside one of the
// company's folders; "Dosya bulunamadı." or "Bu dosya firmanın klasörleri
// dışında." otherwise. Go on with the path given back, not with `yol`.
motor::Sonuc<std::filesystem::path> firma_yolu_dogrula(const Uygulama& u, const Firma& f, const std::string& yol);

// The document folder's name derived from a title (letters, digits, space,
// "-" and "." kept, the rest "_"; trimmed; at most 60 characters), or
// "Önce firma unvanını girin.".
motor::Sonuc<std::string> firma_klasor_adi(std::string_view unvan);

// By the title's full lower case, compared byte by byte; stable.
void firmalari_sirala(std::vector<Firma>& firmalar);

// A company folder that holds `firma.json` or `firma.bak`, neither of which
// gives a record: its full path and why ("firma.json: dosya yarıda kesilmiş
// (311 bayt)").
struct OkunamayanFirma {
  std::string klasor;
  std::string neden;
};
struct FirmaTaramasi {
  std::vector<Firma> firmalar;  // in list order
  std::vector<OkunamayanFirma> okunamayanlar;  // by folder
};
// The companies folder: every readable company, and the companies whose
// record is there but unreadable. Folders that are no company id, and
// folders without either record file, are neither.
motor::Sonuc<FirmaTaramasi> firmalari_tara(const Uygulama& u);
// Every readable company of the companies folder, in list order.
motor::Sonuc<std::vector<Firma>> firmalari_listele(const Uygulama& u);

// The tax number without the blanks and dashes it was typed with.
std::string vkn_temizle(std::string_view vkn);

}  // namespace orvanta
