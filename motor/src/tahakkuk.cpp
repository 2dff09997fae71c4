#include "tahakkuk.hpp"

#include <filesystem>
#include <system_error>

#include "beyanname.hpp"
#include "pdf_metin.hpp"
#include "platform/duzenli.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAyAdlari =
    "ocak|subat|mart|nisan|mayis|haziran|temmuz|agustos|eylul|ekim|kasim|aralik|şubat|mayıs|ağustos|eylül|kasım|aralık";

std::optional<std::string> ilk_yakalama(std::string_view desen, std::string_view metin) {
  auto e = Duzenli::yerlesik(desen).ara(metin);
  if (!e) return std::nullopt;
  auto g = e->grup(1);
  if (!g) return std::nullopt;
  return std::string(*g);
}

std::string iki_hane(unsigned n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Slip amounts are Turkish money text; "12.500" is twelve thousand five
// hundred, not twelve and a half.
Sonuc<Ondalik> fis_tutari(std::string_view metin) {
  auto t = tl_tutar_oku(metin);
  if (!t) return t.hata_al();
  if (!*t) return *Ondalik::parcalardan(0, 2, false);
  return (*t)->yuvarla(2, Yuvarlama::YarimSifirdanUzak);
}

// Labels are matched caseless with the dotted and dotless i as one letter:
// "TAHAKKUK FİŞ NO" and "TAHAKKUK TARIHI" are printed too.
std::pair<std::optional<std::string>, std::optional<std::string>> fis_no_ve_tutar(std::string_view metin) {
  auto fis_no = ilk_yakalama(R"((?i)Tahakkuk\s*F[iIıİ][şs]\s*No\s*[:\-\.]?\s*(\d+))", metin);
  if (!fis_no) return {};
  auto tutar = ilk_yakalama(R"((?i)[ÖO]denecek\s*Net\s*Tutar\s*[:\-\.]?\s*([\d\.,]+))", metin);
  if (!tutar) tutar = ilk_yakalama(R"((?i)[ÖO]denecek\s*KDV\s*[:\-\.]?\s*([\d\.,]+))", metin);
  if (!tutar) tutar = ilk_yakalama(R"((?i)Toplam\s*[:\-\.]?\s*([\d\.,]+))", metin);
  return {std::move(fis_no), std::move(tutar)};
}

std::string pdf_hatasi(const std::string& dosya_adi, std::string_view neden) {
  return "[PDF HATASI] " + dosya_adi + ": " + std::string(neden);
}

}  // namespace

void odenecegi_olmayanlari_birak(TahakkukOkumasi& okuma) {
  std::erase_if(okuma.fisler, [](const TahakkukFisi& f) { return f.tutar.sifir_mi(); });
  std::vector<std::string> kalan;
  std::size_t j = 0;
  for (std::size_t i = 0; i < okuma.uyarilar.size(); ++i) {
    if (j < okuma.sifir_fis_uyarilari.size() && okuma.sifir_fis_uyarilari[j] == i) {
      ++j;
      continue;
    }
    kalan.push_back(std::move(okuma.uyarilar[i]));
  }
  okuma.uyarilar = std::move(kalan);
  okuma.sifir_fis_uyarilari.clear();
}

bool tahakkuk_fisi_mi(std::string_view metin) {
  auto [fis_no, tutar] = fis_no_ve_tutar(metin);
  return fis_no && tutar;
}

unsigned ay_numarasi(std::string_view ad) {
  static constexpr std::string_view kAylar[] = {"ocak",   "subat",   "mart",  "nisan", "mayis", "haziran",
                                                "temmuz", "agustos", "eylul", "ekim",  "kasim", "aralik"};
  // The dotted and dotless i become one letter first (a decomposed İ keeps
  // its U+0307, dropped below); then the Turkish letters fold to plain ones.
  const std::string k = kucuk_harf(i_katla(ad));
  std::string s;
  s.reserve(k.size());
  char32_t onceki = 0;
  for (char32_t c : Karakterler(k)) {
    switch (c) {
      case U'â':
        c = U'a';
        break;
      case U'ç':
        c = U'c';
        break;
      case U'î':
        c = U'i';
        break;
      case U'ö':
        c = U'o';
        break;
      case U'ü':
        c = U'u';
        break;
      case U'ğ':
        c = U'g';
        break;
      case U'ş':
        c = U's';
        break;
      default:
        break;
    }
    if (c == 0x0307 && onceki == U'i') continue;
    utf8_ekle(s, c);
    onceki = c;
  }
  for (unsigned i = 0; i < 12; ++i)
    if (s == kAylar[i]) return i + 1;
  return 0;
}

