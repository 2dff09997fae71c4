/*
 * Shows GTK file pickers, folder pickers and message boxes and returns the user's answer as plain
 * values. The dialog methods run their work through ana_dongude_calistir: a worker blocks until
 * the dialog closes, while a caller on the main thread runs it in place. File and folder picking
 * share one helper, whose result is either nothing or a list with at least one path.
 */
#include "platform/diyaloglar.hpp"

#include <gtk/gtk.h>

#include "platform/ana_dongu.hpp"

namespace orvanta {

namespace {

// Patterns are case-sensitive in GTK: "xml" becomes "*.[xX][mM][lL]".
std::string desen(const std::string& uzanti) {
  // The extension comes without its dot. Only ASCII letters get a bracket pair, so "mp3" becomes
  // "*.[mM][pP]3"; digits and other bytes are copied as they are.
  std::string d = "*.";
  for (unsigned char c : uzanti) {
    if (g_ascii_isalpha(c)) {
      d += '[';
      d += static_cast<char>(g_ascii_tolower(c));
      d += static_cast<char>(g_ascii_toupper(c));
      d += ']';
    } else {
      d += static_cast<char>(c);
    }
  }
  return d;
}

// Null when the default application is not a GTK one or has no active window; the dialog then
// opens without a parent.
GtkWindow* etkin_pencere() {
  GApplication* app = g_application_get_default();
  if (app && GTK_IS_APPLICATION(app)) return gtk_application_get_active_window(GTK_APPLICATION(app));
  return nullptr;
}

std::vector<std::string> secilenler(GtkFileChooser* secici) {
  std::vector<std::string> yollar;
  // The caller owns both the list and its strings, so each string is freed once copied and the
  // nodes go last.
  GSList* liste = gtk_file_chooser_get_filenames(secici);
  for (GSList* l = liste; l; l = l->next) {
    yollar.emplace_back(static_cast<char*>(l->data));
    g_free(l->data);
  }
  g_slist_free(liste);
  return yollar;
}

// On the main thread: the native dialog's own nested loop waits for the user.
std::optional<std::vector<std::string>> sec(GtkFileChooserAction eylem, const std::string& baslik,
                                            const std::vector<std::string>& uzantilar, bool coklu,
                                            const std::string& baslangic = {}) {
  GtkFileChooserNative* d = gtk_file_chooser_native_new(baslik.c_str(), etkin_pencere(), eylem, "Seç", "Vazgeç");
  GtkFileChooser* secici = GTK_FILE_CHOOSER(d);
  gtk_file_chooser_set_select_multiple(secici, coklu);
  // A folder to start in, not the empty "Recent" view, where a typed path
  // leads nowhere.
  if (!baslangic.empty()) gtk_file_chooser_set_current_folder(secici, baslangic.c_str());
  if (!uzantilar.empty()) {
    GtkFileFilter* f = gtk_file_filter_new();
    std::string ad;
    for (const auto& u : uzantilar) {
      gtk_file_filter_add_pattern(f, desen(u).c_str());
      // The extensions double as the filter's visible name, such as "xml, pdf".
      ad += (ad.empty() ? "" : ", ") + u;
    }
    gtk_file_filter_set_name(f, ad.c_str());
    gtk_file_chooser_add_filter(secici, f);
  }
  std::optional<std::vector<std::string>> sonuc;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    auto yollar = secilenler(secici);
    // "Seç" inside a folder with nothing marked means that folder.
    if (yollar.empty() && eylem == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) {
      if (gchar* k = gtk_file_chooser_get_current_folder(secici)) {
        yollar.emplace_back(k);
        g_free(k);
      }
    }
    // An accepted dialog that yields no path counts as cancelled, which lets klasor_sec call
    // front() without checking for an empty list.
    if (!yollar.empty()) sonuc = std::move(yollar);
  }
  // A native chooser is a plain GObject, not a widget, so it is released by unref and not by
  // gtk_widget_destroy.
  g_object_unref(d);
  return sonuc;
}

class GtkDiyaloglari : public Diyaloglar {
 public:
  motor::Sonuc<std::optional<std::vector<std::string>>> dosya_sec(const DosyaSecimi& s) override {
    return ana_dongude_calistir([s] { return sec(GTK_FILE_CHOOSER_ACTION_OPEN, s.baslik, s.uzantilar, s.coklu); });
  }
  motor::Sonuc<std::optional<std::string>> klasor_sec(const std::string& baslik,
                                                     const std::string& baslangic) override {
    auto c = ana_dongude_calistir(
        [baslik, baslangic] { return sec(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, baslik, {}, false, baslangic); });
    if (!c) return std::optional<std::string>{};
    return std::optional<std::string>{c->front()};
  }
  void mesaj_goster(const std::string& baslik, const std::string& metin, MesajTuru tur) override {
    // Capturing by reference works because the call returns only after the lambda has finished.
    ana_dongude_calistir([&] {
      GtkMessageType t = tur == MesajTuru::hata    ? GTK_MESSAGE_ERROR
                         : tur == MesajTuru::uyari ? GTK_MESSAGE_WARNING
                                                   : GTK_MESSAGE_INFO;
      // The message is passed as an argument to "%s", so a percent sign in it is not read as a
      // format.
      GtkWidget* d = gtk_message_dialog_new(etkin_pencere(), GTK_DIALOG_MODAL, t, GTK_BUTTONS_NONE, "%s",
                                            metin.c_str());
      gtk_dialog_add_button(GTK_DIALOG(d), "Tamam", GTK_RESPONSE_OK);
      gtk_window_set_title(GTK_WINDOW(d), baslik.c_str());
      gtk_dialog_run(GTK_DIALOG(d));
      gtk_widget_destroy(d);
    });
  }
};

}  // namespace

std::unique_ptr<Diyaloglar> gtk_diyaloglari() { return std::make_unique<GtkDiyaloglari>(); }

}  // namespace orvanta
