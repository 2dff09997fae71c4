#include "platform/masaustu.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/ana_dongu.hpp"
#include "platform/json_dosya.hpp"
#include "platform/kopru_betigi.hpp"
#include "platform/ortam.hpp"

namespace orvanta {

namespace {

constexpr const char* kSema = "orvanta";
constexpr const char* kKok = "orvanta://localhost/";

std::string sayfa_adresi(const std::string& sayfa) {
  std::string s = sayfa;
  while (!s.empty() && s[0] == '/') s.erase(0, 1);
  return kKok + s;
}

// A page request must name a file of the table, not fall back to index.html.
bool sayfa_var(std::span<const GomuluDosya> tablo, const std::string& sayfa) {
  std::string yol = sayfa.substr(0, sayfa.find_first_of("?#"));
  if (yol.empty() || yol[0] != '/') yol = "/" + yol;
  for (const auto& d : tablo) {
    if (yol == d.yol || yol + ".html" == d.yol) return true;
  }
  return false;
}

// The frame sent back to the page for one answer.
std::string cevap_cercevesi(const Yanit& y) {
  return y.basarili ? "{\"ok\":true,\"v\":" + y.json + "}" : "{\"ok\":false,\"e\":" + y.json + "}";
}

std::string indirilenler_klasoru() {
  const char* d = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (d && *d) return d;
  return std::string(g_get_home_dir()) + "/Downloads";
}

class MasaustuKabuk;

struct Pencere {
  std::string etiket;
  GtkWindow* pencere = nullptr;
  WebKitWebView* gorunum = nullptr;
  MasaustuKabuk* kabuk = nullptr;
  bool dis_surukleme = false;
  // The page's answer to a close request: asked, still unanswered; and
  // given, so the next request closes.
  bool sayfaya_soruldu = false;
  bool sayfa_kapatabilir = false;
};

class MasaustuKabuk : public Kabuk {
 public:
  MasaustuKabuk(const MasaustuAyarlari& a, KomutIsleyici k, std::function<void(Kabuk&)> kurulum)
      : ayarlar_(a), komutlar_(std::move(k)), kurulum_(std::move(kurulum)) {
    diyaloglar_ = a.diyaloglar ? a.diyaloglar : std::shared_ptr<Diyaloglar>(gtk_diyaloglari());
    acici_ = a.acici ? a.acici : std::shared_ptr<Acici>(gio_acici());
    sir_ = a.sir_deposu ? a.sir_deposu : std::shared_ptr<SirDeposu>(libsecret_deposu());
  }

  int calistir(int argc, char** argv);

  // Kabuk
  void olay_gonder(const std::string& ad, const nlohmann::json& yuk) override;
  motor::Durum pencere_ac(const PencereIstegi& istek) override;
  bool pencere_istegi(const std::string& etiket, PencereIslemi islem) override;
  bool pencere_var(const std::string& etiket) override {
    std::lock_guard k(m_);
    return etiketler_.count(etiket) > 0;
  }
  void kapanis_isleyici_ayarla(KapanisIsleyici isleyici) override {
    std::lock_guard k(m_);
    kapanis_ = std::move(isleyici);
  }
  Diyaloglar& diyaloglar() override { return *diyaloglar_; }
  Acici& acici() override { return *acici_; }
  SirDeposu& sir_deposu() override { return *sir_; }

 private:
  static int komut_satiri(GApplication*, GApplicationCommandLine* satir, gpointer p);
  static void sema_istegi(WebKitURISchemeRequest* istek, gpointer p);
  static gboolean mesaj_geldi(WebKitUserContentManager*, JSCValue* deger, WebKitScriptMessageReply* yanit,
                              gpointer p);
  static gboolean karar_ver(WebKitWebView*, WebKitPolicyDecision* karar, WebKitPolicyDecisionType tur, gpointer p);
  static gboolean baglam_menusu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer);
  static gboolean kapatma_istegi(GtkWidget*, GdkEvent*, gpointer p);
  static void sayfa_cevapladi(GObject* o, GAsyncResult* r, gpointer p);
  static void sayfa_kapatmak_istedi(WebKitWebView*, gpointer p);
  static void yok_edildi(GtkWidget*, gpointer p);
  static void pencere_cikti(GtkApplication* a, GtkWindow*, gpointer p);
  static gboolean is_denetimi(gpointer p);
  static void indirme_basladi(WebKitWebContext*, WebKitDownload* indirme, gpointer);
  static gboolean surukle_ustunde(GtkWidget* w, GdkDragContext* c, gint, gint, guint zaman, gpointer p);
  static void surukle_ayrildi(GtkWidget*, GdkDragContext*, guint, gpointer p);
  static gboolean surukle_birak(GtkWidget* w, GdkDragContext* c, gint, gint, guint zaman, gpointer p);
  static void surukle_veri(GtkWidget*, GdkDragContext* c, gint, gint, GtkSelectionData* veri, guint, guint zaman,
                           gpointer p);

