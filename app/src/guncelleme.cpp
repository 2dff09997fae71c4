/*
 * Keeps the program up to date: a loop asks the backend for an update policy, downloads and
 * verifies the package it names and holds it in memory until it is installed on request, at
 * closing, or after a countdown when the policy blocks work. The state sits in one Yonetici;
 * durumu_yayinla carries its status changes to the interface and to a file. A work counter and an
 * install flag keep an install and running work apart. An install backs up the data folder, then
 * replaces and starts the program. guncellemeyi_baslat fills in the settings and starts the loop.
 */
#include "guncelleme.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "gunluk.hpp"
#include "hesap.hpp"
#include "komutlar.hpp"
#include "platform/guncelleyici.hpp"
#include "platform/kopya_kilidi.hpp"
#include "platform/duzenli.hpp"
#include "platform/http.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/kabuk.hpp"
#include "platform/sistem_hatasi.hpp"
#include "uygulama.hpp"
#include "veri.hpp"
#include "yapilandirma.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The release key of the update packages, used when the build gives none.
constexpr const char* kUretimAnahtari =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMkZBRTA3MkVGQkNGMUM4OApSV1NJSE0vN0xnZXVMOXNGYSs4TDJqNmx1"
    "TDErL0ljY0NkeTErOGI2OERFRTR1c2JxZUw4dnp3bgo=";

constexpr const char* kMesgulMetni = "Devam eden bir işlem var; bitince güncelleme kurulabilir.";
// How many finished backups yedek_al leaves in place; it thins them out after the new one has its
// final name.
constexpr std::size_t kEnCokYedek = 10;
// The data folder itself is level 0. A folder at level 33 makes the whole copy fail rather than
// being left out, so no install goes ahead on a backup with a silent gap.
constexpr int kEnDerinKlasor = 32;

nlohmann::json ya_da_null(const std::optional<std::string>& s) { return s ? nlohmann::json(*s) : nlohmann::json(); }

// Waits on the caller's own executor without holding a thread. The timer lives in the coroutine's
// frame until the wait ends.
asio::awaitable<void> zamanlayici_bekle(std::chrono::milliseconds sure) {
  asio::steady_timer t(co_await asio::this_coro::executor);
  t.expires_after(sure);
  co_await t.async_wait(asio::use_awaitable);
}

// A wait given in the settings takes the place of the timer. The pauses of the check loop, the
// countdown and the install all pass through here.
asio::awaitable<void> bekle(const Yonetici& y, std::chrono::milliseconds sure) {
  if (y.ayar().bekle) co_await y.ayar().bekle(sure);
  else co_await zamanlayici_bekle(sure);
}

// For the library's own texts of failed transfers, which the user never sees.
std::function<void(const std::string&)> gunluk_yazicisi(Uygulama& u) {
  // The shared pointer to the paths is captured, not `u`: the writer is called on a pool thread
  // and keeps alive what it needs by itself.
  return [y = u.yollar_paylasimi()](const std::string& m) { gunluge_yaz(*y, "UYARI", m); };
}

// Seconds since the Unix epoch as decimal text; a clock set before 1970 gives "0".
std::string simdi_metni(Uygulama& u) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(u.simdi().time_since_epoch()).count();
  return std::to_string(s < 0 ? 0 : s);
}

}  // namespace

// ---- Status -----------------------------------------------------------------

std::string_view asama_metni(GuncellemeAsamasi a) {
  // Without a default branch the compiler can warn when a new stage has no text here. A value
  // outside the enum falls through to ic_hata.
  switch (a) {
    case GuncellemeAsamasi::bos: return "bos";
    case GuncellemeAsamasi::denetleniyor: return "denetleniyor";
    case GuncellemeAsamasi::indiriliyor: return "indiriliyor";
    case GuncellemeAsamasi::hazir: return "hazir";
    case GuncellemeAsamasi::kuruluyor: return "kuruluyor";
    case GuncellemeAsamasi::hata: return "hata";
  }
  ic_hata("bilinmeyen güncelleme aşaması");
}

// Absent values are written as null and not left out, so a reader finds the same twelve keys each
// time, in this order.
nlohmann::ordered_json durum_json(const GuncellemeDurumu& d) {
  nlohmann::ordered_json j;
  j["asama"] = asama_metni(d.asama);
  j["mevcut_surum"] = d.mevcut_surum;
  j["hedef_surum"] = ya_da_null(d.hedef_surum);
  j["notlar"] = ya_da_null(d.notlar);
  j["zorunlu"] = d.zorunlu;
  j["engelle"] = d.engelle;
  j["son_tarih"] = ya_da_null(d.son_tarih);
  j["hata"] = ya_da_null(d.hata);
  j["son_denetim"] = ya_da_null(d.son_denetim);
  j["kapanista_kur"] = d.kapanista_kur;
  j["ertelendi"] = d.ertelendi;
  j["kalan_saniye"] = d.kalan_saniye ? nlohmann::ordered_json(*d.kalan_saniye) : nlohmann::ordered_json();
  return j;
}

Yonetici::Yonetici(std::string surum, GuncellemeAyarlari ayar) : ayar_(std::move(ayar)) {
  durum_.mevcut_surum = std::move(surum);
}

// The exchange leaves an empty optional behind. Moving out of `paket_` alone would leave it filled
// with an emptied package and paket_var would still say yes. Of two callers at once, one gets the
// package and the other nothing.
std::optional<IndirilenPaket> Yonetici::paketi_al() {
  std::lock_guard k(paket_kilidi_);
  return std::exchange(paket_, std::nullopt);
}
void Yonetici::paketi_koy(std::optional<IndirilenPaket> p) {
  std::lock_guard k(paket_kilidi_);
  paket_ = std::move(p);
}
bool Yonetici::paket_var() const {
  std::lock_guard k(paket_kilidi_);
  return paket_.has_value();
}

