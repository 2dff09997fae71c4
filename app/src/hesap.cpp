/*
 * Turns backend calls into either JSON or one user-facing text, and keeps the sign-in session
 * valid on top of them. A request passes from auth_istegi or rpc_cagir through arka_uc_gonder to
 * the blocking pool, and arka_uc_yanitini_coz sorts the reply into a value, a refusal with its
 * status, or no answer. The session in Hesap::oturum is guarded by the queueing lock
 * AsenkronKilit, which stays held while tokens are refreshed. That lock is not re-entrant, so it
 * must be released before rpc_cagir or erisim_belirteci_al is called. Session changes that matter
 * to the interface end in durum_ata followed by hesap_degisti_bildir.
 */
#include "hesap.hpp"

#include <chrono>
#include <limits>

#include "gunluk.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "uygulama.hpp"

namespace orvanta {

namespace {

using nlohmann::json;

// Seconds since 1970 by the application's own clock; a time before 1970 gives 0.
std::int64_t saniye(const Uygulama& u) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(u.simdi().time_since_epoch()).count();
  return s < 0 ? 0 : static_cast<std::int64_t>(s);
}

// An integer member that fits a signed 64-bit number.
std::optional<std::int64_t> tamsayi_uye(const json& o, const char* ad) {
  auto it = o.find(ad);
  if (it == o.end()) return std::nullopt;
  // is_number_integer is also true for unsigned values, so those are excluded here and get a range
  // check below. A fraction such as 3600.0 is no integer and gives nothing.
  if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

// Returns a pointer into `o`, not a copy: it is valid only while that JSON value lives unchanged.
// A missing member and one of another type both give null.
const std::string* metin_uye(const json& o, const char* ad) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(ad);
  return it != o.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Only the token endpoint's real refusal of the refresh token ends a
// session; an outage (5xx, 429) or no answer at all keeps it.
bool yenileme_reddedildi(const ArkaUcSonucu& r) { return r.durum == 400 || r.durum == 401 || r.durum == 403; }

constexpr const char* kOturumDolduMetni = "Oturum süreniz doldu. Yeniden giriş yapın.";

// The replace handler matters: by default dump throws on ill-formed UTF-8, while here the bad
// bytes become U+FFFD.
std::string kisa_json(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// `yenileme` is a reference into the session slot, so the caller must hold oturum_kilidi until
// this finishes.
asio::awaitable<ArkaUcSonucu> yenile(Uygulama& u, const Hesap& h, const std::string& yenileme) {
  json govde = json::object();
  govde["refresh_token"] = yenileme;
  co_return co_await auth_istegi(u, h, "token?grant_type=refresh_token", govde);
}

}  // namespace

// ---- AsenkronKilit --------------------------------------------------------

asio::awaitable<AsenkronKilit::Tutucu> AsenkronKilit::kilitle() {
  // Suspends the caller until the lock is its own. The handler is always posted to its executor
  // and never called from inside the initiation, so a free lock and a contended one resume the
  // caller in the same way.
  co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [this](auto h) {
        auto ex = asio::get_associated_executor(h);
        std::unique_lock l(m_);
        if (!tutuluyor_) {
          tutuluyor_ = true;
          l.unlock();
          asio::post(ex, std::move(h));
          return;
        }
        // The completion handler can only be moved, while std::function needs a copyable callable;
        // the shared pointer bridges the two.
        auto kutu = std::make_shared<decltype(h)>(std::move(h));
        sira_.push_back([kutu, ex] { asio::post(ex, std::move(*kutu)); });
      },
      asio::use_awaitable);
  co_return Tutucu(this);
}

// With A holding and B, C waiting, A's release takes B from the queue and leaves tutuluyor_ true.
// A task D arriving before B has resumed therefore queues behind C instead of slipping in.
void AsenkronKilit::birak() {
  std::function<void()> siradaki;
  {
    std::lock_guard l(m_);
    if (sira_.empty()) {
      tutuluyor_ = false;
      return;
    }
    // Handed straight to the next waiter: the lock stays taken.
    siradaki = std::move(sira_.front());
    sira_.pop_front();
  }
  // Called after m_ is released, so the mutex is never held while a waiter is being posted.
  siradaki();
}

// All trailing slashes go, so "base//" becomes "base" and the paths added later, which begin with
// "/", join cleanly. `sirlar` is kept as a bare pointer and not owned: the store has to outlive
// this object.
Hesap::Hesap(std::shared_ptr<HttpIstemci> http, ArkaUcAyari arka_uc, SirDeposu* sirlar)
    : http_(std::move(http)), arka_uc_(std::move(arka_uc)), sirlar_(sirlar) {
  while (!arka_uc_.taban_adres.empty() && arka_uc_.taban_adres.back() == '/') arka_uc_.taban_adres.pop_back();
}

// ---- Backend client -------------------------------------------------------

motor::Sonuc<json> ArkaUcSonucu::sonuc() const {
  // Tests whether a value is present, not what it is: a JSON null from a 2xx answer with an empty
  // body still counts as success.
  if (deger) return *deger;
  return motor::hata(mesaj);
}

HttpIstegi apikey_basligi_ekle(HttpIstegi istek, const ArkaUcAyari& ayar) {
  istek.basliklar.emplace_back("apikey", ayar.anahtar);
  return istek;
}

json yanit_govdesi_coz(std::string_view govde) {
  auto j = motor::dosya_metni_ayristir(govde);
  return j ? std::move(*j) : json(nullptr);
}

std::string baglanti_hata_metni(std::string_view istemci_hatasi) {
  // The choice hangs on the wording of the client's failure text, so the two have to change
  // together.
  return istemci_hatasi.find("zaman aşımı") != std::string_view::npos ? kZamanAsimiMetni : kBaglantiMetni;
}

// The first source that yields a text wins: a known error code, a tagged message, the status, the
// plain message, then a general text. A plain message with status 500 is therefore hidden by the
// server text, while with status 400 it is shown.
std::string sunucu_hata_metni(std::uint16_t durum, const json& yanit) {
  std::string kod, mesaj;
  if (yanit.is_object()) {
    auto it = yanit.find("error_code");
    // "code" is looked at only when "error_code" is absent; an "error_code" that is not a string
    // leaves `kod` empty.
    if (it == yanit.end()) it = yanit.find("code");
    if (it != yanit.end() && it->is_string()) kod = it->get<std::string>();
    for (const char* ad : {"msg", "message", "error_description"}) {
      auto m = yanit.find(ad);
      if (m == yanit.end()) continue;
      if (m->is_string()) mesaj = m->get<std::string>();
      // The first of the three names that is present ends the search, even when its value is not a
      // string.
      break;
    }
  }
  static const std::pair<const char*, const char*> kKodlar[] = {
      {"invalid_credentials", "E-posta ya da parola hatalı."},
      {"email_not_confirmed",
       "E-posta adresiniz henüz doğrulanmadı. Gelen kutunuzdaki doğrulama bağlantısını açın."},
      {"user_already_exists", "Bu e-posta ile zaten bir hesap var. Giriş yapın ya da parolanızı sıfırlayın."},
      {"email_exists", "Bu e-posta ile zaten bir hesap var. Giriş yapın ya da parolanızı sıfırlayın."},
      {"weak_password", "Parola çok zayıf. En az 8 karakter kullanın."},
      {"over_request_rate_limit", "Çok sık denendi. Birkaç dakika sonra yeniden deneyin."},
      {"over_email_send_rate_limit", "Çok sık denendi. Birkaç dakika sonra yeniden deneyin."},
      {"signup_disabled", "Yeni kayıtlar şu an kapalı."},
      {"validation_failed", "Girdiğiniz bilgiler geçersiz. E-posta ve parolayı kontrol edin."},
  };
  for (const auto& [k, m] : kKodlar)
    if (kod == k) return m;
  // A tag in capitals before ": " marks a text written for the user.
  if (auto p = mesaj.find(": "); p != std::string::npos && p > 0) {
    // "LIMIT: Kota doldu" has p = 5 and five capitals before it, so "Kota doldu" is returned.
    // "Error: x" fails on its small letters and stays whole for the checks below.
    bool etiket = true;
    for (std::size_t i = 0; i < p; ++i) {
      char c = mesaj[i];
      if (!((c >= 'A' && c <= 'Z') || c == '_')) etiket = false;
    }
    // A tag with nothing after it says nothing: the status speaks instead.
    if (etiket) mesaj = mesaj.substr(p + 2);
    if (etiket && !motor::kirp(mesaj).empty()) return mesaj;
  }
  if (durum == 401 || durum == 403) return "Oturum süreniz doldu. Yeniden giriş yapın.";
  if (durum == 429) return "Çok sık denendi. Birkaç dakika sonra yeniden deneyin.";
  if (durum >= 500 && durum <= 599) return "Sunucu şu an yanıt veremiyor. Biraz sonra yeniden deneyin.";
  if (!motor::kirp(mesaj).empty()) return mesaj;
  return "İstek tamamlanamadı.";
}

ArkaUcSonucu arka_uc_yanitini_coz(const motor::Sonuc<HttpYaniti>& yanit) {
  ArkaUcSonucu r;
  if (!yanit) {
    // `durum` stays 0 here, which is how ulasilamadi tells a missing answer from a refusal.
    r.mesaj = baglanti_hata_metni(yanit.hata());
    return r;
  }
  json deger = yanit_govdesi_coz(yanit->govde);
  if (yanit->durum >= 200 && yanit->durum <= 299) {
    r.deger = std::move(deger);
    return r;
  }
  // The status is kept beside the text because yenileme_reddedildi decides by it whether the
  // session ends.
  r.durum = yanit->durum;
  r.mesaj = sunucu_hata_metni(static_cast<std::uint16_t>(yanit->durum), deger);
  return r;
}

// `ayar` and `govde` are references, so the caller must keep them alive until the coroutine
// finishes. `http` is taken by value: this frame's share keeps the client alive while the pool
// works with the bare pointer.
asio::awaitable<ArkaUcSonucu> arka_uc_gonder(Uygulama& u, std::shared_ptr<HttpIstemci> http,
                                             const ArkaUcAyari& ayar, std::string adres, const json& govde,
                                             std::optional<std::string> erisim) {
  HttpIstegi istek;
  istek.yontem = "POST";
  istek.adres = std::move(adres);
  istek = apikey_basligi_ekle(std::move(istek), ayar);
  if (erisim) istek.basliklar.emplace_back("Authorization", "Bearer " + *erisim);
  istek.basliklar.emplace_back("Content-Type", "application/json");
  istek.govde = kisa_json(govde);
  // The blocking steps capture only pointers into this frame: the runtime's
  // hand-off destroys its callable one time too many under g++ 12, which
  // only a trivially destructible one survives.
  const HttpIstemci* istemci = http.get();
  const HttpIstegi* paket = &istek;
  auto yanit = co_await engelleyende(u.calisma(), [istemci, paket] { return istemci->gonder(*paket); });
  co_return arka_uc_yanitini_coz(yanit);
}

asio::awaitable<ArkaUcSonucu> auth_istegi(Uygulama& u, const Hesap& h, std::string yol, const json& govde,
                                          std::optional<std::string> erisim) {
  co_return co_await arka_uc_gonder(u, h.http_paylasimi(), h.arka_uc(), h.arka_uc().taban_adres + "/auth/v1/" + yol,
                                    govde, std::move(erisim));
}

// ---- Session --------------------------------------------------------------

std::optional<GirisOturumu> oturum_yanitini_coz(const json& yanit, std::int64_t simdi) {
  if (!yanit.is_object()) return std::nullopt;
  const std::string* erisim = metin_uye(yanit, "access_token");
  const std::string* yenileme = metin_uye(yanit, "refresh_token");
  if (!erisim || !yenileme) return std::nullopt;
  GirisOturumu o;
  o.erisim = *erisim;
  o.yenileme = *yenileme;
  // An absolute expiry wins over a duration. Without either, one hour is assumed: with `simdi`
  // 1000 the session ends at 4600.
  if (auto a = tamsayi_uye(yanit, "expires_at")) {
    o.bitis_zamani = *a;
  } else {
    std::int64_t sure = tamsayi_uye(yanit, "expires_in").value_or(3600);
    // A sum outside 64 bits is pinned to the nearest limit instead of wrapping, so a huge duration
    // cannot turn into an expiry in the past.
    if (__builtin_add_overflow(simdi, sure, &o.bitis_zamani))
      o.bitis_zamani = sure < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  auto k = yanit.find("user");
  if (k == yanit.end() || !k->is_object()) return std::nullopt;
  const std::string* id = metin_uye(*k, "id");
  if (!id) return std::nullopt;
  o.kullanici = *id;
  // The address is optional, unlike the tokens and the user id. The membership keeps its default,
  // bilinmiyor, because it is not read from a token answer.
  if (const std::string* e = metin_uye(*k, "email")) o.eposta = *e;
  return o;
}

namespace {

const char* uyelik_metni(Uyelik u) {
  switch (u) {
    case Uyelik::aktif:
      return "aktif";
    case Uyelik::yok:
      return "yok";
    // eski_bicim would land here too, which is why saklanan_metni leaves the member out for it:
    // written as "bilinmiyor" it would lose its old-form standing.
    default:
      return "bilinmiyor";
  }
}

}  // namespace

std::string saklanan_metni(const GirisOturumu& o) {
  // ordered_json keeps the members in the order they are set; plain json would sort them by name.
  // The access token and its expiry are not written.
  nlohmann::ordered_json j;
  j["yenileme"] = o.yenileme;
  j["kullanici"] = o.kullanici;
  j["eposta"] = o.eposta;
  if (o.uyelik != Uyelik::eski_bicim) j["uyelik"] = uyelik_metni(o.uyelik);
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<GirisOturumu> saklanani_coz(const std::string& metin) {
  json j = yanit_govdesi_coz(metin);
  if (!j.is_object()) return std::nullopt;
  const std::string* y = metin_uye(j, "yenileme");
  const std::string* k = metin_uye(j, "kullanici");
  const std::string* e = metin_uye(j, "eposta");
  if (!y || !k || !e) return std::nullopt;
  // The access token stays empty and the expiry 0, so the first erisim_belirteci_al call finds the
  // session expired and refreshes it.
  GirisOturumu o;
  o.yenileme = *y;
  o.kullanici = *k;
  o.eposta = *e;
  // Anything but the two confirmed answers counts as not confirmed.
  const std::string* u = metin_uye(j, "uyelik");
  // Asks for the member itself, not for a string: {"uyelik": 5} has one, so it becomes bilinmiyor
  // and does not gain the one-time admission of an old-form sign-in.
  if (!j.contains("uyelik")) o.uyelik = Uyelik::eski_bicim;
  else if (u && *u == "aktif") o.uyelik = Uyelik::aktif;
  else if (u && *u == "yok") o.uyelik = Uyelik::yok;
  else o.uyelik = Uyelik::bilinmiyor;
  return o;
}

asio::awaitable<bool> oturumu_sakla(Uygulama& u, const Hesap& h, const GirisOturumu& o) {
  SirDeposu* s = h.sir_deposu();
  if (!s || h.saklama_kapali()) co_return false;
  const std::string metin = saklanan_metni(o);
  // The pool's callable holds only pointers, for the reason given in arka_uc_gonder. `metin` and
  // `hata` live in this frame, which stays suspended until the write is over.
  const std::string* m = &metin;
  const auto bas = std::chrono::steady_clock::now();
  // On the blocking pool: the window goes on while the desktop asks the user.
  std::string hata;
  std::string* hp = &hata;
  co_await engelleyende(u.calisma(), [s, m, hp] {
    try {
      if (auto d = s->yaz(*m); !d) *hp = d.hata();
    } catch (...) {
      *hp = "Oturum kaydedilemedi: beklenmeyen bir hata oluştu.";
    }
  });
  // The measured time includes any wait for a pool thread. From 2 whole seconds on it goes into
  // the log line, as in " (12 sn sonra)".
  const auto sn = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - bas).count();
  const std::string sure = sn >= 2 ? " (" + std::to_string(sn) + " sn sonra)" : "";
  if (!hata.empty()) {
    // Not stored means not restored at the next start; the sign-in itself goes on.
    h.saklama_kapali_ata(true);
    gunluge_yaz(u.yollar(), "UYARI", hata + sure);
    co_return false;
  }
  // A write that waited had the desktop ask the user (a new keyring, say).
  if (!sure.empty()) gunluge_yaz(u.yollar(), "BILGI", "Oturum anahtar deposuna kaydedildi" + sure);
  co_return true;
}

// Best effort: a failed deletion is swallowed, so signing out goes on regardless. It does not look
// at saklama_kapali, so a sign-in stored before writing was switched off is still put up for
// deletion.
asio::awaitable<void> saklanan_oturumu_sil(Uygulama& u, const Hesap& h) {
  SirDeposu* s = h.sir_deposu();
  if (!s) co_return;
  co_await engelleyende(u.calisma(), [s] {
    try {
      (void)s->sil();
    } catch (...) {
    }
  });
}

// The lock is held across the refresh and the store write. Callers arriving meanwhile wait, then
// find the new token in the slot, so one refresh token is not sent twice in parallel.
asio::awaitable<motor::Sonuc<std::string>> erisim_belirteci_al(Uygulama& u, Hesap& h) {
  auto kilit = co_await h.oturum_kilidi.kilitle();
  if (!h.oturum) co_return motor::hata("Giriş yapılmamış.");
  const std::int64_t simdi = saniye(u);
  // With an expiry of 1000, the token is still handed out at 909 (91 left) and refreshed at 910
  // (90 left). The difference is taken in 128 bits because an expiry pinned at the lowest 64-bit
  // value would overflow when `simdi` is subtracted.
  if (static_cast<__int128>(h.oturum->bitis_zamani) - simdi > 90) co_return h.oturum->erisim;
  auto r = co_await yenile(u, h, h.oturum->yenileme);
  if (!r) {
    if (yenileme_reddedildi(r)) {
      // Signed out at once, not at some later refresh: every call would
      // otherwise answer "Giriş yapılmamış." while the screens stay inside.
      h.oturum.reset();
      co_await saklanan_oturumu_sil(u, h);
      HesapDurumu cikis;
      cikis.cevrimici = true;
      cikis.mesaj = kOturumDolduMetni;
      h.durum_ata(std::move(cikis));
      hesap_degisti_bildir(u, h);
      co_return motor::hata(kOturumDolduMetni);
    }
    co_return motor::hata(r.mesaj);
  }
  auto yeni = oturum_yanitini_coz(*r.deger, simdi);
  // A 2xx answer that lacks a token or the user id leaves the old session in place, so a later
  // call can try again.
  if (!yeni) co_return motor::hata("Oturum yenilenemedi.");
  // The fresh session starts as bilinmiyor; without these two copies each refresh would forget the
  // membership and the one-time admission.
  yeni->uyelik = h.oturum->uyelik;
  yeni->eski_bicim_izni = h.oturum->eski_bicim_izni;
  // The result is ignored on purpose: the new tokens go into the slot even when they could not be
  // stored.
  co_await oturumu_sakla(u, h, *yeni);
  h.oturum = *yeni;
  co_return yeni->erisim;
}

// Must be called without oturum_kilidi, since erisim_belirteci_al takes it and would wait for its
// own caller. The lock is free again before the request goes out, so several procedures can run at
// once. A refusal of the procedure itself comes back as text and does not end the session.
asio::awaitable<motor::Sonuc<json>> rpc_cagir(Uygulama& u, Hesap& h, const std::string& ad, const json& arglar) {
  auto erisim = co_await erisim_belirteci_al(u, h);
  if (!erisim) co_return erisim.hata_al();
  auto r = co_await arka_uc_gonder(u, h.http_paylasimi(), h.arka_uc(), h.arka_uc().taban_adres + "/rest/v1/rpc/" + ad,
                                   arglar, *erisim);
  co_return r.sonuc();
}

json hesap_durumu_json(const HesapDurumu& d) {
  json j = json::object();
  j["cevrimici"] = d.cevrimici;
  j["eposta"] = d.eposta;
  j["giris"] = d.giris;
  j["kullanici"] = d.kullanici;
  j["mesaj"] = d.mesaj;
  j["profil_var"] = d.profil_var;
  // A missing role is sent as an explicit null, so the member is present in each status.
  j["rol"] = d.rol ? json(*d.rol) : json(nullptr);
  return j;
}

// Exceptions stop here, so a failed notification cannot break off the session change that led to
// it. durum() has its own mutex, so this works with or without oturum_kilidi held.
void hesap_degisti_bildir(Uygulama& u, const Hesap& h) {
  try {
    u.olay_gonder("hesap-degisti", hesap_durumu_json(h.durum()));
  } catch (...) {
  }
}

// Runs in three steps: copy the user under the lock, ask the backend without it, then take it
// again and apply the answer. The session may change during the middle step, so it is checked anew
// before anything is applied.
asio::awaitable<void> hesap_durumunu_yenile(Uygulama& u, Hesap& h) {
  auto kilit = co_await h.oturum_kilidi.kilitle();
  if (!h.oturum) {
    h.durum_ata({});
    hesap_degisti_bildir(u, h);
    co_return;
  }
  HesapDurumu d;
  d.giris = true;
  d.eposta = h.oturum->eposta;
  d.kullanici = h.oturum->kullanici;
  // Released before rpc_cagir, which takes the same lock to get its token.
  kilit.birak();

  // Office membership and role: a procedure of our own on the backend.
  auto r = co_await rpc_cagir(u, h, "profil_bilgisi", json::object());
  auto kilit2 = co_await h.oturum_kilidi.kilitle();
  if (!h.oturum || h.oturum->kullanici != d.kullanici) {
    // The session ended on the way (the refresh token was refused) or
    // another user signed in meanwhile: that one's own refresh decides.
    kilit2.birak();
    if (!h.oturum) {
      HesapDurumu cikis;
      cikis.mesaj = r ? "" : r.hata();
      h.durum_ata(std::move(cikis));
      hesap_degisti_bildir(u, h);
    }
    co_return;
  }
  // A reference into the slot, good only while kilit2 is held. What is needed after the release is
  // copied into `saklanacak`.
  GirisOturumu& o = *h.oturum;
  const Uyelik onceki = o.uyelik;
  if (r && r->is_object()) {
    d.cevrimici = true;
    auto p = r->find("profil_var");
    // A missing or non-boolean "profil_var" counts as no membership.
    bool uye = p != r->end() && p->is_boolean() && p->get<bool>();
    auto a = r->find("aktif");
    // Only an explicit false signs a member out. {"profil_var": true} without "aktif" stays
    // active, and {"profil_var": false, "aktif": false} means no office, with the session kept.
    if (uye && a != r->end() && a->is_boolean() && !a->get<bool>()) {
      // Deactivated by the office manager: signed out, with the reason.
      h.oturum.reset();
      kilit2.birak();
      co_await saklanan_oturumu_sil(u, h);
      HesapDurumu cikis;
      cikis.cevrimici = true;
      cikis.mesaj = kDevreDisiMetni;
      h.durum_ata(std::move(cikis));
      hesap_degisti_bildir(u, h);
      co_return;
    }
    o.uyelik = uye ? Uyelik::aktif : Uyelik::yok;
    o.eski_bicim_izni = false;
    d.profil_var = uye;
    if (const std::string* rol = metin_uye(*r, "rol"); rol && uye) d.rol = *rol;
  } else {
    // Without the backend the membership kept with the sign-in decides. A
    // sign-in stored before it was kept is let in this once; from now on it
    // counts as unconfirmed until the backend answers.
    if (o.uyelik == Uyelik::eski_bicim) {
      // The change to bilinmiyor gets stored below, while eski_bicim_izni lives only in memory.
      // Later checks in this run still admit the user; after a restart without the backend, the
      // stored "bilinmiyor" no longer does.
      o.uyelik = Uyelik::bilinmiyor;
      o.eski_bicim_izni = true;
    }
    d.profil_var = o.uyelik == Uyelik::aktif || o.eski_bicim_izni;
    d.cevrimici = false;
    // A prefix test: both connection texts begin with "Sunucuya", while the 5xx text begins with
    // "Sunucu şu an" and is shown as it is.
    if (!r && r.hata().rfind("Sunucuya", 0) == 0)
      d.mesaj = "Sunucuya ulaşılamadı. Çevrimdışı çalışıyorsunuz.";
    else
      d.mesaj = r ? "Hesap bilgisi okunamadı." : r.hata();
  }
  std::optional<GirisOturumu> saklanacak;
  // Written only when the membership changed, so a routine check does not touch the credential
  // store.
  if (o.uyelik != onceki) saklanacak = o;
  // Released first because the write may wait for the user, and calls needing a token would wait
  // along with it.
  kilit2.birak();
  if (saklanacak) co_await oturumu_sakla(u, h, *saklanacak);
  h.durum_ata(std::move(d));
  hesap_degisti_bildir(u, h);
}

// Compares whole names, case included. rpc_cagir does not consult this list, which is why
// hesap_durumunu_yenile can call "profil_bilgisi" although it is not in it.
bool izinli_fonksiyon(std::string_view ad) {
  static constexpr std::string_view kIzinli[] = {"kullanici_listesi", "davet_olustur",        "kullanici_guncelle",
                                                 "hata_bildir",       "geri_bildirim_gonder", "telefon_oturumu_ac",
                                                 "telefon_fisleri_al"};
  for (auto i : kIzinli)
    if (ad == i) return true;
  return false;
}

}  // namespace orvanta