  void baglam_kur();
  Pencere* pencere_olustur(const PencereIstegi& istek);  // main thread
  Pencere* bul(const std::string& etiket);                // main thread
  void ikinci_acilis();
  void sayfaya_cagri(WebKitWebView* v, const char* govde, const std::string& ad, const std::string& yuk);
  void cevapla(WebKitScriptMessageReply* yanit, const std::string& cerceve);

  MasaustuAyarlari ayarlar_;
  KomutIsleyici komutlar_;
  std::function<void(Kabuk&)> kurulum_;
  std::shared_ptr<Diyaloglar> diyaloglar_;
  std::shared_ptr<Acici> acici_;
  std::shared_ptr<SirDeposu> sir_;

  GtkApplication* uygulama_ = nullptr;
  WebKitWebContext* baglam_ = nullptr;
  bool acildi_ = false;
  // The program's own hold on the loop, let go when the last window has
  // closed and no work is under way.
  bool tutuluyor_ = false;
  guint is_bekleyen_ = 0;
  std::map<std::string, std::unique_ptr<Pencere>> pencereler_;  // main thread only

  std::mutex m_;
  std::set<std::string> etiketler_;  // readable from any thread
  KapanisIsleyici kapanis_;
};

// ---- URI scheme: the embedded interface, with the CSP on every answer ----

void MasaustuKabuk::sema_istegi(WebKitURISchemeRequest* istek, gpointer p) {
  auto* k = static_cast<MasaustuKabuk*>(p);
  const char* uri = webkit_uri_scheme_request_get_uri(istek);
  const char* yol = webkit_uri_scheme_request_get_path(istek);
  std::string icerik, tur;
  if (!g_str_has_prefix(uri, kKok)) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Bulunamadı");
    webkit_uri_scheme_request_finish_error(istek, e);
    g_error_free(e);
    return;
  }
  if (yol && std::string_view(yol) == "/__kopru.js") {
    icerik = kKopruBetigi;
    tur = "text/javascript";
  } else if (auto b = gomulu_bul(yol ? yol : "", k->ayarlar_.varliklar)) {
    icerik = std::move(b->icerik);
    tur = icerik_turu(b->yol);
  } else {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Bulunamadı");
    webkit_uri_scheme_request_finish_error(istek, e);
    g_error_free(e);
    return;
  }
  auto boyut = static_cast<gint64>(icerik.size());
  GBytes* bayt = g_bytes_new(icerik.data(), icerik.size());
  GInputStream* akis = g_memory_input_stream_new_from_bytes(bayt);
  g_bytes_unref(bayt);
  WebKitURISchemeResponse* cevap = webkit_uri_scheme_response_new(akis, boyut);
  g_object_unref(akis);
  webkit_uri_scheme_response_set_status(cevap, 200, "OK");
  webkit_uri_scheme_response_set_content_type(cevap, tur.c_str());
  SoupMessageHeaders* basliklar = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // WebKit takes the MIME type from these headers once they are set, not from
  // the call above: without it a stylesheet or module under nosniff is refused.
  soup_message_headers_append(basliklar, "Content-Type", tur.c_str());
  soup_message_headers_append(basliklar, "Content-Security-Policy", kIcerikGuvenligi);
  soup_message_headers_append(basliklar, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(basliklar, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(cevap, basliklar);
  webkit_uri_scheme_request_finish_with_response(istek, cevap);
  g_object_unref(cevap);
}

// ---- command bridge ----

// The frame goes back as plain text, through the reply's message channel,
// never as a script value: WebKit reads a reply value in the script context
// it keeps for replies now, and renews that context after ten idle seconds.
// A value made in the context the call came with then meets another one's
// heap, and an answer that took that long (a keyring prompt left open while
// the user thinks of a password) brought the allocator down
// ("deallocation did fail … Alloc bit not set"). The bridge script reads
// the text from the promise's reason.
void MasaustuKabuk::cevapla(WebKitScriptMessageReply* yanit, const std::string& cerceve) {
  webkit_script_message_reply_return_error_message(yanit, cerceve.c_str());
}

gboolean MasaustuKabuk::mesaj_geldi(WebKitUserContentManager*, JSCValue* deger, WebKitScriptMessageReply* yanit,
                                    gpointer p) {
  auto* pc = static_cast<Pencere*>(p);
  MasaustuKabuk* k = pc->kabuk;
  auto reddet = [&](const std::string& mesaj) {
    k->cevapla(yanit, cevap_cercevesi(Yanit{false, nlohmann::json(mesaj).dump()}));
  };
  // Only the program's own pages reach the commands.
  const char* uri = webkit_web_view_get_uri(pc->gorunum);
  if (!uri || !g_str_has_prefix(uri, kKok)) {
    reddet("Bu sayfa uygulamanın komutlarını çağıramaz.");
    return TRUE;
  }
  nlohmann::json ileti;
  if (char* metin = jsc_value_to_json(deger, 0)) {
    // By the stores' rule: an argument nested deeper than 1,000 levels would
    // outrun the stack of whatever copies or writes it later.
    ileti = motor::json_ayristir(metin).value_or(nullptr);
    g_free(metin);
  }
  if (!ileti.is_object() || !ileti.contains("ad") || !ileti["ad"].is_string()) {
    reddet("Geçersiz komut çağrısı.");
    return TRUE;
  }
  Cagri c;
  c.ad = ileti["ad"].get<std::string>();
  if (ileti.contains("arg") && ileti["arg"].is_object()) c.arg = ileti["arg"];
  // Answered later, maybe from a worker, maybe long after: the reply waits
  // for the main loop, and only the reply is kept, no script value.
  webkit_script_message_reply_ref(yanit);
  c.yanit = YanitKanali([k, yanit](Yanit y) {
    ana_donguye_gonder([k, yanit, cerceve = cevap_cercevesi(y)] {
      k->cevapla(yanit, cerceve);
      webkit_script_message_reply_unref(yanit);
    });
  });
  k->komutlar_(std::move(c), pc->etiket);
  return TRUE;
}

// ---- events and drops: values passed as arguments, never spliced in ----

void MasaustuKabuk::sayfaya_cagri(WebKitWebView* v, const char* govde, const std::string& ad, const std::string& yuk) {
  const char* uri = webkit_web_view_get_uri(v);
  if (!uri || !g_str_has_prefix(uri, kKok)) return;
  GVariantDict d;
  g_variant_dict_init(&d, nullptr);
  g_variant_dict_insert(&d, "ad", "s", ad.c_str());
  g_variant_dict_insert(&d, "yuk", "s", yuk.c_str());
  webkit_web_view_call_async_javascript_function(v, govde, -1, g_variant_dict_end(&d), nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
}

void MasaustuKabuk::olay_gonder(const std::string& ad, const nlohmann::json& yuk) {
  std::string metin = yuk.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  ana_donguye_gonder([this, ad, metin] {
    for (auto& [_, p] : pencereler_)
      if (p->pencere) sayfaya_cagri(p->gorunum, "if (window.__ORVANTA__) window.__ORVANTA__._emit(ad, JSON.parse(yuk));", ad, metin);
  });
}

gboolean MasaustuKabuk::surukle_ustunde(GtkWidget* w, GdkDragContext* c, gint, gint, guint zaman, gpointer p) {
  auto* pc = static_cast<Pencere*>(p);
  // Drags inside the page stay WebKit's; only files from outside are ours.
  if (gtk_drag_get_source_widget(c)) return FALSE;
  GtkTargetList* l = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(l, 0);
  GdkAtom hedef = gtk_drag_dest_find_target(w, c, l);
  gtk_target_list_unref(l);
  if (hedef == GDK_NONE) return FALSE;
  gdk_drag_status(c, GDK_ACTION_COPY, zaman);
  if (!pc->dis_surukleme) {
    pc->dis_surukleme = true;
    pc->kabuk->sayfaya_cagri(pc->gorunum, "if (window.__ORVANTA__) window.__ORVANTA__._surukle(JSON.parse(yuk));",
                             "", R"({"type":"enter","paths":[]})");
  }
  return TRUE;
}

void MasaustuKabuk::surukle_ayrildi(GtkWidget* w, GdkDragContext*, guint, gpointer p) {
  auto* pc = static_cast<Pencere*>(p);
  if (!pc->dis_surukleme) return;
  pc->dis_surukleme = false;
  g_signal_stop_emission_by_name(w, "drag-leave");
  pc->kabuk->sayfaya_cagri(pc->gorunum, "if (window.__ORVANTA__) window.__ORVANTA__._surukle(JSON.parse(yuk));", "",
                           R"({"type":"leave","paths":[]})");
}

gboolean MasaustuKabuk::surukle_birak(GtkWidget* w, GdkDragContext* c, gint, gint, guint zaman, gpointer) {
  if (gtk_drag_get_source_widget(c)) return FALSE;
  GdkAtom hedef = gdk_atom_intern_static_string("text/uri-list");
  gtk_drag_get_data(w, c, hedef, zaman);
  return TRUE;
}

void MasaustuKabuk::surukle_veri(GtkWidget* w, GdkDragContext* c, gint, gint, GtkSelectionData* veri, guint,
                                 guint zaman, gpointer p) {
  if (gtk_drag_get_source_widget(c)) return;
  auto* pc = static_cast<Pencere*>(p);
  g_signal_stop_emission_by_name(w, "drag-data-received");
  std::vector<std::string> uriler;
  if (gchar** u = gtk_selection_data_get_uris(veri)) {
    for (gchar** i = u; *i; ++i) uriler.emplace_back(*i);
    g_strfreev(u);
  }
  gtk_drag_finish(c, TRUE, FALSE, zaman);  // the view never opens the file itself
  pc->dis_surukleme = false;
  nlohmann::json yuk = {{"type", "drop"}, {"paths", birakilan_yollar(uriler)}};
  pc->kabuk->sayfaya_cagri(pc->gorunum, "if (window.__ORVANTA__) window.__ORVANTA__._surukle(JSON.parse(yuk));", "",
                           yuk.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// ---- navigation, menus, downloads ----

gboolean MasaustuKabuk::karar_ver(WebKitWebView*, WebKitPolicyDecision* karar, WebKitPolicyDecisionType tur,
                                  gpointer p) {
  if (tur == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* pc = static_cast<Pencere*>(p);
  WebKitNavigationAction* eylem =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(karar));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(eylem));
  std::string u = uri ? uri : "";
  if (tur == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && gezinmeye_izin(u)) {
    webkit_policy_decision_use(karar);
    return TRUE;
  }
  // A link to the web opens in the user's browser, never inside the program.
  bool web = u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0 || u.rfind("mailto:", 0) == 0;
  if (web && webkit_navigation_action_is_user_gesture(eylem)) (void)pc->kabuk->acici().ac(u);
  webkit_policy_decision_ignore(karar);
  return TRUE;
}

gboolean MasaustuKabuk::baglam_menusu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                      gpointer) {
#ifdef NDEBUG
  // Release builds keep only editing; no reload, no inspector, no navigation.
  static const WebKitContextMenuAction kalanlar[] = {
      WEBKIT_CONTEXT_MENU_ACTION_COPY,          WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,         WEBKIT_CONTEXT_MENU_ACTION_DELETE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,    WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
  };
  GList* ogeler = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = ogeler; l; l = l->next) {
    auto* oge = static_cast<WebKitContextMenuItem*>(l->data);
    auto eylem = webkit_context_menu_item_get_stock_action(oge);
    bool kalsin = false;
    for (auto k : kalanlar) kalsin = kalsin || k == eylem;
    if (!kalsin) webkit_context_menu_remove(menu, oge);
  }
  g_list_free(ogeler);
  return webkit_context_menu_get_n_items(menu) == 0;
#else
  (void)menu;
  return FALSE;
#endif
}

void MasaustuKabuk::indirme_basladi(WebKitWebContext*, WebKitDownload* indirme, gpointer) {
  // Files the pages generate land in Downloads under their suggested name,
  // never over an existing file.
  g_signal_connect(indirme, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, gchar* onerilen, gpointer) -> gboolean {
                     namespace fs = std::filesystem;
                     std::string ad = fs::path(onerilen && *onerilen ? onerilen : "indirilen").filename().string();
                     if (ad.empty() || ad == "." || ad == "..") ad = "indirilen";
                     fs::path klasor = indirilenler_klasoru();
                     std::error_code ec;
                     fs::create_directories(klasor, ec);
                     auto hedef = platform::yeni_dosya_yolu(klasor, ad);
                     gchar* uri = hedef ? g_filename_to_uri(hedef->c_str(), nullptr, nullptr) : nullptr;
                     if (uri) {
                       webkit_download_set_allow_overwrite(d, FALSE);
                       webkit_download_set_destination(d, uri);
                       g_free(uri);
                     } else {
                       webkit_download_cancel(d);
                     }
                     return TRUE;
                   }),
                   nullptr);
}

