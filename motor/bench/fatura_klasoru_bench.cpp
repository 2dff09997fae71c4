// Reading a purchase folder of 20,000 invoices, against pugixml alone reading
// and parsing the same files: the intake should cost at most half again the
// bare parse, and memory must not grow with the folder (no tree is kept).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "cocukta_olc.hpp"
#include "fatura_klasoru.hpp"
#include "hazir_klasor.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kFaturaSayisi = 20000;

std::string satir(int i, int n) {
  const int net = 100 + (i * 37 + n * 11) % 900;
  char b[1024];
  std::snprintf(b, sizeof b,
                "  <cac:InvoiceLine>\n    <cbc:ID>%d</cbc:ID>\n    <cbc:Note>Satır açıklaması %d</cbc:Note>\n"
                "    <cbc:InvoicedQuantity unitCode=\"KGM\">%d.500</cbc:InvoicedQuantity>\n"
                "    <cbc:LineExtensionAmount currencyID=\"TRY\">%d.00</cbc:LineExtensionAmount>\n"
                "    <cac:TaxTotal>\n      <cbc:TaxAmount currencyID=\"TRY\">%d.%02d</cbc:TaxAmount>\n"
                "      <cac:TaxSubtotal>\n        <cbc:TaxableAmount currencyID=\"TRY\">%d.00</cbc:TaxableAmount>\n"
                "        <cbc:TaxAmount currencyID=\"TRY\">%d.%02d</cbc:TaxAmount>\n        <cbc:Percent>20</cbc:Percent>\n"
                "        <cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode>"
                "</cac:TaxScheme></cac:TaxCategory>\n      </cac:TaxSubtotal>\n    </cac:TaxTotal>\n"
                "    <cac:Item><cbc:Name>Ürün %d-%d</cbc:Name><cac:SellersItemIdentification><cbc:ID>K%d</cbc:ID>"
                "</cac:SellersItemIdentification></cac:Item>\n"
                "    <cac:Price><cbc:PriceAmount currencyID=\"TRY\">%d.00</cbc:PriceAmount></cac:Price>\n"
                "  </cac:InvoiceLine>\n",
                n + 1, n, n + 1, net, net / 5, 0, net, net / 5, 0, i, n, n, net);
  return b;
}

std::string taraf(const char* ad, const std::string& vkn, const std::string& unvan) {
  return std::string("  <cac:") + ad +
         ">\n    <cac:Party>\n"
         "      <cac:PartyIdentification><cbc:ID schemeID=\"VKN\">" + vkn +
         "</cbc:ID></cac:PartyIdentification>\n      <cac:PartyName><cbc:Name>" + unvan +
         "</cbc:Name></cac:PartyName>\n      <cac:PostalAddress><cbc:StreetName>Cumhuriyet Cad.</cbc:StreetName>"
         "<cbc:BuildingNumber>12</cbc:BuildingNumber><cbc:CitySubdivisionName>Çankaya</cbc:CitySubdivisionName>"
         "<cbc:CityName>Ankara</cbc:CityName><cac:Country><cbc:Name>Türkiye</cbc:Name></cac:Country>"
         "</cac:PostalAddress>\n      <cac:PartyTaxScheme><cac:TaxScheme><cbc:Name>Kavaklıdere</cbc:Name>"
         "</cac:TaxScheme></cac:PartyTaxScheme>\n    </cac:Party>\n  </cac:" + ad + ">\n";
}

