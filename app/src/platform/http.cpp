/*
 * Sends blocking HTTP requests through libcurl, each on a handle of its own, while all requests of
 * one HttpIstemci draw on a common share handle guarded by mutexes. gonder checks the address
 * first, then lets two callbacks fill the answer's headers and body, and finally sorts the outcome
 * into an answer, an answer with its body cut off, or a short error text. The client must outlive
 * every gonder call running on it.
 */
#include "platform/http.hpp"

#include <curl/curl.h>

#include <mutex>

namespace orvanta {

namespace {

std::once_flag curl_hazir;

// Connections, DNS answers and TLS sessions are shared between workers; the
// share handle wants one lock per kind of data.
struct Kilitler {
  // Indexed by curl_lock_data, so work on DNS entries does not wait for work on connections.
  std::mutex m[CURL_LOCK_DATA_LAST];
};

// `veri` points into the HttpYaniti being filled, which therefore has to stay in place until the
// transfer ends.
struct Govde {
  std::string* veri;
  std::size_t sinir;
  bool asti = false;
};

// Stops the transfer at the limit: nothing more is read or unpacked.
size_t govde_yaz(char* p, size_t boyut, size_t n, void* hedef) {
  auto* g = static_cast<Govde*>(hedef);
  // A body of exactly `sinir` bytes still passes. Returning 0 for a non-empty piece makes libcurl
  // end with a write error, and `asti` lets gonder tell this from a real failure.
  if (g->veri->size() + boyut * n > g->sinir) {
    g->asti = true;
    return 0;
  }
  g->veri->append(p, boyut * n);
  return boyut * n;
}

// libcurl calls this once per header line, and the text has no terminating zero, hence the copy by
// length. "Content-Type: text/html\r\n" is stored as "content-type" and "text/html"; repeated
// names stay as separate entries in order of arrival.
size_t baslik_yaz(char* p, size_t boyut, size_t n, void* hedef) {
  std::string satir(p, boyut * n);
  auto* b = static_cast<HttpBasliklari*>(hedef);
  if (satir.rfind("HTTP/", 0) == 0) b->clear();  // a redirect or 100 starts over
  auto ik = satir.find(':');
  // The blank line that ends the headers has no colon and is skipped. The full length must still
  // be returned, or libcurl would abort.
  if (ik == std::string::npos) return boyut * n;
  std::string ad = satir.substr(0, ik);
  // ASCII only: tolower follows the locale, and Turkish keeps "I" as it is.
  for (char& c : ad)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string deger = satir.substr(ik + 1);
  auto bas = deger.find_first_not_of(" \t");
  auto son = deger.find_last_not_of(" \t\r\n");
  deger = bas == std::string::npos ? "" : deger.substr(bas, son - bas + 1);
  b->emplace_back(std::move(ad), std::move(deger));
  return boyut * n;
}

bool yerel_adres(const std::string& konak) {
  return konak == "localhost" || konak == "[::1]" || konak == "::1" || konak.rfind("127.", 0) == 0;
}

// Plain http only for the loopback stand-ins of test builds.
motor::Durum adres_denetle(const std::string& adres, bool yerel_http) {
  CURLU* u = curl_url();
  if (curl_url_set(u, CURLUPART_URL, adres.c_str(), 0) != CURLUE_OK) {
    curl_url_cleanup(u);
    return motor::hata("Sunucu adresi geçersiz.");
  }
  char* sema = nullptr;
  char* konak = nullptr;
  curl_url_get(u, CURLUPART_SCHEME, &sema, 0);
  curl_url_get(u, CURLUPART_HOST, &konak, 0);
  std::string s = sema ? sema : "", k = konak ? konak : "";
  curl_free(sema);
  curl_free(konak);
  curl_url_cleanup(u);
  if (s == "https") return {};
  if (s == "http" && yerel_http && yerel_adres(k)) return {};
  return motor::hata("Sunucu adresi güvenli değil (yalnızca https kullanılabilir).");
}

}  // namespace

std::string aktarim_hatasi_metni(int curl_kodu) {
  switch (static_cast<CURLcode>(curl_kodu)) {
    // Besides gonder's time limit, this code also covers a stalled download in
    // guncelleyici::indir, where the low-speed limit raises it.
    case CURLE_OPERATION_TIMEDOUT:
      return "zaman aşımı.";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "sunucu adı çözülemedi.";
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return "bağlantı yarıda kesildi.";
    default:
      return "bağlantı kurulamadı.";
  }
}

// Lives on the heap behind a unique_ptr, so the address of `kilitler` given to libcurl stays the
// same for the client's whole life.
struct HttpIstemci::Ortak {
  CURLSH* paylasim = nullptr;
  Kilitler kilitler;
};

HttpIstemci::HttpIstemci(HttpAyarlari ayarlar) : ayarlar_(std::move(ayarlar)), ortak_(std::make_unique<Ortak>()) {
  std::call_once(curl_hazir, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  ortak_->paylasim = curl_share_init();
  curl_share_setopt(ortak_->paylasim, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(ortak_->paylasim, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(ortak_->paylasim, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(ortak_->paylasim, CURLSHOPT_USERDATA, &ortak_->kilitler);
  // curl_share_setopt is variadic, so the plus sign is needed to turn the lambda into a plain
  // function pointer. The access kind is ignored: readers lock exclusively too.
  curl_share_setopt(ortak_->paylasim, CURLSHOPT_LOCKFUNC,
                    +[](CURL*, curl_lock_data d, curl_lock_access, void* k) { static_cast<Kilitler*>(k)->m[d].lock(); });
  curl_share_setopt(ortak_->paylasim, CURLSHOPT_UNLOCKFUNC,
                    +[](CURL*, curl_lock_data d, void* k) { static_cast<Kilitler*>(k)->m[d].unlock(); });
}

// The share handle goes first, as its cleanup still uses the mutexes that are destroyed with
// `ortak_` afterwards.
HttpIstemci::~HttpIstemci() { curl_share_cleanup(ortak_->paylasim); }

motor::Sonuc<HttpYaniti> HttpIstemci::gonder(const HttpIstegi& istek) const {
  // Release builds speak https only, whatever the settings say.
  bool yerel_http = false;
#ifdef ORVANTA_TEST_DERLEMESI
  yerel_http = ayarlar_.yerel_http;
#endif
  if (auto d = adres_denetle(istek.adres, yerel_http); !d) return d.hata_al();
  CURL* c = curl_easy_init();
  if (!c) return motor::hata("Sunucuyla iletişim kurulamadı.");
  HttpYaniti y;
  curl_slist* basliklar = nullptr;
  // libcurl copies each header string, so the temporary may go, but the list itself must live
  // until the transfer is over.
  for (const auto& [ad, deger] : istek.basliklar) basliklar = curl_slist_append(basliklar, (ad + ": " + deger).c_str());
  auto sure = istek.sure_siniri.value_or(ayarlar_.sure_siniri);

  curl_easy_setopt(c, CURLOPT_URL, istek.adres.c_str());
  curl_easy_setopt(c, CURLOPT_SHARE, ortak_->paylasim);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Limits the whole request, unlike the stall limit in indir, so a slow but steady answer is cut
  // off as well.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(sure.count()));
  curl_easy_setopt(c, CURLOPT_USERAGENT, ayarlar_.kullanici_araci.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, yerel_http ? "https,http" : "https");
  // Redirects are not followed here, since CURLOPT_FOLLOWLOCATION keeps its default of off; a 3xx
  // status reaches the caller as an ordinary answer.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
#ifdef ORVANTA_TEST_DERLEMESI
  if (!ayarlar_.ca_dosyasi.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ayarlar_.ca_dosyasi.c_str());
#endif
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, basliklar);
  Govde govde{&y.govde, ayarlar_.azami_yanit};
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ayarlar_.azami_yanit));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, govde_yaz);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &govde);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, baslik_yaz);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &y.basliklar);
  if (istek.yontem == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, istek.yontem.c_str());
    // libcurl does not copy the body, so `istek` must stay unchanged during the call. The explicit
    // size lets the body contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(istek.govde.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, istek.govde.c_str());
  }
  CURLcode sonuc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &y.durum);
  curl_easy_cleanup(c);
  curl_slist_free_all(basliklar);
  // Has to come before the error check, because a stopped body also sets `sonuc` to an error.
  // Status and headers stay in the answer; shrink_to_fit asks for the partial body's memory back.
  if (govde.asti || sonuc == CURLE_FILESIZE_EXCEEDED) {
    y.govde.clear();
    y.govde.shrink_to_fit();
    y.govde_asti = true;
    return y;
  }
  if (sonuc != CURLE_OK) {
    if (ayarlar_.gunluk) ayarlar_.gunluk(std::string("HTTP aktarımı başarısız: ") + curl_easy_strerror(sonuc));
    if (sonuc == CURLE_UNSUPPORTED_PROTOCOL) return motor::hata("Sunucu adresi desteklenmiyor.");
    return motor::hata(aktarim_hatasi_metni(sonuc));
  }
  return y;
}

// Sets no `gunluk`, so the library's own text of a failed transfer is dropped and only the short
// Turkish one remains.
std::shared_ptr<HttpIstemci> hesap_http_istemcisi(const std::string& surum) {
  HttpAyarlari a;
  a.sure_siniri = std::chrono::seconds(20);
  a.kullanici_araci = "Orvanta/" + surum;
#ifdef ORVANTA_TEST_DERLEMESI
  a.yerel_http = true;
#endif
  return std::make_shared<HttpIstemci>(std::move(a));
}

}  // namespace orvanta
