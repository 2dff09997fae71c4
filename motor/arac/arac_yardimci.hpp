#pragma once
// File helpers the motor_arac subcommands share.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "config.hpp"
#include "iade_pipeline.hpp"
#include "indirilecek.hpp"
#include "platform/metin.hpp"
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

// A text member of a company record, or `varsayilan`.
inline std::string metin_alani(const nlohmann::json& j, const char* ad, std::string varsayilan = "") {
  auto it = j.find(ad);
  return it != j.end() && it->is_string() ? it->get<std::string>() : varsayilan;
}

// A folder member of a company record, taken as stored; a relative one (a
// test company kept in the repository) is read from beside the record file.
inline std::filesystem::path klasor_alani(const nlohmann::json& j, const char* ad, const std::filesystem::path& kok) {
  const std::string m = metin_alani(j, ad);
  if (motor::kirp(m).empty()) return {};
  std::filesystem::path p(m);
  return p.is_relative() ? kok / p : p;
}

// A company record file as a JSON object, with its folder.
struct FirmaKaydi {
  nlohmann::json j;
  std::filesystem::path kok;
};
inline motor::Sonuc<FirmaKaydi> firma_kaydi_oku(const std::filesystem::path& dosya, const std::string& ad) {
  const std::optional<std::string> icerik = dosya_icerigi(dosya.string());
  if (!icerik) return motor::hata(ad + ": firma dosyası açılamadı.");
  nlohmann::json j = nlohmann::json::parse(*icerik, nullptr, false);
  if (!j.is_object()) return motor::hata(ad + ": firma dosyası geçerli JSON değil.");
  return FirmaKaydi{std::move(j), dosya.parent_path()};
}

// The refund input of a company record for a period, as the refund command
// builds it from the company.
inline motor::IadeGirdisi iade_girdisi(const FirmaKaydi& kayit, const std::string& yil, const std::string& ay,
                                       const std::filesystem::path& cikti) {
  const nlohmann::json& j = kayit.j;
  const std::filesystem::path& kok = kayit.kok;
  auto bayrak = [&](const char* ad, bool varsayilan) {
    auto it = j.find(ad);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : varsayilan;
  };
  motor::IadeGirdisi g;
  g.yil = yil;
  g.ay = ay;
  g.vkn = metin_alani(j, "vkn");
  g.unvan = metin_alani(j, "unvan");
  g.vergi_dairesi = metin_alani(j, "vergi_dairesi");
  g.iade_turu = metin_alani(j, "iade_turu", "MAHSUBEN VE NAKDEN");
  g.tevkifat_metni = metin_alani(j, "tevkifat_metni", std::string(motor::kTumTevkifatKodlariMetni));
  g.alis_dir = klasor_alani(j, "alis_dir", kok);
  g.satis_dir = klasor_alani(j, "satis_dir", kok);
  g.edefter_dir = klasor_alani(j, "edefter_dir", kok);
  g.pdf_dir = klasor_alani(j, "pdf_dir", kok);
  g.kdv1_dir = klasor_alani(j, "kdv1_dir", kok);
  g.cikti_klasoru = cikti;
  g.red_kelimeler_str = metin_alani(j, "red_kelimeler_str");
  g.riskli_vkn_str = metin_alani(j, "riskli_vkn_str");
  // The offset only means something when the refund is split.
  if (g.iade_turu == "MAHSUBEN VE NAKDEN") g.mahsup_tutari = metin_alani(j, "mahsup_tutari");
  g.sadece_secilen_donem = true;
  g.edefter_kurali = bayrak("edefter_kurali", true);
  g.tam_tasdik = bayrak("tam_tasdik", false);
  return g;
}

}  // namespace arac