std::string fatura(int i) {
  const int satir_sayisi = 2 + i % 3;
  int toplam = 0;
  std::string satirlar;
  for (int n = 0; n < satir_sayisi; ++n) {
    satirlar += satir(i, n);
    toplam += 100 + (i * 37 + n * 11) % 900;
  }
  const int kdv = toplam / 5;
  const bool tevkifatli = i % 5 == 0;
  char no[32], tarih[16];
  std::snprintf(no, sizeof no, "ABC2025%09d", i);
  std::snprintf(tarih, sizeof tarih, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
      "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
      "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
      "  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>\n"
      "  <cbc:ProfileID>TICARIFATURA</cbc:ProfileID>\n";
  s += std::string("  <cbc:ID>") + no + "</cbc:ID>\n  <cbc:CopyIndicator>false</cbc:CopyIndicator>\n";
  s += "  <cbc:UUID>" + std::to_string(100000 + i) + "-aaaa-4bbb-8ccc-000000000000</cbc:UUID>\n";
  s += std::string("  <cbc:IssueDate>") + tarih + "</cbc:IssueDate>\n  <cbc:IssueTime>10:20:30</cbc:IssueTime>\n";
  s += std::string("  <cbc:InvoiceTypeCode>") + (tevkifatli ? "TEVKIFAT" : "SATIS") + "</cbc:InvoiceTypeCode>\n";
  s += "  <cbc:Note>Yalnız #" + std::to_string(toplam) + "# TL</cbc:Note>\n"
       "  <cbc:DocumentCurrencyCode>TRY</cbc:DocumentCurrencyCode>\n";
  s += taraf("AccountingSupplierParty", std::to_string(1000000000 + i % 300), "Tedarikçi " + std::to_string(i % 300));
  s += taraf("AccountingCustomerParty", "2222222222", "Firmamız Ltd. Şti.");
  if (tevkifatli) {
    const int tev = kdv * 7 / 10;
    s += "  <cac:WithholdingTaxTotal><cbc:TaxAmount currencyID=\"TRY\">" + std::to_string(tev) +
         ".00</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxAmount currencyID=\"TRY\">" + std::to_string(tev) +
         ".00</cbc:TaxAmount><cbc:Percent>70</cbc:Percent><cac:TaxCategory><cac:TaxScheme>"
         "<cbc:TaxTypeCode>603</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>"
         "</cac:WithholdingTaxTotal>\n";
  }
  s += "  <cac:TaxTotal>\n    <cbc:TaxAmount currencyID=\"TRY\">" + std::to_string(kdv) +
       ".00</cbc:TaxAmount>\n    <cac:TaxSubtotal><cbc:TaxAmount currencyID=\"TRY\">" + std::to_string(kdv) +
       ".00</cbc:TaxAmount><cbc:Percent>20</cbc:Percent><cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name>"
       "<cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>\n"
       "  </cac:TaxTotal>\n";
  s += "  <cac:LegalMonetaryTotal>\n    <cbc:LineExtensionAmount currencyID=\"TRY\">" + std::to_string(toplam) +
       ".00</cbc:LineExtensionAmount>\n    <cbc:TaxExclusiveAmount currencyID=\"TRY\">" + std::to_string(toplam) +
       ".00</cbc:TaxExclusiveAmount>\n    <cbc:TaxInclusiveAmount currencyID=\"TRY\">" +
       std::to_string(toplam + kdv) + ".00</cbc:TaxInclusiveAmount>\n    <cbc:PayableAmount currencyID=\"TRY\">" +
       std::to_string(toplam + kdv) + ".00</cbc:PayableAmount>\n  </cac:LegalMonetaryTotal>\n";
  s += satirlar;
  s += "</Invoice>\n";
  return s;
}

// The folder is made once per run and removed at exit; with
// ORVANTA_BENCH_FATURA_KLASORU set it is made there once and kept, for profiling.
const fs::path& klasor() {
  static const fs::path yol = [] {
    const char* kalici = std::getenv("ORVANTA_BENCH_FATURA_KLASORU");
    if (kalici && fs::exists(fs::path(kalici) / "f00000.xml")) return fs::path(kalici);
    std::string sablon = (fs::temp_directory_path() / "orvanta-bench-XXXXXX").string();
    fs::path p = kalici ? fs::path(kalici) : fs::path(::mkdtemp(sablon.data()));
    fs::create_directories(p);
    size_t bayt = 0;
    for (int i = 0; i < kFaturaSayisi; ++i) {
      std::string x = fatura(i);
      bayt += x.size();
      char ad[32];
      std::snprintf(ad, sizeof ad, "f%05d.xml", i);
      std::ofstream(p / ad, std::ios::binary) << x;
    }
    std::fprintf(stderr, "%d fatura, ortalama %zu bayt: %s\n", kFaturaSayisi, bayt / kFaturaSayisi, p.c_str());
    static struct Sil {
      fs::path p;
      ~Sil() {
        if (p.empty()) return;
        std::error_code ec;
        fs::remove_all(p, ec);
      }
    } sil{kalici ? fs::path() : p};
    return p;
  }();
  return yol;
}

double tepe_bellek_mb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / 1024.0;
}

// pugixml alone listing, reading and parsing every file of the folder on one
// thread, with the options of the engine's reader: the floor of the intake.
bool yalin_ayristir() {
  size_t dugum = 0;
  std::vector<fs::path> yollar;
  for (const auto& e : fs::directory_iterator(klasor())) yollar.push_back(e.path());
  std::sort(yollar.begin(), yollar.end());
  for (const fs::path& p : yollar) {
    pugi::xml_document d;
    d.load_file(p.c_str(),
                pugi::parse_default | pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi |
                    pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single,
                pugi::encoding_utf8);
    dugum += d.document_element() ? 1 : 0;
  }
  benchmark::DoNotOptimize(dugum);
  return dugum == kFaturaSayisi;
}

