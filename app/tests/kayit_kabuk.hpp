/*
 * Lets dispatcher tests run without a desktop by keeping requests in plain lists. A test sets
 * reddet and d.cevap before running a command and reads the lists afterwards. Window requests are
 * recorded under the mutex m, while the pickers write to their lists without a lock. Events and
 * message boxes are dropped, and questions about windows are answered with false.
 */
#pragma once
// A shell for dispatcher tests: records the windows it is asked to open and
// answers the pickers with what the test sets (`d.cevap`, null = cancelled),
// keeping what each picker was asked.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kabuk.hpp"

namespace test {

class KayitKabuk : public orvanta::Kabuk {
 public:
  void olay_gonder(const std::string&, const nlohmann::json&) override {}
  motor::Durum pencere_ac(const orvanta::PencereIstegi& i) override {
    std::lock_guard k(m);
    // A refused request returns before it is recorded, so pencereler holds accepted windows only.
    if (reddet) return motor::hata("Pencere kurulamadı.");
    pencereler.push_back(i);
    return {};
  }
  bool pencere_istegi(const std::string&, orvanta::PencereIslemi) override { return false; }
  bool pencere_var(const std::string&) override { return false; }
  void kapanis_isleyici_ayarla(orvanta::KapanisIsleyici) override {}
  orvanta::Diyaloglar& diyaloglar() override { return d; }
  orvanta::Acici& acici() override { return a; }
  orvanta::SirDeposu& sir_deposu() override { return s; }

  struct Diyalog : orvanta::Diyaloglar {
    motor::Sonuc<std::optional<std::vector<std::string>>> dosya_sec(const orvanta::DosyaSecimi& secim) override {
      secimler.push_back(secim);
      return cevap;
    }
    motor::Sonuc<std::optional<std::string>> klasor_sec(const std::string& baslik,
                                                       const std::string& baslangic) override {
      // Folder requests share the list with file requests; only their start folder is kept
      // separately.
      secimler.push_back({baslik, {}, false});
      baslangiclar.push_back(baslangic);
      if (!cevap) return std::optional<std::string>{};
      // The first path is the chosen folder, so a test that sets cevap must put at least one path
      // in it.
      return std::optional<std::string>{cevap->front()};
    }
    void mesaj_goster(const std::string&, const std::string&, orvanta::MesajTuru) override {}
    std::vector<orvanta::DosyaSecimi> secimler;
    std::vector<std::string> baslangiclar;
    std::optional<std::vector<std::string>> cevap;
  } d;
  std::mutex m;
  std::vector<orvanta::PencereIstegi> pencereler;
  bool reddet = false;

 private:
  orvanta::SahteAcici a;
  orvanta::BellekSirDeposu s;
};

}  // namespace test
