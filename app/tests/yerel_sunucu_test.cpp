// The browser transport as a browser meets it: the real executable with
// --yerel-sunucu, reached with libsoup's client. Token and Origin are
// checked, every answer carries the CSP, calls are answered and events come.
#include <libsoup/soup.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/gomulu.hpp"
#include "sanal_ekran.hpp"

extern char** environ;

namespace orvanta {
namespace {

// GoogleTest builds a new fixture for each test, so each one talks to its own server process and
// starts with an empty gelenler_. SetUp starts the server and learns its address, al and bagla
// reach it over HTTP and WebSocket, and bekle lets the socket's messages arrive.
class YerelSunucu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the spawn, because the child receives a copy of environ as it is at that moment.
    setenv("ORVANTA_DENEME_KOMUTLARI", "1", 1);
    int borular[2];
    ASSERT_EQ(pipe(borular), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the pipe, through which the server tells its address.
    posix_spawn_file_actions_adddup2(&fa, borular[1], 1);
    posix_spawn_file_actions_addclose(&fa, borular[0]);
    std::string exe = ORVANTA_EXE;
    char a0[] = "orvanta", a1[] = "--yerel-sunucu", a2[] = "0", a3[] = "--anahtar", a4[] = "d0gru4n4htar";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    ASSERT_EQ(posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its writing end: otherwise a child that exits without printing would
    // leave the read below waiting forever instead of seeing end of file.
    close(borular[1]);
    FILE* f = fdopen(borular[0], "r");
    // Blocks until the server has printed its first line, so the tests need no delay of their own
    // before connecting.
    adres_ = sinama::satir_oku(f);
    fclose(f);
    ASSERT_EQ(adres_.rfind("http://127.0.0.1:", 0), 0u) << adres_;
    koken_ = adres_.substr(0, adres_.find("/?"));
    oturum_ = soup_session_new();
  }
  // Runs even when an assertion in SetUp failed, hence the checks for what was really created.
  // waitpid reaps the child so that no zombie is left.
  void TearDown() override {
    if (oturum_) g_object_unref(oturum_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  struct Cevap {
    int durum = 0;
    std::string govde, csp;
  };
  // Sends one request and blocks for the answer. A null cerez sends no cookie and an empty govde
  // no body. If no response comes at all, durum is 0, which matches none of the statuses the tests
  // expect.
  Cevap al(const std::string& adres, const char* cerez = nullptr, const char* yontem = "GET",
           const std::string& govde = "") {
    SoupMessage* m = soup_message_new(yontem, adres.c_str());
    if (cerez) soup_message_headers_append(soup_message_get_request_headers(m), "Cookie", cerez);
    if (!govde.empty()) {
      GBytes* b = g_bytes_new(govde.data(), govde.size());
      soup_message_set_request_body_from_bytes(m, "application/json", b);
      g_bytes_unref(b);
    }
    GBytes* b = soup_session_send_and_read(oturum_, m, nullptr, nullptr);
    Cevap c;
    c.durum = soup_message_get_status(m);
    if (b) {
      gsize n;
      auto* d = static_cast<const char*>(g_bytes_get_data(b, &n));
      // The data pointer may be null for an empty body, and assign needs a valid one.
      c.govde.assign(d ? d : "", n);
      g_bytes_unref(b);
    }
    const char* csp = soup_message_headers_get_one(soup_message_get_response_headers(m), "Content-Security-Policy");
    c.csp = csp ? csp : "";
    g_object_unref(m);
    return c;
  }

  // nullptr when the server refused the handshake.
  SoupWebsocketConnection* bagla(const char* koken, const char* cerez) {
    SoupMessage* m = soup_message_new("GET", (koken_ + "/__kopru").c_str());
    if (cerez) soup_message_headers_append(soup_message_get_request_headers(m), "Cookie", cerez);
    struct Durum {
      SoupWebsocketConnection* b = nullptr;
      bool bitti = false;
    } d;
    // Turns the asynchronous handshake into a blocking call: the loop below runs the default main
    // context until the callback sets bitti. The callback writes into d on this stack frame, so
    // the function must not return earlier.
    soup_session_websocket_connect_async(
        oturum_, m, koken, nullptr, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* o, GAsyncResult* r, gpointer p) {
          auto* d = static_cast<Durum*>(p);
          d->b = soup_session_websocket_connect_finish(SOUP_SESSION(o), r, nullptr);
          d->bitti = true;
        },
        &d);
    while (!d.bitti) g_main_context_iteration(nullptr, TRUE);
    g_object_unref(m);
    if (d.b) {
      // Connected before the main context runs again, so no early message is missed. Text that is
      // not JSON is still stored, as a discarded value, and counts in bekle. The handler keeps a
      // pointer to gelenler_, so the connection must be released before the fixture goes.
      g_signal_connect(d.b, "message", G_CALLBACK(+[](SoupWebsocketConnection*, gint, GBytes* v, gpointer p) {
                         gsize n;
                         auto* s = static_cast<const char*>(g_bytes_get_data(v, &n));
                         static_cast<std::vector<nlohmann::json>*>(p)->push_back(
                             nlohmann::json::parse(std::string(s, n), nullptr, false));
                       }),
                       &gelenler_);
    }
    // The caller owns the returned reference and must unref it.
    return d.b;
  }
  // Waits until gelenler_ holds adet messages in total, not adet new ones, for at most five
  // seconds. It reports no failure itself, so the caller checks what came. The iteration does not
  // block, which lets the deadline pass even when nothing arrives.
  void bekle(size_t adet) {
    gint64 son = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (gelenler_.size() < adet && g_get_monotonic_time() < son) g_main_context_iteration(nullptr, FALSE);
  }

  pid_t pid_ = 0;
  std::string adres_, koken_;
  SoupSession* oturum_ = nullptr;
  std::vector<nlohmann::json> gelenler_;
};

TEST_F(YerelSunucu, AnahtarVeIcerikGuvenligi) {
  // No key, a wrong key in the query and a wrong key in the cookie are each refused with 403, for
  // the page, a script and a POST route alike.
  EXPECT_EQ(al(koken_ + "/").durum, 403);
  EXPECT_EQ(al(koken_ + "/?anahtar=yanlis").durum, 403);
  EXPECT_EQ(al(koken_ + "/__kopru.js").durum, 403);
  EXPECT_EQ(al(koken_ + "/__sahte/acilanlar", nullptr, "POST").durum, 403);
  EXPECT_EQ(al(koken_ + "/js/main.js", "orvanta_anahtar=yanlis").durum, 403);
  auto ilk = al(adres_);
  EXPECT_EQ(ilk.durum, 200);
  EXPECT_EQ(ilk.csp, kIcerikGuvenligi);
  EXPECT_EQ(ilk.govde, gomulu_bul("/index.html")->icerik);
  // From here the key travels in the cookie, with none in the address. Even /yok is expected to
  // answer 200 with the policy.
  for (const char* yol : {"/js/main.js", "/__kopru.js", "/index.html", "/yok"}) {
    auto c = al(koken_ + yol, "orvanta_anahtar=d0gru4n4htar");
    EXPECT_EQ(c.durum, 200) << yol;
    EXPECT_EQ(c.csp, kIcerikGuvenligi) << yol;
  }
}

TEST_F(YerelSunucu, KopruCagriCevapVeOlay) {
  const char* cerez = "orvanta_anahtar=d0gru4n4htar";
  // Each refusal breaks one condition alone: first a foreign Origin with the right cookie, then
  // the right Origin with no cookie.
  EXPECT_EQ(bagla("http://example.com", cerez), nullptr) << "başka kökenden bağlanılmamalı";
  EXPECT_EQ(bagla(koken_.c_str(), nullptr), nullptr) << "anahtarsız bağlanılmamalı";
  SoupWebsocketConnection* b = bagla(koken_.c_str(), cerez);
  ASSERT_NE(b, nullptr);
  soup_websocket_connection_send_text(b, R"({"id":1,"ad":"__deneme_yanki","arg":{"metin":"Çağrı ığ"}})");
  soup_websocket_connection_send_text(b, R"({"id":2,"ad":"yok_boyle","arg":{}})");
  soup_websocket_connection_send_text(b, R"({"id":3})");
  // Three calls bring four messages, because the echo command also raises an event.
  bekle(4);
  nlohmann::json cevap1, olay, cevap2, cevap3;
  // Sorted by content, so the test does not depend on the order of arrival. A message that never
  // came leaves its variable null, and the comparison below fails.
  for (const auto& g : gelenler_) {
    if (g.contains("olay")) olay = g;
    else if (g["id"] == 1) cevap1 = g;
    else if (g["id"] == 2) cevap2 = g;
    else if (g["id"] == 3) cevap3 = g;
  }
  EXPECT_EQ(cevap1, (nlohmann::json{{"id", 1}, {"ok", true}, {"v", {{"metin", "Çağrı ığ"}}}}));
  EXPECT_EQ(olay, (nlohmann::json{{"olay", "__deneme"}, {"yuk", {{"metin", "Çağrı ığ"}}}}));
  EXPECT_EQ(cevap2, (nlohmann::json{{"id", 2}, {"ok", false}, {"e", "Bilinmeyen komut: yok_boyle"}}));
  EXPECT_EQ(cevap3, (nlohmann::json{{"id", 3}, {"ok", false}, {"e", "Geçersiz komut çağrısı."}}));

  // Tests drive events from outside, as the program's tasks would.
  gelenler_.clear();
  // gelenler_ was emptied first because bekle counts the total; with the four old messages still
  // there it would return at once.
  EXPECT_EQ(al(koken_ + "/__sahte/olay", cerez, "POST", R"({"ad":"ilerleme","yuk":"[ADIM] bir"})").durum, 200);
  bekle(1);
  ASSERT_EQ(gelenler_.size(), 1u);
  EXPECT_EQ(gelenler_[0], (nlohmann::json{{"olay", "ilerleme"}, {"yuk", "[ADIM] bir"}}));
  EXPECT_EQ(al(koken_ + "/__sahte/olay", nullptr, "POST", R"({"ad":"x"})").durum, 403);
  soup_websocket_connection_close(b, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  g_object_unref(b);
}

}  // namespace
}  // namespace orvanta
