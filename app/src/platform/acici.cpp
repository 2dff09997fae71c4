/*
 * Hands web addresses, files and folders to the desktop's default programs through GIO, and asks
 * the file manager over D-Bus to show a file selected. A target with a known address prefix is
 * launched unchanged; anything else is taken as a path, which must exist and is turned into a file
 * URI first. When the file manager does not answer, the parent folder goes through that same
 * opening route.
 */
#include "platform/acici.hpp"

#include <gio/gio.h>

#include <filesystem>

namespace orvanta {

namespace {

bool adres_mi(const std::string& s) {
  return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0 || s.rfind("mailto:", 0) == 0;
}

// The desktop's default handler for the URI; GLib starts it directly, no shell.
motor::Durum uri_ac(const std::string& uri) {
  GError* e = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e)) return {};
  // The code must be read before g_clear_error frees the error and nulls the pointer.
  bool uygulama_yok = e && g_error_matches(e, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
  g_clear_error(&e);
  return motor::hata(uygulama_yok ? "Bu dosyayı açacak bir uygulama bulunamadı."
                                  : "Dosya varsayılan uygulamayla açılamadı.");
}

motor::Sonuc<std::string> dosya_uri(const std::string& yol) {
  std::error_code ec;
  // g_filename_to_uri accepts only absolute paths; a relative one is resolved against the working
  // directory.
  auto mutlak = std::filesystem::absolute(yol, ec);
  if (ec || !std::filesystem::exists(mutlak, ec)) return motor::hata("Dosya bulunamadı: " + yol);
  GError* e = nullptr;
  gchar* uri = g_filename_to_uri(mutlak.c_str(), nullptr, &e);
  if (!uri) {
    g_clear_error(&e);
    return motor::hata("Dosya yolu geçersiz: " + yol);
  }
  std::string s = uri;
  g_free(uri);
  return s;
}

class GioAcici : public Acici {
 public:
  motor::Durum ac(const std::string& hedef) override {
    if (adres_mi(hedef)) return uri_ac(hedef);
    auto uri = dosya_uri(hedef);
    if (!uri) return uri.hata_al();
    return uri_ac(*uri);
  }

  motor::Durum klasorde_goster(const std::string& yol) override {
    auto uri = dosya_uri(yol);
    if (!uri) return uri.hata_al();
    GError* e = nullptr;
    GDBusConnection* bag = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (bag) {
      const gchar* uriler[] = {uri->c_str(), nullptr};
      // Blocks for at most 3000 ms; on failure r is null and e is set.
      GVariant* r = g_dbus_connection_call_sync(
          bag, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
          "ShowItems", g_variant_new("(^ass)", uriler, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &e);
      g_object_unref(bag);
      if (r) {
        g_variant_unref(r);
        return {};
      }
    }
    g_clear_error(&e);
    // No file manager answers on the bus: open the folder itself.
    return ac(std::filesystem::absolute(yol).parent_path().string());
  }
};

}  // namespace

std::unique_ptr<Acici> gio_acici() { return std::make_unique<GioAcici>(); }

}  // namespace orvanta