// Returns the status as it stood right after this change, so a caller can decide on it without
// reading again what another thread may have changed since. Without a data folder the change and
// the event still happen and just the file is left out.
GuncellemeDurumu durumu_yayinla(Uygulama& u, Yonetici& y, const std::function<void(GuncellemeDurumu&)>& degistir) {
  // The file's lock is taken before the change, so that the file ends with
  // the last change when two threads change the status at once.
  auto v = veri_klasoru(u.yollar());
  std::optional<motor::DepoKilidi> kilit;
  if (v)
    if (auto k = motor::DepoKilidi::al(*v / "guncelleme_durumu.json")) kilit.emplace(std::move(*k));
  GuncellemeDurumu kopya = y.durumu_degistir(degistir);
  auto j = durum_json(kopya);
  // An exception from writing the text, parsing it or sending the event must not break off the
  // caller, which may be halfway through an install. The trip through text turns the ordered
  // object into the plain json type the event is given.
  try {
    u.olay_gonder("guncelleme-durumu", nlohmann::json::parse(motor::json_kisa_yaz(j)));
  } catch (...) {
  }
  // A failed write is dropped: the code here acts on the status in memory, not on the file.
  if (v) (void)motor::json_yaz_atomik(*v / "guncelleme_durumu.json", motor::json_guzel_yaz(j));
  return kopya;
}

// ---- Busy guard ---------------------------------------------------------------

bool sayaci_artir(Yonetici& y) {
  // The count goes up before the flag is read, while guncellemeyi_kur sets the flag before it
  // reads the count. Whichever comes second sees the other, so new work and an install cannot both
  // miss each other. With these two lines swapped, both could go ahead.
  y.is_sayaci.fetch_add(1);
  // An install that has begun must not find new work under way.
  if (y.kurulum_suruyor.load()) {
    sayaci_azalt(y);
    return false;
  }
  return true;
}

// Lowers the count but stops at zero. The counter is unsigned, so a plain subtraction at 0 would
// wrap to a huge number and the install would see work without end; is_bitti can be called without
// a matching is_basladi. When another thread was faster, the exchange reloads `v` and the new
// value is worked out again.
void sayaci_azalt(Yonetici& y) {
  std::size_t v = y.is_sayaci.load();
  while (!y.is_sayaci.compare_exchange_weak(v, v == 0 ? 0 : v - 1)) {
  }
}

// The guard takes over the shared pointer, so the manager lives at least as long as the guard,
// whose destructor gives the count back. A refusal leaves the count as it was, because
// sayaci_artir has already undone its step.
motor::Sonuc<IsKorumasi> is_korumasi_al(Uygulama& u) {
  auto y = u.durum<Yonetici>();
  if (!y) ic_hata("Yonetici kurulmadan iş koruması istendi");
  if (!sayaci_artir(*y)) return motor::hata(kKurulumSuruyorMetni);
  return IsKorumasi(std::move(y));
}

IsKorumasi::~IsKorumasi() {
  if (y_) sayaci_azalt(*y_);
}

// ---- Policy ---------------------------------------------------------------------

std::optional<Politika> politika_coz(std::string_view govde) {
  bool ikinci = false, derin = false;
  // One set of keys for each object that is open, the innermost last. The parser would quietly
  // keep one of two equal keys, so repeats are caught here: {"x":1,"x":2} sets `ikinci`, while
  // {"a":{"x":1},"x":2} passes, as its two "x" fall into different sets.
  std::vector<std::set<std::string>> anahtarlar;
  auto geri = [&](int derinlik, nlohmann::json::parse_event_t o, nlohmann::json& d) {
    using E = nlohmann::json::parse_event_t;
    // The stores' 1,000-level rule: deeper is no policy, and keeping it
    // would outrun the stack of a later copy.
    if ((o == E::object_start || o == E::array_start) && derinlik >= 1000) {
      // The outermost bracket arrives with depth 0, so 1,000 nested levels pass and the next one
      // is refused.
      derin = true;
      return false;
    }
    if (o == E::object_start) anahtarlar.emplace_back();
    else if (o == E::object_end && !anahtarlar.empty()) anahtarlar.pop_back();
    else if (o == E::key && !anahtarlar.empty() && !anahtarlar.back().insert(d.get<std::string>()).second)
      ikinci = true;
    return true;
  };
  // The last argument turns exceptions off: broken text gives a discarded value. `derin` needs its
  // own look below, since a refused inner value is just dropped and the rest could still be a
  // sound object.
  nlohmann::json j = nlohmann::json::parse(govde.begin(), govde.end(), geri, false);
  if (j.is_discarded() || ikinci || derin || !j.is_object()) return std::nullopt;
  Politika p;
  // One known field of the wrong type rejects the whole policy, so no half-read one is acted on. A
  // missing key keeps the default of Politika and an unknown key is ignored. A null counts as
  // missing for the texts but as a wrong type for the booleans.
  bool iyi = true;
  auto mantik = [&](const char* k, bool& hedef) {
    auto it = j.find(k);
    if (it == j.end()) return;
    if (!it->is_boolean()) iyi = false;
    else hedef = it->get<bool>();
  };
  auto metin = [&](const char* k, std::optional<std::string>& hedef) {
    auto it = j.find(k);
    if (it == j.end() || it->is_null()) return;
    if (!it->is_string()) iyi = false;
    else hedef = it->get<std::string>();
  };
  mantik("guncelleme", p.guncelleme);
  metin("hedef_surum", p.hedef_surum);
  mantik("zorunlu", p.zorunlu);
  mantik("engelle", p.engelle);
  metin("son_tarih", p.son_tarih);
  metin("notlar", p.notlar);
  if (!iyi) return std::nullopt;
  return p;
}

// Seconds between two checks. Accepted are decimal digits with at most one leading "+"; anything
// else, an overflow or a value under 10 gives the default of four hours. "+60" gives 60, while
// "9", "-5", "1h" and an empty text give 14400.
std::uint64_t denetim_araligi(const std::optional<std::string>& deger) {
  constexpr std::uint64_t kVarsayilan = 14400;
  if (!deger) return kVarsayilan;
  std::string_view s = *deger;
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return kVarsayilan;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return kVarsayilan;
    std::uint64_t r = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, because unsigned overflow would wrap unnoticed. The bound
    // is exact: 18446744073709551615 still passes, and with 6 as its last digit it gives the
    // default.
    if (n > (UINT64_MAX - r) / 10) return kVarsayilan;
    n = n * 10 + r;
  }
  return n >= 10 ? n : kVarsayilan;
}

