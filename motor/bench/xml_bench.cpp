// Parsing an e-ledger journal in XBRL GL, matched by local name as the ledger
// readers do: 100,000 journal lines (about 1.5 million elements) as a tree,
// and the 200,000 lines large companies file for a month, which the tree's
// element limit refuses before parsing (the ledger reader streams those).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "platform/xml.hpp"

namespace {

// Builds a well-formed journal in which every entry header holds four detail lines, the last one
// fewer if the count is not a multiple of four. The benchmarks rely on its element names and on
// where the 191 lines fall.
std::string yevmiye_uret(int satir_sayisi) {
  std::string s;
  // A starting size, not a bound: the string grows by itself if the lines take more.
  s.reserve(static_cast<std::size_t>(satir_sayisi) * 900);
  // The byte order mark has to be the very first bytes, ahead of the XML declaration. The two
  // elements left open here are closed after the loop.
  s += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<xbrli:xbrl xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
       "xmlns:gl-cor=\"http://www.xbrl.org/int/gl/cor/2006-10-25\" "
       "xmlns:gl-bus=\"http://www.xbrl.org/int/gl/bus/2006-10-25\" "
       "xmlns:iso4217=\"http://www.xbrl.org/2003/iso4217\" "
       "xmlns:edefter=\"http://www.edefter.gov.tr\">\n"
       " <gl-cor:accountingEntries>\n"
       "  <gl-cor:documentInfo><gl-cor:entriesType contextRef=\"c\">journal</gl-cor:entriesType>"
       "</gl-cor:documentInfo>\n";
  const int satir_basina = 4;
  for (int i = 0; i < satir_sayisi; ++i) {
    const std::string no = std::to_string(i / satir_basina + 1);
    if (i % satir_basina == 0) {
      s += "  <gl-cor:entryHeader>\n"
           "   <gl-cor:enteredBy contextRef=\"c\">Muhasebe</gl-cor:enteredBy>\n"
           "   <gl-cor:enteredDate contextRef=\"c\">2025-03-14</gl-cor:enteredDate>\n"
           "   <gl-cor:entryNumber contextRef=\"c\">" + no + "</gl-cor:entryNumber>\n"
           "   <gl-cor:entryComment contextRef=\"c\">Alış faturası &amp; KDV</gl-cor:entryComment>\n";
    }
    const bool kdv = i % satir_basina == 1;
    // The document number is padded to nine digits: entry 25000 becomes ABC2025000025000. The min
    // keeps the unsigned subtraction from wrapping round for a number longer than nine digits.
    s += "   <gl-cor:entryDetail>\n"
         "    <gl-cor:lineNumber contextRef=\"c\">" + std::to_string(i + 1) + "</gl-cor:lineNumber>\n"
         "    <gl-cor:account>\n"
         "     <gl-cor:accountMainID contextRef=\"c\">" + std::string(kdv ? "191" : "153") +
         "</gl-cor:accountMainID>\n"
         "     <gl-cor:accountMainDescription contextRef=\"c\">" +
         std::string(kdv ? "İNDİRİLECEK KDV" : "TİCARİ MALLAR") + "</gl-cor:accountMainDescription>\n"
         "     <gl-cor:accountSub><gl-cor:accountSubID contextRef=\"c\">" +
         std::string(kdv ? "191.01" : "153.01") + "</gl-cor:accountSubID></gl-cor:accountSub>\n"
         "    </gl-cor:account>\n"
         "    <gl-cor:amount contextRef=\"c\" decimals=\"INF\" unitRef=\"try\">1234.56</gl-cor:amount>\n"
         "    <gl-cor:debitCreditCode contextRef=\"c\">D</gl-cor:debitCreditCode>\n"
         "    <gl-cor:postingDate contextRef=\"c\">2025-03-14</gl-cor:postingDate>\n"
         "    <gl-cor:documentType contextRef=\"c\">invoice</gl-cor:documentType>\n"
         "    <gl-cor:documentNumber contextRef=\"c\">ABC2025" + std::string(9 - std::min<std::size_t>(9, no.size()), '0') + no +
         "</gl-cor:documentNumber>\n"
         "    <gl-cor:documentDate contextRef=\"c\">2025-03-10</gl-cor:documentDate>\n"
         "    <gl-cor:detailComment contextRef=\"c\">Satır açıklaması</gl-cor:detailComment>\n"
         "   </gl-cor:entryDetail>\n";
    // The second condition closes an entry cut short: with 6 lines, entry 2 ends at i = 5. Without
    // it the journal would not be well-formed.
    if (i % satir_basina == satir_basina - 1 || i == satir_sayisi - 1) s += "  </gl-cor:entryHeader>\n";
  }
  s += " </gl-cor:accountingEntries>\n</xbrli:xbrl>\n";
  return s;
}

// Blocks that malloc maps on their own are counted only in hblkhd, so both fields are needed.
std::size_t yigin_kullanimi() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Parse, then walk every element and read the account lines the way the
// account-191 reader does.
void BM_YevmiyeAyristirVeTara(benchmark::State& state) {
  const std::string metin = yevmiye_uret(static_cast<int>(state.range(0)));
  std::size_t bellek = 0;
  std::size_t bulunan = 0;
  for (auto _ : state) {
    // Taken when the journal text is already in memory, so the difference below leaves it out and
    // shows what the parse itself holds.
    const std::size_t once = yigin_kullanimi();
    auto belge = motor::XmlBelge::ayristir(metin);
    if (!belge) {
      state.SkipWithError(belge.hata().c_str());
      return;
    }
    bellek = yigin_kullanimi() - once;
    // The count is checked in each iteration, so it starts again from zero.
    bulunan = 0;
    for (motor::XmlDugum e : belge->kok().torun_elemanlar()) {
      if (!e.yerel_ad().ends_with("entryDetail")) continue;
      // The account number sits one level down, inside the account element, so this searches all
      // descendants; the amount is a direct child of the line, and its loop looks no deeper.
      for (motor::XmlDugum t : e.torun_elemanlar())
        if (t.yerel_ad() == "accountMainID" && t.metin().starts_with("191")) {
          for (motor::XmlDugum c : e.elemanlar())
            if (c.yerel_ad() == "amount") benchmark::DoNotOptimize(c.metin());
          benchmark::DoNotOptimize(e.ad_alani());
          ++bulunan;
          // One match settles the line, so it is counted once and the rest of its elements are not
          // searched.
          break;
        }
    }
    // Every fourth line, the second of each entry, is on account 191.
    if (bulunan != static_cast<std::size_t>(state.range(0) + 2) / 4) {
      // The + 2 makes the expected count right for lengths that are not multiples of four too: 6
      // lines have 191 at i = 1 and 5, and (6 + 2) / 4 = 2. On any other count the timing is
      // discarded.
      state.SkipWithError("191 satırlarının sayısı yanlış");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * metin.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["girdi_MB"] = static_cast<double>(metin.size()) / 1e6;
  // The figure of the last iteration, since each one overwrites it.
  state.counters["agac_MB"] = static_cast<double>(bellek) / 1e6;
  state.counters["kdv_satiri"] = static_cast<double>(bulunan);
}
BENCHMARK(BM_YevmiyeAyristirVeTara)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The parse alone (UTF-8 check, pugixml, namespace check).
void BM_YevmiyeAyristir(benchmark::State& state) {
  const std::string metin = yevmiye_uret(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto belge = motor::XmlBelge::ayristir(metin);
    if (!belge) {
      state.SkipWithError(belge.hata().c_str());
      return;
    }
    // Keeps the compiler from dropping a result nothing else uses.
    benchmark::DoNotOptimize(belge->kok());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * metin.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_YevmiyeAyristir)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A journal past the element limit: refused by the pre-scan, before any tree
// is built, so the refusal costs one pass over the bytes.
void BM_YevmiyeAyristir_SiniriAsan(benchmark::State& state) {
  const std::string metin = yevmiye_uret(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto belge = motor::XmlBelge::ayristir(metin);
    // A parse that succeeds fails the benchmark, and so does a refusal for another reason, such as
    // malformed XML, which would time something else. The error is read only when there is no
    // document.
    if (belge || belge.hata().find("XML çok büyük") == std::string::npos) {
      state.SkipWithError("sınırı aşan yevmiye reddedilmedi");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * metin.size()));
}
BENCHMARK(BM_YevmiyeAyristir_SiniriAsan)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
