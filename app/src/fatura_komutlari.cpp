// The invoice commands. Every path the interface hands over is checked against
// the company's folders first, and the work then goes on with the checked
// (canonical) path, so a link swapped in between cannot lead elsewhere.
#include "fatura_komutlari.hpp"

#include <filesystem>
#include <optional>

#include "cevap_onbellegi.hpp"
#include "defter_arama.hpp"
#include "fatura_klasoru.hpp"
#include "fatura_okuyucu.hpp"
#include "firma.hpp"
#include "firma_depolari.hpp"
#include "guncelleme.hpp"
#include "komutlar.hpp"
#include "platform/diyaloglar.hpp"
#include "platform/json_metin.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/kabuk.hpp"
#include "platform/metin.hpp"
#include "platform/xml.hpp"
#include "satir_bicimi.hpp"
#include "utils.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

// The number is taken with fetch_add before the shell is asked for a window, so the first window
// of a run is "fatura-0" and an opening that fails leaves a gap instead of giving its label to the
// next one.
std::atomic<unsigned long long> fatura_penceresi_sayaci{0};

SecilenDosyalar& secilen_dosyalar(const Uygulama& u) {
  // The first registration stays, so every caller sees the same set.
  u.durum_kaydet(std::make_shared<SecilenDosyalar>());
  return *u.durum<SecilenDosyalar>();
}

// Works on bytes, not characters: a UTF-8 letter of two bytes gives two escapes, so "ş" (C5 9F)
// becomes "%C5%9F" and a space "%20". Because "&", "=", "#" and "/" are escaped too, no value can
// end its own field in the query fatura_penceresi_ac builds.
std::string url_kodla(std::string_view metin) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(metin.size());
  // The bytes must be read as unsigned: where char is signed, a byte above 7F would be negative
  // and `c >> 4` would index before the start of kHex.
  for (unsigned char c : metin) {
    bool kalir = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_';
    if (kalir) {
      s.push_back(static_cast<char>(c));
    } else {
      s.push_back('%');
      s.push_back(kHex[c >> 4]);
      s.push_back(kHex[c & 15]);
    }
  }
  return s;
}

// The views keep the order and the number of `faturalar`; fatura_listesi_cevabi relies on this
// when it sets `mukerrer` by index. An invoice with no saved status gets no `portal_durum` key at
// all, rather than a null one.
json fatura_gorunumleri(const std::vector<motor::Fatura>& faturalar, const motor::FaturaDurumlari& durumlar) {
  json dizi = json::array();
  const motor::DurumDizini dizin(durumlar.kayitlar);
  for (const auto& f : faturalar) {
    json j = motor::fatura_json(f);
    if (const auto* d = dizin.bul(f.fatura_no, f.ettn)) j["portal_durum"] = d->durum;
    dizi.push_back(std::move(j));
  }
  return dizi;
}

// The limit counts characters while resize needs bytes, so the cut is first turned into a byte
// position; that keeps a multi-byte letter whole. A text of exactly kXmlSiniri characters comes
// back unchanged; one character more and the last is dropped and the mark added, so a cut text is
// longer than the limit by the mark.
std::string xml_metnini_sinirla(std::string metin) {
  std::size_t kesim = motor::karakter_konumu(metin, kXmlSiniri);
  if (kesim < metin.size()) {
    metin.resize(kesim);
    metin += kKisaltildi;
  }
  return metin;
}