// ---- windows ----

// A close request asks the page first: a form with unsaved edits keeps the
// window and asks the user, and the page closes the window itself once they
// are saved or dropped. A page that does not answer by the next request
// (a hung one) does not keep the window.
gboolean MasaustuKabuk::kapatma_istegi(GtkWidget*, GdkEvent*, gpointer p) {
  auto* pc = static_cast<Pencere*>(p);
  const char* uri = pc->gorunum ? webkit_web_view_get_uri(pc->gorunum) : nullptr;
  const bool bizim = uri && g_str_has_prefix(uri, kKok);
  if (bizim && !pc->sayfa_kapatabilir && !pc->sayfaya_soruldu) {
    pc->sayfaya_soruldu = true;
    webkit_web_view_call_async_javascript_function(
        pc->gorunum, "return typeof window.__kapatmadanOnce === 'function' ? window.__kapatmadanOnce() : true;", -1,
        nullptr, nullptr, nullptr, nullptr, sayfa_cevapladi,
        new std::pair<MasaustuKabuk*, std::string>(pc->kabuk, pc->etiket));
    return TRUE;
  }
  pc->sayfaya_soruldu = false;
  pc->sayfa_kapatabilir = false;
  KapanisIsleyici k;
  {
    std::lock_guard kilit(pc->kabuk->m_);
    k = pc->kabuk->kapanis_;
  }
  return k && k(pc->etiket) ? TRUE : FALSE;
}