// At the default interval the first check comes 20 to 59 seconds after the start, spread by the
// seed: 47 gives 20 + 7 = 27. With an interval set by hand it comes after 5 seconds.
std::uint64_t ilk_bekleme(std::uint64_t aralik, std::uint64_t tohum) { return aralik == 14400 ? 20 + tohum % 40 : 5; }

std::uint64_t sonraki_bekleme(std::uint64_t aralik, std::uint64_t tohum) {
  // Gives 13500 to 15299 seconds, so that programs started together do not ask together. For the
  // seed 100: 3100 % 1800 = 1300, and 14400 + 1300 - 900 = 14800. The subtraction comes last, so
  // the unsigned value cannot drop below zero.
  if (aralik == 14400) return 14400 + (tohum * 31) % 1800 - 900;
  // denetim_araligi lets through anything up to the 64-bit limit; the upper bound keeps the wait
  // small enough for a clock that counts 64-bit nanoseconds.
  return std::clamp<std::uint64_t>(aralik, 10, 946080000);
}

// The 64-bit FNV-1a hash of the two names, as 16 hex digits; the policy request carries this in
// place of the names. The "|" keeps "ab" with "c" apart from "a" with "bc". A missing name counts
// as an empty one.
std::string cihaz_izi(const std::optional<std::string>& bilgisayar, const std::optional<std::string>& kullanici) {
  std::string s = bilgisayar.value_or("") + "|" + kullanici.value_or("");
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Read as unsigned: a signed char above 127 would be sign-extended before the XOR and give
  // another digest for the same name.
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
  return b;
}

// The status as shown in an error text: 503 gives "503 Service Unavailable", a code outside the
// table such as 418 just "418".
std::string durum_satiri(long kod) {
  static const std::pair<long, const char*> kTablo[] = {
      {400, "Bad Request"},         {401, "Unauthorized"},         {403, "Forbidden"},
      {404, "Not Found"},           {405, "Method Not Allowed"},   {408, "Request Timeout"},
      {409, "Conflict"},            {413, "Payload Too Large"},    {422, "Unprocessable Entity"},
      {429, "Too Many Requests"},   {500, "Internal Server Error"}, {501, "Not Implemented"},
      {502, "Bad Gateway"},         {503, "Service Unavailable"},  {504, "Gateway Timeout"},
      {301, "Moved Permanently"},   {302, "Found"},                {304, "Not Modified"},
  };
  for (auto& [k, m] : kTablo)
    if (k == kod) return std::to_string(kod) + " " + m;
  return std::to_string(kod);
}

// Asks the backend for the policy on a pool thread, since the HTTP call blocks. When no usable
// answer comes, the policy saved from the last good reply stands in for it, and the caller is not
// told which of the two it got. An error comes back only when neither is at hand, when the reply
// does not parse or when the request could not be set up.
asio::awaitable<motor::Sonuc<Politika>> politika_al(Uygulama& u, std::string mevcut) {
  auto y = u.durum<Yonetici>();
  auto veri = veri_klasoru(u.yollar());
  if (!veri) co_return motor::hata(veri.hata());
  const fs::path onbellek = *veri / "guncelleme_politika.json";
  GuncellemeAyarlari ayar = y->ayar();
  nlohmann::ordered_json govde;
  govde["p_mevcut"] = mevcut;
  govde["p_kanal"] = "kararli";
  govde["p_cihaz"] = cihaz_izi(platform::bilgisayar_adi(u.ortam()), platform::kullanici_adi(u.ortam()));
  std::string govde_metni = motor::json_kisa_yaz(govde);

  // Owns everything the worker reads, so nothing in it refers to this coroutine's frame.
  struct Girdi {
    GuncellemeAyarlari ayar;
    std::string mevcut;
    fs::path onbellek;
    std::string govde_metni;
    std::function<void(const std::string&)> gunluk;
  };
  auto g = std::make_shared<const Girdi>(
      Girdi{std::move(ayar), mevcut, onbellek, std::move(govde_metni), gunluk_yazicisi(u)});
  // Only a shared pointer rides into the worker: g++ 12 destroys the
  // argument of a co_await twice, harmless only for a moved-from pointer.
  auto is = [g]() -> motor::Sonuc<Politika> {
    // Plain references, not a structured binding: clang 14 (the fuzz
    // build's) cannot capture one in the lambdas below.
    const GuncellemeAyarlari& ayar = g->ayar;
    const std::string& mevcut = g->mevcut;
    const fs::path& onbellek = g->onbellek;
    const std::string& govde_metni = g->govde_metni;
    const auto& gunluk = g->gunluk;
    // Opened without waiting and within the stores' size: a FIFO or a huge
    // file under the cache's name is no policy.
    auto onbellekten = [&]() -> std::optional<Politika> {
      auto metin = motor::dosya_icerigi_oku(onbellek);
      if (!metin) return std::nullopt;
      return politika_coz(*metin);
    };
    std::unique_ptr<HttpIstemci> istemci;
    // Building the client may throw; the exception becomes an ordinary error here, as callers look
    // at the result and do not catch.
    try {
      HttpAyarlari h;
      h.sure_siniri = ayar.politika_suresi;
      h.kullanici_araci = "Orvanta/" + mevcut;
      h.gunluk = gunluk;
#ifdef ORVANTA_TEST_DERLEMESI
      h.yerel_http = ayar.yerel_http;
#endif
      istemci = std::make_unique<HttpIstemci>(h);
    } catch (const std::exception& e) {
      return motor::hata(std::string("politika istemcisi kurulamadı: ") + e.what());
    }
    HttpIstegi i;
    i.adres = ayar.arka_uc_adresi + "/rest/v1/rpc/guncelleme_politikasi";
    i.basliklar = {{"Content-Type", "application/json"}};
    // The key header only: the policy needs no sign-in.
    i = apikey_basligi_ekle(std::move(i), ArkaUcAyari{ayar.arka_uc_adresi, ayar.arka_uc_anahtari});
    i.govde = govde_metni;
    auto r = istemci->gonder(i);
    // `!r` has to come first: without an answer there is no status to look at. A body over the
    // size limit counts as a failure even with a 2xx, because it was cut short.
    if (!r || r->durum < 200 || r->durum > 299 || r->govde_asti) {
      if (auto p = onbellekten()) return *p;
      if (r && r->govde_asti) return motor::hata(kYanitCokBuyukMetni);
      if (!r) return motor::hata("politika sunucusuna ulaşılamadı: " + r.hata());
      return motor::hata("politika sunucusu " + durum_satiri(r->durum) + " döndürdü");
    }
    // A 2xx that holds no valid policy is an error and leaves the cache untouched, so the last
    // good policy stays there for a later failure.
    auto p = politika_coz(r->govde);
    if (!p) return motor::hata("politika çözülemedi: yanıt geçerli bir güncelleme politikası değil");
    (void)motor::json_yaz_atomik(onbellek, r->govde);
    return *p;
  };
  auto sonuc = co_await engelleyende(u.calisma(), std::move(is));
  co_return sonuc;
}

