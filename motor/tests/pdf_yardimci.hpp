#pragma once
// Small PDFs written at test time: objects numbered from 1 with a correct
// cross-reference table, so qpdf reads them without repairing.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pdf_yardimci {

inline std::string gecici_yol(const std::string& ad) {
  static std::atomic<int> sayac{0};
  auto dizin = std::filesystem::temp_directory_path() / ("orvanta_pdf_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dizin);
  return (dizin / (std::to_string(sayac++) + "_" + ad)).string();
}

// An object is written as given; a stream is "<<dict>>" plus its data.
struct Nesne {
  std::string govde;
  std::string akis;
  bool akis_mi = false;
};
inline Nesne duz(std::string g) { return Nesne{std::move(g), {}, false}; }
inline Nesne akis(std::string sozluk_ici, std::string veri) {
  return Nesne{std::move(sozluk_ici), std::move(veri), true};
}

// The bytes of the file; the fuzz targets and benchmarks write them where they need.
inline std::string pdf_metni(const std::vector<Nesne>& nesneler) {
  std::string s = "%PDF-1.4\n";
  std::vector<size_t> yerler;
  for (size_t i = 0; i < nesneler.size(); ++i) {
    yerler.push_back(s.size());
    s += std::to_string(i + 1) + " 0 obj\n";
    const Nesne& n = nesneler[i];
    if (n.akis_mi) {
      s += "<< " + n.govde + " /Length " + std::to_string(n.akis.size()) + " >>\nstream\n" + n.akis +
           "\nendstream\n";
    } else {
      s += n.govde + "\n";
    }
    s += "endobj\n";
  }
  size_t xref = s.size();
  s += "xref\n0 " + std::to_string(nesneler.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t y : yerler) {
    char satir[32];
    std::snprintf(satir, sizeof satir, "%010zu 00000 n \n", y);
    s += satir;
  }
  s += "trailer\n<< /Size " + std::to_string(nesneler.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  return s;
}

inline std::string pdf_yaz(const std::vector<Nesne>& nesneler, const std::string& ad = "t.pdf") {
  std::string yol = gecici_yol(ad);
  std::ofstream(yol, std::ios::binary) << pdf_metni(nesneler);
  return yol;
}

// One page: catalog 1, pages 2, page 3, content 4, then the caller's objects
// from 5 on. `kaynaklar` is the page's /Resources value.
inline std::string sayfa_pdf(const std::string& icerik, const std::string& kaynaklar,
                             const std::vector<Nesne>& ek = {}) {
  std::vector<Nesne> n = {duz("<< /Type /Catalog /Pages 2 0 R >>"), duz("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                          duz("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources " +
                              kaynaklar + " >>"),
                          akis("", icerik)};
  n.insert(n.end(), ek.begin(), ek.end());
  return pdf_yaz(n);
}

// A document whose object 1 is the given font dictionary (for font tests).
inline std::string yazi_tipi_pdf(const std::string& yazi_tipi, const std::vector<Nesne>& ek = {}) {
  std::vector<Nesne> n = {duz(yazi_tipi)};
  n.insert(n.end(), ek.begin(), ek.end());
  return pdf_yaz(n);
}

}  // namespace pdf_yardimci
