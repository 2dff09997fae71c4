// Rules of the shell that need no window: where a view may go, which
// dropped URIs are files, the state registry.
#include <gtest/gtest.h>

#include "platform/kabuk.hpp"
#include "platform/masaustu.hpp"

namespace orvanta {
namespace {

// Started outside a desktop, the program names the missing variable and
// says where to start it.
TEST(Kabuk, EkranYokMesaji) {
  // The tail shared by all rows; its leading space separates it from the first sentence.
  const std::string ne_yapmali =
      " Orvanta bir masaüstü programıdır: onu bir masaüstü oturumunun (X11 ya da Wayland) içinden başlatın.";
  // A null and an empty variable both count as not set. Only the variables that are set are named
  // in the message.
  struct Durum {
    const char* display;
    const char* wayland;
    std::string mesaj;
  } const durumlar[] = {
      {nullptr, nullptr, "Orvanta başlatılamadı: ekran yok (DISPLAY ve WAYLAND_DISPLAY tanımlı değil)." + ne_yapmali},
      {"", "", "Orvanta başlatılamadı: ekran yok (DISPLAY ve WAYLAND_DISPLAY tanımlı değil)." + ne_yapmali},
      {":7", nullptr, "Orvanta başlatılamadı: ekrana bağlanılamadı (DISPLAY=:7)." + ne_yapmali},
      {nullptr, "wayland-0", "Orvanta başlatılamadı: ekrana bağlanılamadı (WAYLAND_DISPLAY=wayland-0)." + ne_yapmali},
      {":7", "wayland-0",
       "Orvanta başlatılamadı: ekrana bağlanılamadı (DISPLAY=:7, WAYLAND_DISPLAY=wayland-0)." + ne_yapmali},
  };
  // A null display is replaced by a dash, because streaming a null character pointer is undefined.
  for (const Durum& d : durumlar)
    EXPECT_EQ(ekran_yok_mesaji(d.display, d.wayland), d.mesaj) << (d.display ? d.display : "-");
}

// The scheme alone does not decide: orvanta with another host is refused, and a blob address is
// judged by the origin inside it. Of the pages without a host, the two about: addresses pass while
// data: and javascript: do not.
TEST(Kabuk, GezinmeYalnizcaUygulamaSayfalari) {
  struct Durum {
    const char* uri;
    bool izin;
  } durumlar[] = {
      {"orvanta://localhost/index.html", true},
      {"orvanta://localhost/fatura.html?y=a", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"data:text/html,<p>x</p>", false},
      {"blob:orvanta://localhost/0c6f", true},
      {"https://example.com/", false},
      {"http://127.0.0.1:8080/", false},
      {"file:///etc/passwd", false},
      {"orvanta://baska/index.html", false},
      {"blob:https://example.com/1", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& d : durumlar) EXPECT_EQ(gezinmeye_izin(d.uri), d.izin) << d.uri;
}

// The web address is dropped without an error and the order is kept. Percent codes are decoded as
// bytes, so %C3%A7 becomes the two UTF-8 bytes of ç.
TEST(Kabuk, BirakilanYollarYalnizcaYerelDosyalar) {
  EXPECT_EQ(birakilan_yollar({"file:///tmp/a%20b.xml", "https://example.com/x.pdf", "file:///ev/%C3%A7.pdf"}),
            (std::vector<std::string>{"/tmp/a b.xml", "/ev/ç.pdf"}));
}

// Values are found by their type. The second int does not replace the first, while a string has
// its own place; a type not yet saved gives null.
TEST(Kabuk, DurumKaydiIlkDegeriTutar) {
  DurumKayitlari d;
  EXPECT_EQ(d.bul<int>(), nullptr);
  d.kaydet(std::make_shared<int>(1));
  d.kaydet(std::make_shared<int>(2));
  d.kaydet(std::make_shared<std::string>("x"));
  ASSERT_NE(d.bul<int>(), nullptr);
  EXPECT_EQ(*d.bul<int>(), 1);
  EXPECT_EQ(*d.bul<std::string>(), "x");
}

}  // namespace
}  // namespace orvanta
