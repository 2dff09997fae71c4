/*
 * Reads company records from their folders under "firmalar", turns them into JSON and back, and
 * works out which folders a company's files may lie in. A record's text goes through kaydi_oku,
 * firma_metni_coz and alanlari_oku; firma_oku does this for one id, firmalari_tara for every
 * folder with a valid name. In both, the folder's name decides the id, whatever the record says.
 * Nothing is kept in memory between calls, so each call sees the files as they are. The path check
 * also depends on the other companies, because a receipts folder shared with one of them is not
 * accepted.
 */
#include "firma.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <system_error>

#include "komutlar_kabuk.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "veri.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A missing key is fine and leaves `hedef` at its default, so records written before a field
// existed still read. False means the key is there with another type, null included; `hedef` is
// then untouched. The two readers below keep the same rule.
bool metin_al(const json& o, const char* ad, std::string& hedef) {
  auto it = o.find(ad);
  if (it == o.end()) return true;
  if (!it->is_string()) return false;
  hedef = it->get<std::string>();
  return true;
}

bool bayrak_al(const json& o, const char* ad, bool& hedef) {
  auto it = o.find(ad);
  if (it == o.end()) return true;
  if (!it->is_boolean()) return false;
  hedef = it->get<bool>();
  return true;
}

// nlohmann stores a parsed non-negative integer as unsigned, so that case is tested first and its
// range checked: 9223372036854775808 is refused instead of wrapping to a negative number. A value
// written as 3.0 is a float and is refused too.
bool tamsayi_al(const json& o, const char* ad, int64_t& hedef) {
  auto it = o.find(ad);
  if (it == o.end()) return true;
  if (it->is_number_unsigned()) {
    uint64_t v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    hedef = static_cast<int64_t>(v);
    return true;
  }
  if (!it->is_number_integer()) return false;
  hedef = it->get<int64_t>();
  return true;
}

// Removes every `c` at both ends, not just one, and leaves those inside. The result is a view into
// the caller's text and lives no longer than it.
std::string_view uclari_at(std::string_view s, char c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

}  // namespace

// The id becomes a folder name in firma_veri_klasoru. Since neither "." nor "/" is allowed, an id
// cannot be ".." or lead out of "firmalar".
bool firma_kimligi_gecerli(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::string yeni_firma_kimligi(std::chrono::system_clock::time_point an, uint32_t pid) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(an.time_since_epoch()).count();
  uint64_t n = ns < 0 ? 0 : static_cast<uint64_t>(ns);
  std::ostringstream s;
  // std::hex stays in force for the rest of the stream, so the process number is hexadecimal too:
  // n = 255 and pid = 16 give "fff10". At most 1 + 16 + 8 = 25 characters come out, all accepted
  // by firma_kimligi_gecerli.
  s << 'f' << std::hex << n << pid;
  return s.str();
}

namespace {

// The record's members from an object; the first key whose value is of the
// wrong type, or nothing.
std::optional<std::string> alanlari_oku(const json& d, Firma& f) {
  struct Metin {
    const char* ad;
    std::string Firma::*alan;
  };
  // Text fields are read through this table of key and member. A new field has to be added here,
  // or below for other types, and also in firma_json; otherwise it is lost when a record is read
  // and written again.
  const Metin metinler[] = {
      {"id", &Firma::id}, {"unvan", &Firma::unvan}, {"vkn", &Firma::vkn}, {"vergi_dairesi", &Firma::vergi_dairesi},
      {"iade_turu", &Firma::iade_turu}, {"tevkifat_metni", &Firma::tevkifat_metni}, {"alis_dir", &Firma::alis_dir},
      {"satis_dir", &Firma::satis_dir}, {"edefter_dir", &Firma::edefter_dir}, {"pdf_dir", &Firma::pdf_dir},
      {"kdv1_dir", &Firma::kdv1_dir}, {"cikti_dir", &Firma::cikti_dir},
      {"red_kelimeler_str", &Firma::red_kelimeler_str}, {"riskli_vkn_str", &Firma::riskli_vkn_str},
      {"mahsup_tutari", &Firma::mahsup_tutari}, {"olusturma", &Firma::olusturma},
  };
  // Reading stops at the first wrong type with the earlier fields already filled, so callers throw
  // `f` away when a key comes back.
  for (const Metin& m : metinler)
    if (!metin_al(d, m.ad, f.*m.alan)) return m.ad;
  if (!tamsayi_al(d, "mukellef_sinifi", f.mukellef_sinifi)) return "mukellef_sinifi";
  if (!bayrak_al(d, "edefter_kurali", f.edefter_kurali)) return "edefter_kurali";
  if (!bayrak_al(d, "tam_tasdik", f.tam_tasdik)) return "tam_tasdik";
  return std::nullopt;
}

}  // namespace

