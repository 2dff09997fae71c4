#include <cstdlib>
#include <string>

#include "lib.hpp"
#include "platform/buyuk_sayfa.hpp"

int main(int argc, char** argv) {
  motor::buyuk_sayfalarla_baslat(argv);
#ifdef ORVANTA_TEST_DERLEMESI
  // The interface in a browser, for the interface tests.
  if (argc >= 2 && std::string(argv[1]) == "--yerel-sunucu") return orvanta::yerel_sunucu_ana(argc, argv);
#endif
  return orvanta::calistir(argc, argv);
}
