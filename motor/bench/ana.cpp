// The benchmarks run with the memory the programs themselves get.
#include <benchmark/benchmark.h>

#include "platform/buyuk_sayfa.hpp"

int main(int argc, char** argv) {
  motor::buyuk_sayfalarla_baslat(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