void MasaustuKabuk::sayfa_cevapladi(GObject* o, GAsyncResult* r, gpointer p) {
  std::unique_ptr<std::pair<MasaustuKabuk*, std::string>> hedef(static_cast<std::pair<MasaustuKabuk*, std::string>*>(p));
  GError* e = nullptr;
  JSCValue* d = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(o), r, &e);
  // A page that cannot answer (its script failed, it went away) keeps nothing open.
  const bool kapat = !d || !jsc_value_is_boolean(d) || jsc_value_to_boolean(d);
  if (d) g_object_unref(d);
  if (e) g_error_free(e);
  Pencere* pc = hedef->first->bul(hedef->second);
  if (!pc || !pc->sayfaya_soruldu) return;
  pc->sayfaya_soruldu = false;
  if (!kapat) return;
  pc->sayfa_kapatabilir = true;
  gtk_window_close(pc->pencere);
}

// window.close() of the page ("Kapat", Escape): the view only asks; the
// window closes the way its title-bar button does, through the close handler.
void MasaustuKabuk::sayfa_kapatmak_istedi(WebKitWebView*, gpointer p) {
  auto* pc = static_cast<Pencere*>(p);
  // The page's own wish needs no question of it.
  pc->sayfa_kapatabilir = true;
  if (pc->pencere) gtk_window_close(pc->pencere);
}