namespace {

// What a listing is asked for. `yon` means sales only when it is exactly "SATIS", any other text
// means purchases; a missing month and an empty one both list without a period.
struct FaturaIstegi {
  std::string firma_id;
  std::string yil;
  std::optional<std::string> ay;
  std::string yon;
};

// Gives nothing when a required member is missing or not a string. The indexes into `u` follow the
// order of the names passed to kayit_uyeleri, so 2 is the month; a name added in the middle shifts
// them.
std::optional<FaturaIstegi> fatura_istegi_oku(const json& d) {
  auto u = komut::kayit_uyeleri(d, {"firma_id", "yil", "ay", "yon"});
  if (!u) return std::nullopt;
  auto metin = [](const json* j) -> std::optional<std::string> {
    if (!j || !j->is_string()) return std::nullopt;
    return j->get<std::string>();
  };
  FaturaIstegi i;
  auto f = metin((*u)[0]), y = metin((*u)[1]), yon = metin((*u)[3]);
  if (!f || !y || !yon) return std::nullopt;
  const json* ay = (*u)[2];
  // A month that is absent or null is left out, but one of another type rejects the request, so a
  // wrong value does not quietly widen the listing.
  if (ay && !ay->is_null()) {
    if (!ay->is_string()) return std::nullopt;
    i.ay = ay->get<std::string>();
  }
  i.firma_id = *f;
  i.yil = *y;
  i.yon = *yon;
  return i;
}

// Declared ahead for fatura_listesi, which does the checks and the caching and calls this only
// when no kept answer fits. `alanlar_json` is moved from in here, so whatever needs it, such as
// the cache key, has to be made before the call.
motor::Sonuc<komut::HazirJson> fatura_listesi_cevabi(const Firma& firma_kaydi, const motor::FaturaDurumlari& durum_kaydi,
                                                     bool satis, const std::string& klasor,
                                                     const std::vector<std::string>& red, const FaturaIstegi& istek,
                                                     std::optional<SatirAlanlari>& alanlar,
                                                     std::optional<json>& alanlar_json);

// With `alanlar` the views come in the compact form (satir_bicimi.hpp), the
// list of keys beside them as `alanlar`; a month's invoices are then written
// straight from their records. A month asked for again whose files are all
// as they were gets the answer kept from before (cevap_onbellegi.hpp).
motor::Sonuc<komut::HazirJson> fatura_listesi(Uygulama& u, FaturaIstegi istek, std::optional<json> alanlar_json,
                                              std::optional<json> onceki_surum) {
  std::optional<SatirAlanlari> alanlar;
  if (alanlar_json) {
    alanlar = satir_alanlari_oku(*alanlar_json);
    if (!alanlar) return motor::hata(komut::arguman_hatasi("fatura_listesi", "alanlar"));
  }
  if (onceki_surum && !onceki_surum->is_string())
    return motor::hata(komut::arguman_hatasi("fatura_listesi", "onceki_surum"));
  auto firma = firma_oku(u, istek.firma_id);
  if (!firma) return motor::hata(firma.hata());
  // The statuses' file as it is before it is read.
  KaynakIzi iz;
  // Without this folder the statuses' file cannot be part of the trace, so both the lookup and the
  // storing below are skipped: a kept answer could not be told from an outdated one.
  auto veri_klasoru = firma_veri_klasoru(u, istek.firma_id);
  if (veri_klasoru) iz.dosya(*veri_klasoru / motor::kFaturaDurumlariDosyasi);
  bool satis = istek.yon == "SATIS";
  const std::string& klasor = satis ? firma->satis_dir : firma->alis_dir;
  if (motor::kirp(klasor).empty()) return motor::hata("Bu yön için fatura klasörü seçilmemiş.");
  auto red = motor::virgullu_liste(firma->red_kelimeler_str);
  // The guard is a local of this function, so it stays in scope across the tracing of the folder,
  // the lookup and the reading of the invoices.
  auto koruma = is_korumasi_al(u);
  if (!koruma) return motor::hata(koruma.hata());
  // Everything else the answer is made of is in the key.
  iz.klasor(klasor);
  // A JSON array keeps the parts apart, so year "2024" with month "1" cannot give the same key as
  // other parts that merely join to the same text. The tax number and the rejection words are in
  // it because a change in the company's record changes the answer while the invoice files stay as
  // they were.
  const std::string anahtar =
      json::array({"fatura_listesi", istek.firma_id, istek.yil, istek.ay ? json(*istek.ay) : json(), satis,
                   alanlar_json ? json(alanlar_json->dump()) : json(), klasor, firma->vkn, firma->red_kelimeler_str})
          .dump();
  CevapOnbellegi& onbellek = cevap_onbellegi(u);
  if (veri_klasoru)
    if (auto c = onbellek.bul(anahtar, iz))
      return komut::HazirJson{kayitli_cevap_yaniti(onceki_surum, c->surum, [&] { return *c->cevap; })};
  // Read only when the answer is made: a kept answer already holds them.
  auto durumlar = fatura_durumlari_oku(u, istek.firma_id);
  if (!durumlar) return motor::hata(durumlar.hata());
  auto cevap = fatura_listesi_cevabi(*firma, *durumlar, satis, klasor, red, istek, alanlar, alanlar_json);
  if (!cevap) return cevap;
  std::optional<std::uint64_t> surum;
  // The trace was taken before the reading. A file changed meanwhile therefore leaves an older
  // trace beside the answer, and the next request sees a difference and reads again. The text is
  // copied into the cache here, before the next line moves it away; `surum` stays empty when
  // nothing was stored.
  if (veri_klasoru) surum = onbellek.koy(anahtar, std::move(iz), std::make_shared<const std::string>(cevap->metin));
  cevap->metin = yeni_cevap_yaniti(onceki_surum, surum, std::move(cevap->metin));
  return cevap;
}

// The answer of the listing, made from the folder.
motor::Sonuc<komut::HazirJson> fatura_listesi_cevabi(const Firma& firma_kaydi, const motor::FaturaDurumlari& durum_kaydi,
                                                     bool satis, const std::string& klasor,
                                                     const std::vector<std::string>& red, const FaturaIstegi& istek,
                                                     std::optional<SatirAlanlari>& alanlar,
                                                     std::optional<json>& alanlar_json) {
  const Firma* firma = &firma_kaydi;
  const motor::FaturaDurumlari* durumlar = &durum_kaydi;
  std::optional<motor::FaturaDonemi> donem;
  // The year narrows the listing only together with a month: "2024" with "03" makes a period,
  // while "2024" alone leaves `donem` empty.
  if (istek.ay && !istek.ay->empty()) donem = motor::FaturaDonemi{istek.yil, *istek.ay};
  auto tarama = motor::fatura_klasoru_oku(klasor, satis, std::string(motor::kirp(firma->vkn)), red, donem);
  if (!tarama) return motor::hata(tarama.hata());
  // Splits the invoices by their saved status into the listed ones and the cancelled ones
  // (`iptal`). Only the invoices are moved out of `tarama`; its left-out items and warnings are
  // still used below.
  auto ayrim = motor::portal_durumlarini_uygula(std::move(tarama->faturalar), &*durumlar);
  // Left-out items reach the screen only with a non-empty `uyari`. The test is made on the item's
  // own note, before the note of an invoice is replaced by the one naming its date.
  json haric = json::array();
  for (const auto& o : tarama->haric) {
    json j = motor::tarama_ogesi_json(o);
    auto it = j.find("uyari");
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) continue;
    // A valid invoice of another month is left out for its date, not for the note it carries.
    if (const auto* f = std::get_if<motor::Fatura>(&o))
      j["uyari"] = "Başka döneme ait (" + (f->tarih_gib.empty() ? f->tarih_iso : f->tarih_gib) + ")";
    haric.push_back(std::move(j));
  }
  // The refund run drops repeated invoices, sales and purchases alike: the
  // screen lists each file but counts the copies the run drops (`mukerrer`)
  // out of its totals.
  const auto asillar = motor::mukerrer_asillari(ayrim.faturalar);
  // Runs parallel to ayrim.faturalar, which must not be reordered from here on. An entry of
  // `asillar` holds the index of the invoice that the one at its place repeats: {none, none, 0}
  // gives {false, false, true} and one warning that names invoices 2 and 0.
  std::vector<bool> mukerrer(asillar.size());
  for (std::size_t i = 0; i < asillar.size(); ++i)
    if ((mukerrer[i] = asillar[i].has_value()))
      tarama->uyarilar.push_back(motor::mukerrer_uyarisi(ayrim.faturalar[i], ayrim.faturalar[*asillar[i]]));
  if (alanlar) {
    // The short way: rows are written as text without building a JSON object for each invoice.
    // When no writer can be made for the requested keys, the general way below makes the same
    // members from objects.
    if (auto yazici = FaturaSatiriYazici::kur(*alanlar)) {
      const motor::DurumDizini dizin(durumlar->kayitlar);
      // `isaret` is null for the cancelled invoices, since repeats are looked for among the listed
      // ones only.
      auto liste = [&](const std::vector<motor::Fatura>& faturalar, const std::vector<bool>* isaret) {
        std::string o = "[";
        // A guess of 16 bytes for each key of each row: 100 invoices with 8 keys reserve 12802
        // bytes. It only saves reallocations; a longer text still grows as needed.
        o.reserve(faturalar.size() * 64 * alanlar->size() / 4 + 2);
        for (std::size_t i = 0; i < faturalar.size(); ++i) {
          if (i) o.push_back(',');
          const motor::Fatura& f = faturalar[i];
          yazici->yaz(o, f, dizin.bul(f.fatura_no, f.ettn), isaret && (*isaret)[i]);
        }
        return o + "]";
      };
      // The left-out items are already JSON objects, so they take the general compaction. It has
      // to run before the next line moves them into `diger`.
      satirlari_sikistir(haric, *alanlar);
      json diger = {{"alanlar", std::move(*alanlar_json)}, {"haric", std::move(haric)}, {"uyarilar", tarama->uyarilar}};
      // The two lists are finished JSON texts and are handed over beside `diger`, so they need not
      // be parsed and written again.
      return komut::HazirJson{nesne_metni(diger, {{"faturalar", liste(ayrim.faturalar, &mukerrer)},
                                                  {"iptal", liste(ayrim.iptal, nullptr)}})};
    }
  }
  json sonuc = json::object();
  sonuc["faturalar"] = fatura_gorunumleri(ayrim.faturalar, *durumlar);
  // The flag is set only on repeats; the other rows have no `mukerrer` key. It must be in place
  // before the rows are compacted below, while they can still be addressed by key.
  for (std::size_t i = 0; i < mukerrer.size(); ++i)
    if (mukerrer[i]) sonuc["faturalar"][i]["mukerrer"] = true;
  sonuc["haric"] = std::move(haric);
  sonuc["iptal"] = fatura_gorunumleri(ayrim.iptal, *durumlar);
  sonuc["uyarilar"] = tarama->uyarilar;
  if (alanlar) {
    for (const char* liste : {"faturalar", "iptal", "haric"}) satirlari_sikistir(sonuc[liste], *alanlar);
    sonuc["alanlar"] = std::move(*alanlar_json);
  }
  return komut::HazirJson{motor::json_kisa_yaz(sonuc)};
}