std::string metinden_donem(std::string_view metin) {
  if (auto e = Duzenli::yerlesik(R"((20\d{2})\s*[/.\-_ ]\s*(0[1-9]|1[0-2])(?!\d))").ara(metin))
    return std::string(e->grup_ya_da_bos(1)) + "-" + std::string(e->grup_ya_da_bos(2));
  if (auto e = Duzenli::yerlesik(R"((?<!\d)(0[1-9]|1[0-2])\s*[/.\-_ ]\s*(20\d{2}))").ara(metin))
    return std::string(e->grup_ya_da_bos(2)) + "-" + std::string(e->grup_ya_da_bos(1));
  // Caseless, with the dotted and dotless i as one letter: "NİSAN 2025" and
  // "NISAN 2025" are both April.
  const std::string aylar = i_katlamali_desen(kAyAdlari);
  const std::string ay_yil = "(?i)(" + aylar + R"()\s*[/.\-_ ]?\s*(20\d{2}))";
  if (auto e = Duzenli::yerlesik(ay_yil).ara(metin))
    if (unsigned ay = ay_numarasi(e->grup_ya_da_bos(1))) return std::string(e->grup_ya_da_bos(2)) + "-" + iki_hane(ay);
  const std::string yil_ay = R"((?i)(20\d{2})\s*[/.\-_ ]?\s*()" + aylar + ")";
  if (auto e = Duzenli::yerlesik(yil_ay).ara(metin))
    if (unsigned ay = ay_numarasi(e->grup_ya_da_bos(2))) return std::string(e->grup_ya_da_bos(1)) + "-" + iki_hane(ay);
  if (auto e = Duzenli::yerlesik(R"((20\d{2})(0[1-9]|1[0-2])(?!\d))").ara(metin))
    return std::string(e->grup_ya_da_bos(1)) + "-" + std::string(e->grup_ya_da_bos(2));
  return {};
}

std::string tahakkuk_donemi(std::string_view metin, std::string_view dosya_adi) {
  // The period stands after the label's colon, or, on a slip laid out as a
  // table, after the label itself on the same line; only a line that holds
  // none sends the reader to the next line. Taking the next line first
  // would give a March slip the April of its "Tahakkuk Tarihi 26.04.2025".
  if (auto e = Duzenli::yerlesik(R"((?i)D[öo]nem(?:[^\n:]*:|\w*)\h*([^\n]{0,40})[^\n]*(?:\n\s*([^\n]{0,40}))?)")
                   .ara(metin)) {
    for (std::size_t g : {1, 2}) {
      std::string d = metinden_donem(e->grup_ya_da_bos(g));
      if (!d.empty()) return d;
    }
  }
  std::size_t nokta = dosya_adi.rfind('.');
  std::string_view govde = (nokta == std::string_view::npos || nokta == 0) ? dosya_adi : dosya_adi.substr(0, nokta);
  if (govde.empty()) return {};
  return metinden_donem(govde);
}

