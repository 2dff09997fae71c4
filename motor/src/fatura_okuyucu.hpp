#pragma once
// The invoice window's reader: one UBL-TR invoice file as the view object the
// window shows (texts as the file holds them, nothing computed), the template
// the invoice carries, its XML source as indented text, and the lookup of an
// invoice file by its number in the company's folders.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/xml.hpp"
#include "ubl.hpp"
#include "ubl_ad_alanlari.hpp"

namespace motor {

// One child step of a path: namespace URI and local name.
struct XmlAdim {
  std::string_view uri;
  std::string_view yerel_ad;
};
using XmlYolu = std::initializer_list<XmlAdim>;

// All elements reached from `bas` step by step, in document order.
std::vector<XmlDugum> yol_dugumleri(XmlDugum bas, XmlYolu adimlar);
// The trimmed element text of the first path element; `varsayilan` when there
// is none or it is empty.
std::string yol_metni(XmlDugum bas, XmlYolu adimlar, std::string_view varsayilan = {});

// The invoice view (a JSON object with its 21 keys), or {"hata": "..."} when the
// file cannot be read, is not XML or is not an Invoice. Never throws.
nlohmann::json fatura_oku(const std::filesystem::path& yol);

// Views by path exactly as passed; owned by one caller, not locked.
using FaturaGorunumOnbellegi = std::unordered_map<std::string, nlohmann::json>;
// Reads a path once per cache; error objects are kept like views. The
// reference stays valid until the cache is next changed.
const nlohmann::json& fatura_oku_onbellekli(FaturaGorunumOnbellegi& onbellek, const std::filesystem::path& yol);

// The entries of the view's `vergiler` are `FaturaVergisi` records (ubl.hpp),
// which the invoice reader gives from the same file too.
// Empty for an error object or anything without a `vergiler` array.
std::vector<FaturaVergisi> fatura_vergilerini_oku(const nlohmann::json& gorunum);
// The subtotals of invoice files already read, by path as the views are asked.
using FaturaVergiHaritasi = std::unordered_map<std::string, std::vector<FaturaVergisi>>;

// The bytes of the XSLT template the invoice carries, strictly Base64-decoded,
// or nothing. The template is the sender's content: callers only pass it on
// as data, and the window shows its output without running scripts.
std::optional<std::string> gomulu_sablon(const XmlBelge& belge);

// Appends the element and its descendants as indented lines, with the file's
// own prefixes and long embedded attachments shortened to one line. Stops
// after the line that takes `cikti` to `en_cok` bytes or beyond.
void xml_goster(std::string& cikti, XmlDugum e, std::size_t derinlik,
                std::size_t en_cok = static_cast<std::size_t>(-1));
// "&", "<" and ">" escaped; quotation marks stay.
std::string xml_kacis(std::string_view metin);

// The paths of a folder's direct entries in listing order; entries that
// cannot be listed are passed over.
std::vector<std::filesystem::path> klasor_yollari(const std::filesystem::path& klasor);

// The path of the XML file whose first cbc:ID has the number's key, searching
// the folders in order; "" when none holds it. Each folder's index lives for
// the process and is rebuilt when the folder's time stamp or its list of XML
// files changed, so files filed later are found and a deleted file is never
// answered. Safe to call from several threads.
std::string fatura_dosyasi_bul(const std::vector<std::string>& klasorler, std::string_view fatura_no);

}  // namespace motor
