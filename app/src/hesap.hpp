#pragma once
// The office account: the backend client (authentication and remote
// procedures, every answer turned into JSON or one Turkish text), the sign-in
// session with its tokens, the stored sign-in and the account status the
// interface routes on.
//
// Every network and credential-store step runs on the blocking pool of the
// application's runtime; the functions here are coroutines for command tasks.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <asio.hpp>
#include <nlohmann/json.hpp>

#include "platform/http.hpp"
#include "platform/sir_deposu.hpp"
#include "platform/sonuc.hpp"

namespace orvanta {

class Uygulama;

// Settings of the build (yapilandirma): where the backend is and its
// publishable key, sent as the header `apikey`.
struct ArkaUcAyari {
  std::string taban_adres;  // "https://…", no trailing "/"
  std::string anahtar;
};

struct HesapDurumu {
  bool giris = false;
  std::string eposta;
  std::string kullanici;
  bool profil_var = false;
  bool cevrimici = false;
  std::string mesaj;
  // The user's role in the office ("buro_yoneticisi", "uzman",
  // "goruntuleyici"); absent when signed out or offline.
  std::optional<std::string> rol;
};

// The user's office membership as the backend last confirmed it, kept with
// the stored sign-in so that a start without the backend decides the same.
enum class Uyelik {
  eski_bicim,  // a sign-in stored before the membership was kept
  bilinmiyor,  // not confirmed yet
  yok,         // signed in, but in no office: the office set-up
  aktif,       // an active member of an office
};

struct GirisOturumu {
  std::string erisim;    // empty in an offline session
  std::string yenileme;
  std::string kullanici;
  std::string eposta;
  std::int64_t bitis_zamani = 0;  // seconds since 1970 UTC; 0 offline
  Uyelik uyelik = Uyelik::bilinmiyor;
  // An old-form sign-in let into the application once, for this run, while
  // the backend could not be asked.
  bool eski_bicim_izni = false;
};

// A lock a task can hold across network waits. Waiters resume in turn on
// their own executors.
class AsenkronKilit {
 public:
  class Tutucu {
   public:
    Tutucu() = default;
    explicit Tutucu(AsenkronKilit* k) : k_(k) {}
    Tutucu(Tutucu&& o) noexcept : k_(std::exchange(o.k_, nullptr)) {}
    Tutucu& operator=(Tutucu&& o) noexcept {
      if (this != &o) {
        birak();
        k_ = std::exchange(o.k_, nullptr);
      }
      return *this;
    }
    ~Tutucu() { birak(); }
    void birak() {
      if (k_) std::exchange(k_, nullptr)->birak();
    }

   private:
    AsenkronKilit* k_ = nullptr;
  };

  asio::awaitable<Tutucu> kilitle();

 private:
  void birak();
  std::mutex m_;
  bool tutuluyor_ = false;
  std::deque<std::function<void()>> sira_;
};

class Hesap {
 public:
  // `sirlar` may be null: then no sign-in is stored or restored.
  Hesap(std::shared_ptr<HttpIstemci> http, ArkaUcAyari arka_uc, SirDeposu* sirlar);

  HttpIstemci& http() const { return *http_; }
  std::shared_ptr<HttpIstemci> http_paylasimi() const { return http_; }
  const ArkaUcAyari& arka_uc() const { return arka_uc_; }
  SirDeposu* sir_deposu() const { return sirlar_; }

  HesapDurumu durum() const {
    std::lock_guard k(durum_kilidi_);
    return durum_;
  }
  void durum_ata(HesapDurumu d) {
    std::lock_guard k(durum_kilidi_);
    durum_ = std::move(d);
  }

  // The session slot; read and written only while oturum_kilidi is held.
  // When both locks are needed, this one is taken first.
  AsenkronKilit oturum_kilidi;
  std::optional<GirisOturumu> oturum;

  // Set when the credential store refused or the user dismissed its prompt:
  // no further attempt until the next sign-in, which would only ask again.
  bool saklama_kapali() const { return saklama_kapali_.load(); }
  void saklama_kapali_ata(bool k) const { saklama_kapali_.store(k); }

 private:
  std::shared_ptr<HttpIstemci> http_;
  ArkaUcAyari arka_uc_;
  SirDeposu* sirlar_;
  mutable std::mutex durum_kilidi_;
  HesapDurumu durum_;
  mutable std::atomic<bool> saklama_kapali_{false};
};

// ---- Backend client -------------------------------------------------------

// A backend answer: a JSON value, or one Turkish text. `durum` keeps the
// HTTP status of a refusal (0 when no answer arrived at all).
struct ArkaUcSonucu {
  std::optional<nlohmann::json> deger;
  std::string mesaj;
  long durum = 0;

