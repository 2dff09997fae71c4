// Stand-ins for what the fuzz targets link but never reach: the interface
// files the program embeds are made by the normal build only.
#include "platform/gomulu.hpp"

namespace orvanta {

std::span<const GomuluDosya> gomulu_tablo() { return {}; }

}  // namespace orvanta
