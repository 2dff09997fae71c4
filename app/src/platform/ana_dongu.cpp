/*
 * Queues a callable on GLib's default main context as a source that runs once, and tells whether
 * the calling thread owns that context.
 */
#include "platform/ana_dongu.hpp"

#include <glib.h>

namespace orvanta {

void ana_donguye_gonder(std::function<void()> is) {
  auto* kutu = new std::function<void()>(std::move(is));
  GSource* kaynak = g_idle_source_new();
  // Idle sources start at a lower priority, where ordinary events could keep overtaking them.
  g_source_set_priority(kaynak, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      kaynak,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      kutu, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  g_source_attach(kaynak, nullptr);
  g_source_unref(kaynak);
}

bool ana_dongude_mi() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace orvanta