void MasaustuKabuk::yok_edildi(GtkWidget*, gpointer p) {
  auto* pc = static_cast<Pencere*>(p);
  MasaustuKabuk* k = pc->kabuk;
  std::string etiket = pc->etiket;
  {
    std::lock_guard kilit(k->m_);
    k->etiketler_.erase(etiket);
  }
  // The record goes after the signal, once no handler can reach it.
  ana_donguye_gonder([k, etiket] {
    auto it = k->pencereler_.find(etiket);
    if (it != k->pencereler_.end() && it->second->pencere == nullptr) k->pencereler_.erase(it);
  });
  pc->pencere = nullptr;
  pc->gorunum = nullptr;
}

Pencere* MasaustuKabuk::bul(const std::string& etiket) {
  auto it = pencereler_.find(etiket);
  return it == pencereler_.end() || !it->second->pencere ? nullptr : it->second.get();
}

void MasaustuKabuk::baglam_kur() {
  // The view keeps its storage between runs; without a data folder it runs
  // with a passing one rather than writing somewhere unexpected.
  WebKitWebsiteDataManager* yonetici;
  if (!ayarlar_.veri_klasoru.empty()) {
    std::string veri = ayarlar_.veri_klasoru + "/webview";
    std::string onbellek = std::string(g_get_user_cache_dir()) + "/" + ayarlar_.kimlik + "/webview";
    yonetici = webkit_website_data_manager_new("base-data-directory", veri.c_str(), "base-cache-directory",
                                               onbellek.c_str(), nullptr);
  } else {
    yonetici = webkit_website_data_manager_new_ephemeral();
  }
  baglam_ = webkit_web_context_new_with_website_data_manager(yonetici);
  g_object_unref(yonetici);
  webkit_web_context_register_uri_scheme(baglam_, kSema, sema_istegi, this, nullptr);
  WebKitSecurityManager* g = webkit_web_context_get_security_manager(baglam_);
  webkit_security_manager_register_uri_scheme_as_secure(g, kSema);
  g_signal_connect(baglam_, "download-started", G_CALLBACK(indirme_basladi), this);
}

