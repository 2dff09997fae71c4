// The status store at a large client's size: a million records (ten years
// of portal exports with nothing plainly approved), read as every command
// of a month reads it (fatura_durumlari_ac, then the index the list and the
// refund run look statuses up in), and one mark added to it (read, change,
// write). The anchor is reading the file's bytes alone. Each side runs in a
// child of its own, so each peak is its own. Counters: depo_MB, the seconds
// and peaks of each, and okuma_orani (reading ÷ bytes alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cocukta_olc.hpp"
#include "fatura_durum.hpp"
#include "hazir_klasor.hpp"
#include "platform/json_dosya.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kKayit = 1000000;

const fs::path& depo_klasoru() {
  static const fs::path k = tezgah::hazir_klasor("orvanta_bench_durum_deposu", [](const fs::path& yapim) {
    motor::FaturaDurumlari d;
    d.kayitlar.reserve(kKayit);
    char no[32], ettn[40], kaynak[48];
    for (int i = 0; i < kKayit; ++i) {
      std::snprintf(no, sizeof no, "GIB%04d%09d", 2016 + i / 100000, i);
      std::snprintf(ettn, sizeof ettn, "%08x-1a2b-4c3d-8e4f-%012d", i * 2654435761u, i);
      std::snprintf(kaynak, sizeof kaynak, "portal: %04d_%02d_alislar.xlsx", 2016 + i / 100000, 1 + i / 8400 % 12);
      const bool iptal = i % 11 == 0;
      d.kayitlar.push_back({i % 3 ? no : "", i % 3 == 1 ? "" : ettn, iptal ? "IPTAL" : "DIGER", kaynak,
                            iptal ? "İptal Edildi" : "Beklemede", "14.03.2025 10:21"});
    }
    d.yol = yapim / motor::kFaturaDurumlariDosyasi;
    if (!motor::durum_kaydet(d)) std::abort();
  });
  return k;
}

void BM_MilyonKayitliDurumDeposu(benchmark::State& st) {
  const fs::path yol = depo_klasoru() / motor::kFaturaDurumlariDosyasi;
  const double boyut = static_cast<double>(fs::file_size(yol));
  auto yalin = [&] { return motor::dosya_icerigi_oku(yol, motor::kEnBuyukDurumDeposu).ok(); };
  auto okuma = [&] {
    auto d = motor::fatura_durumlari_ac(yol);
    if (!d || d->kayitlar.size() != kKayit) return false;
    const motor::DurumDizini dizin(d->kayitlar);
    return dizin.bul("GIB2020000400001", "") != nullptr;
  };
  // A copy beside it takes the mark, so the prepared store stays as made.
  auto isaret = [&] {
    const fs::path kopya = depo_klasoru() / ("isaret-" + std::to_string(::getpid()));
    fs::create_directories(kopya);
    fs::copy_file(yol, kopya / motor::kFaturaDurumlariDosyasi, fs::copy_options::overwrite_existing);
    motor::FaturaDurumlari d = motor::fatura_durumlari_oku(kopya);
    const bool ok = !d.yol.empty() && motor::durum_isaretle(d, "GIB2025999999999", "RED", "", "elle", "").ok();
    std::error_code ec;
    fs::remove_all(kopya, ec);
    return ok;
  };
  double y_sn = 0, o_sn = 0, i_sn = 0, y_tepe = 0, o_tepe = 0, i_tepe = 0;
  for (auto _ : st) {
    const tezgah::Olcum y = tezgah::cocukta_olc(yalin), o = tezgah::cocukta_olc(okuma),
                        i = tezgah::cocukta_olc(isaret);
    if (y.saniye < 0 || o.saniye < 0 || i.saniye < 0) {
      st.SkipWithError("depo okunamadı");
      return;
    }
    y_sn += y.saniye;
    o_sn += o.saniye;
    i_sn += i.saniye;
    y_tepe = std::max(y_tepe, y.tepe_bayt);
    o_tepe = std::max(o_tepe, o.tepe_bayt);
    i_tepe = std::max(i_tepe, i.tepe_bayt);
    st.SetIterationTime(o.saniye);
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["depo_MB"] = boyut / 1e6;
  st.counters["bayt_sn"] = y_sn / n;
  st.counters["okuma_sn"] = o_sn / n;
  st.counters["isaret_sn"] = i_sn / n;
  st.counters["okuma_orani"] = o_sn / y_sn;
  st.counters["bayt_tepe_MB"] = y_tepe / 1e6;
  st.counters["okuma_tepe_MB"] = o_tepe / 1e6;
  st.counters["isaret_tepe_MB"] = i_tepe / 1e6;
}
BENCHMARK(BM_MilyonKayitliDurumDeposu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A year of a large client's exports: four imports of 100,000 rows, none
// plainly approved, one after another into one store. Every import must be
// kept (400,000 records; the store once lost the fourth past its old
// limit). Counters: depo_MB at the end, the seconds of the four and the peak.
const fs::path& aktarim_klasoru() {
  static const fs::path k = tezgah::hazir_klasor("orvanta_bench_dort_aktarim", [](const fs::path& yapim) {
    char satir[160];
    for (int a = 1; a <= 4; ++a) {
      std::string csv = "Sıra;Fatura No;ETTN;Durum\n";
      for (int i = 0; i < 100000; ++i) {
        std::snprintf(satir, sizeof satir, "%d;GIB2025%02d%07d;%08x-1a2b-4c3d-8e4f-%012d;%s\n", i + 1, a, i,
                      (a * 100000 + i) * 2654435761u, i, i % 9 == 0 ? "İptal Edildi" : "Beklemede");
        csv += satir;
      }
      std::ofstream(yapim / ("disa_aktarim_" + std::to_string(a) + ".csv"), std::ios::binary) << csv;
    }
  });
  return k;
}

void BM_DortYuzBinlikAktarim(benchmark::State& st) {
  const fs::path kaynak = aktarim_klasoru();
  double sn = 0, tepe = 0, boyut = 0;
  for (auto _ : st) {
    const fs::path firma = kaynak / ("firma-" + std::to_string(::getpid()));
    fs::create_directories(firma);
    const tezgah::Olcum o = tezgah::cocukta_olc([&] {
      for (int a = 1; a <= 4; ++a) {
        motor::FaturaDurumlari d = motor::fatura_durumlari_oku(firma);
        auto s = motor::portal_ice_aktar(d, kaynak / ("disa_aktarim_" + std::to_string(a) + ".csv"));
        if (!s || s->okunan != 100000) return false;
      }
      auto son = motor::fatura_durumlari_ac(firma / motor::kFaturaDurumlariDosyasi);
      return son && son->kayitlar.size() == 400000;
    });
    std::error_code ec;
    boyut = static_cast<double>(fs::file_size(firma / motor::kFaturaDurumlariDosyasi, ec));
    fs::remove_all(firma, ec);
    if (o.saniye < 0) {
      st.SkipWithError("aktarımlardan biri kayboldu");
      return;
    }
    sn += o.saniye;
    tepe = std::max(tepe, o.tepe_bayt);
    st.SetIterationTime(o.saniye);
  }
  st.counters["depo_MB"] = boyut / 1e6;
  st.counters["dort_aktarim_sn"] = sn / static_cast<double>(st.iterations());
  st.counters["tepe_MB"] = tepe / 1e6;
}
BENCHMARK(BM_DortYuzBinlikAktarim)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