// ---- Check ----------------------------------------------------------------------

namespace {

bool esit(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

// The result of one download. With `yeni` false the target is no newer than the running version,
// and the signature and bytes are left empty.
struct Indirilen {
  std::string surum;
  std::string imza;
  std::string bayt;
  bool yeni = true;
};

// Manifest, package and signature for one target, on the blocking pool.
motor::Sonuc<Indirilen> surumu_indir(const GuncellemeAyarlari& ayar, const std::string& mevcut,
                                     const std::string& hedef, const std::function<void(const std::string&)>& gunluk) {
  // The version becomes part of the download address, so it is checked before the address is
  // built.
  if (!guncelleyici::surum_gecerli(hedef)) return motor::hata("Güncelleme sürümü geçersiz: \"" + hedef + "\"");
  guncelleyici::IndirmeAyari ia;
  ia.yerel_http = ayar.yerel_http;
  ia.kullanici_araci = "Orvanta/" + mevcut;
  // The manifest gets its own limits on size and time; the same settings are given the larger ones
  // of the package further down.
  ia.sinir = guncelleyici::kBildirimSiniri;
  ia.toplam_sure = ayar.bildirim_suresi;
  ia.gunluk = gunluk;
  auto govde = guncelleyici::indir(ayar.indirme_tabani + "/surumler/" + hedef + "/latest.json", ia);
  if (!govde) return motor::hata(govde.hata());
  auto b = guncelleyici::bildirim_coz(*govde);
  if (!b) return motor::hata(b.hata());
  // The manifest must name the very version the policy asked for, or a wrongly placed one could
  // bring in another package.
  if (b->surum != hedef)
    return motor::hata("Güncelleme bildirimindeki sürüm (" + b->surum + ") beklenen sürüm (" + hedef + ") değil.");
  Indirilen s;
  s.surum = b->surum;
  // Compared before the package is fetched, so an equal or older target costs just the manifest.
  // Such a target is no error: running 1.4.0 with 1.4.0 as target gives `yeni` false.
  if (guncelleyici::surum_karsilastir(b->surum, mevcut) <= 0) {
    s.yeni = false;
    return s;
  }
  ia.sinir = guncelleyici::kPaketSiniri;
  ia.sure_siniri = 60s;
  ia.toplam_sure = ayar.paket_suresi;
  ia.asgari_hiz = ayar.paket_hizi;
  auto paket = guncelleyici::indir(b->adres, ia);
  if (!paket) return motor::hata(paket.hata());
  auto acik = ayar.acik_anahtar.empty() ? std::string(kUretimAnahtari) : ayar.acik_anahtar;
  // The bytes leave this function only after their signature has been checked against the key.
  if (auto d = guncelleyici::imza_dogrula(*paket, b->imza, acik, hedef); !d) return motor::hata(d.hata());
  s.imza = b->imza;
  s.bayt = std::move(*paket);
  return s;
}

}  // namespace

// One full check, from policy to stored package. It reports through the status and returns
// nothing, so that the loop and the command can share it. `elle` tells a check asked for by the
// user from one of the loop. It gives way to a running install or download.
asio::awaitable<void> guncelleme_denetimi(Uygulama& u, bool elle) {
  // The shared pointer stays in the frame, so the reference `y` is good across each co_await
  // below.
  auto yp = u.durum<Yonetici>();
  Yonetici& y = *yp;
  if (y.kurulum_suruyor.load()) co_return;
  auto once = y.durum();
  if (once.asama == GuncellemeAsamasi::kuruluyor || once.asama == GuncellemeAsamasi::indiriliyor) co_return;
  const std::string mevcut = once.mevcut_surum;

  // A package is waiting already: the policy is asked again just to see whether it still stands.
  // If that fails, the package and its status stay as they are.
  if (once.asama == GuncellemeAsamasi::hazir) {
    auto p = co_await politika_al(u, mevcut);
    if (!p) co_return;
    // Same target: the flags are refreshed without a second download.
    if (p->guncelleme && esit(p->hedef_surum, once.hedef_surum)) {
      bool onceki = once.engelle;
      auto kopya = durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
        d.zorunlu = p->zorunlu;
        d.engelle = p->engelle;
        d.son_tarih = p->son_tarih;
        d.son_denetim = simdi_metni(u);
      });
      // The countdown starts only on the change from not blocking to blocking. Without the look at
      // `onceki` each later check would start one more.
      if (kopya.engelle && !onceki) kurulumu_zamanla(u);
      co_return;
    }
    (void)y.paketi_al();
    durumu_yayinla(u, y, [](GuncellemeDurumu& d) {
      d.asama = GuncellemeAsamasi::bos;
      d.hedef_surum.reset();
      d.kalan_saniye.reset();
      d.zorunlu = d.engelle = d.kapanista_kur = d.ertelendi = false;
    });
  }

  durumu_yayinla(u, y, [](GuncellemeDurumu& d) { d.asama = GuncellemeAsamasi::denetleniyor; });
  auto p = co_await politika_al(u, mevcut);
  if (!p) {
    // A failed check in the background clears the error text, since the user asked for nothing;
    // one started by hand shows why it failed.
    durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
      d.asama = GuncellemeAsamasi::bos;
      d.hata = elle ? std::optional<std::string>(p.hata()) : std::nullopt;
      d.son_denetim = simdi_metni(u);
    });
    co_return;
  }
  if (!p->guncelleme) {
    durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
      d.asama = GuncellemeAsamasi::bos;
      d.hata.reset();
      d.zorunlu = d.engelle = false;
      d.hedef_surum.reset();
      d.son_denetim = simdi_metni(u);
    });
    co_return;
  }
  const std::string hedef = p->hedef_surum.value_or("");
  // Published before the download starts, so a blocking policy already holds in calisma_izni while
  // the package is on its way.
  durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
    d.asama = GuncellemeAsamasi::indiriliyor;
    d.hedef_surum = hedef;
    d.notlar = p->notlar;
    d.zorunlu = p->zorunlu;
    d.engelle = p->engelle;
    d.son_tarih = p->son_tarih;
    d.hata.reset();
    d.son_denetim = simdi_metni(u);
  });

  GuncellemeAyarlari ayar = y.ayar();
  struct IndirmeGirdisi {
    GuncellemeAyarlari ayar;
    std::string mevcut;
    std::string hedef;
    std::function<void(const std::string&)> gunluk;
  };
  // The worker gets its own copies behind a shared pointer, for the reason given in politika_al.
  auto ig = std::make_shared<const IndirmeGirdisi>(IndirmeGirdisi{ayar, mevcut, hedef, gunluk_yazicisi(u)});
  auto indir_is = [ig] { return surumu_indir(ig->ayar, ig->mevcut, ig->hedef, ig->gunluk); };
  auto s = co_await engelleyende(u.calisma(), std::move(indir_is));
  if (!s) {
    std::string m = s.hata();
    durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
      d.asama = GuncellemeAsamasi::hata;
      d.hata = m;
    });
    co_return;
  }
  if (!s->yeni) {
    durumu_yayinla(u, y, [](GuncellemeDurumu& d) { d.asama = GuncellemeAsamasi::bos; });
    co_return;
  }
  // The package is stored before the status says `hazir`: whoever sees that stage, such as the
  // closing handler, may take the package at once.
  y.paketi_koy(IndirilenPaket{s->surum, s->imza, std::move(s->bayt)});
  auto kopya = durumu_yayinla(u, y, [](GuncellemeDurumu& d) { d.asama = GuncellemeAsamasi::hazir; });
  if (kopya.engelle) kurulumu_zamanla(u);
}