// An empty object reads as a record with default values, since no key is required.
std::optional<Firma> firma_json_oku(const json& d) {
  if (!d.is_object()) return std::nullopt;
  Firma f;
  if (alanlari_oku(d, f)) return std::nullopt;
  return f;
}

// The text is parsed twice: once for the value and a syntax error, once only to watch the keys go
// by. The first problem found is the one reported, in the order syntax, repeated key, not an
// object, wrong type.
motor::Sonuc<Firma> firma_metni_coz(std::string_view metin) {
  // Syntax first, for a reason the user can act on; a text editor's
  // byte-order mark is passed over.
  auto j = motor::dosya_metni_ayristir(metin);
  if (!j) return j.hata_al();
  if (metin.substr(0, 3) == "\xEF\xBB\xBF") metin.remove_prefix(3);
  // nlohmann keeps the last of two equal keys without a word; a hand-edited
  // file with a repeated key is ambiguous, so it does not read.
  std::vector<std::set<std::string>> nesneler;
  std::optional<std::string> tekrar;
  // Keeps one set of keys for each object that is open, so equal names clash only within the same
  // object: {"a":{"id":1},"id":2} passes, {"id":1,"id":2} reports "id". Only the first repeat is
  // kept for the message.
  auto geri = [&](int, json::parse_event_t olay, json& deger) {
    if (olay == json::parse_event_t::object_start) {
      nesneler.emplace_back();
    } else if (olay == json::parse_event_t::object_end) {
      if (!nesneler.empty()) nesneler.pop_back();
    } else if (olay == json::parse_event_t::key && !nesneler.empty()) {
      if (!nesneler.back().insert(deger.get<std::string>()).second && !tekrar) tekrar = deger.get<std::string>();
    }
    return true;
  };
  (void)json::parse(metin.begin(), metin.end(), geri, false, false);
  if (tekrar) return motor::hata("'" + *tekrar + "' anahtarı iki kez yazılmış");
  if (!j->is_object()) return motor::hata("kayıt bir JSON nesnesi değil");
  Firma f;
  if (auto alan = alanlari_oku(*j, f)) return motor::hata("'" + *alan + "' alanının türü yanlış");
  return f;
}

std::optional<Firma> firma_metni_oku(std::string_view metin) {
  auto f = firma_metni_coz(metin);
  if (!f) return std::nullopt;
  return std::move(*f);
}

// ordered_json keeps the order of insertion, so the lines below fix the order of the keys in the
// written text. The names must match those alanlari_oku reads.
ordered_json firma_json(const Firma& f) {
  ordered_json o = ordered_json::object();
  o["id"] = f.id;
  o["unvan"] = f.unvan;
  o["vkn"] = f.vkn;
  o["vergi_dairesi"] = f.vergi_dairesi;
  o["iade_turu"] = f.iade_turu;
  o["mukellef_sinifi"] = f.mukellef_sinifi;
  o["tevkifat_metni"] = f.tevkifat_metni;
  o["alis_dir"] = f.alis_dir;
  o["satis_dir"] = f.satis_dir;
  o["edefter_dir"] = f.edefter_dir;
  o["pdf_dir"] = f.pdf_dir;
  o["kdv1_dir"] = f.kdv1_dir;
  o["cikti_dir"] = f.cikti_dir;
  o["red_kelimeler_str"] = f.red_kelimeler_str;
  o["riskli_vkn_str"] = f.riskli_vkn_str;
  o["edefter_kurali"] = f.edefter_kurali;
  o["tam_tasdik"] = f.tam_tasdik;
  o["mahsup_tutari"] = f.mahsup_tutari;
  o["olusturma"] = f.olusturma;
  return o;
}

std::string firma_guzel_metni(const Firma& f) { return motor::json_guzel_yaz(firma_json(f)); }

// Creates the folder when needed, so even a first listing finds one to open. A nonzero result of
// the creation is the system's error code.
motor::Sonuc<fs::path> firmalar_klasoru(const Uygulama& u) {
  auto veri = veri_klasoru(u.yollar());
  if (!veri) return motor::hata(veri.hata());
  fs::path k = *veri / "firmalar";
  if (int e = motor::ozel_klasor_olustur(k)) return motor::hata(motor::yollu_sistem_hatasi_metni(k, e));
  return k;
}

// The id is checked before it is joined to the path. The company's own folder is neither created
// nor looked for here.
motor::Sonuc<fs::path> firma_veri_klasoru(const Uygulama& u, std::string_view id) {
  if (!firma_kimligi_gecerli(id)) return motor::hata(kGecersizFirmaKimligi);
  auto k = firmalar_klasoru(u);
  if (!k) return k;
  return *k / std::string(id);
}