Pencere* MasaustuKabuk::pencere_olustur(const PencereIstegi& istek) {
  auto pc = std::make_unique<Pencere>();
  pc->etiket = istek.etiket;
  pc->kabuk = this;

  WebKitUserContentManager* icerik = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(icerik, "orvanta", nullptr);
  g_signal_connect(icerik, "script-message-with-reply-received::orvanta", G_CALLBACK(mesaj_geldi), pc.get());
  // The bridge is there before any script of the page runs, whatever the page.
  WebKitUserScript* betik =
      webkit_user_script_new(kKopruBetigi, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(icerik, betik);
  webkit_user_script_unref(betik);

  auto* gorunum = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", baglam_, "user-content-manager", icerik, nullptr));
  g_object_unref(icerik);
  pc->gorunum = gorunum;
  WebKitSettings* ay = webkit_web_view_get_settings(gorunum);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(ay, FALSE);
#else
  webkit_settings_set_enable_developer_extras(ay, TRUE);
#endif
  webkit_settings_set_enable_back_forward_navigation_gestures(ay, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(ay, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(ay, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(ay, FALSE);

  g_signal_connect(gorunum, "decide-policy", G_CALLBACK(karar_ver), pc.get());
  g_signal_connect(gorunum, "context-menu", G_CALLBACK(baglam_menusu), pc.get());
  g_signal_connect(gorunum, "close", G_CALLBACK(sayfa_kapatmak_istedi), pc.get());
  g_signal_connect(gorunum, "drag-motion", G_CALLBACK(surukle_ustunde), pc.get());
  g_signal_connect(gorunum, "drag-leave", G_CALLBACK(surukle_ayrildi), pc.get());
  g_signal_connect(gorunum, "drag-drop", G_CALLBACK(surukle_birak), pc.get());
  g_signal_connect(gorunum, "drag-data-received", G_CALLBACK(surukle_veri), pc.get());

  GtkWidget* w = gtk_application_window_new(uygulama_);
  pc->pencere = GTK_WINDOW(w);
  gtk_window_set_title(pc->pencere, istek.baslik.c_str());
  gtk_window_set_default_size(pc->pencere, istek.genislik, istek.yukseklik);
  GdkGeometry sinir{};
  sinir.min_width = istek.en_az_genislik;
  sinir.min_height = istek.en_az_yukseklik;
  gtk_window_set_geometry_hints(pc->pencere, nullptr, &sinir, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(gorunum));
  g_signal_connect(w, "delete-event", G_CALLBACK(kapatma_istegi), pc.get());
  g_signal_connect(w, "destroy", G_CALLBACK(yok_edildi), pc.get());

  webkit_web_view_load_uri(gorunum, sayfa_adresi(istek.sayfa).c_str());
  gtk_widget_show_all(w);

  Pencere* sonuc = pc.get();
  {
    std::lock_guard k(m_);
    etiketler_.insert(istek.etiket);
  }
  pencereler_[istek.etiket] = std::move(pc);
  return sonuc;
}

motor::Durum MasaustuKabuk::pencere_ac(const PencereIstegi& istek) {
  if (istek.etiket.empty()) return motor::hata("Pencere adı boş olamaz.");
  if (!sayfa_var(ayarlar_.varliklar, istek.sayfa)) return motor::hata("Pencerenin sayfası bulunamadı: " + istek.sayfa);
  return ana_dongude_calistir([this, istek]() -> motor::Durum {
    if (bul(istek.etiket)) return motor::hata("Bu adla açık bir pencere zaten var: " + istek.etiket);
    pencere_olustur(istek);
    return {};
  });
}

bool MasaustuKabuk::pencere_istegi(const std::string& etiket, PencereIslemi islem) {
  {
    std::lock_guard k(m_);
    if (!etiketler_.count(etiket)) return false;
  }
  ana_donguye_gonder([this, etiket, islem] {
    Pencere* p = bul(etiket);
    if (!p) return;
    switch (islem) {
      case PencereIslemi::kucultmeyi_kaldir:
        gtk_window_deiconify(p->pencere);
        break;
      case PencereIslemi::goster:
        gtk_widget_show(GTK_WIDGET(p->pencere));
        break;
      case PencereIslemi::ustte_tut:
        gtk_window_set_keep_above(p->pencere, TRUE);
        break;
      case PencereIslemi::ustte_tutmayi_birak:
        gtk_window_set_keep_above(p->pencere, FALSE);
        break;
      case PencereIslemi::odaklan:
        gtk_window_present(p->pencere);
        break;
    }
  });
  return true;
}

// A later launch brings "main" (or any other open window) out of the
// minimised state and to the front; its arguments are never read.
void MasaustuKabuk::ikinci_acilis() {
  Pencere* p = bul("main");
  if (!p) {
    for (auto& [_, q] : pencereler_)
      if (q->pencere) {
        p = q.get();
        break;
      }
  }
  if (!p) {
    // Only work that outlived its window keeps a windowless process.
    if (acildi_) {
      if (ayarlar_.gunluk) ayarlar_.gunluk("BILGI", "Pencere yeniden açıldı; iş sürüyor");
      PencereIstegi istek = ayarlar_.ana_pencere;
      // The page shows that the work goes on, until "is-bitti".
      if (is_bekleyen_) istek.sayfa += (istek.sayfa.find('?') == std::string::npos ? "?" : "&") + std::string("is=suruyor");
      pencere_olustur(istek);
    }
    return;
  }
  gtk_window_deiconify(p->pencere);
  gtk_window_present(p->pencere);
}

// The last window has gone: work still under way (a refund run writing its
// files) keeps the process until it ends; returning from the loop would end
// the process in the middle of it.
void MasaustuKabuk::pencere_cikti(GtkApplication* a, GtkWindow*, gpointer p) {
  auto* k = static_cast<MasaustuKabuk*>(p);
  if (gtk_application_get_windows(a) || !k->tutuluyor_ || k->is_bekleyen_) return;
  if (k->ayarlar_.is_suruyor && k->ayarlar_.is_suruyor()) {
    if (k->ayarlar_.gunluk) k->ayarlar_.gunluk("BILGI", "İş bitene kadar bekleniyor");
    k->is_bekleyen_ = g_timeout_add(100, is_denetimi, k);
    return;
  }
  k->tutuluyor_ = false;
  g_application_release(G_APPLICATION(a));
}

gboolean MasaustuKabuk::is_denetimi(gpointer p) {
  auto* k = static_cast<MasaustuKabuk*>(p);
  if (k->ayarlar_.is_suruyor && k->ayarlar_.is_suruyor()) return G_SOURCE_CONTINUE;
  k->is_bekleyen_ = 0;
  if (gtk_application_get_windows(k->uygulama_)) {
    // A second launch brought the window back: the process lives on with it.
    k->olay_gonder("is-bitti", nullptr);
    return G_SOURCE_REMOVE;
  }
  k->tutuluyor_ = false;
  g_application_release(G_APPLICATION(k->uygulama_));
  return G_SOURCE_REMOVE;
}

int MasaustuKabuk::komut_satiri(GApplication*, GApplicationCommandLine* satir, gpointer p) {
  auto* k = static_cast<MasaustuKabuk*>(p);
  if (g_application_command_line_get_is_remote(satir)) {
    k->ikinci_acilis();
    return 0;
  }
  if (!k->acildi_) {
    if (k->ayarlar_.ilk_kopya) {
      std::vector<std::string> argumanlar;
      int n = 0;
      gchar** a = g_application_command_line_get_arguments(satir, &n);
      for (int i = 1; i < n; ++i) argumanlar.emplace_back(a[i]);
      g_strfreev(a);
      if (!k->ayarlar_.ilk_kopya(argumanlar)) return 0;
    }
    k->acildi_ = true;
    k->baglam_kur();
    k->pencere_olustur(k->ayarlar_.ana_pencere);
    g_application_hold(G_APPLICATION(k->uygulama_));
    k->tutuluyor_ = true;
    g_signal_connect(k->uygulama_, "window-removed", G_CALLBACK(pencere_cikti), k);
    if (k->kurulum_) k->kurulum_(*k);
  }
  return 0;
}

int MasaustuKabuk::calistir(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s\n", ekran_yok_mesaji(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")).c_str());
    std::exit(1);
  }
  // The toolkit took the desktop's locale, whose numbers have a comma; what
  // the program writes and reads through printf and strtod keeps the point.
  std::setlocale(LC_NUMERIC, "C");
  uygulama_ = gtk_application_new(ayarlar_.kimlik.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(uygulama_, "command-line", G_CALLBACK(komut_satiri), this);
  GError* e = nullptr;
  if (!g_application_register(G_APPLICATION(uygulama_), nullptr, &e)) {
    std::fprintf(stderr, "Orvanta başlatılamadı: %s\n", e ? e->message : "");
    std::exit(1);
  }
  return g_application_run(G_APPLICATION(uygulama_), argc, argv);
}

}  // namespace