// Runs for the life of the program. Failures of a check end in the status and do not stop the
// loop.
asio::awaitable<void> denetim_dongusu(Uygulama& u) {
  auto y = u.durum<Yonetici>();
  const std::uint64_t aralik = denetim_araligi(u.ortam().deger("ORVANTA_DENETIM_SANIYE"));
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(u.simdi().time_since_epoch()).count();
  // The nanosecond part of the current second, which differs between machines started together. It
  // is taken once, so the pauses of one run are all equally long. A clock before 1970 gives 7.
  const std::uint64_t tohum = ns < 0 ? 7 : static_cast<std::uint64_t>(ns % 1000000000);
  co_await bekle(*y, std::chrono::seconds(ilk_bekleme(aralik, tohum)));
  for (;;) {
    co_await guncelleme_denetimi(u, false);
    co_await bekle(*y, std::chrono::seconds(sonraki_bekleme(aralik, tohum)));
  }
}

// ---- Install ------------------------------------------------------------------

std::string yedek_adi(std::chrono::system_clock::time_point an, std::string_view surum) {
  // The stamp is in UTC and padded with zeros, so sorting by name is sorting by time, with no jump
  // at a change to summer time. Version 1.2.3 on 5 March 2024 at 07:08:09 gives
  // "20240305-070809_guncelleme_v1.2.3".
  std::time_t t = std::chrono::system_clock::to_time_t(an);
  std::tm g{};
  gmtime_r(&t, &g);
  char b[32];
  std::snprintf(b, sizeof b, "%04d%02d%02d-%02d%02d%02d", g.tm_year + 1900, g.tm_mon + 1, g.tm_mday, g.tm_hour,
                g.tm_min, g.tm_sec);
  return std::string(b) + "_guncelleme_v" + std::string(surum);
}

namespace {

// Copies a folder with its subfolders and returns the bytes copied. The first folder that cannot
// be made or opened and the first file that cannot be copied end it with an error; what was copied
// until then is left for the caller to remove. Sockets, pipes and other special files are passed
// over.
motor::Sonuc<std::uint64_t> kopyala(const fs::path& kaynak, const fs::path& hedef, int derinlik) {
  if (derinlik > kEnDerinKlasor) return motor::hata(kaynak.string() + ": klasör yapısı çok derin");
  std::error_code ec;
  fs::create_directories(hedef, ec);
  if (ec) return motor::hata(motor::sistem_hatasi_metni(ec));
  fs::directory_iterator it(kaynak, ec);
  if (ec) return motor::hata(motor::sistem_hatasi_metni(ec));
  std::uint64_t toplam = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto& g = *it;
    std::string ad = g.path().filename().string();
    // The copy is written under `yedekler` inside the very folder being copied; without this it
    // would descend into itself and take all older backups along.
    if (ad == "yedekler") continue;
    std::error_code e2;
    auto tur = g.symlink_status(e2);
    if (e2) continue;
    // Links are not followed: they may lead out of the data folder or round in a circle.
    if (fs::is_symlink(tur)) continue;
    if (fs::is_directory(tur)) {
      auto r = kopyala(g.path(), hedef / ad, derinlik + 1);
      if (!r) return r;
      toplam += *r;
      continue;
    }
    if (!fs::is_regular_file(tur)) continue;
    // Files ending in ".gecici" are left out: "a.gecici" is skipped, while a file named just
    // ".gecici" has its dot at position 0 and is copied.
    auto nokta = ad.rfind('.');
    if (nokta != std::string::npos && nokta != 0 && ad.substr(nokta + 1) == "gecici") continue;
    fs::copy_file(g.path(), hedef / ad, fs::copy_options::overwrite_existing, e2);
    if (e2) return motor::hata(g.path().string() + ": " + motor::sistem_hatasi_metni(e2));
    // The size serves the total alone, so failing to read it does not undo a good copy.
    auto boyut = fs::file_size(hedef / ad, e2);
    if (!e2) toplam += boyut;
  }
  return toplam;
}

