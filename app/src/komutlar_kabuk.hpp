#pragma once
// Parts of the shell commands that the company module builds on: the path
// guard and the opening of a company's file.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sonuc.hpp"
#include "uygulama.hpp"

namespace orvanta {

// The canonical form of `yol` when it lies inside one of `klasorler` (each
// resolved the same way; blank ones skipped). "Dosya bulunamadı." when `yol`
// cannot be resolved, "Bu dosya firmanın klasörleri dışında." otherwise. The
// caller must go on with the path given back, never with `yol`: a link
// swapped in between would lead elsewhere.
motor::Sonuc<std::filesystem::path> klasorler_icinde(const std::vector<std::string>& klasorler,
                                                     const std::string& yol);

// Whether the interface may hand a file of this canonical path to the system:
// folders always; regular files only without an execute bit and with a
// document extension. Failure: "Bu dosya türü açılamaz."
motor::Durum acilabilir_mi(const std::filesystem::path& kanonik);

// yol_ac after the company is loaded: guard, type check, then the opener on
// the canonical path (shown in its folder when `klasorde_goster`).
motor::Durum firma_yolunu_ac(Uygulama& u, const std::vector<std::string>& firma_klasorleri,
                             const std::string& yol, bool klasorde_goster);

}  // namespace orvanta