// The company and the checked path of one of its files.
motor::Sonuc<fs::path> firma_dosyasi(Uygulama& u, const std::string& firma_id, const std::string& yol) {
  auto firma = firma_oku(u, firma_id);
  if (!firma) return motor::hata(firma.hata());
  return firma_yolu_dogrula(u, *firma, yol);
}

// The same reader as the engine's: a FIFO or a device under the file's name
// answers at once instead of blocking the command.
std::optional<std::string> dosya_metni(const fs::path& yol, std::string& hata) {
  // On failure the result is empty and `hata` holds the reason. fatura_xml_metni shows that
  // reason, fatura_sablon leaves it unused.
  auto s = motor::duzenli_dosya_oku(yol);
  if (!s) {
    hata = s.hata();
    return std::nullopt;
  }
  // The text goes into a JSON string for the interface, and JSON text has to be valid UTF-8; other
  // encodings are turned down here instead of failing when the answer is written.
  if (!motor::utf8_gecerli_mi(*s)) {
    hata = "dosya geçerli UTF-8 metni değil";
    return std::nullopt;
  }
  return *std::move(s);
}

motor::Sonuc<json> fatura_ayrinti(Uygulama& u, std::string firma_id, std::string yol) {
  auto p = firma_dosyasi(u, firma_id, yol);
  if (!p) return motor::hata(p.hata());
  return motor::fatura_oku(*p);
}