// Makes the backup an install needs and thins out old ones. An error stops the install, so a
// success must mean that a complete copy lies under its final name.
motor::Durum yedek_al(const platform::Yollar& yollar, const std::string& surum,
                      std::chrono::system_clock::time_point an) {
  auto veri = veri_klasoru(yollar);
  if (!veri) return motor::hata(veri.hata());
  const fs::path yedekler = *veri / "yedekler";
  // Copied under a name that is never counted as a backup, and named as one
  // only when complete: a copy cut short by a kill must not pass for one.
  const std::string ad = yedek_adi(an, surum);
  const fs::path yarim = yedekler / (std::string(kYarimYedekOneki) + ad);
  std::error_code ec;
  fs::remove_all(yarim, ec);
  auto r = klasoru_kopyala(*veri, yarim);
  if (!r) {
    fs::remove_all(yarim, ec);
    return motor::hata(r.hata());
  }
  if (::rename(yarim.c_str(), (yedekler / ad).c_str()) != 0) {
    // Saved at once, because remove_all makes system calls of its own that may change errno.
    const int e = errno;
    fs::remove_all(yarim, ec);
    return motor::hata(motor::sistem_hatasi_metni(e));
  }
  // Opened just to learn whether it can be read: yedek_klasorleri answers an unreadable folder
  // with an empty list, which would look like nothing to thin out.
  fs::directory_iterator deneme(yedekler, ec);
  if (ec) return motor::hata(motor::sistem_hatasi_metni(ec));
  std::vector<fs::path> damgali;
  // Only names in the form of yedek_adi are counted and removed; a folder someone else put here
  // stays.
  for (auto& p : yedek_klasorleri(yedekler))
    if (yedek_adi_mi(p.filename().string())) damgali.push_back(p);
  std::sort(damgali.begin(), damgali.end());
  // The oldest come first after the sort. With 12 backups i + 10 < 12 holds for 0 and 1, so the
  // two oldest go. Written as a sum because 12 - 10 would wrap with fewer than ten. A folder that
  // cannot be removed does not fail the backup.
  for (std::size_t i = 0; i + kEnCokYedek < damgali.size(); ++i) {
    std::error_code e;
    fs::remove_all(damgali[i], e);
  }
  return {};
}

// The point of no return, run on the pool: check, replace, let go, start, end the process.
// `paket_kalsin` turns true only when replacing the program failed, the one case in which the
// caller puts the package back.
motor::Durum paketi_yerlestir(const GuncellemeAyarlari& ayar, const IndirilenPaket& p, bool& paket_kalsin) {
  auto acik = ayar.acik_anahtar.empty() ? std::string(kUretimAnahtari) : ayar.acik_anahtar;
  // Checked again right before use, since the package may have lain in memory for hours since its
  // download.
  if (auto d = guncelleyici::imza_dogrula(p.bayt, p.imza, acik, p.surum); !d) return d;
  fs::path program = ayar.program.empty() ? guncelleyici::calisan_program() : ayar.program;
  if (auto d = guncelleyici::programi_degistir(program, p.bayt); !d) {
    paket_kalsin = true;
    return d;
  }
  // Both the name and the lock are given up before the new program starts, or it would find them
  // still held by this process.
  if (!ayar.kimlik.empty()) guncelleyici::tek_ornek_adini_birak(ayar.kimlik);
  platform::kopya_kilidini_birak();
  if (auto d = guncelleyici::programi_baslat(program, ayar.baslatma_argumanlari); !d) return d;
  if (ayar.cikis) {
    ayar.cikis(0);
  } else {
    // Not exit(): static destructors would join the pool this runs on.
    std::fflush(nullptr);
    // _Exit does not write out buffered output, hence the flush of all streams before it.
    std::_Exit(0);
  }
  return {};
}

}  // namespace

motor::Sonuc<std::uint64_t> klasoru_kopyala(const fs::path& kaynak, const fs::path& hedef) {
  return kopyala(kaynak, hedef, 0);
}

bool yedek_adi_mi(std::string_view ad) {
  // ASCII digits only, and no line end: a Unicode \d or a "$" before a
  // final "\n" would take a folder the program never named.
  static const motor::Duzenli r = motor::Duzenli::yerlesik(R"(\A[0-9]{8}-[0-9]{6}_guncelleme_v[^\n\r]+\z)");
  return r.bulunur(ad);
}

// The real folders directly under `yedekler`, in no set order; links to folders are left out. A
// missing or unreadable folder gives an empty list.
std::vector<fs::path> yedek_klasorleri(const fs::path& yedekler) {
  std::vector<fs::path> v;
  std::error_code ec;
  fs::directory_iterator it(yedekler, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (it->is_directory(e2) && !it->is_symlink(e2)) v.push_back(it->path());
  }
  return v;
}