  explicit operator bool() const { return deger.has_value(); }
  // No answer arrived: the server could not be reached.
  bool ulasilamadi() const { return !deger && durum == 0; }
  motor::Sonuc<nlohmann::json> sonuc() const;
};

// Adds the header `apikey` with the publishable key.
HttpIstegi apikey_basligi_ekle(HttpIstegi istek, const ArkaUcAyari& ayar);

// A backend answer's body as JSON, by the stores' rule (nothing deeper than
// 1,000 levels, so no later copy or writer can run out of stack); null when
// it is not JSON, empty or cut off at the size limit.
nlohmann::json yanit_govdesi_coz(std::string_view govde);

// The two texts for "no answer arrived"; both begin with "Sunucuya". Takes
// the HTTP client's own failure text.
std::string baglanti_hata_metni(std::string_view istemci_hatasi);
inline constexpr const char* kZamanAsimiMetni =
    "Sunucuya ulaşılamadı (zaman aşımı). İnternet bağlantınızı kontrol edin.";
inline constexpr const char* kBaglantiMetni = "Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edin.";

// The text for a refused request (status other than 2xx); `yanit` is null
// when the body was not JSON.
std::string sunucu_hata_metni(std::uint16_t durum, const nlohmann::json& yanit);

// Reads what the client gave: transport text, or status and body (body read
// by yanit_govdesi_coz; 2xx success, else sunucu_hata_metni).
ArkaUcSonucu arka_uc_yanitini_coz(const motor::Sonuc<HttpYaniti>& yanit);

// A JSON POST to the backend (key header, optional bearer) on the blocking
// pool, read as above.
asio::awaitable<ArkaUcSonucu> arka_uc_gonder(Uygulama& u, std::shared_ptr<HttpIstemci> http,
                                             const ArkaUcAyari& ayar, std::string adres,
                                             const nlohmann::json& govde,
                                             std::optional<std::string> erisim = std::nullopt);

// base + "/auth/v1/" + yol ("token?grant_type=password", "signup", ...).
asio::awaitable<ArkaUcSonucu> auth_istegi(Uygulama& u, const Hesap& h, std::string yol,
                                          const nlohmann::json& govde,
                                          std::optional<std::string> erisim = std::nullopt);

// ---- Session --------------------------------------------------------------

// A token answer into a session, or nothing when it lacks the tokens or the
// user id. `simdi`: seconds since 1970, for an answer without `expires_at`.
std::optional<GirisOturumu> oturum_yanitini_coz(const nlohmann::json& yanit, std::int64_t simdi);

// The stored sign-in: {"yenileme":…,"kullanici":…,"eposta":…,"uyelik":…},
// compact; "uyelik" is "aktif", "yok" or "bilinmiyor" and left out only for
// an old-form session.
std::string saklanan_metni(const GirisOturumu& o);
// An offline session from a stored text, or nothing when it is unusable. A
// text without "uyelik" (stored by an earlier version) gives eski_bicim.
std::optional<GirisOturumu> saklanani_coz(const std::string& metin);

// Credential-store writes. A write may wait for the desktop to ask the user
// (a keyring made or unlocked), as long as the user takes. A failure is
// logged, and later writes are left out until the next sign-in; the answer
// says whether the session is stored.
asio::awaitable<bool> oturumu_sakla(Uygulama& u, const Hesap& h, const GirisOturumu& o);
inline constexpr const char* kOturumSaklanamadiMetni =
    "Giriş yapıldı, ancak oturum bu bilgisayarın anahtar deposuna kaydedilemedi: program yeniden açıldığında "
    "yeniden giriş yapmanız gerekecek.";
asio::awaitable<void> saklanan_oturumu_sil(Uygulama& u, const Hesap& h);

// A valid access token, refreshing it when 90 seconds or less are left.
// Failures: "Giriş yapılmamış.", "Oturum süreniz doldu. Yeniden giriş yapın."
// (the refresh token was refused: the session and the stored sign-in are
// gone and the status says signed out, with "hesap-degisti" sent),
// "Oturum yenilenemedi.", or the backend's text while it is unreachable or
// failing (the session stays).
asio::awaitable<motor::Sonuc<std::string>> erisim_belirteci_al(Uygulama& u, Hesap& h);

// A remote procedure with the session's token: base + "/rest/v1/rpc/" + ad.
asio::awaitable<motor::Sonuc<nlohmann::json>> rpc_cagir(Uygulama& u, Hesap& h, const std::string& ad,
                                                       const nlohmann::json& arglar);

// {cevrimici, eposta, giris, kullanici, mesaj, profil_var, rol}
nlohmann::json hesap_durumu_json(const HesapDurumu& d);
// Sends "hesap-degisti" with the current status.
void hesap_degisti_bildir(Uygulama& u, const Hesap& h);
// Brings the status in line with the session (asking the backend about the
// user's office) and announces it. Never fails. Only an active membership
// the backend confirmed opens the application (`profil_var`); a member the
// office manager deactivated is signed out with kDevreDisiMetni. Without the
// backend the membership kept with the sign-in decides; an old-form sign-in
// counts as a member once, for this run only.
inline constexpr const char* kDevreDisiMetni = "Hesabınız büro yöneticisi tarafından devre dışı bırakıldı.";
asio::awaitable<void> hesap_durumunu_yenile(Uygulama& u, Hesap& h);

// The procedures `sunucu_cagri` lets through.
bool izinli_fonksiyon(std::string_view ad);

}  // namespace orvanta
