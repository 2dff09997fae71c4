#include "platform/yerel_sunucu.hpp"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "platform/ana_dongu.hpp"
#include "platform/gomulu.hpp"
#include "platform/json_dosya.hpp"
#include "platform/kopru_betigi.hpp"

namespace orvanta {

namespace {

constexpr const char* kCerez = "orvanta_anahtar";
// 36 MiB is 37,748,736 bytes. 25 MiB of photo become 34,952,536 characters of Base64, which leaves
// over 2 MiB for the JSON around them.
constexpr guint64 kEnBuyukCagri = 36ull << 20;

// Turns 16 random bytes into 32 hex digits, high half first: the byte 0xA7 becomes "a7".
std::string rastgele_anahtar() {
  unsigned char b[16] = {};
  std::ifstream f("/dev/urandom", std::ios::binary);
  f.read(reinterpret_cast<char*>(b), sizeof b);
  if (!f) std::abort();  // no randomness, no safe token
  static const char* h = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s += h[c >> 4];
    s += h[c & 15];
  }
  return s;
}

// Compares without an early exit, so the token cannot be guessed by timing.
bool esit(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char fark = 0;
  // Differences pile up in fark by OR, so it ends at 0 only if every pair of bytes was equal.
  for (size_t i = 0; i < a.size(); ++i) fark |= static_cast<unsigned char>(a[i] ^ b[i]);
  return fark == 0;
}

void metin_cevap(SoupServerMessage* m, int durum, const std::string& tur, const std::string& govde) {
  soup_server_message_set_status(m, durum, nullptr);
  // The body is copied because callers pass local strings that are gone before libsoup sends the
  // response.
  soup_server_message_set_response(m, tur.c_str(), SOUP_MEMORY_COPY, govde.data(), govde.size());
  soup_message_headers_replace(soup_server_message_get_response_headers(m), "Cache-Control", "no-store");
}

class YerelKabuk : public Kabuk {
 public:
  // An empty key in the settings is replaced by a random one before the server listens. "main" is
  // entered here, so pencere_ac() refuses a second window of that name.
  YerelKabuk(YerelSunucuAyarlari a, KomutIsleyici k) : ayarlar_(std::move(a)), komutlar_(std::move(k)) {
    if (ayarlar_.anahtar.empty()) ayarlar_.anahtar = rastgele_anahtar();
    pencereler_.insert("main");
  }

  motor::Sonuc<std::string> baslat();

  void olay_gonder(const std::string& ad, const nlohmann::json& yuk) override {
    // Invalid UTF-8 in an event is replaced instead of making dump() throw.
    std::string cerceve = nlohmann::json{{"olay", ad}, {"yuk", yuk}}.dump(-1, ' ', false,
                                                                          nlohmann::json::error_handler_t::replace);
    // The frame is built on the calling thread, but the connections are walked only on the main
    // loop. The bare `this` holds because the shell is never deleted.
    ana_donguye_gonder([this, cerceve] {
      for (auto* b : baglantilar_)
        if (soup_websocket_connection_get_state(b) == SOUP_WEBSOCKET_STATE_OPEN)
          soup_websocket_connection_send_text(b, cerceve.c_str());
    });
  }
  motor::Durum pencere_ac(const PencereIstegi& istek) override {
    std::lock_guard k(m_);
    // Only a label not seen before gets in. Labels are not taken out again, so each one can be
    // opened once per run.
    if (!pencereler_.insert(istek.etiket).second)
      return motor::hata("Bu adla açık bir pencere zaten var: " + istek.etiket);
    // No window appears; the request is noted for /__sahte/pencereler to report.
    acilan_pencereler_.push_back({{"etiket", istek.etiket}, {"baslik", istek.baslik}, {"sayfa", istek.sayfa}});
    return {};
  }
  // The action is ignored and the answer only says whether the label is known, which is why
  // pencere_var() can pass any action.
  bool pencere_istegi(const std::string& etiket, PencereIslemi) override {
    std::lock_guard k(m_);
    return pencereler_.count(etiket) > 0;
  }
  bool pencere_var(const std::string& etiket) override { return pencere_istegi(etiket, PencereIslemi::goster); }
  void kapanis_isleyici_ayarla(KapanisIsleyici) override {}
  Diyaloglar& diyaloglar() override { return diyaloglar_; }
  Acici& acici() override { return acici_; }
  SirDeposu& sir_deposu() override { return sir_; }

