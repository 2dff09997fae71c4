// The yearly summary of the documents screen over a generated year: 20,000
// invoices of about 5 KB in the purchase and sales folders, twelve journals
// and 24 declaration PDFs. The invoice part should cost at most twice reading
// the same bytes from a warm page cache (open, read whole, close).
//
// The preview of 20 new invoices into that company, which looks for each
// among the company's files by size and bytes and among the filed invoices
// by identity: the first pass reads the 10,000 filed purchases once; a
// repeated preview looks at the files' metadata and reads none of them, and
// should cost no more than one bare reading of the company's invoices.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "belgeler.hpp"

#ifndef ORVANTA_KOK
#define ORVANTA_KOK "."
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kFaturaSayisi = 20000;

std::string fatura(int i) {
  char bas[512];
  std::snprintf(bas, sizeof bas,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
                "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
                "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
                "  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n  <cbc:ID>ABC2024%09d</cbc:ID>\n"
                "  <cbc:IssueDate>2024-%02d-%02d</cbc:IssueDate>\n",
                i, 1 + i % 12, 1 + i % 28);
  std::string s = bas;
  // Parties and lines as the portal writes them, Turkish letters included.
  while (s.size() < 5000)
    s += "  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:Note>Yedek parça ve işçilik — Çankaya şubesi</cbc:Note>"
         "<cbc:LineExtensionAmount currencyID=\"TRY\">1250.00</cbc:LineExtensionAmount></cac:InvoiceLine>\n";
  return s + "</Invoice>\n";
}

struct Yil {
  fs::path kok;
  orvanta::Firma faturalar;  // only the two invoice folders
  orvanta::Firma tumu;
  std::vector<fs::path> fatura_yollari;
  fs::path gelen;  // 20 new purchases, and one copy of a filed one
  ~Yil() {
    std::error_code ec;
    if (!kok.empty()) fs::remove_all(kok, ec);
  }
};

const Yil& yil() {
  static const Yil y = [] {
    Yil y;
    std::string sablon = (fs::temp_directory_path() / "orvanta-belge-bench-XXXXXX").string();
    y.kok = ::mkdtemp(sablon.data());
    for (const char* k : {"1_Alis", "2_Satis", "3_eDefter", "4_KDV2", "5_KDV1"}) fs::create_directories(y.kok / k);
    for (int i = 0; i < kFaturaSayisi; ++i) {
      char ad[32];
      std::snprintf(ad, sizeof ad, "f%05d.xml", i);
      fs::path p = y.kok / (i % 2 ? "2_Satis" : "1_Alis") / ad;
      std::ofstream(p, std::ios::binary) << fatura(i);
      y.fatura_yollari.push_back(p);
    }
    const fs::path beyan = fs::path(ORVANTA_KOK) / "app/tests/veri/belgeler";
    for (int ay = 1; ay <= 12; ++ay) {
      char ad[64];
      std::snprintf(ad, sizeof ad, "%02d/4810273659-2024%02d-Y-000001.xml", ay, ay);
      fs::create_directories((y.kok / "3_eDefter" / ad).parent_path());
      std::ofstream(y.kok / "3_eDefter" / ad) << "<xbrli:xbrl/>";
      std::snprintf(ad, sizeof ad, "kdv2_%02d.pdf", ay);
      fs::copy_file(beyan / "kdv2_2024_03.pdf", y.kok / "4_KDV2" / ad);
      std::snprintf(ad, sizeof ad, "kdv1_%02d.pdf", ay);
      fs::copy_file(beyan / "kdv1_2024_03.pdf", y.kok / "5_KDV1" / ad);
    }
    y.gelen = y.kok / "gelen";
    fs::create_directories(y.gelen);
    for (int i = 0; i < 20; ++i)
      std::ofstream(y.gelen / ("yeni" + std::to_string(i) + ".xml"), std::ios::binary) << fatura(kFaturaSayisi + 2 * i);
    fs::copy_file(y.fatura_yollari[0], y.gelen / "kopya.xml");
    y.faturalar.alis_dir = (y.kok / "1_Alis").string();
    y.faturalar.satis_dir = (y.kok / "2_Satis").string();
    y.tumu = y.faturalar;
    y.tumu.edefter_dir = (y.kok / "3_eDefter").string();
    y.tumu.pdf_dir = (y.kok / "4_KDV2").string();
    y.tumu.kdv1_dir = (y.kok / "5_KDV1").string();
    return y;
  }();
  return y;
}

void BM_CiplakOkuma(benchmark::State& st) {
  const Yil& y = yil();
  std::vector<char> tampon(1 << 16);
  for (auto _ : st) {
    std::size_t bayt = 0;
    for (const auto& p : y.fatura_yollari) {
      int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
      for (ssize_t n; (n = ::read(fd, tampon.data(), tampon.size())) > 0;) bayt += static_cast<std::size_t>(n);
      ::close(fd);
    }
    benchmark::DoNotOptimize(bayt);
  }
  st.SetItemsProcessed(st.iterations() * kFaturaSayisi);
}

void BM_BelgeOzetiFaturalar(benchmark::State& st) {
  const Yil& y = yil();
  for (auto _ : st) {
    auto o = orvanta::belge_ozeti_hesapla(y.faturalar, 2024);
    if (o["klasorler"][0]["adet"] != kFaturaSayisi / 2) st.SkipWithError("faturalar eksik sayıldı");
    benchmark::DoNotOptimize(o);
  }
  st.SetItemsProcessed(st.iterations() * kFaturaSayisi);
}

void BM_BelgeOzetiTumu(benchmark::State& st) {
  const Yil& y = yil();
  for (auto _ : st) {
    auto o = orvanta::belge_ozeti_hesapla(y.tumu, 2024);
    if (o["aylar"][2]["kdv1"] != 12) st.SkipWithError("beyannameler eksik sayıldı");
    benchmark::DoNotOptimize(o);
  }
}

void BM_OnizlemeTekrar(benchmark::State& st) {
  const Yil& y = yil();
  auto onizle = [&] {
    auto o = orvanta::belge_onizleme(y.tumu, {y.gelen.string()});
    int var = 0;
    for (const auto& x : o["ogeler"]) var += x["var"].get<bool>() || !x["ayni"].get<std::string>().empty();
    return var;
  };
  // The first preview of the process reads the filed invoices; measured are the ones after it.
  if (onizle() != 1) st.SkipWithError("kopya bulunamadı ya da yeni belge var sayıldı");
  for (auto _ : st) benchmark::DoNotOptimize(onizle());
}

// The reading one first, so that every measured pass finds the page cache warm.
BENCHMARK(BM_CiplakOkuma)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BelgeOzetiFaturalar)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BelgeOzetiTumu)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OnizlemeTekrar)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
