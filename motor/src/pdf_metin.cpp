#include "pdf_metin.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "pdf/ortak.hpp"
#include "pdf/yorumlayici.hpp"
#include "platform/pdf_nesne.hpp"

namespace motor {

namespace {

// The content streams of a page: one array item or the value itself.
std::vector<PdfNesne> icerik_akislari(const PdfNesne& sayfa) {
  std::vector<PdfNesne> akislar;
  PdfNesne icerik = sayfa.anahtar("Contents");
  if (icerik.tur() == PdfTuru::Dizi) {
    size_t n = icerik.dizi_boyu();
    for (size_t i = 0; i < n; ++i) {
      PdfNesne o = icerik.dizi_ogesi(i);
      if (o.tur() == PdfTuru::Akis) akislar.push_back(std::move(o));
    }
  } else if (icerik.tur() == PdfTuru::Akis) {
    akislar.push_back(std::move(icerik));
  }
  return akislar;
}

// Every stream of a page ends on a line feed so that two streams never run
// into one another; the page's total is capped like a single stream.
void icerik_ekle(std::string& tampon, const std::string& v) {
  if (tampon.size() < PdfBelgesi::kAzamiCozulmusBoyut) {
    size_t yer = PdfBelgesi::kAzamiCozulmusBoyut - tampon.size();
    tampon.append(v, 0, std::min(yer, v.size()));
  }
  if (tampon.empty() || tampon.back() != '\n') tampon.push_back('\n');
}

std::optional<PdfNesne> sayfa_kaynaklari(const PdfNesne& sayfa) {
  PdfNesne s = sayfa;
  for (int adim = 0; adim < 32; ++adim) {
    PdfNesne r = s.anahtar("Resources");
    if (r.var_mi()) return pdf::sozluk_degeri(r);
    PdfNesne ust = s.anahtar("Parent");
    auto us = pdf::sozluk_degeri(ust);
    if (!us) return std::nullopt;
    s = *us;
  }
  return std::nullopt;
}

std::string sayfa_metni(const PdfNesne& sayfa, const std::vector<PdfNesne>& akislar, BelgeOrtaklari& ortak,
                        uint64_t& belge_butcesi) {
  if (sayfa.tur() != PdfTuru::Sozluk || belge_butcesi == 0 || ortak.bayt_butcesi == 0) return {};
  auto kaynaklar = sayfa_kaynaklari(sayfa);
  if (!kaynaklar) return {};
  const uint64_t butce = std::min(kSayfaIslemButcesi, belge_butcesi);
  YorumBaglami b{butce, ortak};
  // One stream is read where it lies; several are joined.
  std::shared_ptr<const std::string> icerik;
  if (akislar.size() == 1) {
    icerik = b.akis_verisi(akislar[0]);
  } else {
    auto tampon = std::make_shared<std::string>();
    for (const PdfNesne& a : akislar) icerik_ekle(*tampon, *b.akis_verisi(a));
    icerik = std::move(tampon);
  }
  // Reading a content costs its bytes each time, so one stream shown on
  // many pages is paid for on every page.
  std::string_view okunan = *icerik;
  if (okunan.size() > ortak.bayt_butcesi) okunan = okunan.substr(0, ortak.bayt_butcesi);
  b.bayt_harca(okunan.size());
  std::string metin = icerik_yorumla(b, *kaynaklar, okunan, 0);
  belge_butcesi -= butce - b.butce;
  return metin;
}

}  // namespace

Sonuc<std::vector<std::string>> pdf_sayfalari(const std::string& yol) {
  auto belge = PdfBelgesi::ac(yol);
  if (!belge) return belge.hata_al();
  PdfBelgesi& d = **belge;
  const std::vector<PdfNesne> sayfalar = d.sayfalar();

  // A stream that later pages read again stays decoded until its last page;
  // the others are dropped as soon as their page is read.
  std::map<NesneKimligi, size_t> kalan_okuma;
  std::vector<std::vector<PdfNesne>> sayfa_akislari;
  for (const PdfNesne& sayfa : sayfalar) {
    sayfa_akislari.push_back(sayfa.tur() == PdfTuru::Sozluk ? icerik_akislari(sayfa) : std::vector<PdfNesne>{});
    for (const PdfNesne& a : sayfa_akislari.back())
      if (a.kimlik().first != 0) ++kalan_okuma[a.kimlik()];
  }

  std::vector<std::string> metinler;
  BelgeOrtaklari ortak;
  uint64_t belge_butcesi = kBelgeIslemButcesi;
  for (size_t s = 0; s < sayfalar.size(); ++s) {
    metinler.push_back(sayfa_metni(sayfalar[s], sayfa_akislari[s], ortak, belge_butcesi));
    for (const PdfNesne& a : sayfa_akislari[s]) {
      auto k = a.kimlik();
      if (k.first != 0 && --kalan_okuma[k] == 0) ortak.akislar.erase(k);
    }
    if (ortak.bayt_butcesi == 0) ortak.akislar.clear();
  }
  return metinler;
}

std::string sayfalari_birlestir(const std::vector<std::string>& sayfalar) {
  std::string r;
  for (size_t i = 0; i < sayfalar.size(); ++i) {
    if (i) r += '\n';
    r += sayfalar[i];
  }
  return r;
}

Sonuc<std::string> pdf_metni(const std::string& yol) {
  auto sayfalar = pdf_sayfalari(yol);
  if (!sayfalar) return sayfalar.hata_al();
  return sayfalari_birlestir(*sayfalar);
}

const Sonuc<std::vector<std::string>>& PdfSayfaDeposu::sayfalar(const std::string& yol) {
  auto it = kayitlar_.find(yol);
  if (it == kayitlar_.end()) it = kayitlar_.emplace(yol, Kayit{pdf_sayfalari(yol), nullptr}).first;
  if (it->second.istisna) std::rethrow_exception(it->second.istisna);
  return it->second.sayfalar;
}

void PdfSayfaDeposu::koy(const std::string& yol, Sonuc<std::vector<std::string>> sayfalar) {
  kayitlar_.insert_or_assign(yol, Kayit{std::move(sayfalar), nullptr});
}

void PdfSayfaDeposu::koy(const std::string& yol, std::exception_ptr istisna) {
  kayitlar_.insert_or_assign(yol, Kayit{hata(""), std::move(istisna)});
}

Sonuc<std::vector<std::string>> pdf_sayfalari(const std::string& yol, PdfSayfaDeposu* depo) {
  if (!depo) return pdf_sayfalari(yol);
  return depo->sayfalar(yol);
}

Sonuc<std::string> pdf_metni(const std::string& yol, PdfSayfaDeposu* depo) {
  if (!depo) return pdf_metni(yol);
  const Sonuc<std::vector<std::string>>& sayfalar = depo->sayfalar(yol);
  if (!sayfalar) return sayfalar.hata_al();
  return sayfalari_birlestir(*sayfalar);
}

}  // namespace motor

