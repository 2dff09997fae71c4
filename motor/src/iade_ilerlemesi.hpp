#pragma once
// The refund run's progress lines, kept as records until they leave the run:
// each line is told to the caller and kept in the run's log in one step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ilerleme.hpp"
#include "platform/ondalik.hpp"

namespace motor::iade_ic {

struct IslemBasladi {
  std::string donem_metni;
  std::string tevkifat_metni;
  bool sadece_secilen_donem = true;
};
struct FarkliTevkifatKodu {
  std::string fatura_no;
  std::string kod;
  std::string secili_kod;
};
struct SatisSayilari {
  std::size_t tevkifatli = 0;
  std::size_t tevkifatsiz = 0;
};
struct AlisSayisi {
  std::size_t adet = 0;
};
struct DefterOzeti {
  std::size_t borc_adet = 0;
  Ondalik borc_toplami;
  bool yevmiye_yok = false;
};
struct DefterKuraliSatiri {
  bool uygulandi = false;  // false: left out because the run reads every invoice of the folder
  std::size_t kalan = 0;
  uint64_t cikarilan = 0;
};
struct TahakkukDagitimi {
  std::string fis_no;
  Ondalik tutar;
  std::string dosya_adi;
};
struct EylemPlaniHazir {
  std::string dosya_adi;
};

std::string ilerleme_metni(const IslemBasladi& k);
std::string ilerleme_metni(const FarkliTevkifatKodu& k);
std::string ilerleme_metni(const SatisSayilari& k);
std::string ilerleme_metni(const AlisSayisi& k);
std::string ilerleme_metni(const DefterOzeti& k);
std::string ilerleme_metni(const DefterKuraliSatiri& k);
std::string ilerleme_metni(const TahakkukDagitimi& k);
std::string ilerleme_metni(const EylemPlaniHazir& k);

// Each line goes to the caller first, then into the run's log, so the log
// holds exactly what the caller was told.
class Ilerleme {
 public:
  explicit Ilerleme(const IlerlemeBildir& bildir) : bildir_(bildir) {}
  template <class Kayit>
  void yaz(const Kayit& kayit) {
    satir(ilerleme_metni(kayit));
  }
  // Warnings are texts already.
  void satir(std::string s) {
    if (bildir_) bildir_(s);
    gunluk_.push_back(std::move(s));
  }
  std::vector<std::string> gunluk_al() { return std::move(gunluk_); }

 private:
  const IlerlemeBildir& bildir_;
  std::vector<std::string> gunluk_;
};

}  // namespace motor::iade_ic
