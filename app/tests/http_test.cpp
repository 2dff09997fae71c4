// The shared HTTP client against a loopback server: user agent, the whole-
// request limit and a request's own limit, and refused addresses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/http.hpp"

namespace orvanta {
namespace {

// Answers each connection after a delay with 200 and the request's head.
class YavasSunucu {
 public:
  // The port is left at zero, so the kernel picks a free one and getsockname reads it back for
  // adres(). The thread starts after listen, so a client may connect as soon as the constructor
  // returns.
  explicit YavasSunucu(std::chrono::milliseconds gecikme) : gecikme_(gecikme) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    listen(fd_, 8);
    is_ = std::thread([this] {
      while (true) {
        int c = accept(fd_, nullptr, nullptr);
        // A connection taken while the server is stopping is closed unanswered, and a failed
        // accept ends the loop as well.
        if (c < 0 || durdur_) {
          if (c >= 0) close(c);
          return;
        }
        std::string istek;
        char t[4096];
        // Reading stops at the blank line that ends the head. Body bytes are kept only if they
        // came in the same read, so tests should look at the head alone.
        while (istek.find("\r\n\r\n") == std::string::npos) {
          ssize_t r = read(c, t, sizeof t);
          if (r <= 0) break;
          istek.append(t, r);
        }
        {
          // Stored before the delay and the reply, so a caller that has its answer can already
          // read the request here.
          std::lock_guard k(m_);
          son_istek_ = istek;
        }
        std::this_thread::sleep_for(gecikme_);
        std::string govde = "tamam";
        std::string cevap = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(govde.size()) +
                            "\r\nX-Deneme: Evet\r\nConnection: close\r\n\r\n" + govde;
        (void)!write(c, cevap.data(), cevap.size());
        close(c);
      }
    });
  }
  ~YavasSunucu() {
    // The flag goes up before the socket is shut down, so the woken thread sees it and returns.
    // The join comes last, because the thread uses the members until then.
    durdur_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    is_.join();
  }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port_) + "/rest/v1/rpc/x"; }
  std::string son_istek() {
    std::lock_guard k(m_);
    return son_istek_;
  }

 private:
  std::chrono::milliseconds gecikme_;
  int fd_ = -1, port_ = 0;
  std::atomic<bool> durdur_{false};
  std::thread is_;
  std::mutex m_;
  std::string son_istek_;
};

TEST(Http, KullaniciAraciVeBasliklar) {
  YavasSunucu s(std::chrono::milliseconds(0));
  auto istemci = hesap_http_istemcisi("0.1.7");
  HttpIstegi i;
  i.adres = s.adres();
  i.basliklar = {{"apikey", "k"}, {"Content-Type", "application/json"}};
  i.govde = R"({"a":1})";
  auto y = istemci->gonder(i);
  ASSERT_TRUE(y) << y.hata();
  EXPECT_EQ(y->durum, 200);
  EXPECT_EQ(y->govde, "tamam");
  bool var = false;
  // The server sends "X-Deneme", but the client hands the name over in lower case and leaves the
  // value's case alone.
  for (auto& [ad, deger] : y->basliklar) var = var || (ad == "x-deneme" && deger == "Evet");
  EXPECT_TRUE(var);
  auto istek = s.son_istek();
  EXPECT_NE(istek.find("POST /rest/v1/rpc/x HTTP/1.1\r\n"), std::string::npos) << istek;
  EXPECT_NE(istek.find("User-Agent: Orvanta/0.1.7\r\n"), std::string::npos) << istek;
  EXPECT_NE(istek.find("Accept: */*\r\n"), std::string::npos) << istek;
  EXPECT_NE(istek.find("apikey: k\r\n"), std::string::npos) << istek;
}

TEST(Http, SureSiniriVeIstegeOzelSinir) {
  YavasSunucu s(std::chrono::milliseconds(400));
  HttpAyarlari a;
  // 150 ms against a server that waits 400 ms, so the first request has to time out.
  a.sure_siniri = std::chrono::milliseconds(150);
  a.kullanici_araci = "Orvanta/0.1.7";
  a.yerel_http = true;
  HttpIstemci istemci(a);
  HttpIstegi i;
  i.adres = s.adres();
  auto bas = std::chrono::steady_clock::now();
  auto y = istemci.gonder(i);
  ASSERT_FALSE(y);
  EXPECT_EQ(y.hata(), "zaman aşımı.");
  // Under the server's 400 ms, which shows that the client gave up on its own and did not wait for
  // the answer.
  EXPECT_LT(std::chrono::steady_clock::now() - bas, std::chrono::milliseconds(380));
  // The request's own limit wins over the client's 150 ms. It also leaves room for the server,
  // which handles one connection at a time, to finish with the first.
  i.sure_siniri = std::chrono::milliseconds(3000);
  auto y2 = istemci.gonder(i);
  ASSERT_TRUE(y2) << y2.hata();
  EXPECT_EQ(y2->durum, 200);
}

TEST(Http, GuvensizAdresGonderilmez) {
  HttpAyarlari a;
  a.kullanici_araci = "Orvanta/0.1.7";
  // Built while yerel_http still has its default. The first and last cases below share one
  // address, so only this setting separates a refused address from a failed connection.
  HttpIstemci yalniz_https(a);
  a.yerel_http = true;
  HttpIstemci yerel(a);
  struct Durum {
    HttpIstemci* istemci;
    const char* adres;
    const char* hata;
  } durumlar[] = {
      {&yalniz_https, "http://127.0.0.1:1/", "Sunucu adresi güvenli değil (yalnızca https kullanılabilir)."},
      {&yerel, "http://example.com/", "Sunucu adresi güvenli değil (yalnızca https kullanılabilir)."},
      {&yerel, "ftp://127.0.0.1/", "Sunucu adresi güvenli değil (yalnızca https kullanılabilir)."},
      {&yerel, "bu bir adres değil", "Sunucu adresi geçersiz."},
      {&yerel, "http://127.0.0.1:1/", "bağlantı kurulamadı."},
  };
  for (const auto& d : durumlar) {
    HttpIstegi i;
    i.adres = d.adres;
    auto y = d.istemci->gonder(i);
    ASSERT_FALSE(y) << d.adres;
    EXPECT_EQ(y.hata(), d.hata) << d.adres;
  }
}

}  // namespace
}  // namespace orvanta