// Gives the invoice's XML with the stylesheet embedded in it. Only an unknown company or a refused
// path is an error; an unreadable file, broken XML or an invoice without a stylesheet all answer
// null, which the page can take as "no template".
motor::Sonuc<json> fatura_sablon(Uygulama& u, std::string firma_id, std::string yol) {
  auto p = firma_dosyasi(u, firma_id, yol);
  if (!p) return motor::hata(p.hata());
  std::string hata;
  auto metin = dosya_metni(*p, hata);
  if (!metin) return json(nullptr);
  auto belge = motor::XmlBelge::ayristir(*metin);
  if (!belge) return json(nullptr);
  auto bayt = motor::gomulu_sablon(*belge);
  if (!bayt) return json(nullptr);
  std::string xslt = motor::utf8_onar(*bayt);
  // A view into `xslt`, so that string must live until the copy in the return. Byte-order marks
  // can stand one after another, hence a loop: EF BB BF EF BB BF before "<" is removed whole.
  std::string_view v = xslt;
  while (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
  return json{{"xml", *metin}, {"xslt", std::string(v)}};
}

// Past the path check this always has something to show: the reason when the file cannot be read,
// the raw text when it does not parse, and otherwise the XML as xml_goster lays it out.
motor::Sonuc<json> fatura_xml_metni(Uygulama& u, std::string firma_id, std::string yol) {
  auto p = firma_dosyasi(u, firma_id, yol);
  if (!p) return motor::hata(p.hata());
  std::string hata;
  auto metin = dosya_metni(*p, hata);
  if (!metin) return json("Dosya okunamadı: " + hata);
  auto belge = motor::XmlBelge::ayristir(*metin);
  if (!belge) return json(xml_metnini_sinirla(std::move(*metin)));
  std::string cikti;
  // A character is at most four bytes: this many always reach the cut.
  motor::xml_goster(cikti, belge->kok(), 0, 4 * kXmlSiniri + 4);
  // The byte bound is 4 * 600000 + 4 = 2400004, room for at least 600001 characters. That is one
  // over the limit, so a text stopped by the bound is still seen as too long here and gets the
  // mark.
  return json(xml_metnini_sinirla(std::move(cikti)));
}

// The company is read first, so an unknown one is an error even with a blank number. A blank
// number answers an empty string without searching, and folders not chosen yet are left out of the
// search.
motor::Sonuc<json> fatura_yolu_bul(Uygulama& u, std::string firma_id, std::string fatura_no) {
  auto firma = firma_oku(u, firma_id);
  if (!firma) return motor::hata(firma.hata());
  if (motor::kirp(fatura_no).empty()) return json("");
  std::vector<std::string> klasorler;
  for (const auto* k : {&firma->alis_dir, &firma->satis_dir})
    if (!motor::kirp(*k).empty()) klasorler.push_back(*k);
  return json(motor::fatura_dosyasi_bul(klasorler, fatura_no));
}

// The date is optional: without one `gun` stays empty and yevmiye_ara gets no day. The guard stays
// in scope while the ledger folder is searched.
motor::Sonuc<json> defter_ara(Uygulama& u, std::string firma_id, std::string fatura_no,
                              std::optional<std::string> tarih) {
  auto firma = firma_oku(u, firma_id);
  if (!firma) return motor::hata(firma.hata());
  std::optional<std::chrono::year_month_day> gun;
  if (tarih) gun = motor::arama_tarihi_oku(*tarih);
  auto koruma = is_korumasi_al(u);
  if (!koruma) return motor::hata(koruma.hata());
  return motor::defter_arama_json(motor::yevmiye_ara(firma->edefter_dir, fatura_no, gun));
}

motor::Durum fatura_penceresi_ac(Uygulama& u, std::string firma_id, std::string yol, std::string fatura_no,
                                 std::string tarih, std::string not_) {
  auto firma = firma_oku(u, firma_id);
  if (!firma) return motor::hata(firma.hata());
  // An empty path is allowed and skips the check, for a window without a file. The checked path is
  // used only as a test: the page gets `yol` as it was given, and the commands above that take a
  // path check it again.
  if (!yol.empty()) {
    auto p = firma_yolu_dogrula(u, *firma, yol);
    if (!p) return motor::hata(p.hata());
  }
  unsigned long long n = fatura_penceresi_sayaci.fetch_add(1);
  PencereIstegi istek;
  istek.etiket = "fatura-" + std::to_string(n);
  istek.baslik = "Fatura " + fatura_no;
  // Each value is encoded on its own, so a path such as "/a b.xml" travels as "%2Fa%20b.xml" and
  // the page can split the query at "&" and "=".
  istek.sayfa = "fatura.html?f=" + url_kodla(firma_id) + "&y=" + url_kodla(yol) + "&no=" + url_kodla(fatura_no) +
                "&t=" + url_kodla(tarih) + "&n=" + url_kodla(not_);
  istek.genislik = 1100;
  istek.yukseklik = 780;
  istek.en_az_genislik = 760;
  istek.en_az_yukseklik = 480;
  if (!u.kabuk()) return motor::hata("Pencere açılamadı: bu ortamda pencere yok.");
  return u.kabuk()->pencere_ac(istek);
}

// ---- pickers --------------------------------------------------------------

motor::Sonuc<Diyaloglar*> diyaloglar(Uygulama& u) {
  // The shell is null where the program runs without windows. The pointer returned belongs to the
  // shell; callers must not delete it.
  if (!u.kabuk()) return motor::hata("Dosya seçme penceresi bu ortamda açılamıyor.");
  return &u.kabuk()->diyaloglar();
}

// Three outcomes: a dialog that fails is an error, one closed without a choice answers null, and a
// choice answers its path.
motor::Sonuc<json> dosya_sec(Uygulama& u, const std::string& baslik, const std::vector<std::string>& uzantilar) {
  auto d = diyaloglar(u);
  if (!d) return motor::hata(d.hata());
  auto c = (*d)->dosya_sec({baslik, uzantilar, false});
  if (!c) return motor::hata(c.hata());
  if (!*c || (*c)->empty()) return json(nullptr);
  std::string yol = motor::utf8_onar((*c)->front());
  // The repaired text is both remembered and answered. secildi_mi compares whole strings, so the
  // page must get the very form that is in the set.
  secilen_dosyalar(u).ekle(yol);
  return json(yol);
}

// Unlike dosya_sec, a closed dialog answers an empty array and not null, so the caller can loop
// over the result without a test. Without a list of extensions, xml and pdf are offered.
motor::Sonuc<json> dosyalar_sec(Uygulama& u, std::string baslik, std::optional<std::vector<std::string>> uzantilar) {
  auto d = diyaloglar(u);
  if (!d) return motor::hata(d.hata());
  auto c = (*d)->dosya_sec({baslik, uzantilar ? *uzantilar : std::vector<std::string>{"xml", "pdf"}, true});
  if (!c) return motor::hata(c.hata());
  json dizi = json::array();
  if (*c) {
    auto& secilen = secilen_dosyalar(u);
    for (const auto& y : **c) {
      std::string yol = motor::utf8_onar(y);
      // Remembered before the next line moves the string into the array.
      secilen.ekle(yol);
      dizi.push_back(std::move(yol));
    }
  }
  return dizi;
}

// The picker starts in the folder the field names, when it is there, else in
// Documents.
std::string baslangic_klasoru(const Uygulama& u, const std::optional<std::string>& alan) {
  std::error_code ec;
  if (alan && !motor::kirp(*alan).empty()) {
    fs::path p(std::string(motor::kirp(*alan)));
    // A relative path would depend on the program's working directory, so it is passed over. The
    // error_code form makes an unreachable folder count as absent instead of throwing; when
    // Documents fails too, the result is an empty string.
    if (p.is_absolute() && fs::is_directory(p, ec)) return p.string();
  }
  auto b = u.yollar().belgeler_klasoru();
  if (b && fs::is_directory(*b, ec)) return b->string();
  return {};
}

motor::Sonuc<json> klasor_sec(Uygulama& u, std::string baslik, std::optional<std::string> baslangic) {
  auto d = diyaloglar(u);
  if (!d) return motor::hata(d.hata());
  auto c = (*d)->klasor_sec(baslik, baslangic_klasoru(u, baslangic));
  if (!c) return motor::hata(c.hata());
  if (!*c) return json(nullptr);
  return json(motor::utf8_onar(**c));
}

using komut::Bicim;
// The descriptors after the handler stand in the order of its parameters after `u`, and their
// texts are the argument names the interface sends. A parameter added to a handler needs its
// descriptor at the same place.
const komut::Kayit k1{"fatura_listesi", Bicim::B, fatura_listesi,
                      komut::kayit<FaturaIstegi>{"istek", "FaturaIstegi", fatura_istegi_oku},
                      komut::json_ya_da_yok{"alanlar"}, komut::json_ya_da_yok{"onceki_surum"}};
const komut::Kayit k2{"fatura_ayrinti", Bicim::B, fatura_ayrinti, komut::metin{"firmaId"}, komut::metin{"yol"}};
const komut::Kayit k3{"fatura_sablon", Bicim::B, fatura_sablon, komut::metin{"firmaId"}, komut::metin{"yol"}};
const komut::Kayit k4{"fatura_xml_metni", Bicim::B, fatura_xml_metni, komut::metin{"firmaId"}, komut::metin{"yol"}};
const komut::Kayit k5{"fatura_yolu_bul", Bicim::B, fatura_yolu_bul, komut::metin{"firmaId"},
                      komut::metin{"faturaNo"}};
const komut::Kayit k6{"defter_ara", Bicim::B, defter_ara, komut::metin{"firmaId"}, komut::metin{"faturaNo"},
                      komut::metin_ya_da_yok{"tarih"}};
const komut::Kayit k7{"fatura_penceresi_ac", Bicim::A, fatura_penceresi_ac, komut::metin{"firmaId"},
                      komut::metin{"yol"}, komut::metin{"faturaNo"}, komut::metin{"tarih"}, komut::metin{"not"}};
const komut::Kayit k8{"dosya_sec", Bicim::B, dosya_sec, komut::metin{"baslik"}, komut::metin_dizisi{"uzantilar"}};
// The extensions may be left out here, matching the optional parameter of dosyalar_sec; dosya_sec
// requires them.
const komut::Kayit k9{"dosyalar_sec", Bicim::B, dosyalar_sec, komut::metin{"baslik"},
                      komut::metin_dizisi_ya_da_yok{"uzantilar"}};
const komut::Kayit k10{"klasor_sec", Bicim::B, klasor_sec, komut::metin{"baslik"},
                       komut::metin_ya_da_yok{"baslangic"}};

}  // namespace
}  // namespace orvanta
