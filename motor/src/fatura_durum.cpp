/*
 * Keeps a company's invoice statuses: reads the JSON store, finds, adds and removes records, and
 * writes it back. Records are matched by keys made from the invoice number and the ETTN; one
 * shared key is enough. List order carries age, so adding removes the matching records and appends
 * the new one, and lookups prefer the highest position. Loading parses events straight into
 * records, and saving streams them out in pieces. The store's path decides whether a save writes
 * anything: an empty one keeps changes in memory.
 */
#include "fatura_durum.hpp"

#include <iterator>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "platform/yerel_saat.hpp"
#include "utils.hpp"

namespace motor {

namespace ic {
// Loading and saving both read this at the time of the call, so a changed value applies to both
// sides alike.
std::uint64_t durum_deposu_siniri = kEnBuyukDurumDeposu;
}  // namespace ic

namespace {

// The records straight from the text's events, as the tree would give them
// (a member given twice keeps its last value, a member that is no text is
// empty, an element that is no object an empty record): the tree of a
// million records would cost over a gigabyte.
class DurumOlaylari : public json_sax_t {
 public:
  std::vector<FaturaDurumu> kayitlar;

  bool null() override { return deger(); }
  bool boolean(bool) override { return deger(); }
  bool number_integer(number_integer_t) override { return deger(); }
  bool number_unsigned(number_unsigned_t) override { return deger(); }
  bool number_float(number_float_t, const string_t&) override { return deger(); }
  bool binary(binary_t&) override { return deger(); }
  bool string(string_t& v) override {
    // Depth 1 is the top object, 2 the "kayitlar" array, 3 a record. `alan_` is set only by a
    // known key of a record, so other texts are dropped here.
    if (alan_ && derinlik_ == 3) *alan_ = std::move(v);
    return deger();
  }
  bool start_object(std::size_t) override {
    if (dizide_ && derinlik_ == 2) kayitlar.emplace_back();
    acilis();
    return true;
  }
  bool start_array(std::size_t) override {
    if (dizide_ && derinlik_ == 2) kayitlar.emplace_back();
    // Must come before `acilis`, which clears the key flag as it closes the member.
    if (derinlik_ == 1 && kayitlar_anahtari_) dizide_ = true;
    acilis();
    return true;
  }
  bool end_object() override { return kapanis(); }
  bool end_array() override { return kapanis(); }
  bool key(string_t& k) override {
    if (derinlik_ == 1) {
      // The tree keeps the last "kayitlar" of the object, whatever it holds.
      kayitlar_anahtari_ = k == "kayitlar";
      if (kayitlar_anahtari_) kayitlar.clear();
    } else if (derinlik_ == 3 && dizide_ && !kayitlar.empty()) {
      FaturaDurumu& r = kayitlar.back();
      alan_ = k == "fatura_no" ? &r.fatura_no
              : k == "ettn"    ? &r.ettn
              : k == "durum"   ? &r.durum
              : k == "kaynak"  ? &r.kaynak
              : k == "neden"   ? &r.neden
              : k == "tarih"   ? &r.tarih
                               : nullptr;
      // Cleared at the key, not at the value: after "durum":"RED" a second "durum":5 must leave
      // the field empty, and a number never reaches `string`.
      if (alan_) alan_->clear();
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // A value of any kind closes the member it belongs to.
  void uye_bitti() {
    if (derinlik_ == 3) alan_ = nullptr;
    if (derinlik_ == 1) kayitlar_anahtari_ = false;
  }
  bool deger() {
    // A plain value as an array element still takes a place: [1, {}] gives two empty records.
    if (dizide_ && derinlik_ == 2) kayitlar.emplace_back();
    uye_bitti();
    return true;
  }
  void acilis() {
    // Runs at the old depth, because the container being opened is itself the value of a member
    // one level out. For a nested object in a record this drops `alan_` before its contents
    // arrive.
    uye_bitti();
    ++derinlik_;
  }
  bool kapanis() {
    --derinlik_;
    // The end of a record only brings the depth back to 2; reaching 1 means the array itself has
    // closed.
    if (derinlik_ == 1) dizide_ = false;
    return true;
  }

  int derinlik_ = 0;  // containers open
  bool kayitlar_anahtari_ = false;
  bool dizide_ = false;  // inside the top object's "kayitlar" array
  // Points into the last element of `kayitlar`, which growing the vector may move. The value after
  // a key resets it, so it is null again before the next record is added.
  std::string* alan_ = nullptr;
};

Sonuc<std::vector<FaturaDurumu>> durum_dosyasi_yukle(const std::filesystem::path& yol) {
  auto metin = dosya_icerigi_oku(yol, ic::durum_deposu_siniri);
  if (!metin) return metin.hata_al();
  DurumOlaylari o;
  if (auto d = json_olaylariyla_ayristir(*metin, o); !d) return d.hata_al();
  return std::move(o.kayitlar);
}

Sonuc<std::vector<FaturaDurumu>> durumlari_yedekli_yukle(const std::filesystem::path& yol) {
  return yedegiyle_yukle(yol, ic::durum_deposu_siniri, SinirOtesi::buyumus, durum_dosyasi_yukle);
}

}  // namespace

// The prefixes keep a number from matching an ETTN of the same text. An ETTN given as " AB-1 "
// yields "ETTN:ab-1".
std::set<std::string> durum_anahtarlari(const std::string& fatura_no, const std::string& ettn) {
  std::set<std::string> s;
  if (!fatura_no.empty()) {
    std::string k = fatura_no_anahtari(fatura_no);
    if (!k.empty()) s.insert("NO:" + k);
  }
  if (!ettn.empty()) {
    std::string k = kucuk_harf(kirp(ettn));
    if (!k.empty()) s.insert("ETTN:" + k);
  }
  return s;
}

// True when no key is shared. A record without keys, or an empty `anahtarlar`, is disjoint from
// everything.
bool anahtarlar_ayrik(const std::set<std::string>& anahtarlar, const FaturaDurumu& kayit) {
  for (const std::string& k : durum_anahtarlari(kayit.fatura_no, kayit.ettn))
    if (anahtarlar.count(k)) return false;
  return true;
}

const FaturaDurumu* durum_bul(const std::vector<FaturaDurumu>& kayitlar, const std::string& fatura_no,
                              const std::string& ettn) {
  const std::set<std::string> a = durum_anahtarlari(fatura_no, ettn);
  if (a.empty()) return nullptr;
  // Newer records stand later, so the walk from the back stops at the newest match.
  for (auto it = kayitlar.rbegin(); it != kayitlar.rend(); ++it)
    if (!anahtarlar_ayrik(a, *it)) return &*it;
  return nullptr;
}

DurumDizini::DurumDizini(const std::vector<FaturaDurumu>& kayitlar) : kayitlar_(kayitlar) {
  // A record has at most two keys, a number and an ETTN.
  son_.reserve(kayitlar.size() * 2);
  // Walking forwards and overwriting leaves the highest position under each key.
  for (std::size_t i = 0; i < kayitlar.size(); ++i)
    for (const std::string& k : durum_anahtarlari(kayitlar[i].fatura_no, kayitlar[i].ettn)) son_[k] = i;
}

const FaturaDurumu* DurumDizini::bul(const std::string& fatura_no, const std::string& ettn) const {
  if (son_.empty()) return nullptr;
  const FaturaDurumu* en_yeni = nullptr;
  std::size_t sira = 0;
  for (const std::string& k : durum_anahtarlari(fatura_no, ettn)) {
    auto it = son_.find(k);
    if (it == son_.end()) continue;
    // The two keys may lead to different records. With the number last seen at position 3 and the
    // ETTN at 7, the record at 7 is returned, as a backward walk would find it.
    if (!en_yeni || it->second > sira) {
      sira = it->second;
      en_yeni = &kayitlar_[sira];
    }
  }
  return en_yeni;
}

Durum durum_kaldir(FaturaDurumlari& depo, const std::string& fatura_no, const std::string& ettn,
                   bool kaydet) {
  const std::set<std::string> a = durum_anahtarlari(fatura_no, ettn);
  std::vector<FaturaDurumu> kalan;
  kalan.reserve(depo.kayitlar.size());
  // Kept records are moved in their old order, so position still tells age. An invoice without
  // keys removes nothing.
  for (FaturaDurumu& k : depo.kayitlar)
    if (anahtarlar_ayrik(a, k)) kalan.push_back(std::move(k));
  depo.kayitlar = std::move(kalan);
  if (kaydet) return durum_kaydet(depo);
  return {};
}

Durum durum_isaretle(FaturaDurumlari& depo, const std::string& fatura_no, const std::string& durum,
                     const std::string& ettn, const std::string& kaynak, const std::string& neden) {
  (void)durum_kaldir(depo, fatura_no, ettn, false);
  // Appending makes this the newest record. The removal above skipped its own save, so the file is
  // written once. The text arguments must not refer to strings inside `depo.kayitlar`, since that
  // list has just been replaced.
  depo.kayitlar.push_back(FaturaDurumu{fatura_no, ettn, durum, kaynak, neden, simdi_metni("%d.%m.%Y %H:%M")});
  return durum_kaydet(depo);
}

namespace {

// Written as json_guzel_yaz writes the tree of the same records (keys in
// byte order), without the tree, in pieces of some 64 KB: a store of a
// hundred thousand records is 14 MB of text, which made whole before the
// write cost the import a fifth of its time in fresh pages.
void durumlari_yaz(const FaturaDurumlari& depo, const ParcaAlici& al) {
  // The loop's form would put the closing bracket on a line of its own; an empty array is written
  // as "[]".
  if (depo.kayitlar.empty()) {
    al("{\n  \"kayitlar\": []\n}");
    return;
  }
  constexpr std::size_t kParca = 64 << 10;
  std::string o;
  o.reserve(kParca + 4096);
  o += "{\n  \"kayitlar\": [";
  bool ilk = true;
  for (const FaturaDurumu& k : depo.kayitlar) {
    o += ilk ? "\n    {" : ",\n    {";
    ilk = false;
    // This order is the byte order of the keys and has to be kept when a field is added.
    const std::pair<const char*, const std::string*> alanlar[] = {{"durum", &k.durum},   {"ettn", &k.ettn},
                                                                  {"fatura_no", &k.fatura_no}, {"kaynak", &k.kaynak},
                                                                  {"neden", &k.neden}, {"tarih", &k.tarih}};
    for (std::size_t i = 0; i < std::size(alanlar); ++i) {
      o += i ? ",\n      \"" : "\n      \"";
      o += alanlar[i].first;
      o += "\": ";
      json_metni_ekle(o, *alanlar[i].second);
    }
    o += "\n    }";
    // Tested only after a whole record, so a piece may run past 64 KB by part of one; the extra
    // 4096 bytes reserved cover the usual case. The buffer is reused, so the receiver must be done
    // with the piece when it returns.
    if (o.size() >= kParca) {
      al(o);
      o.clear();
    }
  }
  o += "\n  ]\n}";
  al(o);
}

}  // namespace

std::string durumlar_metni(const FaturaDurumlari& depo) {
  std::string o;
  // Collects the same pieces that a save sends to the file, so the two texts cannot differ.
  durumlari_yaz(depo, [&](std::string_view p) { o += p; });
  return o;
}

Durum durum_kaydet(const FaturaDurumlari& depo) {
  // A store bound to no file counts as saved, so callers need no special case for it.
  if (depo.yol.empty()) return {};
  return json_var_olan_klasore_akisla_yaz(
      depo.yol, [&](const ParcaAlici& al) { durumlari_yaz(depo, al); }, ic::durum_deposu_siniri);
}

FaturaDurumlari fatura_durumlari_oku(const std::filesystem::path& firma_klasoru) {
  return fatura_durumlari_yukle(firma_klasoru / kFaturaDurumlariDosyasi);
}

std::string durumlar_okunamiyor_metni(const std::filesystem::path& yol, std::string_view neden) {
  // The full stop is added only where the reason lacks one: "x" and "x." both read "x." here.
  return "Fatura durumları dosyası okunamıyor (" + utf8_onar(yol.native()) + "): " + std::string(neden) +
         (neden.ends_with('.') ? "" : ".") +
         " Dosyayı onarın; silerseniz iptal ve red durumlarını portaldan yeniden içe aktarın. Durumlar "
         "okunmadan işlem yapılmaz.";
}

Sonuc<FaturaDurumlari> fatura_durumlari_ac(const std::filesystem::path& yol) {
  FaturaDurumlari depo;
  depo.yol = yol;
  std::error_code ec;
  const bool var = std::filesystem::exists(yol, ec);
  // Only a certain "not there" gives an empty store. When the check itself fails, the code goes on
  // to the read, whose failure is then reported.
  if (!ec && !var) return depo;
  auto k = durumlari_yedekli_yukle(yol);
  if (!k) return hata(durumlar_okunamiyor_metni(yol, k.hata()));
  depo.kayitlar = std::move(*k);
  return depo;
}

FaturaDurumlari fatura_durumlari_yukle(const std::filesystem::path& yol) {
  FaturaDurumlari depo;
  std::error_code ec;
  const bool var = std::filesystem::exists(yol, ec);
  // The same test as in `fatura_durumlari_ac`; here a failed read ends in an empty, unbound store
  // instead of an error.
  if (!ec && !var) {
    depo.yol = yol;
    return depo;
  }
  // A broken store falls back to the copy kept by the last save; without
  // one it stays unbound so the next change cannot overwrite it with less.
  if (auto k = durumlari_yedekli_yukle(yol)) {
    depo.kayitlar = std::move(*k);
    depo.yol = yol;
  }
  return depo;
}

}  // namespace motor