bool klasoru_oku() {
  auto t = motor::fatura_klasoru_oku(klasor(), false, "2222222222", {"DEMİRBAŞ"}, std::nullopt);
  return t.ok() && t->faturalar.size() == kFaturaSayisi;
}

void BM_YalinAyristirma(benchmark::State& st) {
  klasor();
  for (auto _ : st) yalin_ayristir();
  st.SetItemsProcessed(st.iterations() * kFaturaSayisi);
  st.counters["tepe_bellek_mb"] = tepe_bellek_mb();
}

void BM_FaturaKlasoruOku(benchmark::State& st) {
  const fs::path& k = klasor();
  for (auto _ : st) {
    auto t = motor::fatura_klasoru_oku(k, false, "2222222222", {"DEMİRBAŞ"}, std::nullopt);
    if (!t.ok() || t->faturalar.size() != kFaturaSayisi) {
      st.SkipWithError("klasör okunamadı");
      return;
    }
    benchmark::DoNotOptimize(t->faturalar.data());
  }
  st.SetItemsProcessed(st.iterations() * kFaturaSayisi);
  st.counters["tepe_bellek_mb"] = tepe_bellek_mb();
}

// The intake with as many workers as the argument, against the bare parse on
// one thread measured in the same run, each in a child of its own. Target:
// sure_orani at most 1.3 with one worker.
void BM_FaturaKlasoruOku_YalinKarsisinda(benchmark::State& st) {
  klasor();
  const std::string isci = std::to_string(st.range(0));
  yalin_ayristir();  // warms the page cache for both
  tezgah::ayristirma_karsisinda_olc(
      st, yalin_ayristir,
      [&] {
        ::setenv("ORVANTA_ISCI", isci.c_str(), 1);
        return klasoru_oku();
      },
      "klasor", 0);
  st.counters.erase("xml_MB");
}

BENCHMARK(BM_YalinAyristirma)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FaturaKlasoruOku)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FaturaKlasoruOku_YalinKarsisinda)
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

namespace {
void BM_XmlDosyalari(benchmark::State& st) {
  const fs::path& k = klasor();
  for (auto _ : st) {
    auto v = motor::xml_dosyalari(k);
    benchmark::DoNotOptimize(v->data());
  }
}
BENCHMARK(BM_XmlDosyalari)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

namespace {

// Six 60 MB invoices (about 60,000 lines each, and a comment, so that each
// goes through the tree), read with four workers, against a folder holding
// one of them: the reading budget parses one huge invoice at a time and
// hands each parse's memory back before the next, so the peak of six stays
// near that of one plus the records the other five leave. Counters: the two
// peaks and tepe_orani (six ÷ one). Target: tepe_orani at most 1.5 (1.15 on
// the benchmark machine; without the budget it nears the number of workers,
// and without the memory handed back each worker's heap keeps one parse).
std::string buyuk_fatura(int n) {
  std::string s = fatura(n);
  const std::size_t son = s.rfind("</Invoice>");
  std::string govde = "<!-- büyük fatura -->\n";
  govde.reserve(60u << 20);
  while (govde.size() < (60u << 20)) govde += satir(n, static_cast<int>(govde.size() % 1000));
  s.insert(son, govde);
  return s;
}

const fs::path& buyuk_klasor(int adet) {
  static std::map<int, fs::path> klasorler;
  auto& yol = klasorler[adet];
  if (yol.empty())
    yol = tezgah::hazir_klasor("orvanta_bench_buyuk_faturalar_" + std::to_string(adet), [&](const fs::path& k) {
      for (int i = 0; i < adet; ++i) std::ofstream(k / ("fatura" + std::to_string(i) + ".xml")) << buyuk_fatura(i);
    });
  return yol;
}

void BM_BuyukFaturalar_TekinKarsisinda(benchmark::State& st) {
  auto oku = [](int adet) {
    return [adet] {
      ::setenv("ORVANTA_ISCI", "4", 1);
      auto t = motor::fatura_klasoru_oku(buyuk_klasor(adet), false, "2222222222", {}, std::nullopt);
      return t.ok() && t->faturalar.size() == static_cast<std::size_t>(adet);
    };
  };
  tezgah::tek_ve_alti_tepe_olc(st, oku, "klasör okunamadı");
}
BENCHMARK(BM_BuyukFaturalar_TekinKarsisinda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