 private:
  static void on_isleyici(SoupServer*, SoupServerMessage* m, const char* yol, GHashTable* sorgu, gpointer p);
  static void isleyici(SoupServer*, SoupServerMessage* m, const char* yol, GHashTable*, gpointer p);
  static void kopru(SoupServer*, SoupServerMessage* m, const char*, SoupWebsocketConnection* b, gpointer p);
  bool yetkili(SoupServerMessage* m, GHashTable* sorgu);
  void cagri_geldi(SoupWebsocketConnection* b, const std::string& pencere, const std::string& metin);
  void sahte_istek(SoupServerMessage* m, const std::string& yol);

  YerelSunucuAyarlari ayarlar_;
  KomutIsleyici komutlar_;
  SoupServer* sunucu_ = nullptr;
  // Both are filled in by baslat() once the real port is known, before the handlers that compare
  // against them are added.
  std::string koken_;  // "http://127.0.0.1:PORT"
  std::string konak_;  // "127.0.0.1:PORT"
  std::set<SoupWebsocketConnection*> baglantilar_;  // main thread only

  std::mutex m_;
  std::set<std::string> pencereler_;
  nlohmann::json acilan_pencereler_ = nlohmann::json::array();
  SahteDiyaloglar diyaloglar_;
  SahteAcici acici_;
  BellekSirDeposu sir_;
};

// Accepts the token from the "anahtar" query parameter or, failing that, from the cookie that
// on_isleyici set on an earlier response.
bool YerelKabuk::yetkili(SoupServerMessage* m, GHashTable* sorgu) {
  if (sorgu) {
    auto* a = static_cast<const char*>(g_hash_table_lookup(sorgu, "anahtar"));
    if (a && esit(a, ayarlar_.anahtar)) return true;
  }
  const char* cerez = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Cookie");
  if (!cerez) return false;
  std::string c = cerez;
  size_t i = 0;
  // Walks the cookie header piece by piece. In "a=1; orvanta_anahtar=K" the first piece ends at 3,
  // the next starts at 4 with a space that is stripped before the name is compared. Without a
  // further ";" j becomes the length, and i = j + 1 ends the loop.
  while (i < c.size()) {
    size_t j = c.find(';', i);
    if (j == std::string::npos) j = c.size();
    std::string parca = c.substr(i, j - i);
    while (!parca.empty() && parca[0] == ' ') parca.erase(0, 1);
    std::string on = std::string(kCerez) + "=";
    if (parca.rfind(on, 0) == 0 && esit(parca.substr(on.size()), ayarlar_.anahtar)) return true;
    i = j + 1;
  }
  return false;
}

// Before anything is served: the right Host (no rebinding from a web page),
// and the token, from the first address or from the cookie it left.
void YerelKabuk::on_isleyici(SoupServer*, SoupServerMessage* m, const char* yol, GHashTable* sorgu, gpointer p) {
  auto* k = static_cast<YerelKabuk*>(p);
  SoupMessageHeaders* h = soup_server_message_get_request_headers(m);
  const char* konak = soup_message_headers_get_one(h, "Host");
  // The comparison is exact and includes the port. Setting a status in an early handler makes
  // libsoup skip the normal handler, so each refusal ends the request here.
  if (!konak || k->konak_ != konak) {
    metin_cevap(m, 403, "text/plain; charset=utf-8", "Erişim reddedildi.");
    return;
  }
  // The bridge answers only pages of this server, whatever cookie a
  // browser would send along from elsewhere.
  if (yol && std::string_view(yol) == "/__kopru") {
    const char* koken = soup_message_headers_get_one(h, "Origin");
    // A missing Origin is refused just like a foreign one.
    if (!koken || k->koken_ != koken) {
      metin_cevap(m, 403, "text/plain; charset=utf-8", "Erişim reddedildi.");
      return;
    }
  }
  if (!k->yetkili(m, sorgu)) {
    metin_cevap(m, 403, "text/plain; charset=utf-8", "Erişim reddedildi: adresteki anahtar gerekli.");
    return;
  }
  // No status is set on this path, so the request goes on to its normal handler. The cookie lets
  // scripts, images and the bridge load without the key in their addresses.
  std::string cerez = std::string(kCerez) + "=" + k->ayarlar_.anahtar + "; Path=/; HttpOnly; SameSite=Strict";
  soup_message_headers_replace(soup_server_message_get_response_headers(m), "Set-Cookie", cerez.c_str());
}

void YerelKabuk::sahte_istek(SoupServerMessage* m, const std::string& yol) {
  SoupMessageBody* g = soup_server_message_get_request_body(m);
  std::string govde = g && g->data ? std::string(g->data, g->length) : "";
  // An empty body and one that does not parse both count as null, so requests that only read need
  // no body.
  auto json = motor::json_ayristir(govde.empty() ? "null" : govde).value_or(nullptr);
  nlohmann::json cevap = nullptr;
  if (yol == "/__sahte/secim") {
    // Next picker answer: a list of paths, or null for "cancelled".
    if (json.is_array()) {
      std::vector<std::string> yollar;
      for (const auto& y : json)
        if (y.is_string()) yollar.push_back(y.get<std::string>());
      // An empty array is queued as an empty list, which the dialogs later report as cancelled.
      diyaloglar_.cevap_ekle(yollar);
    } else {
      diyaloglar_.cevap_ekle(std::nullopt);
    }
  } else if (yol == "/__sahte/acilanlar") {
    cevap = acici_.kayitlar();
  } else if (yol == "/__sahte/mesajlar") {
    cevap = diyaloglar_.gosterilen_mesajlar();
  } else if (yol == "/__sahte/klasorler") {
    cevap = diyaloglar_.istenen_klasorler();
  } else if (yol == "/__sahte/pencereler") {
    // Held while the list is copied, as pencere_ac() may be adding to it.
    std::lock_guard k(m_);
    cevap = acilan_pencereler_;
  } else if (yol == "/__sahte/sir") {
    // The stored sign-in: {"metin": text} puts one in place (null removes
    // it); the answer is what is stored now.
    if (json.is_object() && json.contains("metin")) {
      if (json["metin"].is_string()) (void)sir_.yaz(json["metin"].get<std::string>());
      else (void)sir_.sil();
    }
    // Read after any change, so the answer already shows it; nothing stored and a failed read both
    // give null.
    auto o = sir_.oku();
    cevap = o && *o ? nlohmann::json(**o) : nlohmann::json();
  } else if (yol == "/__sahte/olay" && json.is_object() && json.contains("ad") && json["ad"].is_string()) {
    // Without "yuk" the event carries null. A body lacking a text "ad" fails the condition above
    // and ends in the 404 below.
    olay_gonder(json["ad"].get<std::string>(), json.value("yuk", nlohmann::json()));
  } else {
    metin_cevap(m, 404, "text/plain; charset=utf-8", "Bulunamadı.");
    return;
  }
  metin_cevap(m, 200, "application/json", cevap.dump());
}

void YerelKabuk::isleyici(SoupServer*, SoupServerMessage* m, const char* yol, GHashTable*, gpointer p) {
  auto* k = static_cast<YerelKabuk*>(p);
  std::string y = yol ? yol : "/";
  std::string yontem = soup_server_message_get_method(m);
  // Must come before the method check below, which would refuse the POST these paths require.
  if (y.rfind("/__sahte/", 0) == 0) {
    if (yontem != "POST") return metin_cevap(m, 405, "text/plain; charset=utf-8", "Yöntem desteklenmiyor.");
    return k->sahte_istek(m, y);
  }
  if (yontem != "GET" && yontem != "HEAD")
    return metin_cevap(m, 405, "text/plain; charset=utf-8", "Yöntem desteklenmiyor.");
  std::string icerik, tur;
  if (y == "/__kopru.js") {
    icerik = kKopruBetigi;
    tur = "text/javascript";
  } else if (auto b = gomulu_bul(y)) {
    icerik = std::move(b->icerik);
    // The type follows the path of the file that was found, not the one asked for.
    tur = icerik_turu(b->yol);
  } else {
    return metin_cevap(m, 404, "text/plain; charset=utf-8", "Bulunamadı.");
  }
  // Only text types get a charset; images and fonts keep their plain type.
  if (tur.rfind("text/", 0) == 0) tur += "; charset=utf-8";
  metin_cevap(m, 200, tur, icerik);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(m);
  soup_message_headers_replace(h, "Content-Security-Policy", kIcerikGuvenligi);
  soup_message_headers_replace(h, "X-Content-Type-Options", "nosniff");
}

void YerelKabuk::cagri_geldi(SoupWebsocketConnection* b, const std::string& pencere, const std::string& metin) {
  // By the stores' rule, as the window's calls are read.
  auto ileti = motor::json_ayristir(metin).value_or(nullptr);
  // The id is echoed as it came, whatever its JSON type, and is null when missing, so the page can
  // match replies to calls.
  nlohmann::json id = ileti.is_object() && ileti.contains("id") ? ileti["id"] : nlohmann::json();
  // Captures by value because it runs after this method has returned.
  auto gonder = [b, id](const Yanit& y) {
    // y.json is already serialised and is spliced in as it is: id 7 with "[1]" gives
    // {"id":7,"ok":true,"v":[1]}. A failure puts its value under "e".
    std::string cerceve = "{\"id\":" + id.dump() + (y.basarili ? ",\"ok\":true,\"v\":" : ",\"ok\":false,\"e\":") +
                          y.json + "}";
    // The page may have closed while the command ran; its reply is then dropped.
    if (soup_websocket_connection_get_state(b) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_send_text(b, cerceve.c_str());
  };
  auto reddet = [&](const std::string& mesaj) { gonder(Yanit{false, nlohmann::json(mesaj).dump()}); };
  if (!ileti.is_object() || !ileti.contains("ad") || !ileti["ad"].is_string()) return reddet("Geçersiz komut çağrısı.");
  Cagri c;
  c.ad = ileti["ad"].get<std::string>();
  if (ileti.contains("arg") && ileti["arg"].is_object()) c.arg = ileti["arg"];
  // Keeps the connection alive until its reply is handled, since the "closed" handler may release
  // the set's reference first.
  g_object_ref(b);
  c.yanit = YanitKanali([b, gonder](Yanit y) {
    // Sending and releasing both happen on the main loop, wherever the command finished. The
    // release comes after the send, which still uses b.
    ana_donguye_gonder([b, gonder, y] {
      gonder(y);
      g_object_unref(b);
    });
  });
  komutlar_(std::move(c), pencere);
}

void YerelKabuk::kopru(SoupServer*, SoupServerMessage* m, const char*, SoupWebsocketConnection* b, gpointer p) {
  auto* k = static_cast<YerelKabuk*>(p);
  // A page of an invoice window names its window; only opened ones count.
  std::string pencere = "main";
  if (GUri* u = soup_server_message_get_uri(m); u && g_uri_get_query(u)) {
    GHashTable* q = g_uri_parse_params(g_uri_get_query(u), -1, "&", G_URI_PARAMS_NONE, nullptr);
    if (q) {
      auto* ad = static_cast<const char*>(g_hash_table_lookup(q, "pencere"));
      // An unknown label falls back to "main". The name is copied, as the table that owns it is
      // freed next.
      if (ad && k->pencere_istegi(ad, PencereIslemi::goster)) pencere = ad;
      g_hash_table_unref(q);
    }
  }
  // This reference belongs to baglantilar_ and is given back in the "closed" handler.
  g_object_ref(b);
  k->baglantilar_.insert(b);
  struct Bag {
    YerelKabuk* k;
    std::string pencere;
  };
  // A call carries at most a receipt photo as Base64 (25 MiB read from disk
  // grow to a third more); the library's own limit of 128 KiB would drop
  // the reduced photo of any real receipt.
  soup_websocket_connection_set_max_incoming_payload_size(b, kEnBuyukCagri);
  // One per connection; the destroy callback given with the signal frees it when the handler is
  // removed.
  auto* bag = new Bag{k, pencere};
  g_signal_connect_data(
      b, "message",
      G_CALLBACK(+[](SoupWebsocketConnection* b, gint tur, GBytes* veri, gpointer p) {
        if (tur != SOUP_WEBSOCKET_DATA_TEXT) return;
        gsize n = 0;
        auto* d = static_cast<const char*>(g_bytes_get_data(veri, &n));
        auto* bag = static_cast<Bag*>(p);
        // The length is taken from the GBytes, not from a terminating null.
        bag->k->cagri_geldi(b, bag->pencere, std::string(d ? d : "", n));
      }),
      bag, [](gpointer p, GClosure*) { delete static_cast<Bag*>(p); }, GConnectFlags(0));
  g_signal_connect(b, "closed", G_CALLBACK(+[](SoupWebsocketConnection* b, gpointer p) {
                     // Taken out of the set before the reference goes, so olay_gonder() never
                     // meets a released pointer.
                     static_cast<YerelKabuk*>(p)->baglantilar_.erase(b);
                     g_object_unref(b);
                   }),
                   k);
}

motor::Sonuc<std::string> YerelKabuk::baslat() {
  sunucu_ = soup_server_new(nullptr, nullptr);
  GError* e = nullptr;
  // Bound to the IPv4 loopback address only, so other machines cannot connect.
  GInetAddress* yerel = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* adres = g_inet_socket_address_new(yerel, static_cast<guint16>(ayarlar_.port));
  g_object_unref(yerel);
  gboolean ok = soup_server_listen(sunucu_, adres, SoupServerListenOptions(0), &e);
  g_object_unref(adres);
  if (!ok) {
    std::string m = e ? e->message : "";
    g_clear_error(&e);
    return motor::hata("Yerel sunucu başlatılamadı: " + m);
  }
  int port = ayarlar_.port;
  GSList* uriler = soup_server_get_uris(sunucu_);
  if (uriler) port = g_uri_get_port(static_cast<GUri*>(uriler->data));
  g_slist_free_full(uriler, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  konak_ = "127.0.0.1:" + std::to_string(port);
  koken_ = "http://" + konak_;
  // Handlers live per path, and the most specific path wins: each path gets
  // the early check of its own.
  for (const char* yol : {static_cast<const char*>(nullptr), "/__kopru.js", "/__kopru"})
    soup_server_add_early_handler(sunucu_, yol, on_isleyici, this, nullptr);
  soup_server_add_handler(sunucu_, nullptr, isleyici, this, nullptr);
  soup_server_add_handler(sunucu_, "/__kopru.js", isleyici, this, nullptr);
  // Given koken_, libsoup checks the origin of the handshake itself as well.
  soup_server_add_websocket_handler(sunucu_, "/__kopru", koken_.c_str(), nullptr, kopru, this, nullptr);
  // The address to open first; its key is exchanged for the cookie on that request.
  return koken_ + "/?anahtar=" + ayarlar_.anahtar;
}

}  // namespace

int yerel_sunucu_calistir(const YerelSunucuAyarlari& ayarlar, KomutIsleyici komutlar,
                          std::function<void(Kabuk&)> kurulum) {
  GMainLoop* dongu = g_main_loop_new(nullptr, FALSE);
  // Makes this thread the owner of the default context already during setup, before
  // g_main_loop_run() would do so.
  g_main_context_acquire(g_main_context_default());
  auto* kabuk = new YerelKabuk(ayarlar, std::move(komutlar));  // lives until the process ends
  auto adres = kabuk->baslat();
  if (!adres) {
    std::fprintf(stderr, "Orvanta başlatılamadı: %s\n", adres.hata().c_str());
    return 1;
  }
  // Runs before the address is printed, so whoever reads it finds the setup done.
  if (kurulum) kurulum(*kabuk);
  std::printf("%s\n", adres->c_str());
  // A piped stdout is buffered and the loop below keeps running, so without the flush a waiting
  // reader would not get the address.
  std::fflush(stdout);
  g_main_loop_run(dongu);
  return 0;
}

}  // namespace orvanta