namespace {

// Why neither candidate of a company's folder gives a record: the reason of
// the first candidate that is there, after its name. Empty when neither is.
struct KayitOkumasi {
  // With both members empty there was no file to read. Both can also be set, when the main file is
  // broken but the backup reads, so `firma` is to be tested first.
  std::optional<Firma> firma;
  std::string neden;
};

KayitOkumasi kaydi_oku(const fs::path& klasor) {
  KayitOkumasi o;
  const fs::path json_yolu = klasor / kFirmaDosyasi;
  for (const fs::path& aday : {json_yolu, motor::uzanti_degistir(json_yolu, "bak")}) {
    std::error_code ec;
    // Only a file known to be missing is skipped. When the check itself fails, the reading goes on
    // so that its error becomes the reason.
    if (!fs::exists(aday, ec) && !ec) continue;
    auto metin = motor::dosya_icerigi_oku(aday);
    auto f = metin ? firma_metni_coz(*metin) : motor::Sonuc<Firma>(metin.hata_al());
    if (f) {
      o.firma = std::move(*f);
      return o;
    }
    // The main file comes first, so its reason is kept and a later one from the backup does not
    // replace it.
    if (o.neden.empty()) o.neden = motor::utf8_onar(aday.filename().native()) + ": " + f.hata();
  }
  return o;
}

}  // namespace

motor::Sonuc<Firma> firma_oku(const Uygulama& u, std::string_view id) {
  auto k = firma_veri_klasoru(u, id);
  if (!k) return motor::hata(k.hata());
  KayitOkumasi o = kaydi_oku(*k);
  if (!o.firma) return motor::hata("Firma bulunamadı");
  // A record whose `id` is missing or differs still answers under the id it was asked for, which
  // is the one that finds its folder.
  o.firma->id = std::string(id);
  return *o.firma;
}

motor::Sonuc<ordered_json> firma_yanitla(const motor::Sonuc<Firma>& sonuc) {
  if (!sonuc) return motor::hata(sonuc.hata());
  return firma_json(*sonuc);
}

// The receipts folder lies beside the purchases folder: "/ev/X/Alis/" gives "/ev/X/7_Fisler". The
// trailing slashes must go first, as parent_path would otherwise give "/ev/X/Alis". A bare name or
// "/" has no usable parent and is an error. Only the path is worked out; nothing is created.
motor::Sonuc<fs::path> fis_klasoru(std::string_view alis_dir) {
  std::string kalan(motor::kirp(alis_dir));
  if (kalan.empty()) return motor::hata("Önce firma klasörlerini tanımlayın (Firmalar).");
  while (kalan.size() > 1 && kalan.back() == '/') kalan.pop_back();
  fs::path p(kalan);
  fs::path ust = p.parent_path();
  if (ust.empty() || ust == p) return motor::hata("Firma klasörü çözülemedi.");
  return ust / "7_Fisler";
}

namespace {

// Whether `ic` is `dis` or lies under it, compared name by name: a receipts
// folder inside another company's would be listed and deleted with its.
bool icinde_mi(const fs::path& ic, const fs::path& dis) {
  // Comparing whole names keeps "/a/bc" from counting as inside "/a/b". An empty last name, left
  // by a trailing slash, ends the comparison.
  auto a = dis.begin(), b = ic.begin();
  for (; a != dis.end() && !a->empty(); ++a, ++b)
    if (b == ic.end() || *a != *b) return false;
  return true;
}

}  // namespace

// Two companies share a receipts folder as soon as their purchases folders have the same parent:
// "/ev/Alis1" and "/ev/Alis2" both give "/ev/7_Fisler". Nesting counts in either direction.
bool fis_klasoru_paylasiliyor(const Uygulama& u, const Firma& f) {
  auto fis = fis_klasoru(f.alis_dir);
  if (!fis) return false;
  std::error_code ec;
  // The weak form also accepts a folder that does not exist yet, while links in the existing part
  // are resolved, so two spellings of one place compare equal.
  const fs::path bu = fs::weakly_canonical(*fis, ec);
  if (ec) return false;
  auto liste = firmalari_listele(u);
  if (!liste) return false;
  for (const auto& o : *liste) {
    if (o.id == f.id) continue;
    auto ofis = fis_klasoru(o.alis_dir);
    if (!ofis) continue;
    fs::path diger = fs::weakly_canonical(*ofis, ec);
    if (!ec && (icinde_mi(bu, diger) || icinde_mi(diger, bu))) return true;
  }
  return false;
}

std::string paylasilan_fis_klasoru_metni(const fs::path& klasor) {
  return "Bu fiş klasörünü başka bir firma da kullanıyor: " + motor::utf8_onar(klasor.native()) +
         ". Firmaların alış faturası klasörlerini ayırın.";
}

