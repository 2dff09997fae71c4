// motor_arac beyanname / beyanname-metni / beyanname-klasoru / tahakkuk: the
// declaration and accrual-slip readers on real input, as JSON.
#include <iostream>
#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "arac_yardimci.hpp"
#include "beyanname.hpp"
#include "tahakkuk.hpp"

namespace {

using nlohmann::json;

// An absent amount becomes JSON null and a present one its decimal text, so "not found" stays
// distinct from zero and no amount passes through a binary floating-point number.
json tutar(const std::optional<motor::Ondalik>& t) { return t ? json(t->metin()) : json(nullptr); }

// The row lists are built first, each as an array made with `json::array()`, so a declaration
// without such rows prints `[]` and not null. The `json` type used here keeps its keys sorted by
// name, so the order of the fields below does not decide their order in the output.
json beyanname_json(const motor::Beyanname& b) {
  json oran = json::array(), alis = json::array(), tevkifat = json::array(), ek = json::array(), iade = json::array(),
       tecil = json::array(), kesinti = json::array();
  for (const auto& s : b.oran_satirlari)
    oran.push_back({{"matrah", s.matrah.metin()}, {"oran", s.oran}, {"vergi", s.vergi.metin()}});
  for (const auto& s : b.alis_satirlari)
    alis.push_back({{"matrah", s.matrah.metin()}, {"oran", s.oran}, {"vergi", s.vergi.metin()}});
  for (const auto& s : b.tevkifat_satirlari)
    tevkifat.push_back({{"matrah", s.matrah.metin()},
                        {"oran", s.oran},
                        {"tevkifat_orani", s.tevkifat_orani},
                        {"vergi", s.vergi.metin()},
                        {"islem", s.islem},
                        {"bolum", s.bolum}});
  for (const auto& s : b.ek_fatura_satirlari)
    ek.push_back({{"vkn", s.vkn},
                  {"unvan", s.unvan},
                  {"tarih", s.tarih},
                  {"fatura_no", s.fatura_no},
                  {"kod", s.kod},
                  {"matrah", s.matrah.metin()},
                  {"oran", s.oran},
                  {"kdv", s.kdv.metin()},
                  {"tevkifat_orani", s.tevkifat_orani},
                  {"tevkifat", s.tevkifat.metin()}});
  // These rows are unnamed pairs, so each goes out as a two-element array: a reader tells the
  // amounts apart by position alone, and swapping them here would change their meaning silently.
  for (const auto& [ilk, ikinci] : b.iade_satirlari) iade.push_back(json::array({ilk.metin(), ikinci.metin()}));
  for (const auto& t : b.tecil_tutarlari) tecil.push_back(t.metin());
  for (const auto& s : b.kesinti_satirlari)
    kesinti.push_back(
        {{"unvan", s.unvan}, {"vkn", s.vkn}, {"ilk_tutar", s.ilk_tutar.metin()}, {"son_tutar", s.son_tutar.metin()}});
  // The approval time is optional like the amounts, but holds no `Ondalik`, so `tutar` cannot
  // serve it.
  json onay = b.onay_zamani ? json(*b.onay_zamani) : json(nullptr);
  return {{"tur", b.tur},
          {"dosya_yolu", b.dosya_yolu},
          {"sayfa_sayisi", b.sayfa_sayisi},
          {"yil", b.yil},
          {"ay", b.ay},
          {"onay_zamani", onay},
          {"duzeltme_nedeni", b.duzeltme_nedeni},
          {"uyarilar", b.uyarilar},
          {"oran_satirlari", oran},
          {"alis_satirlari", alis},
          {"tevkifat_satirlari", tevkifat},
          {"ek_fatura_satirlari", ek},
          {"iade_satirlari", iade},
          {"tecil_tutarlari", tecil},
          {"kesinti_satirlari", kesinti},
          {"matrah_toplami", tutar(b.matrah_toplami)},
          {"toplam_kdv", tutar(b.toplam_kdv)},
          {"toplam_kdv_ikinci", tutar(b.toplam_kdv_ikinci)},
          {"toplam_kdv_ucuncu", tutar(b.toplam_kdv_ucuncu)},
          {"devreden", tutar(b.devreden)},
          {"satis_iade_kdv", tutar(b.satis_iade_kdv)},
          {"yurtici_alim_kdv", tutar(b.yurtici_alim_kdv)},
          {"indirimler_toplami", tutar(b.indirimler_toplami)},
          {"genel_toplam_ilk", tutar(b.genel_toplam_ilk)},
          {"genel_toplam_ikinci", tutar(b.genel_toplam_ikinci)}};
}

// Common end of the two single-declaration commands. An empty result means the input was not
// recognised and becomes exit code 1, with `ad` naming the input in the message.
int yazdir(const std::optional<motor::Beyanname>& b, const std::string& ad) {
  if (!b) return arac::hata(ad + ": KDV-1/KDV-2 beyannamesi olarak tanınmadı.");
  std::cout << beyanname_json(*b).dump(2, ' ', false, json::error_handler_t::replace) << '\n';
  return 0;
}

int beyanname(const arac::Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("beyanname");
  return yazdir(motor::beyanname_oku(a[0]), a[0]);
}

// A text file stands for the page texts; a form feed (as pdftotext writes
// it) separates the pages.
int beyanname_metni(const arac::Argumanlar& a) {
  if (a.size() != 1) return arac::kullanim_hatasi("beyanname-metni");
  const std::optional<std::string> icerik = arac::dosya_icerigi(a[0]);
  if (!icerik) return arac::hata(a[0] + ": dosya açılamadı.");
  // A reference into `icerik`, not a copy, so `icerik` must stay alive and unchanged while the
  // pages are cut.
  const std::string& metin = *icerik;
  std::vector<std::string> sayfalar;
  std::size_t bas = 0;
  // Each form feed ends one page and the next search starts just after it. The text "A\fB" gives
  // "A" in the loop, with `bas` moving from 0 to 2, and "B" after it.
  for (std::size_t k; (k = metin.find('\f', bas)) != std::string::npos; bas = k + 1)
    sayfalar.push_back(metin.substr(bas, k - bas));
  // The rest after the last form feed is a page too, so n form feeds give n + 1 pages: text ending
  // in a form feed adds an empty last page, and an empty file gives one empty page.
  sayfalar.push_back(metin.substr(bas));
  // The parser gets the bare file name, "/tmp/x.txt" becoming "x.txt", while the error message
  // below keeps the path as typed. Without a slash the whole argument is the name.
  std::string ad = a[0].substr(a[0].rfind('/') == std::string::npos ? 0 : a[0].rfind('/') + 1);
  return yazdir(motor::beyanname_ayristir(ad, sayfalar), a[0]);
}

int beyanname_klasoru(const arac::Argumanlar& a) {
  if (a.size() != 1 && a.size() != 2) return arac::kullanim_hatasi("beyanname-klasoru");
  // The view points into `a[1]`, which outlives the reading call; it must not be set from a
  // temporary string. Left empty, it tells the reader that no type was asked for.
  std::optional<std::string_view> tur;
  if (a.size() == 2) {
    // The comparison is exact, so "kdv1" is refused here before the folder is read.
    if (a[1] != "KDV1" && a[1] != "KDV2") return arac::hata("Beyanname türü KDV1 ya da KDV2 olmalı: " + a[1]);
    tur = a[1];
  }
  auto okuma = motor::beyanname_klasorunu_oku(a[0], tur);
  json beyannameler = json::array();
  for (const auto& b : okuma.beyannameler) beyannameler.push_back(beyanname_json(b));
  json donemler = json::object();
  // Maps each period to the path of the declaration chosen for it, which a reader can look up by
  // `dosya_yolu` in the full list. Starting from `json::object()` makes an empty result print as
  // `{}`.
  for (const auto& [donem, b] : motor::donemlere_gore_beyannameler(okuma.beyannameler)) donemler[donem] = b.dosya_yolu;
  std::cout << json{{"beyannameler", beyannameler}, {"uyarilar", okuma.uyarilar}, {"donemler", donemler}}.dump(
                   2, ' ', false, json::error_handler_t::replace)
            << '\n';
  // Reading problems travel in `uyarilar` within the output, so the exit code is 0 even when the
  // list is empty.
  return 0;
}

int tahakkuk(const arac::Argumanlar& a) {
  // The period is given as year and month together or not at all, so four arguments are a usage
  // error.
  if (a.size() != 3 && a.size() != 5) return arac::kullanim_hatasi("tahakkuk");
  std::optional<std::pair<std::string, std::string>> donem;
  if (a.size() == 5) donem.emplace(a[3], a[4]);
  auto okuma = motor::tahakkuk_fislerini_oku(a[0], a[1], a[2], donem);
  json fisler = json::array();
  for (const auto& f : okuma.fisler)
    fisler.push_back({{"dosya_adi", f.dosya_adi},
                      {"dosya_yolu", f.dosya_yolu},
                      {"fis_no", f.fis_no},
                      {"tarih", f.tarih},
                      {"vkn", f.vkn},
                      {"unvan", f.unvan},
                      {"donem", f.donem},
                      {"tutar", f.tutar.metin()}});
  std::cout << json{{"fisler", fisler}, {"uyarilar", okuma.uyarilar}}.dump(2, ' ', false,
                                                                           json::error_handler_t::replace)
            << '\n';
  return 0;
}

// These objects exist for their constructors, which run during static initialisation; a new
// subcommand needs such an object as well as its function. The name is repeated in the function's
// `kullanim_hatasi` call, so both must change together.
const arac::AracKaydi kBeyanname{"beyanname", "DOSYA.pdf", beyanname};
const arac::AracKaydi kMetin{"beyanname-metni", "DOSYA.txt", beyanname_metni};
const arac::AracKaydi kKlasor{"beyanname-klasoru", "KLASÖR [KDV1|KDV2]", beyanname_klasoru};
const arac::AracKaydi kTahakkuk{"tahakkuk", "KLASÖR VKN UNVAN [YYYY AA]", tahakkuk};

}  // namespace
