// Records and shared helpers of the declaration check.
#include "beyanname_kontrol.hpp"

#include <utility>
#include <variant>

#include "utils.hpp"

namespace motor {

namespace {

bool bos_mu(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

const std::array<std::string_view, 13> ay_adlari = {"",       "Ocak",    "Şubat",   "Mart",  "Nisan",
                                                     "Mayıs",  "Haziran", "Temmuz",  "Ağustos", "Eylül",
                                                     "Ekim",   "Kasım",   "Aralık"};

uint64_t kontrol_sinifi(int64_t firma_sinifi) {
  return firma_sinifi < 1 ? 1 : static_cast<uint64_t>(firma_sinifi);
}

Bulgu bulgu_olustur(std::string_view donem, std::string_view beyanname, std::string_view seviye,
                    std::string baslik) {
  Bulgu b;
  b.donem = std::string(donem);
  b.beyanname = std::string(beyanname);
  b.seviye = std::string(seviye);
  b.baslik = std::move(baslik);
  return b;
}

bool tutar_uyumlu(const Ondalik& a, const Ondalik& b, uint64_t n) {
  static const Ondalik taban = *Ondalik::oku("0.10"), adim = *Ondalik::oku("0.02");
  const uint64_t sayi = n < 1 ? 1 : n;
  // A count beyond any real period would overflow the product; it allows everything anyway.
  if (sayi > 1'000'000'000'000ULL) return true;
  const Ondalik tolerans = taban + adim * Ondalik::tam(static_cast<int64_t>(sayi));
  return (a - b).mutlak() <= tolerans;
}

Ondalik fatura_kdv_toplami(const nlohmann::json& gorunum) {
  Ondalik toplam = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  for (const FaturaVergisi& v : fatura_vergilerini_oku(gorunum)) {
    if (v.kod != "0015" || bos_mu(v.tutar)) continue;
    if (auto t = Ondalik::oku(v.tutar)) toplam += *t;
  }
  return toplam;
}

void NumarayaGoreSuzgec::Yineleyici::ilerle() {
  for (; konum_ != son_; ++konum_) {
    eslesen_ = tutarlar_->find(fatura_no_anahtari(konum_->fatura_no));
    if (eslesen_ != tutarlar_->end()) return;
  }
}

NumarayaGoreSuzgec::Yineleyici& NumarayaGoreSuzgec::Yineleyici::operator++() {
  ++konum_;
  ilerle();
  return *this;
}

NumarayaGoreSuzgec::Yineleyici NumarayaGoreSuzgec::begin() const {
  Yineleyici y;
  y.tutarlar_ = tutarlar_;
  y.konum_ = faturalar_.data();
  y.son_ = faturalar_.data() + faturalar_.size();
  // Nothing can match an empty map: no key is computed at all.
  if (tutarlar_->empty()) y.konum_ = y.son_;
  y.ilerle();
  return y;
}

NumarayaGoreSuzgec numaraya_gore_suz(std::span<const Fatura> faturalar, const NumaraTutarlari& tutarlar) {
  return NumarayaGoreSuzgec(faturalar, tutarlar);
}

DonemYollari iade_faturalari_donemle(std::span<const OkunanFatura> haric, std::string_view etiket) {
  DonemYollari donemler;
  for (const OkunanFatura& oge : haric) {
    const HaricFatura* h = std::get_if<HaricFatura>(&oge);
    if (h == nullptr) continue;
    const std::string& yol = h->ozet ? h->ozet->dosya_yolu : h->dosya_yolu;
    if (yol.empty() || h->uyari.find(etiket) == std::string::npos) continue;
    std::string anahtar = h->ozet ? h->ozet->tarih_iso.substr(0, 7) : std::string();
    donemler[std::move(anahtar)].push_back(yol);
  }
  return donemler;
}

std::string beyanname_durumu(const DonemSonucu& donem, std::string_view beyanname_kodu, bool beyanname_var) {
  auto var_mi = [&](std::string_view seviye) {
    for (const Bulgu& b : donem.bulgular)
      if (b.beyanname == beyanname_kodu && b.seviye == seviye) return true;
    return false;
  };
  if (beyanname_var) return var_mi("HATA") ? "HATALI" : var_mi("UYARI") ? "UYARI" : "UYGUN";
  if (!donem.veri_var) return "\u2014";
  if (beyanname_kodu == "KDV1") return "DOSYA YOK";
  // A missing KDV-2 is only wanted when withheld purchases made the check report it.
  return var_mi("HATA") ? "DOSYA YOK" : "GEREKMİYOR";
}

Ondalik ceza_toplami(const KontrolSonucu& sonuc, std::size_t sira) {
  Ondalik toplam = Ondalik::tam(0).yuvarla(2, Yuvarlama::YarimCift);
  for (const auto& [donem, d] : sonuc.donemler)
    if (d.ceza.size() > sira) toplam += d.ceza[sira].toplam;
  return toplam;
}

}  // namespace motor
