#include "platform/yerel_sunucu.hpp"

namespace orvanta {
int yerel_sunucu_ana(int, char**) { return 2; }
}  // namespace orvanta
