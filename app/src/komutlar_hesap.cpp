// The account and office commands: sign-in, sign-up, mail requests, office
// setup and invitations, sign-out and the office's remote procedures.
#include <chrono>

#include "hesap.hpp"
#include "komutlar.hpp"
#include "platform/metin.hpp"
#include "uygulama.hpp"

namespace orvanta {
namespace {

using nlohmann::json;
using JsonSonuc = motor::Sonuc<json>;

// A 2xx answer that is not the backend's JSON: the text for an answer that
// fits no rule.
constexpr const char* kBeklenmeyenYanitMetni = "İstek tamamlanamadı.";

std::int64_t saniye(const Uygulama& u) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(u.simdi().time_since_epoch()).count();
  return s < 0 ? 0 : static_cast<std::int64_t>(s);
}

// Bodies are built outside the coroutines: g++ 12 mishandles braced JSON
// initialiser lists inside them.
// nesne("a", 1, "b", "x") is {"a":1,"b":"x"}.
inline void uyeler_ekle(json&) {}
template <class D, class... A>
void uyeler_ekle(json& j, const char* ad, D&& deger, A&&... kalan) {
  j[ad] = std::forward<D>(deger);
  uyeler_ekle(j, std::forward<A>(kalan)...);
}
template <class... A>
json nesne(A&&... a) {
  json j = json::object();
  uyeler_ekle(j, std::forward<A>(a)...);
  return j;
}

std::size_t karakter_sayisi(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) motor::sonraki_karakter(s, i);
  return n;
}

// A new session replaces any earlier one; the status follows. A new
// sign-in may try the credential store again; the answer says whether the
// session is stored.
asio::awaitable<bool> oturumu_yerlestir(Uygulama& u, Hesap& h, const GirisOturumu& o) {
  h.saklama_kapali_ata(false);
  const bool saklandi = co_await oturumu_sakla(u, h, o);
  {
    auto k = co_await h.oturum_kilidi.kilitle();
    h.oturum = o;
  }
  co_await hesap_durumunu_yenile(u, h);
  co_return saklandi;
}

// The status a sign-in answers with: a session that could not be kept says
// so, unless the status has its own note (offline, say).
HesapDurumu giris_durumu(const Hesap& h, bool saklandi) {
  HesapDurumu d = h.durum();
  if (!saklandi && h.sir_deposu() && d.giris && d.mesaj.empty()) d.mesaj = kOturumSaklanamadiMetni;
  return d;
}

asio::awaitable<JsonSonuc> hesap_baslat(Uygulama& u, std::shared_ptr<Hesap> h) {
  auto kilit = co_await h->oturum_kilidi.kilitle();
  SirDeposu* s = h->sir_deposu();
  if (!h->oturum && s) {
    auto okunan = co_await engelleyende(u.calisma(), [s]() -> std::optional<std::string> {
      try {
        auto o = s->oku();
        if (o && *o) return **o;
      } catch (...) {
      }
      return std::nullopt;
    });
    // An unusable text stays where it is; the start is simply signed out.
    std::optional<GirisOturumu> saklanan = okunan ? saklanani_coz(*okunan) : std::nullopt;
    if (saklanan) {
      auto r = co_await auth_istegi(u, *h, "token?grant_type=refresh_token",
                                    nesne("refresh_token", saklanan->yenileme));
      if (!r) {
        if (r.durum == 400 || r.durum == 401 || r.durum == 403) {
          co_await saklanan_oturumu_sil(u, *h);
        } else {
          // No answer, or the backend failing: start offline and try again
          // at the first token access.
          h->oturum = *saklanan;
        }
      } else if (auto yeni = oturum_yanitini_coz(*r.deger, saniye(u))) {
        yeni->uyelik = saklanan->uyelik;
        co_await oturumu_sakla(u, *h, *yeni);
        h->oturum = *yeni;
      }
    }
  }
  kilit.birak();
  co_await hesap_durumunu_yenile(u, *h);
  co_return hesap_durumu_json(h->durum());
}

JsonSonuc hesap_durumu(Uygulama&, std::shared_ptr<Hesap> h) { return hesap_durumu_json(h->durum()); }

asio::awaitable<JsonSonuc> giris_yap(Uygulama& u, std::string eposta, std::string parola, std::shared_ptr<Hesap> h) {
  std::string e(motor::kirp(eposta));
  if (e.empty() || parola.empty()) co_return motor::hata("E-posta ve parola gerekli.");
  auto r = co_await auth_istegi(u, *h, "token?grant_type=password", nesne("email", e, "password", parola));
  if (!r) co_return motor::hata(r.mesaj);
  auto o = oturum_yanitini_coz(*r.deger, saniye(u));
  if (!o) co_return motor::hata("Giriş yanıtı geçersiz.");
  const bool saklandi = co_await oturumu_yerlestir(u, *h, *o);
  // A member the office manager deactivated is refused here with the reason.
  HesapDurumu d = giris_durumu(*h, saklandi);
  if (!d.giris && !d.mesaj.empty()) co_return motor::hata(d.mesaj);
  co_return hesap_durumu_json(d);
}

