// libFuzzer target for a UBL-TR invoice: the refund reader (purchase and sale
// side), the invoice window's view, what the file is (an invoice, also in its
// envelope, or another document), its XML source text and its template;
// and the index of a plain document built without the tree, which must say
// what the tree says, down to the invoice read from it.
#include <string>
#include <vector>

#include "fatura_klasoru.hpp"
#include "fatura_okuyucu.hpp"
#include "ortak.hpp"
#include "platform/json_metin.hpp"
#include "platform/xml.hpp"
#include "platform/xml_dizini.hpp"
#include "ubl.hpp"

namespace {

std::string okunan(const motor::Sonuc<motor::OkunanFatura>& r) {
  if (!r) return "hata: " + r.hata();
  if (const auto* f = std::get_if<motor::Fatura>(&*r)) return motor::json_kisa_yaz(motor::fatura_json(*f));
  const auto& h = std::get<motor::HaricFatura>(*r);
  return h.dosya_yolu + "|" + h.fatura_no + "|" + h.uyari + "|" + (h.ozet ? h.ozet->fatura_no : "-");
}

bool ayni_oge(const motor::XmlOge& a, const std::vector<std::string_view>& au, const motor::XmlOge& b,
              const std::vector<std::string_view>& bu) {
  if (a.yerel_ad != b.yerel_ad || au.at(a.ad_alani) != bu.at(b.ad_alani) || a.ilk_cocuk != b.ilk_cocuk ||
      a.sonraki != b.sonraki || a.son_alt != b.son_alt || !a.yalniz_metin != !b.yalniz_metin)
    return false;
  return !a.yalniz_metin || std::string_view(a.yalniz_metin) == b.yalniz_metin;
}

void dizin_agacla_ayni(std::string_view girdi) {
  std::string bayt(girdi);
  auto dizin = motor::XmlDizini::oku(bayt);
  if (!dizin) {
    if (bayt != girdi) __builtin_trap();
    return;
  }
  auto agac = motor::XmlBelge::ayristir(girdi);
  if (!agac) __builtin_trap();
  const auto& d = dizin->ogeler();
  const auto& a = agac->ogeler();
  if (d.size() != a.size() || dizin->ad_alanlari() != agac->ad_alanlari()) __builtin_trap();
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (!ayni_oge(d[i], dizin->ad_alanlari(), a[i], agac->ad_alanlari())) __builtin_trap();
    const auto an = agac->oge_dugumu(i).nitelikler();
    const auto dn = dizin->nitelikler(i);
    if (an.size() != dn.size()) __builtin_trap();
    for (std::size_t k = 0; k < an.size(); ++k)
      if (an[k].ad != dn[k].ad || an[k].yerel_ad != dn[k].yerel_ad || an[k].deger != dn[k].deger) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  dizin_agacla_ayni(girdi);
  static const std::vector<std::string> red = {"IPTAL", "İADE EDİLDİ"};
  for (bool satis : {false, true}) {
    const std::string vkn = satis ? "1234567890" : "";
    if (okunan(motor::ubl_fatura_oku_bellek(girdi, "fatura.xml", satis, vkn, red)) !=
        okunan(motor::ubl_ic::agactan_oku_bellek(girdi, "fatura.xml", satis, vkn, red)))
      __builtin_trap();
  }

  const auto yol = motor_fuzz::dosyaya_yaz(girdi, "fatura.xml");
  const nlohmann::json gorunum = motor::fatura_oku(yol);
  (void)motor::fatura_kimligi_oku(yol);
  (void)motor::fatura_vergilerini_oku(gorunum);
  (void)motor::json_kisa_yaz(gorunum);

  if (auto belge = motor::XmlBelge::ayristir(girdi)) {
    std::string kaynak;
    motor::xml_goster(kaynak, belge->kok(), 0, 1 << 20);
    (void)motor::gomulu_sablon(*belge);
  }
  return 0;
}
