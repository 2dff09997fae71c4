// libFuzzer target for a UBL-TR invoice: the refund reader (purchase and sale
// side), the invoice window's view, what the file is (an invoice, also in its
// envelope, or another document), its XML source text and its template;
// and the element index every reader of them reads from, which must say
// what pugixml's tree says of whatever it takes.
#include <string>
#include <vector>

#include "fatura_klasoru.hpp"
#include "fatura_okuyucu.hpp"
#include "ortak.hpp"
#include "platform/json_metin.hpp"
#include "platform/xml.hpp"
#include "platform/xml_dizini.hpp"
#include "../tests/dizin_agac_karsilastir.hpp"
#include "ubl.hpp"

namespace {

std::string okunan(const motor::Sonuc<motor::OkunanFatura>& r) {
  if (!r) return "hata: " + r.hata();
  if (const auto* f = std::get_if<motor::Fatura>(&*r)) return motor::json_kisa_yaz(motor::fatura_json(*f));
  const auto& h = std::get<motor::HaricFatura>(*r);
  return h.dosya_yolu + "|" + h.fatura_no + "|" + h.uyari + "|" + (h.ozet ? h.ozet->fatura_no : "-");
}

// What the index takes, pugixml takes too, and says of every element what
// the index says.
void dizin_agacla_ayni(std::string_view girdi) {
  std::string bayt(girdi);
  auto dizin = motor::XmlDizini::oku(bayt);
  if (!dizin) {
    if (bayt != girdi || motor::XmlBelge::ayristir(girdi).hata() != dizin.hata()) __builtin_trap();
    return;
  }
  const auto agac = dizin_agac::agac_satirlari(girdi);
  if (!agac || dizin_agac::dizin_satirlari(*dizin) != *agac) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  motor_fuzz::GirdiTemizligi temizlik;
  const std::string_view girdi = motor_fuzz::metin(veri, boyut);
  dizin_agacla_ayni(girdi);
  static const std::vector<std::string> red = {"IPTAL", "İADE EDİLDİ"};
  for (bool satis : {false, true})
    (void)okunan(motor::ubl_fatura_oku_bellek(girdi, "fatura.xml", satis, satis ? "1234567890" : "", red));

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
