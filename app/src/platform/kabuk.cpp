#include "platform/kabuk.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvanta {

bool pencere_komutu_cagirabilir(const std::string& pencere, const std::string& komut) {
  if (pencere.rfind("fatura-", 0) != 0) return true;
  // The invoice page reads its invoice, template, XML and ledger entries,
  // the settings for its theme, opens the file, and logs its own failures.
  static constexpr std::array<std::string_view, 7> izinli = {
      "fatura_ayrinti", "fatura_sablon", "fatura_xml_metni", "defter_ara", "ayar_oku", "yol_ac", "gunluk_yaz"};
  return std::find(izinli.begin(), izinli.end(), komut) != izinli.end();
}

}  // namespace orvanta
