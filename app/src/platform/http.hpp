#pragma once
// The shared HTTP client (libcurl): blocking requests, safe to use from many
// workers at once; connections are pooled between them.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sonuc.hpp"

namespace orvanta {

using HttpBasliklari = std::vector<std::pair<std::string, std::string>>;

struct HttpIstegi {
  std::string yontem = "POST";
  std::string adres;
  HttpBasliklari basliklar;
  std::string govde;
  // A limit of the request's own instead of the client's.
  std::optional<std::chrono::milliseconds> sure_siniri;
};

struct HttpYaniti {
  long durum = 0;
  std::string govde;
  HttpBasliklari basliklar;  // names in lower case
  // The body passed the size limit (a gzip bomb, an endless chunked answer):
  // the transfer stopped there and `govde` is empty. The server answered,
  // so this is no connection failure.
  bool govde_asti = false;
};

// For a caller that has no use for a cut-off answer.
inline constexpr const char* kYanitCokBuyukMetni = "Sunucu yanıtı çok büyük.";

struct HttpAyarlari {
  // The whole request, connecting included, until the answer is complete.
  std::chrono::milliseconds sure_siniri{20000};
  // The body after decompression: a gzip answer of 1 MiB may unpack to 1 GiB.
  std::size_t azami_yanit = 8u << 20;
  // Gets the library's own (English) text of a failed transfer; the caller
  // sees only the Turkish one.
  std::function<void(const std::string&)> gunluk;
  std::string kullanici_araci;
  // Honoured only by test builds: plain http to the loopback address, and a
  // certificate authority of the tests' own.
  bool yerel_http = false;
  std::string ca_dosyasi;
};

class HttpIstemci {
 public:
  explicit HttpIstemci(HttpAyarlari ayarlar);
  ~HttpIstemci();
  HttpIstemci(const HttpIstemci&) = delete;
  HttpIstemci& operator=(const HttpIstemci&) = delete;

  // Any status code is an answer, also one whose body passed the size limit
  // (`govde_asti`). A failure is a Turkish text: the short name of a transfer
  // failure (aktarim_hatasi_metni) or a refused address.
  motor::Sonuc<HttpYaniti> gonder(const HttpIstegi& istek) const;
  const HttpAyarlari& ayarlar() const { return ayarlar_; }

 private:
  struct Ortak;
  HttpAyarlari ayarlar_;
  std::unique_ptr<Ortak> ortak_;
};

// The short Turkish name of a failed transfer, for texts such as
// "Güncelleme sunucusuna ulaşılamadı: {}": "bağlantı kurulamadı.",
// "bağlantı yarıda kesildi.", "sunucu adı çözülemedi." or "zaman aşımı.".
// `curl_kodu` is libcurl's CURLcode.
std::string aktarim_hatasi_metni(int curl_kodu);

// The account's client: 20 s per request, user agent "Orvanta/" + version.
std::shared_ptr<HttpIstemci> hesap_http_istemcisi(const std::string& surum);

}  // namespace orvanta
