#include "yil_okumasi.hpp"

#include <functional>
#include <set>
#include <system_error>
#include <utility>

#include "beyanname.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/metin.hpp"

namespace motor {

namespace {

namespace fs = std::filesystem;

std::string iki_hane(unsigned n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// The PDFs the readers of a folder will ask for, by the path texts they use.
void pdf_yollari(const fs::path& klasor, std::set<std::string>& yollar) {
  std::error_code ec;
  if (klasor.empty() || !fs::is_directory(klasor, ec)) return;
  for (std::string& y : pdf_dosyalari(klasor)) yollar.insert(std::move(y));
}

void vergileri_al(FaturaKlasoruOkumasi& okuma, FaturaVergiHaritasi& harita) {
  for (std::size_t i = 0; i < okuma.vergiler.size(); ++i) {
    std::string yol = yol_birlestir(okuma.klasor.native(), okuma.dosyalar[i]);
    // An invoice carries its path repaired into UTF-8; a view asked under
    // that text opens another file or none, so only a valid path is served.
    if (utf8_gecerli_mi(yol)) harita.insert_or_assign(std::move(yol), std::move(okuma.vergiler[i]));
  }
  okuma.vergiler = {};
}

}  // namespace

YilOkumasi yil_oku(const YilKaynaklari& k) {
  YilOkumasi y;
  y.kaynaklar = k;

  // The journals and the PDFs are side jobs of the invoice scan, taken first:
  // a journal is a long read, and one worker each keeps the others parsing.
  std::vector<std::function<void()>> yan_isler;
  for (unsigned ay = 1; ay <= 12; ++ay)
    yan_isler.push_back([&y, &k, ay] {
      DefterAyi& d = y.defterler[ay - 1];
      try {
        d.okuma.emplace(defter_191_oku(k.edefter_dir.string(), k.yil, iki_hane(ay), k.firma_vkn));
      } catch (...) {
        d.istisna = std::current_exception();
      }
    });
  std::set<std::string> pdf_kumesi;
  pdf_yollari(k.pdf_dir, pdf_kumesi);
  if (k.kontrol_icin) pdf_yollari(k.kdv1_dir, pdf_kumesi);
  const std::vector<std::string> pdfler(pdf_kumesi.begin(), pdf_kumesi.end());
  std::vector<std::optional<Sonuc<std::vector<std::string>>>> sayfalar(pdfler.size());
  std::vector<std::exception_ptr> pdf_istisnalari(pdfler.size());
  for (std::size_t i = 0; i < pdfler.size(); ++i)
    yan_isler.push_back([&, i] {
      try {
        sayfalar[i].emplace(pdf_sayfalari(pdfler[i]));
      } catch (...) {
        pdf_istisnalari[i] = std::current_exception();
      }
    });

  const FaturaKlasoru klasorler[] = {{k.satis_dir, true}, {k.alis_dir, false}};
  std::vector<FaturaKlasoruOkumasi> okumalar =
      fatura_klasorlerini_tara(klasorler, k.firma_vkn, k.red_kelimeleri, yan_isler, k.kontrol_icin);
  y.satislar = std::move(okumalar[0]);
  y.alislar = std::move(okumalar[1]);
  for (std::size_t i = 0; i < pdfler.size(); ++i) {
    if (pdf_istisnalari[i]) y.pdfler.koy(pdfler[i], pdf_istisnalari[i]);
    else y.pdfler.koy(pdfler[i], std::move(*sayfalar[i]));
  }
  if (k.kontrol_icin) {
    vergileri_al(y.satislar, y.vergiler);
    vergileri_al(y.alislar, y.vergiler);
  }
  return y;
}

}  // namespace motor