TahakkukOkumasi tahakkuk_fislerini_oku(const std::string& klasor, std::string_view vkn, std::string_view unvan,
                                       const std::optional<std::pair<std::string, std::string>>& beklenen_donem,
                                       PdfSayfaDeposu* depo) {
  TahakkukOkumasi sonuc;
  std::optional<std::string> beklenen;
  if (beklenen_donem) {
    std::string ay = beklenen_donem->second;
    if (karakter_sayisi(ay) < 2) ay.insert(0, 2 - karakter_sayisi(ay), '0');
    beklenen = beklenen_donem->first + "-" + ay;
  }

  std::error_code ec;
  if (!fs::is_directory(klasor, ec)) return sonuc;
  std::vector<std::string> yollar = pdf_dosyalari(klasor);
  yollari_sirala(yollar);

  const std::string firma = karsilastirilacak_vkn(vkn);
  const std::string fis_vkn = vkn.empty() ? std::string("1111111111") : std::string(vkn);
  const std::string fis_unvan = metni_sadelestir(unvan.empty() ? std::string_view("KENDİ ŞİRKETİMİZ") : unvan, 100);

  for (const std::string& yol : yollar) {
    const std::string dosya_adi = utf8_onar(fs::path(yol).filename().native());
    auto metin = pdf_metni(yol, depo);
    if (!metin) {
      sonuc.uyarilar.push_back(pdf_hatasi(dosya_adi, "PDF okuma hatası: " + metin.hata()));
      continue;
    }

    auto [fis_no, tutar_metni] = fis_no_ve_tutar(*metin);
    auto tarih = ilk_yakalama(R"((?i)Tahakkuk\s*Tar[iIıİ]h[iIıİ]\s*[:\-\.]?\s*(\d{2}\.\d{2}\.\d{4}))", *metin);
    if (!fis_no || !tutar_metni) {
      // The KDV-2 declarations share the slips' folder: they are no slips,
      // and no fault either.
      if (!beyanname_turu(*metin))
        sonuc.uyarilar.push_back(pdf_hatasi(dosya_adi, "Tahakkuk Fiş No veya Tutar bulunamadı."));
      continue;
    }

    auto tutar = fis_tutari(kirp(*tutar_metni));
    if (!tutar) {
      sonuc.uyarilar.push_back(pdf_hatasi(dosya_adi, "PDF okuma hatası: " + tutar.hata()));
      continue;
    }
    // A zero payable amount is a normal month (a KDV-1 with VAT carried
    // forward), no fault: the slip is read with 0.00. The pattern takes no sign.
    auto okuma_uyarisi = [&](std::string u) {
      if (tutar->sifir_mi()) sonuc.sifir_fis_uyarilari.push_back(sonuc.uyarilar.size());
      sonuc.uyarilar.push_back(std::move(u));
    };

    TahakkukFisi fis;
    fis.dosya_adi = dosya_adi;
    fis.dosya_yolu = utf8_onar(yol);
    fis.fis_no = std::string(kirp(*fis_no));
    // No date is invented: the reading day would go into the refund list
    // as the accrual's date.
    if (tarih) fis.tarih = std::string(kirp(*tarih));
    fis.vkn = fis_vkn;
    fis.unvan = fis_unvan;
    fis.donem = tahakkuk_donemi(*metin, dosya_adi);
    fis.tutar = *tutar;

    if (beklenen) {
      if (fis.donem.empty()) {
        okuma_uyarisi("[PDF DÖNEM BELİRSİZ] " + dosya_adi + ": vergilendirme dönemi okunamadı, " + *beklenen +
                      " döneminde dikkate alınmadı (dosya adına 2025_01 gibi dönem ekleyin).");
        continue;
      }
      if (fis.donem != *beklenen) continue;
    }
    // Another company's slip in the folder would add its amount to ours.
    if (const std::string basili = mukellef_vkn_oku(*metin);
        !firma.empty() && !basili.empty() && vkn_rakamlari(basili) != firma) {
      sonuc.uyarilar.push_back(dosya_adi + ": beyanname başka bir vergi kimlik numarasına (" + basili +
                               ") ait; dönem eşleştirmesine alınmadı.");
      continue;
    }
    if (fis.tarih.empty()) okuma_uyarisi(pdf_hatasi(dosya_adi, "Tahakkuk Tarihi bulunamadı; tarih boş bırakıldı."));
    sonuc.fisler.push_back(std::move(fis));
  }
  return sonuc;
}

}  // namespace motor