// No data: addresses: a page built from one would stand in the window with
// the program's own look (frames use srcdoc, not data:).
bool gezinmeye_izin(const std::string& u) {
  if (u.rfind(kKok, 0) == 0) return true;
  return u == "about:blank" || u == "about:srcdoc" || u.rfind("blob:orvanta:", 0) == 0;
}

std::string ekran_yok_mesaji(const char* display, const char* wayland_display) {
  const bool x = display && *display, w = wayland_display && *wayland_display;
  std::string m = "Orvanta başlatılamadı: ";
  if (!x && !w) {
    m += "ekran yok (DISPLAY ve WAYLAND_DISPLAY tanımlı değil).";
  } else {
    m += "ekrana bağlanılamadı (";
    if (x) m += std::string("DISPLAY=") + display;
    if (x && w) m += ", ";
    if (w) m += std::string("WAYLAND_DISPLAY=") + wayland_display;
    m += ").";
  }
  return m + " Orvanta bir masaüstü programıdır: onu bir masaüstü oturumunun (X11 ya da Wayland) içinden başlatın.";
}

std::vector<std::string> birakilan_yollar(const std::vector<std::string>& uriler) {
  std::vector<std::string> yollar;
  for (const auto& u : uriler) {
    if (gchar* y = g_filename_from_uri(u.c_str(), nullptr, nullptr)) {
      yollar.emplace_back(y);
      g_free(y);
    }
  }
  return yollar;
}

int masaustu_calistir(const MasaustuAyarlari& ayarlar, KomutIsleyici komutlar, std::function<void(Kabuk&)> kurulum,
                      int argc, char** argv) {
  // Lives until the process ends: threads started by the setup step keep
  // posting window requests to it.
  auto* kabuk = new MasaustuKabuk(ayarlar, std::move(komutlar), std::move(kurulum));
  return kabuk->calistir(argc, argv);
}

}  // namespace orvanta