// Claims the install, takes the package, backs up and puts the new program in place. With `zorla`
// it waits for running work, otherwise it refuses while there is some. Once the flag is set, each
// way out on which the process lives on must clear it, or sayaci_artir would refuse work for good.
asio::awaitable<motor::Durum> guncellemeyi_kur(Uygulama& u, bool zorla) {
  auto yp = u.durum<Yonetici>();
  Yonetici& y = *yp;
  if (!zorla && y.is_sayaci.load() > 0) co_return motor::hata(kMesgulMetni);
  // The exchange lets one caller through. A second one gets a success and no error, since the
  // install it asked for is under way.
  if (y.kurulum_suruyor.exchange(true)) co_return motor::Durum{};
  // Work that took its guard between the look and the flag.
  if (!zorla && y.is_sayaci.load() > 0) {
    y.kurulum_suruyor.store(false);
    co_return motor::hata(kMesgulMetni);
  }
  // A forced install never cuts running work short: new guards are refused
  // from here on, so this ends when the running ones do.
  while (zorla && y.is_sayaci.load() > 0) co_await bekle(y, 2s);
  auto paket = y.paketi_al();
  if (!paket) {
    y.kurulum_suruyor.store(false);
    co_return motor::hata("Kurulmaya hazır bir güncelleme yok.");
  }
  durumu_yayinla(u, y, [](GuncellemeDurumu& d) { d.asama = GuncellemeAsamasi::kuruluyor; });
  // The interface is asked to save and gets 0.9 seconds for it, so that the backup below can hold
  // the latest data.
  u.olay_gonder("kaydet-simdi", nullptr);
  co_await bekle(y, 900ms);

  auto yollar = u.yollar_paylasimi();
  // The backup is named after the version that wrote the data, not the one about to be installed.
  const std::string surum = y.durum().mevcut_surum;
  const auto an = u.simdi();
  struct YedekGirdisi {
    std::shared_ptr<const platform::Yollar> yollar;
    std::string surum;
    std::chrono::system_clock::time_point an;
  };
  auto yg = std::make_shared<const YedekGirdisi>(YedekGirdisi{yollar, surum, an});
  auto yedek_is = [yg] { return yedek_al(*yg->yollar, yg->surum, yg->an); };
  auto yedek = co_await engelleyende(u.calisma(), std::move(yedek_is));
  if (!yedek) {
    std::string e = yedek.hata();
    // Nothing has been replaced yet, so the package goes back and another guncelleme_kur can use
    // it without a download. The status comes last: whoever reads the error finds flag and package
    // already settled.
    y.kurulum_suruyor.store(false);
    y.paketi_koy(std::move(paket));
    durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
      d.asama = GuncellemeAsamasi::hata;
      d.hata = "Güncelleme öncesi veri yedeği alınamadı: " + e;
    });
    co_return motor::hata(e);
  }

  GuncellemeAyarlari ayar = y.ayar();
  // Shared so that the worker can read the package without a copy of its bytes and this coroutine
  // can still put it back afterwards. `kalsin` is written by the worker and read once it is done.
  auto p = std::make_shared<IndirilenPaket>(std::move(*paket));
  auto kalsin = std::make_shared<bool>(false);
  auto kg = std::make_shared<const GuncellemeAyarlari>(ayar);
  auto kur_is = [kg, p, kalsin] { return paketi_yerlestir(*kg, *p, *kalsin); };
  auto r = co_await engelleyende(u.calisma(), std::move(kur_is));
  if (r && ayar.cikis) co_return motor::Durum{};  // a test's stand-in for the end of the process
  // A success normally does not get this far, because paketi_yerlestir ends the process; this text
  // covers the case that it returns all the same.
  std::string e = r ? std::string("Yeni sürüm başlatılamadı.") : r.hata();
  u.gunluk("HATA", "Güncelleme kurulamadı: " + e);
  if (*kalsin) y.paketi_koy(std::move(*p));
  y.kurulum_suruyor.store(false);
  durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
    d.asama = GuncellemeAsamasi::hata;
    d.hata = e;
  });
  co_return motor::hata(e);
}

// The install a blocking policy forces. The status carries 15 down to 1, one step a second, for
// the interface to show; after that running work is waited for.
asio::awaitable<void> zamanli_kurulum(Uygulama& u) {
  auto yp = u.durum<Yonetici>();
  Yonetici& y = *yp;
  for (long long n = 15; n >= 1; --n) {
    durumu_yayinla(u, y, [n](GuncellemeDurumu& d) { d.kalan_saniye = n; });
    co_await bekle(y, 1s);
  }
  while (y.is_sayaci.load() > 0) co_await bekle(y, 2s);
  // Cleared before the install, so that no stale "1" stands beside the next stages.
  durumu_yayinla(u, y, [](GuncellemeDurumu& d) { d.kalan_saniye.reset(); });
  auto r = co_await guncellemeyi_kur(u, true);
  // guncellemeyi_kur returns the error of a missing package without touching the status, so it is
  // published here.
  if (!r) {
    std::string e = r.hata();
    durumu_yayinla(u, y, [&](GuncellemeDurumu& d) {
      d.asama = GuncellemeAsamasi::hata;
      d.hata = e;
    });
  }
}

// Nobody waits for the countdown, and it holds `u` by reference, so `u` must outlive it.
void kurulumu_zamanla(Uygulama& u) { asio::co_spawn(u.calisma().gorevler(), zamanli_kurulum(u), asio::detached); }

namespace {
asio::awaitable<void> kapanis_kurulumu(Uygulama& u) { (void)co_await guncellemeyi_kur(u, false); }
}  // namespace

// Answers true only when it has started an install, which takes both the user's choice through
// guncelleme_kapanista_kur and a ready package. That install is not forced, so running work makes
// it refuse.
bool kapanis_olayi(Uygulama& u, const std::string&) {
  auto y = u.durum<Yonetici>();
  if (!y) return false;
  auto d = y->durum();
  if (!(d.kapanista_kur && d.asama == GuncellemeAsamasi::hazir)) return false;
  asio::co_spawn(u.calisma().gorevler(), kapanis_kurulumu(u), asio::detached);
  return true;
}

