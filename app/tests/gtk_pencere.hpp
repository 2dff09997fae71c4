#pragma once
// What the window tests look for in the real GTK windows: a top-level window
// by its title, and pixels of a grab from the X server, that is what the user
// sees; and what they do in one: keys and clicks as the user gives them,
// and a script run in its page.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace sinama {

// The last top-level window with this title (nullptr: none).
inline GtkWindow* basligi(const char* baslik) {
  GList* l = gtk_window_list_toplevels();
  GtkWindow* bulunan = nullptr;
  for (GList* i = l; i; i = i->next)
    if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(i->data)), baslik) == 0) bulunan = GTK_WINDOW(i->data);
  g_list_free(l);
  return bulunan;
}

// How many pixels of the area (x, y, width, height; a width of 0 takes the
// whole window) satisfy `uyar(r, g, b)`.
template <typename Uyar>
int nokta_say(GtkWindow* w, int x, int y, int genislik, int yukseklik, Uyar uyar) {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
  if (!g) return 0;
  if (genislik == 0) {
    genislik = gdk_window_get_width(g);
    yukseklik = gdk_window_get_height(g);
  }
  if (genislik <= 0 || yukseklik <= 0) return 0;
  GdkPixbuf* p = gdk_pixbuf_get_from_window(g, x, y, genislik, yukseklik);
  if (!p) return 0;
  int n = 0, kanal = gdk_pixbuf_get_n_channels(p), satir = gdk_pixbuf_get_rowstride(p);
  const guchar* v = gdk_pixbuf_read_pixels(p);
  for (int yy = 0; yy < gdk_pixbuf_get_height(p); ++yy)
    for (int xx = 0; xx < gdk_pixbuf_get_width(p); ++xx) {
      const guchar* q = v + yy * satir + xx * kanal;
      if (uyar(q[0], q[1], q[2])) ++n;
    }
  g_object_unref(p);
  return n;
}

// The window's web view (the window's only child).
inline WebKitWebView* gorunumu(GtkWindow* w) { return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(w))); }

// Input as the X server delivers it to the user's windows (the XTest
// extension, through xdotool): the toolkit takes no event sent by a client.
inline bool xdotool(const std::string& arg) {
  return std::system(("xdotool " + arg + " >/dev/null 2>&1").c_str()) == 0;
}
inline std::string xid(GtkWindow* w) {
  return std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(w))));
}

// A key (an X key name: Tab, Return, Escape, shift+Tab) pressed in the window.
inline bool tus_bas(GtkWindow* w, const std::string& tus) {
  return xdotool("windowfocus --sync " + xid(w) + " key --clearmodifiers " + tus);
}

// A text (without quotes) typed into the window key by key.
inline bool yaz(GtkWindow* w, const std::string& metin) {
  return xdotool("windowfocus --sync " + xid(w) + " type --delay 25 '" + metin + "'");
}

// A left click at (x, y) of the window's area.
inline bool tikla(GtkWindow* w, int x, int y) {
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(w)), &ox, &oy);
  return xdotool("mousemove --sync " + std::to_string(ox + x) + " " + std::to_string(oy + y) + " click 1");
}

// Runs `govde`, the body of an async function given the values of `arglar`
// (a vardict, or nullptr) by name, in the page, and hands what it returns as
// text, or "hata: " and the failure, to `cevap`.
inline void betik(WebKitWebView* v, const char* govde, GVariant* arglar, std::function<void(std::string)> cevap) {
  auto* c = new std::function<void(std::string)>(std::move(cevap));
  webkit_web_view_call_async_javascript_function(
      v, govde, -1, arglar, nullptr, nullptr, nullptr,
      [](GObject* o, GAsyncResult* r, gpointer p) {
        auto* c = static_cast<std::function<void(std::string)>*>(p);
        GError* e = nullptr;
        JSCValue* d = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(o), r, &e);
        std::string metin;
        if (d && jsc_value_is_string(d)) {
          char* t = jsc_value_to_string(d);
          metin = t;
          g_free(t);
        } else {
          metin = std::string("hata: ") + (e ? e->message : "yanıt metin değil");
        }
        if (d) g_object_unref(d);
        if (e) g_error_free(e);
        (*c)(metin);
        delete c;
      },
      c);
}

// A script run once in the page of the window titled `baslik` with the test
// company's id (`firmaId`), when the company is saved and the page has
// loaded. `adim` answers the window once the script's answer is in `sonuc`,
// nullptr until then, so that the test's step waits.
class FirmaBetigi {
 public:
  explicit FirmaBetigi(const char* govde, const char* baslik = "Orvanta") : govde_(govde), baslik_(baslik) {}
  FirmaBetigi(const FirmaBetigi&) = delete;
  FirmaBetigi& operator=(const FirmaBetigi&) = delete;

  GtkWindow* adim(const std::string& firma_id) {
    GtkWindow* w = basligi(baslik_);
    if (!w || firma_id.empty()) return nullptr;
    WebKitWebView* v = gorunumu(w);
    if (!istendi_) {
      if (webkit_web_view_is_loading(v)) return nullptr;
      istendi_ = true;
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&b, "{sv}", "firmaId", g_variant_new_string(firma_id.c_str()));
      betik(v, govde_, g_variant_builder_end(&b), [this](std::string m) { sonuc = std::move(m); });
      return nullptr;
    }
    return sonuc.empty() ? nullptr : w;
  }

  std::string sonuc;

 private:
  const char* govde_;
  const char* baslik_;
  bool istendi_ = false;
};

}  // namespace sinama
