#pragma once
// The browser transport of test builds: `orvanta --yerel-sunucu PORT` serves
// the embedded interface and the command bridge (WebSocket /__kopru, the
// window's frames) on 127.0.0.1, with stand-in dialogs, opener, keyring and
// windows. Only a browser that opened the printed address with its token,
// from the server's own origin, reaches the commands.
#include <string>

#include "platform/kabuk.hpp"

namespace orvanta {

struct YerelSunucuAyarlari {
  int port = 0;  // 0: any free port
  std::string anahtar;  // empty: a random one
};

// Runs until the process is ended; prints "http://127.0.0.1:PORT/?anahtar=…"
// on its first line of standard output. Test routes (POST, token needed):
// /__sahte/secim (next picker answer: array of paths or null),
// /__sahte/acilanlar, /__sahte/mesajlar, /__sahte/pencereler (what the
// stand-ins recorded), /__sahte/olay ({ad, yuk} sent to every page).
int yerel_sunucu_calistir(const YerelSunucuAyarlari& ayarlar, KomutIsleyici komutlar,
                          std::function<void(Kabuk&)> kurulum);

}  // namespace orvanta
