/*
 * Checks the withholding codes, ratios and lower limit of invoices that have already been read,
 * and words each objection as a line on the caller's list. The code check and the limit check come
 * in two forms: the one over records builds a list of pointers and hands it to the one over
 * pointers, which does the work. The code checks look at every per-code share of an invoice, while
 * the limit check goes by the invoice's single `tevkifat_kodu` and groups invoices before judging
 * them. No state is kept between calls.
 */
#include "tevkifat_denetimi.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "config.hpp"
#include "mevzuat.hpp"
#include "platform/ondalik.hpp"
#include "utils.hpp"

namespace motor {

namespace {
std::vector<const Fatura*> konumlar(std::span<const Fatura> faturalar) {
  std::vector<const Fatura*> v;
  v.reserve(faturalar.size());
  for (const Fatura& f : faturalar) v.push_back(&f);
  return v;
}
}  // namespace

void tevkifat_kodlarini_denetle(std::span<const Fatura> faturalar, std::vector<std::string>& uyarilar) {
  // The temporary pointer list lives until this call returns, and its pointers lead into the
  // caller's own records, so nothing is copied.
  tevkifat_kodlarini_denetle(konumlar(faturalar), uyarilar);
}

void tevkifat_kodlarini_denetle(std::span<const Fatura* const> faturalar, std::vector<std::string>& uyarilar) {
  for (const Fatura* fp : faturalar) {
    const Fatura& f = *fp;
    // Each withholding subtotal answers for its own code and ratio.
    for (const TevkifatAltToplami& pay : tevkifat_kod_paylari(f)) {
      const std::string& kod = pay.kod;
      if (kod.empty()) continue;
      // The code is taken exactly as written: a code with blanks is not the
      // official one and the inspector would object to it the same way.
      BeklenenOran b = gecerli_tevkifat_orani(kod, f.tarih_iso);
      // Each `continue` moves on to the next share, so a ratio is compared only when the code was
      // in force on the invoice date.
      switch (b.durum) {
        case OranDurumu::Tanimsiz:
          uyarilar.push_back("[TEVKİFAT KODU TANIMSIZ] " + f.fatura_no + ": '" + kod +
                             "' kodu resmî tevkifat kodları arasında yok.");
          continue;
        case OranDurumu::YururlukteDegil:
          uyarilar.push_back("[TEVKİFAT KODU YÜRÜRLÜKTE DEĞİL] " + f.fatura_no + ": " + kod + " kodu " +
                             f.tarih_gib + " tarihinde henüz yürürlükte değildi.");
          continue;
        case OranDurumu::Gecerli:
          break;
      }
      // An empty ratio says nothing to compare; "40/100" is not "4/10" on the form either.
      if (!pay.oran.empty() && pay.oran != b.oran)
        uyarilar.push_back("[TEVKİFAT ORANI UYUŞMAZ] " + f.fatura_no + " (" + f.tarih_gib + "): faturada " +
                           kod + " kodu " + pay.oran + ", o tarihte geçerli resmî oran " +
                           std::string(b.oran) + ".");
    }
  }
}

void coklu_tevkifat_kodlarini_bildir(std::span<const Fatura> faturalar, std::string_view secili_kod,
                                     std::vector<std::string>& uyarilar) {
  for (const Fatura& f : faturalar) {
    std::vector<std::string> kodlar;
    for (const std::string& kod : tevkifat_kodlari(f)) {
      // Filling in the selected code can create a repeat, hence the search below: shares "613" and
      // "" count as one code when "613" is selected, but as two when "627" is.
      std::string k = kod.empty() ? std::string(secili_kod) : kod;
      if (std::find(kodlar.begin(), kodlar.end(), k) == kodlar.end()) kodlar.push_back(std::move(k));
    }
    if (kodlar.size() < 2) continue;
    std::string liste;
    for (const std::string& k : kodlar) liste += (liste.empty() ? "" : ", ") + k;
    uyarilar.push_back("[ÇOKLU TEVKİFAT] " + f.fatura_no + ": faturada " + std::to_string(kodlar.size()) +
                       " ayrı tevkifat kodu var (" + liste +
                       "); tutarlar kod kod ayrıldı, listede ilk kod gösterildi.");
  }
}

void tevkifat_alt_sinirini_denetle(std::span<const Fatura> faturalar,
                                   std::vector<std::string>& uyarilar) {
  tevkifat_alt_sinirini_denetle(konumlar(faturalar), uyarilar);
}

void tevkifat_alt_sinirini_denetle(std::span<const Fatura* const> faturalar,
                                   std::vector<std::string>& uyarilar) {
  // The limit applies per transaction; one buyer's invoices of one day are
  // read as one transaction split over several invoices.
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> konum;
  // Groups keep first-seen order, which the sorted map alone would lose. The map stores an index
  // because growing this vector may move its elements, and its keys are views into the invoices'
  // own texts.
  std::vector<std::vector<const Fatura*>> gruplar;
  for (const Fatura* f : faturalar) {
    if (f->tevkifat_kodu.empty() || f->tevkifat_kodu.front() != '6') continue;
    auto [it, yeni] = konum.try_emplace({f->karsi_vkn, f->tarih_iso}, gruplar.size());
    if (yeni) gruplar.emplace_back();
    gruplar[it->second].push_back(f);
  }
  for (const auto& g : gruplar) {
    // All invoices of a group share one date, so the first one's date stands for all.
    const uint64_t sinir = tevkifat_alt_siniri(g.front()->tarih_iso);
    if (sinir == 0) continue;
    Ondalik toplam = *Ondalik::oku("0.00");
    std::string numaralar;
    for (const Fatura* f : g) {
      toplam += f->matrah;
      toplam += f->toplam_kdv;
      if (!numaralar.empty()) numaralar += ", ";
      numaralar += f->fatura_no;
    }
    const Ondalik limit = Ondalik::tam(static_cast<int64_t>(sinir));
    // A total equal to the limit still gets the warning. Two invoices of 1000 + 200 and 500 + 100
    // make 1800, which under a limit of 2000 gives one line naming both.
    if (toplam > limit) continue;
    uyarilar.push_back("[TEVKİFAT ALT SINIRI] " + numaralar + " (" + g.front()->tarih_gib + "): KDV dahil " +
                       tl_metni(toplam) + " TL, o tarihteki alt sınır " + tl_metni(limit) +
                       " TL'yi aşmıyor; kısmi tevkifat uygulanmamalıydı (işlem bazında kontrol edin).");
  }
}

}  // namespace motor