// The fields go in as they stand, empty ones included. Deciding about the receipts folder reads
// the records of all companies, so each path check costs a scan.
std::vector<std::string> firma_klasorleri(const Uygulama& u, const Firma& f) {
  std::vector<std::string> v{f.alis_dir, f.satis_dir, f.edefter_dir, f.pdf_dir, f.kdv1_dir, f.cikti_dir};
  if (auto fis = fis_klasoru(f.alis_dir); fis && !fis_klasoru_paylasiliyor(u, f)) v.push_back(fis->string());
  return v;
}

motor::Sonuc<fs::path> firma_yolu_dogrula(const Uygulama& u, const Firma& f, const std::string& yol) {
  return klasorler_icinde(firma_klasorleri(u, f), yol);
}

motor::Sonuc<std::string> firma_klasor_adi(std::string_view unvan) {
  std::string eslenmis;
  eslenmis.reserve(unvan.size());
  for (char32_t c : motor::Karakterler(unvan)) {
    if (motor::harf_ya_da_rakam_mi(c) || c == U' ' || c == U'-' || c == U'.') motor::utf8_ekle(eslenmis, c);
    else eslenmis.push_back('_');
  }
  // The order matters: removing dots or cutting at 60 characters can bring a space to an end,
  // hence the second trim of spaces. "A/B Ltd. Şti." ends as "A_B Ltd. Şti".
  std::string_view s = uclari_at(eslenmis, ' ');
  s = uclari_at(s, '.');
  s = motor::ilk_karakterler(s, 60);
  s = uclari_at(s, ' ');
  // "." and ".." name no folder of their own: the tree would land beside or
  // above "Firmalar".
  if (s.empty() || s == "." || s == "..") return motor::hata("Önce firma unvanını girin.");
  return std::string(s);
}

// Sorts pairs of lower-cased title and index, so each title is lowered once and the records move
// only once, at the end. Titles compare by bytes, so a key starting with a non-ASCII letter comes
// after "z"; equal titles keep their order.
void firmalari_sirala(std::vector<Firma>& firmalar) {
  std::vector<std::pair<std::string, size_t>> anahtar;
  anahtar.reserve(firmalar.size());
  for (size_t i = 0; i < firmalar.size(); ++i) anahtar.emplace_back(motor::kucuk_harf(firmalar[i].unvan), i);
  std::stable_sort(anahtar.begin(), anahtar.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Firma> sirali;
  sirali.reserve(firmalar.size());
  for (const auto& [_, i] : anahtar) sirali.push_back(std::move(firmalar[i]));
  firmalar = std::move(sirali);
}

motor::Sonuc<FirmaTaramasi> firmalari_tara(const Uygulama& u) {
  auto k = firmalar_klasoru(u);
  if (!k) return motor::hata(k.hata());
  FirmaTaramasi t;
  std::error_code ec;
  fs::directory_iterator it(*k, ec), son;
  if (ec) return motor::hata(motor::sistem_hatasi_metni(ec));
  for (; it != son; it.increment(ec)) {
    if (ec) break;
    std::error_code ec2;
    // A link counts as what it points to, under its own name.
    if (!fs::is_directory(it->path(), ec2) || ec2) continue;
    const std::string id = it->path().filename().string();
    // Folders with other names are passed over, since firma_veri_klasoru would refuse to open them
    // by that name.
    if (!firma_kimligi_gecerli(id)) continue;
    KayitOkumasi o = kaydi_oku(it->path());
    if (o.firma) {
      o.firma->id = id;
      t.firmalar.push_back(std::move(*o.firma));
    } else if (!o.neden.empty()) {
      // A broken record is reported with its folder instead of failing the whole scan; a folder
      // with no record file at all is left out silently.
      t.okunamayanlar.push_back({motor::utf8_onar(it->path().native()), std::move(o.neden)});
    }
  }
  firmalari_sirala(t.firmalar);
  std::sort(t.okunamayanlar.begin(), t.okunamayanlar.end(),
            [](const OkunamayanFirma& a, const OkunamayanFirma& b) { return a.klasor < b.klasor; });
  return t;
}

motor::Sonuc<std::vector<Firma>> firmalari_listele(const Uygulama& u) {
  auto t = firmalari_tara(u);
  if (!t) return motor::hata(t.hata());
  return std::move(t->firmalar);
}

// Both spellings below become "3021457896". Only separators are dropped: letters and other signs
// stay, so the result is not yet a checked number.
std::string vkn_temizle(std::string_view vkn) {
  // Numbers are typed in groups, as they stand on paper: "302 145 7896",
  // "302-145-78-96" (a word processor makes the hyphen a dash).
  auto ayirici = [](char32_t c) { return motor::bosluk_mu(c) || c == U'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212; };
  std::string s;
  s.reserve(vkn.size());
  for (char32_t c : motor::Karakterler(vkn))
    if (!ayirici(c)) motor::utf8_ekle(s, c);
  return s;
}

}  // namespace orvanta
