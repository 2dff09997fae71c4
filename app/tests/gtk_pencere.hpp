#pragma once
// What the window tests look for in the real GTK windows: a top-level window
// by its title, and pixels of a grab from the X server, that is what the user
// sees.
#include <gtk/gtk.h>

#include <cstring>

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

}  // namespace sinama
