#pragma once
// The engine's version, shown in diagnostics.
namespace motor {
inline constexpr const char* kMotorSurumu = "0.1.7";
}
