#pragma once
// The same bytes tokenized three ways, each with a handler that only counts
// elements: pugixml's bare parse (the anchor), the engine's streaming walk
// (platform/xml_akis) and, where it is installed, libexpat with namespaces.
// It recorded the choice of the one tokenizer every XML reader takes its
// events from; run it again before changing that choice.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#if ORVANTA_BENCH_EXPAT
#include <expat.h>
#endif

#include "platform/xml_akis.hpp"
#include "platform/xml_dizini.hpp"

namespace tezgah {

inline std::size_t pugixml_belirtecle(std::string_view b) {
  pugi::xml_document d;
  auto r = d.load_buffer(b.data(), b.size(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi,
                         pugi::encoding_utf8);
  return r ? 1 : 0;
}

struct SayanIsleyici {
  std::size_t oge = 0, metin_bayt = 0;
  void baslangic(std::string_view, std::string_view) { ++oge; }
  void nitelik(std::string_view, std::string_view) {}
  void metin(std::string_view p) { metin_bayt += p.size(); }
  void diger() {}
  void bitis() {}
};

inline std::size_t akisla_belirtecle(std::string_view b) {
  SayanIsleyici o;
  return motor::xml_akis::oku(b, o) ? o.oge : 0;
}

// The invoice reader's element index, built from the walk's events (a copy
// of the bytes each time, as the reader hands over a buffer of its own).
inline std::size_t dizinle(std::string_view b) {
  static thread_local std::string bayt;
  bayt.assign(b);
  auto d = motor::XmlDizini::oku(bayt);
  return d ? d->ogeler().size() : 0;
}

#if ORVANTA_BENCH_EXPAT
inline std::size_t expatla_belirtecle(std::string_view b) {
  XML_Parser p = XML_ParserCreateNS("UTF-8", ' ');
  std::size_t oge = 0;
  XML_SetUserData(p, &oge);
  XML_SetElementHandler(
      p, [](void* u, const XML_Char*, const XML_Char**) { ++*static_cast<std::size_t*>(u); },
      [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
  const bool tamam = XML_Parse(p, b.data(), static_cast<int>(b.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  return tamam ? oge : 0;
}
#endif

// Seconds of one pass of `f` over every document; 0 when one failed.
template <class F>
double belgeleri_gec(const std::vector<std::string>& belgeler, F f) {
  const auto bas = std::chrono::steady_clock::now();
  for (const std::string& b : belgeler)
    if (f(b) == 0) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
}

// Each iteration times the three (and, asked, the invoice index) on the same
// documents; the counters are their times against pugixml's.
inline void belirtecleri_karsilastir(benchmark::State& state, const std::vector<std::string>& belgeler,
                                     bool dizin_de = false) {
  double pugi_sn = 0, akis_sn = 0, dizin_sn = 0, expat_sn = 0, bayt = 0;
  for (const std::string& b : belgeler) bayt += static_cast<double>(b.size());
  for (auto _ : state) {
    const double p = belgeleri_gec(belgeler, pugixml_belirtecle);
    const double a = belgeleri_gec(belgeler, akisla_belirtecle);
    const double d = dizin_de ? belgeleri_gec(belgeler, dizinle) : 1;
#if ORVANTA_BENCH_EXPAT
    const double e = belgeleri_gec(belgeler, expatla_belirtecle);
#else
    const double e = 1;
#endif
    if (p == 0 || a == 0 || d == 0 || e == 0) {
      state.SkipWithError("bir belge okunamadı");
      return;
    }
    pugi_sn += p;
    akis_sn += a;
    dizin_sn += d;
    expat_sn += e;
    state.SetIterationTime(a);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["MB"] = bayt / 1e6;
  state.counters["pugixml_sn"] = pugi_sn / n;
  state.counters["akis_sn"] = akis_sn / n;
  state.counters["akis_orani"] = akis_sn / pugi_sn;
  if (dizin_de) {
    state.counters["dizin_sn"] = dizin_sn / n;
    state.counters["dizin_orani"] = dizin_sn / pugi_sn;
  }
#if ORVANTA_BENCH_EXPAT
  state.counters["expat_sn"] = expat_sn / n;
  state.counters["expat_orani"] = expat_sn / pugi_sn;
#endif
}

}  // namespace tezgah
