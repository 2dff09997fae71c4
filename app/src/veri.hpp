#pragma once
// The data folder: everything the program keeps for itself lives under it.
#include <filesystem>

#include "platform/ortam.hpp"
#include "platform/sonuc.hpp"

namespace orvanta {

// The data folder, created (mode 0700, with missing parents) on every call.
// Failure: the path service's text, or "<folder>: <system text>".
motor::Sonuc<std::filesystem::path> veri_klasoru(const platform::Yollar& yollar);

}  // namespace orvanta
