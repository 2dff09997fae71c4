#pragma once
// Receipts: paper documents without an e-invoice, read from a photo by the
// backend, checked by the user and kept beside the company's invoice folders
// as one JSON record (and its JPEG) per receipt in month folders of
// `7_Fisler`. Nothing is stored before the user confirms.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>
#include <nlohmann/json.hpp>

#include "firma.hpp"
#include "hesap.hpp"
#include "platform/sonuc.hpp"

namespace orvanta {

// A file-name part: letters and digits of any script and "-" kept, every
// other character "_", "_" trimmed from both ends, at most 30 characters.
std::string dosya_adi_temizle(std::string_view metin);

// A photo name a record may carry: a plain name (no separator, not "." or
// "..") ending in ".jpg". Anything else could name a file outside the
// record's folder.
bool duz_resim_adi_mi(std::string_view ad);

// One saved receipt as the list answers it.
struct FisOgesi {
  std::filesystem::path yol;
  nlohmann::json kayit;
  std::optional<std::filesystem::path> resim;
};

// The entries of the readable record files ("*.json", the case as it
// stands) among the collected paths, in their order.
std::vector<FisOgesi> fis_kayitlari(const std::vector<std::filesystem::path>& yollar);
// Newest `tarih` first by its bytes, undated last; stable.
void fisleri_tarihe_gore_sirala(std::vector<FisOgesi>& fisler);

// The receipts folder of a company that no other company shares.
motor::Sonuc<std::filesystem::path> firmanin_fis_klasoru(const Uygulama& u, const Firma& f);

motor::Sonuc<nlohmann::json> fisi_kaydet(const Uygulama& u, const Firma& f, const nlohmann::json& kayit,
                                         const std::optional<std::string>& goruntu);
motor::Sonuc<nlohmann::json> fisleri_listele(const Uygulama& u, const Firma& f);
motor::Durum fisi_sil(const Uygulama& u, const Firma& f, const std::string& yol);
motor::Sonuc<nlohmann::json> fis_goruntusunu_oku(const Uygulama& u, const std::string& yol);

// "fis.jpg okunamadı; fotoğrafı yeniden seçin.": a photo that could not be read
// from the disk; the card shows it in place of the system's text.
std::string fis_fotografi_okunamadi_metni(std::string_view ad);

// The photo to the backend's reading function, with the session's token;
// `sinir` bounds the whole exchange.
inline constexpr std::chrono::milliseconds kFisOkumaSiniri{90000};
asio::awaitable<motor::Sonuc<nlohmann::json>> fis_oku(Uygulama& u, Hesap& h, std::string goruntu,
                                                     std::chrono::milliseconds sinir = kFisOkumaSiniri);

// What the reading function answered: the body read as JSON on a 2xx (null
// when it is not JSON); on a 5xx our own text with the status; else the
// reply's `hata` cut by fis_hata_metni, or "Fiş okunamadı." when that leaves
// no text; the connection text when no answer came.
motor::Sonuc<nlohmann::json> fis_yanitini_coz(const motor::Sonuc<HttpYaniti>& yanit);

// "OKUNAMADI: Fotoğraf net değil." gives "Fotoğraf net değil.": the part
// after the first ": ", or the whole text without one.
std::string fis_hata_metni(std::string_view hata);

}  // namespace orvanta
