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
// on its first line of standard output.
int yerel_sunucu_calistir(const YerelSunucuAyarlari& ayarlar, KomutIsleyici komutlar,
                          std::function<void(Kabuk&)> kurulum);

// Entry for `orvanta --yerel-sunucu PORT`.
int yerel_sunucu_ana(int argc, char** argv);

}  // namespace orvanta