asio::awaitable<JsonSonuc> kayit_ol(Uygulama& u, std::string eposta, std::string parola, std::shared_ptr<Hesap> h) {
  std::string e = motor::kucuk_harf(motor::kirp(eposta));
  if (e.find('@') == std::string::npos || e.size() <= 4) co_return motor::hata("Geçerli bir e-posta girin.");
  if (karakter_sayisi(parola) < 8) co_return motor::hata("Parola en az 8 karakter olmalı.");
  auto r = co_await auth_istegi(u, *h, "signup", nesne("email", e, "password", parola));
  if (!r) co_return motor::hata(r.mesaj);
  // A captive portal's page answers 200 too; only the backend's own object
  // means the account was made.
  if (!r.deger->is_object()) co_return motor::hata(kBeklenmeyenYanitMetni);
  auto o = oturum_yanitini_coz(*r.deger, saniye(u));
  if (!o) co_return nesne("onay_bekliyor", true);
  const bool saklandi = co_await oturumu_yerlestir(u, *h, *o);
  co_return nesne("durum", hesap_durumu_json(giris_durumu(*h, saklandi)), "onay_bekliyor", false);
}

asio::awaitable<motor::Durum> dogrulama_tekrar(Uygulama& u, std::string eposta, std::shared_ptr<Hesap> h) {
  auto r = co_await auth_istegi(u, *h, "resend", nesne("email", std::string(motor::kirp(eposta)), "type", "signup"));
  if (!r) co_return motor::hata(r.mesaj);
  co_return motor::Durum{};
}

asio::awaitable<motor::Durum> parola_sifirla(Uygulama& u, std::string eposta, std::shared_ptr<Hesap> h) {
  if (eposta.find('@') == std::string::npos) co_return motor::hata("Geçerli bir e-posta girin.");
  auto r = co_await auth_istegi(u, *h, "recover", nesne("email", std::string(motor::kirp(eposta))));
  if (!r) co_return motor::hata(r.mesaj);
  if (!r.deger->is_object()) co_return motor::hata(kBeklenmeyenYanitMetni);
  co_return motor::Durum{};
}

// Office setup and joining: the backend records the membership; the status
// refresh then finds it.
asio::awaitable<JsonSonuc> buroya_baglan(Uygulama& u, Hesap& h, const char* islev, json govde) {
  auto r = co_await rpc_cagir(u, h, islev, govde);
  if (!r) co_return r.hata_al();
  co_await hesap_durumunu_yenile(u, h);
  co_return hesap_durumu_json(h.durum());
}

asio::awaitable<JsonSonuc> kayit_tamamla(Uygulama& u, std::string buro_unvan, std::string ad,
                                         std::shared_ptr<Hesap> h) {
  co_return co_await buroya_baglan(u, *h, "kayit_tamamla", nesne("p_ad", ad, "p_buro_unvan", buro_unvan));
}

asio::awaitable<JsonSonuc> davet_kabul(Uygulama& u, std::string kod, std::string ad, std::shared_ptr<Hesap> h) {
  co_return co_await buroya_baglan(u, *h, "davet_kabul",
                                   nesne("p_ad", ad, "p_kod", motor::buyuk_harf(motor::kirp(kod))));
}

asio::awaitable<motor::Durum> cikis_yap(Uygulama& u, std::shared_ptr<Hesap> h) {
  std::optional<GirisOturumu> biten;
  {
    auto k = co_await h->oturum_kilidi.kilitle();
    biten = std::exchange(h->oturum, std::nullopt);
  }
  if (biten && !biten->erisim.empty()) (void)co_await auth_istegi(u, *h, "logout", json::object(), biten->erisim);
  co_await saklanan_oturumu_sil(u, *h);
  h->durum_ata({});
  hesap_degisti_bildir(u, *h);
  co_return motor::Durum{};
}

asio::awaitable<JsonSonuc> sunucu_cagri(Uygulama& u, std::string fonksiyon, std::optional<json> arglar,
                                        std::shared_ptr<Hesap> h) {
  if (!izinli_fonksiyon(fonksiyon)) co_return motor::hata("Bu işlem desteklenmiyor.");
  co_return co_await rpc_cagir(u, *h, fonksiyon, arglar.value_or(json::object()));
}

using komut::Bicim;
using komut::durum;
using komut::metin;

const komut::Kayit k_baslat{"hesap_baslat", Bicim::A, hesap_baslat, durum<Hesap>{"Hesap"}};
const komut::Kayit k_durumu{"hesap_durumu", Bicim::S, hesap_durumu, durum<Hesap>{"Hesap"}};
const komut::Kayit k_giris{"giris_yap", Bicim::A, giris_yap, metin{"eposta"}, metin{"parola"}, durum<Hesap>{"Hesap"}};
const komut::Kayit k_kayit{"kayit_ol", Bicim::A, kayit_ol, metin{"eposta"}, metin{"parola"}, durum<Hesap>{"Hesap"}};
const komut::Kayit k_dogrulama{"dogrulama_tekrar", Bicim::A, dogrulama_tekrar, metin{"eposta"}, durum<Hesap>{"Hesap"}};
const komut::Kayit k_sifirla{"parola_sifirla", Bicim::A, parola_sifirla, metin{"eposta"}, durum<Hesap>{"Hesap"}};
const komut::Kayit k_tamamla{"kayit_tamamla", Bicim::A, kayit_tamamla, metin{"buroUnvan"}, metin{"ad"},
                             durum<Hesap>{"Hesap"}};
const komut::Kayit k_davet{"davet_kabul", Bicim::A, davet_kabul, metin{"kod"}, metin{"ad"}, durum<Hesap>{"Hesap"}};
const komut::Kayit k_cikis{"cikis_yap", Bicim::A, cikis_yap, durum<Hesap>{"Hesap"}};
const komut::Kayit k_sunucu{"sunucu_cagri", Bicim::A, sunucu_cagri, metin{"fonksiyon"}, komut::json_ya_da_yok{"arglar"},
                            durum<Hesap>{"Hesap"}};

}  // namespace
}  // namespace orvanta
