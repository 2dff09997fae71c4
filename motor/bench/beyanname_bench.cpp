// Declaration reading on long texts: a KDV-1 with a withholding annex of
// many invoices (the annex is searched in one flat line, with lazy scans),
// and the recognition of a KDV-2 with many withholding and party rows.
#include <benchmark/benchmark.h>

#include <string>

#include "beyanname.hpp"

namespace {

// Builds the text of a KDV-1 declaration with fatura_adedi invoices in its annex. The part before
// the annex has the same size for every count, so only the annex grows with the argument.
std::string kdv1_metni(int fatura_adedi) {
  std::string m =
      "KATMA DEĞER VERGİSİ BEYANNAMESİ\nGerçek Usulde Vergilendirilen Mükellefler İçin\nYıl Ay 2025 Mart\n"
      "Vergi Dairesi KOCAELİ\nOnay Zamanı : 21.04.2025 - 14:05:33\nTEVKİFAT UYGULANMAYAN İŞLEMLER\n"
      "20 200,001.000,00\n10 50,00500,00\nKISMİ TEVKİFAT UYGULANAN İŞLEMLER\n";
  for (int i = 0; i < 20; ++i)
    m += "10.000,00 5/10 1.000,0020 Yapım işleri ile bu işlerle birlikte ifa edilen\n"
         "mühendislik-mimarlık ve etüt-proje hizmetleri [KDVGUT-(I/C-2.1.3.2.1)]\n";
  m += "Matrah Toplamı 17.734,00\nToplam Katma Değer Vergisi 1.362,34 1.362,34 0,00\n"
       "Önceki Dönemden Devreden İndirilecek KDV 300,00\nYurtiçi Alımlara İlişkin KDV 450,00\n"
       "Alınan Mal ve Hizmete Ait Bedel\n20 2.000,00 400,00\nToplam 2.000,00 400,00\n"
       "Tecil Edilecek Katma Değer Vergisi 1.000,00\nBu Dönemde Ödenmesi Gereken 0,00\n"
       "KISMİ TEVKİFAT UYGULANAN İŞLEMLERE AİT BİLDİRİM\n";
  // Each invoice is one line with its own numbers: i = 7 gives 1000000007, "ALICI 7" and
  // 100000007.
  for (int i = 0; i < fatura_adedi; ++i)
    m += std::to_string(1000000000 + i) + " ALICI " + std::to_string(i) +
         " TİCARET LİMİTED ŞİRKETİ 15/03/2025 E-Fatura GIB2025 " + std::to_string(100000000 + i) +
         " 601 10.000,00 20 2.000,00 5/10 1.000,00\n";
  return m;
}

// The text is built before the timed loop, so only the parsing is measured.
void BM_Kdv1Ayristir(benchmark::State& state) {
  const std::string metin = kdv1_metni(static_cast<int>(state.range(0)));
  std::size_t satir = 0;
  for (auto _ : state) {
    motor::Beyanname b = motor::kdv1_ayristir("kdv1.pdf", metin, 1);
    satir = b.ek_fatura_satirlari.size();
    benchmark::DoNotOptimize(satir);
  }
  // size() is in UTF-8 bytes, so the reported rate is bytes of text per second, not characters.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * metin.size()));
  // Shows how many annex rows the parser found, so a change that gets faster by missing rows can
  // be noticed.
  state.counters["ek_satir"] = static_cast<double>(satir);
}
// The second run has twenty times the annex rows of the first. A time that grows by much more than
// twenty points to a scan that is not linear in the length of the text.
BENCHMARK(BM_Kdv1Ayristir)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// Parses a KDV-2 text with 200 withholding entries of two lines each and 2,000 party rows of one
// line, all built outside the timed loop.
void BM_Kdv2Ayristir(benchmark::State& state) {
  std::string m = "KATMA DEĞER VERGİSİ BEYANNAMESİ\n(Vergi Sorumluları İçin)\n2025 Mart Vergi Dairesi X\n";
  for (int i = 0; i < 200; ++i)
    m += "10.000,00 20 5/10 1.000,00 Yapım işleri ile bu işlerle birlikte ifa edilen\n"
         "mühendislik-mimarlık ve etüt-proje hizmetleri [KDVGUT-(I/C-2.1.3.2.1)]\n";
  for (int i = 0; i < 2000; ++i)
    m += "1.000,00601 ALICI " + std::to_string(i) + " LTD ŞTİ " + std::to_string(1000000000 + i) + " 10.000,00\n";
  m += "Genel TOPLAM 20.000.000,00 2.000.000,00\n";
  for (auto _ : state) {
    // Goes through the general beyanname_ayristir, so the time includes recognizing the kind of
    // declaration, which the direct kdv1_ayristir call above leaves out.
    auto b = motor::beyanname_ayristir("kdv2.pdf", {m});
    // Keeps the compiler from dropping a parse whose result is not used.
    benchmark::DoNotOptimize(b);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * m.size()));
}
BENCHMARK(BM_Kdv2Ayristir)->Unit(benchmark::kMillisecond);

}  // namespace