// Removes what a killed install left behind: half-made backups, and program copies named after the
// program with ".yeni-" and a process number. It is the best that can be done at a start, so
// errors are passed over.
void kurulum_kalintilarini_temizle(const fs::path& veri, const fs::path& program) {
  std::error_code ec;
  for (fs::directory_iterator it(veri / "yedekler", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().rfind(kYarimYedekOneki, 0) == 0) {
      std::error_code e2;
      fs::remove_all(it->path(), e2);
    }
  if (program.empty()) return;
  const std::string onek = program.filename().string() + ".yeni-";
  ec.clear();
  for (fs::directory_iterator it(program.parent_path(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string ad = it->path().filename().string();
    if (ad.rfind(onek, 0) != 0) continue;
    const std::string no = ad.substr(onek.size());
    // Digits alone, and at most nine of them, so that stol cannot throw and the number fits a
    // pid_t. For a program "app", "app.yeni-1234" gives 1234 and "app.yeni-12a" is left alone.
    if (no.empty() || no.size() > 9 || no.find_first_not_of("0123456789") != std::string::npos) continue;
    // Signal 0 sends nothing and just asks whether the process exists. Only ESRCH, no such
    // process, frees the file; a refusal for lack of rights means it is alive. Numbers of 0 and
    // below are passed over because kill would address whole groups with them.
    const auto pid = static_cast<pid_t>(std::stol(no));
    // The copy of an install still under way in another process stays.
    if (pid == ::getpid() || pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

void guncellemeyi_baslat(Uygulama& u, Kabuk& kabuk) {
  auto y = u.durum<Yonetici>();
  if (!y) return;
  auto b = uygulama_baglami();
  if (auto v = veri_klasoru(u.yollar())) {
    fs::path program = y->ayar().program.empty() ? guncelleyici::calisan_program() : y->ayar().program;
    // Cleaned up on the pool, with copies of both paths, so that the start does not wait for the
    // disk.
    asio::post(u.calisma().engelleyenler(),
               [veri = *v, program] { kurulum_kalintilarini_temizle(veri, program); });
  }
  GuncellemeAyarlari a;
  a.indirme_tabani = b.guncelleme.uc_nokta;
  // "/latest.json" has 12 characters. surumu_indir adds "/surumler/", the version and the file
  // name itself, so only the part before belongs here.
  if (a.indirme_tabani.ends_with("/latest.json")) a.indirme_tabani.resize(a.indirme_tabani.size() - 12);
  a.acik_anahtar = b.guncelleme.acik_anahtar;
  a.arka_uc_adresi = b.arka_uc.taban_adres;
  while (a.arka_uc_adresi.ends_with('/')) a.arka_uc_adresi.pop_back();
  a.arka_uc_anahtari = b.arka_uc.anahtar;
  a.kimlik = b.kimlik;
  // The settings must be in place before the loop is started below, which reads them for its
  // requests.
  y->ayarla(std::move(a));
  kabuk.kapanis_isleyici_ayarla([&u](const std::string& p) { return kapanis_olayi(u, p); });
  asio::co_spawn(u.calisma().gorevler(), denetim_dongusu(u), asio::detached);
}

// ---- Commands -------------------------------------------------------------------

namespace {

using YoneticiP = std::shared_ptr<Yonetici>;
// The one descriptor by which all the commands below receive the shared manager.
const komut::durum<Yonetici> kY{"Yonetici"};

// Answers with finished text: going through a plain json object would sort the keys that
// durum_json put in order.
motor::Sonuc<komut::HazirJson> guncelleme_durumu_k(Uygulama&, YoneticiP y) {
  return komut::HazirJson{motor::json_kisa_yaz(durum_json(y->durum()))};
}

// Waits for the whole check, a download included, and then answers with the status it led to;
// errors stand in that status.
asio::awaitable<motor::Sonuc<komut::HazirJson>> guncelleme_denetle_k(Uygulama& u, YoneticiP y) {
  co_await guncelleme_denetimi(u, true);
  co_return komut::HazirJson{motor::json_kisa_yaz(durum_json(y->durum()))};
}

asio::awaitable<motor::Durum> guncelleme_kur_k(Uygulama& u, YoneticiP) {
  auto r = co_await guncellemeyi_kur(u, false);
  co_return r;
}

// Sets a mark for the interface and stops no install. A blocking update is refused, as its
// countdown runs regardless.
motor::Durum guncelleme_ertele_k(Uygulama& u, YoneticiP y) {
  if (y->durum().engelle) return motor::hata("Zorunlu güncelleme ertelenemez.");
  durumu_yayinla(u, *y, [](GuncellemeDurumu& d) { d.ertelendi = true; });
  return {};
}

motor::Durum guncelleme_kapanista_kur_k(Uygulama& u, YoneticiP y, bool ac) {
  durumu_yayinla(u, *y, [ac](GuncellemeDurumu& d) { d.kapanista_kur = ac; });
  return {};
}

// Each success must be matched by one is_bitti: a count left over makes a plain install refuse and
// a forced one wait. After a refusal there is nothing to give back.
motor::Durum is_basladi_k(Uygulama&, YoneticiP y) {
  if (!sayaci_artir(*y)) return motor::hata(kKurulumSuruyorMetni);
  return {};
}

motor::Durum is_bitti_k(Uygulama&, YoneticiP y) {
  sayaci_azalt(*y);
  return {};
}

motor::Sonuc<nlohmann::json> calisma_izni_k(Uygulama&, YoneticiP y) { return nlohmann::json(!y->durum().engelle); }

const komut::Kayit k1{"guncelleme_durumu", komut::Bicim::S, guncelleme_durumu_k, kY};
const komut::Kayit k2{"guncelleme_denetle", komut::Bicim::A, guncelleme_denetle_k, kY};
const komut::Kayit k3{"guncelleme_kur", komut::Bicim::A, guncelleme_kur_k, kY};
const komut::Kayit k4{"guncelleme_ertele", komut::Bicim::S, guncelleme_ertele_k, kY};
const komut::Kayit k5{"guncelleme_kapanista_kur", komut::Bicim::S, guncelleme_kapanista_kur_k, kY,
                      komut::mantiksal{"ac"}};
const komut::Kayit k6{"is_basladi", komut::Bicim::S, is_basladi_k, kY};
const komut::Kayit k7{"is_bitti", komut::Bicim::S, is_bitti_k, kY};
const komut::Kayit k8{"calisma_izni", komut::Bicim::I, calisma_izni_k, kY};

}  // namespace

}  // namespace orvanta
