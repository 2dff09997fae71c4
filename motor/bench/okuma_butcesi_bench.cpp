// Every command that reads an invoice folder, on a purchase folder holding
// one and then six 60 MB invoices of the same month (about 60,000 lines each,
// and a comment, so each goes through the tree), read with four workers:
// the list, the reconciliation view, the year's intake of the plan, the table
// and the declaration check, the refund run of the counter-examination, the
// declaration check itself and the intake preview. The reading budget parses
// one huge invoice at a time and hands its memory back before the next, so
// no command's peak grows with the number of large invoices. Each side runs
// in a child of its own. Counters per command: tek_tepe_MB, alti_tepe_MB and
// tepe_orani (six ÷ one; target 1.5 at most).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "beyanname_kontrol.hpp"
#include "cocukta_olc.hpp"
#include "donem_mutabakati.hpp"
#include "fatura_klasoru.hpp"
#include "fatura_okuyucu.hpp"
#include "fatura_uret.hpp"
#include "hazir_klasor.hpp"
#include "iade_pipeline.hpp"
#include "ubl.hpp"
#include "yil_okumasi.hpp"

namespace {

namespace fs = std::filesystem;

std::string satir(int n) {
  char b[1024];
  const int net = 100 + (n * 37) % 900;
  std::snprintf(b, sizeof b,
                "  <cac:InvoiceLine>\n    <cbc:ID>%d</cbc:ID>\n    <cbc:Note>Satır açıklaması %d</cbc:Note>\n"
                "    <cbc:InvoicedQuantity unitCode=\"KGM\">%d.500</cbc:InvoicedQuantity>\n"
                "    <cbc:LineExtensionAmount currencyID=\"TRY\">%d.00</cbc:LineExtensionAmount>\n"
                "    <cac:TaxTotal>\n      <cbc:TaxAmount currencyID=\"TRY\">%d.00</cbc:TaxAmount>\n"
                "      <cac:TaxSubtotal>\n        <cbc:TaxableAmount currencyID=\"TRY\">%d.00</cbc:TaxableAmount>\n"
                "        <cbc:TaxAmount currencyID=\"TRY\">%d.00</cbc:TaxAmount>\n        <cbc:Percent>20</cbc:Percent>\n"
                "        <cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode>"
                "</cac:TaxScheme></cac:TaxCategory>\n      </cac:TaxSubtotal>\n    </cac:TaxTotal>\n"
                "    <cac:Item><cbc:Name>Ürün %d</cbc:Name></cac:Item>\n"
                "    <cac:Price><cbc:PriceAmount currencyID=\"TRY\">%d.00</cbc:PriceAmount></cac:Price>\n"
                "  </cac:InvoiceLine>\n",
                n + 1, n, n + 1, net, net / 5, net, net / 5, n, net);
  return b;
}

std::string buyuk_fatura(int no) {
  std::string s = tezgah::fatura_xml(no, false, "2025-03-10", true);
  std::string govde = "<!-- büyük fatura -->\n";
  govde.reserve(61u << 20);
  for (int n = 0; govde.size() < (60u << 20); ++n) govde += satir(n);
  s.insert(s.rfind("</Invoice>"), govde);
  return s;
}

// A company of `adet` huge purchases in March 2025, with empty folders for
// the rest.
const fs::path& firma(int adet) {
  static std::map<int, fs::path> firmalar;
  fs::path& yol = firmalar[adet];
  if (yol.empty())
    yol = tezgah::hazir_klasor("orvanta_bench_okuma_butcesi_" + std::to_string(adet), [&](const fs::path& k) {
      for (const char* a : {"alis", "satis", "edefter", "pdf", "kdv1"}) fs::create_directories(k / a);
      for (int i = 0; i < adet; ++i) std::ofstream(k / "alis" / ("fatura" + std::to_string(i) + ".xml")) << buyuk_fatura(i + 1);
    });
  return yol;
}

using Komut = std::function<bool(const fs::path&, int)>;

bool liste(const fs::path& k, int adet) {
  auto t = motor::fatura_klasoru_oku(k / "alis", false, tezgah::kFirmaVkn, {}, motor::FaturaDonemi{"2025", "03"});
  return t.ok() && t->faturalar.size() == static_cast<std::size_t>(adet);
}

bool mutabakat(const fs::path& k, int) {
  auto m = motor::donem_mutabakati((k / "alis").string(), (k / "edefter").string(), "2025", "03", tezgah::kFirmaVkn,
                                   {}, nullptr);
  (void)m;  // no journal: the invoices were read all the same
  return true;
}

bool yil(const fs::path& k, int adet) {
  motor::YilKaynaklari y;
  y.yil = "2025";
  y.firma_vkn = tezgah::kFirmaVkn;
  y.satis_dir = k / "satis";
  y.alis_dir = k / "alis";
  y.edefter_dir = k / "edefter";
  y.pdf_dir = k / "pdf";
  y.kdv1_dir = k / "kdv1";
  y.kontrol_icin = true;
  const motor::YilOkumasi o = motor::yil_oku(y);
  return o.alislar.kayitlar.size() == static_cast<std::size_t>(adet);
}

bool iade(const fs::path& k, int) {
  motor::IadeGirdisi g;
  g.yil = "2025";
  g.ay = "03";
  g.vkn = tezgah::kFirmaVkn;
  g.iade_turu = "NAKDEN";
  g.tevkifat_metni = "TÜMÜ - Tüm Tevkifat Kodları (Ayrım Yapma)";
  g.alis_dir = k / "alis";
  g.satis_dir = k / "satis";
  g.edefter_dir = k / "edefter";
  g.pdf_dir = k / "pdf";
  g.kdv1_dir = k / "kdv1";
  const fs::path cikti = fs::temp_directory_path() / ("orvanta_bench_butce_" + std::to_string(::getpid()));
  g.cikti_klasoru = cikti;
  auto s = motor::iade_hesapla(g, nullptr, nullptr, [](const std::string&) {});
  std::error_code ec;
  fs::remove_all(cikti, ec);
  return true;
}

bool kontrol(const fs::path& k, int) {
  motor::KontrolGirdisi g;
  g.vkn = tezgah::kFirmaVkn;
  g.alis_dir = k / "alis";
  g.satis_dir = k / "satis";
  g.edefter_dir = k / "edefter";
  g.pdf_dir = k / "pdf";
  g.kdv1_dir = k / "kdv1";
  g.yil = 2025;
  (void)motor::beyanname_kontrol_et(g, [](const std::string&) {});
  return true;
}

// The intake preview looks at each file as the refund run would (its
// parties) and then at its view.
bool onizleme(const fs::path& k, int adet) {
  int fatura = 0;
  for (const auto& e : fs::directory_iterator(k / "alis")) {
    auto kimlik = motor::fatura_kimligi_oku(e.path());
    const auto g = motor::fatura_oku(e.path());
    fatura += kimlik.ok() && kimlik->fatura && !g.contains("hata");
  }
  return fatura == adet;
}

void olc(benchmark::State& st, const Komut& komut) {
  auto calistir = [&](int adet) {
    return [&komut, adet] {
      ::setenv("ORVANTA_ISCI", "4", 1);
      return komut(firma(adet), adet);
    };
  };
  firma(1);
  firma(6);
  tezgah::tek_ve_alti_tepe_olc(st, calistir, "komut okuyamadı");
}

BENCHMARK_CAPTURE(olc, fatura_listesi, liste)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(olc, mutabakat_getir, mutabakat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(olc, yil_okumasi_plan_tablo, yil)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(olc, iade_ve_karsit_inceleme, iade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(olc, beyanname_kontrolu, kontrol)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(olc, belge_onizleme, onizleme)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
