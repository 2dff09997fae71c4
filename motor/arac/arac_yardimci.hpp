#pragma once
// File helpers the motor_arac subcommands share.
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "indirilecek.hpp"
#include "platform/sonuc.hpp"

namespace arac {

// The whole file as bytes, or nullopt when it cannot be opened.
inline std::optional<std::string> dosya_icerigi(const std::string& yol) {
  std::ifstream g(yol, std::ios::binary);
  if (!g) return std::nullopt;
  std::stringstream ss;
  ss << g.rdbuf();
  return ss.str();
}

// A JSON input file: "Dosya açılamadı: <yol>" or "Geçersiz JSON: <yol>".
inline motor::Sonuc<nlohmann::json> json_dosyadan(const std::string& yol) {
  auto icerik = dosya_icerigi(yol);
  if (!icerik) return motor::hata("Dosya açılamadı: " + yol);
  try {
    return nlohmann::json::parse(*icerik);
  } catch (const nlohmann::json::exception&) {
    return motor::hata("Geçersiz JSON: " + yol);
  }
}

// Deductible-VAT rows (ROWS.json): an array of objects with the fields of
// IndirilecekSatir; amounts as decimal texts or whole numbers.
motor::Sonuc<std::vector<motor::IndirilecekSatir>> indirilecek_satirlari_oku(const nlohmann::json& j);

}  // namespace arac
