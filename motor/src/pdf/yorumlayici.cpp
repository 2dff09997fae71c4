/*
 * Turns the operators of one content stream into text in a single pass. Operands pile up until an
 * operator word arrives, then islem either changes the font, matrix and leading state or shows a
 * string. Shown text gathers in satir_, and satir_denetimi compares each new text position with
 * the previous one to decide on a line break or a blank. Finished text moves on to sayfa_metni_. A
 * drawn form runs in a nested interpreter with a state of its own, while the budgets and caches in
 * YorumBaglami are shared by the whole page.
 */
#include "pdf/yorumlayici.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pdf/icerik_okuyucu.hpp"
#include "pdf/ortak.hpp"
#include "pdf/tablolar.hpp"
#include "platform/metin.hpp"

namespace motor {

using pdf::ad_metni;
using pdf::egik_cizgili;
using pdf::pdf_boslugu;
using pdf::sozluk_degeri;
using pdf::utf8;

// A cache hit costs nothing here, since only decoding is charged; callers pay separately for
// reading the bytes. Objects whose first id number is 0 have no identity to cache under and are
// decoded on each call.
std::shared_ptr<const std::string> YorumBaglami::akis_verisi(const PdfNesne& akis) {
  const NesneKimligi kimlik = akis.kimlik();
  if (kimlik.first != 0) {
    auto it = ortak.akislar.find(kimlik);
    if (it != ortak.akislar.end()) return it->second;
  }
  auto veri = std::make_shared<const std::string>(akis.veri());
  bayt_harca(veri->size());
  if (kimlik.first != 0) ortak.akislar[kimlik] = veri;
  return veri;
}

namespace {

// The six numbers of a PDF matrix, with e and f as the translation; the defaults make the
// identity.
struct Matris {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// m x n in the PDF sense (row vectors).
Matris carp(const Matris& m, const Matris& n) {
  // Order matters: m applies first, then n. A shift by (10, 20) followed by a scale of 2 with
  // offset (5, 5) gives e = 10*2 + 5 = 25 and f = 20*2 + 5 = 45.
  return Matris{m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
                m.c * n.b + m.d * n.d,       m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

// In force until the first Tf. Built once and shared read-only; if the table is missing, 256 empty
// texts keep the table at full size.
const CozucuP& ilk_cozucu() {
  static const CozucuP c = [] {
    auto y = std::make_shared<YaziTipiCozucu>();
    const auto& ce = pdf_tablolari().charset_encoding;
    auto it = ce.find("/WinAnsiEncoding");
    y->kodlama.tablo = it != ce.end() ? it->second : std::vector<std::string>(256);
    y->varsayilan_genislik = 500.0;
    y->bosluk_genisligi = 250.0;
    y->bosluk_kodu = 32;
    return CozucuP(std::move(y));
  }();
  return c;
}

// Chosen by Tf when the name is not among the resources' fonts: the table holds U+FFFD for each
// byte, so lost text stays visible as replacement characters.
const CozucuP& bilinmeyen_yazi_tipi_cozucu() {
  static const CozucuP c = [] {
    auto y = std::make_shared<YaziTipiCozucu>();
    y->kodlama.tablo.assign(256, utf8(0xFFFD));
    y->varsayilan_genislik = 500.0;
    y->bosluk_genisligi = 250.0;
    y->bosluk_kodu = 32;
    return CozucuP(std::move(y));
  }();
  return c;
}

// The range of baseline positions the current line has used: y values when yatay, x values
// otherwise. Because it widens with small shifts, returning from a superscript to the base line is
// not taken for a new line.
struct Bant {
  double alt, ust;
  bool yatay;
};

// What q saves and Q restores. The text matrix is not part of it.
struct KaydedilenDurum {
  CozucuP cozucu;
  Matris donusum;
  double yazi_boyutu;
  double satir_araligi;
};

std::optional<std::string> alt_tur_adi(const PdfNesne& n) {
  if (n.tur() != PdfTuru::Ad) return std::nullopt;
  return ad_metni(n);
}

// Blocks of right-to-left scripts such as Hebrew and Arabic, with their presentation forms.
// metin_goster asks this only about letters, so digits and punctuation never switch the direction.
bool sag_dan_sola(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// ASCII is answered without ICU, and U+00AA is the first letter beyond it.
bool harf_mi(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c >= 0xAA && u_isUAlphabetic(static_cast<UChar32>(c));
}

// Decodes one UTF-8 piece that is exactly one character.
std::optional<char32_t> tek_karakter(const std::string& p) {
  // A piece holding several characters, such as a ligature written out as "fi", gives nullopt and
  // is then placed like a non-letter.
  if (p.empty()) return std::nullopt;
  std::size_t i = 0;
  const char32_t c = sonraki_karakter(p, i);
  if (i != p.size()) return std::nullopt;
  return c;
}

// Last code point of a UTF-8 text (only the kinds the line rule asks about).
std::optional<char32_t> son_kod(const std::string& s) {
  if (s.empty()) return std::nullopt;
  // ICU counts in int32_t; the last character lies within the last four bytes.
  const std::size_t taban = s.size() - std::min<std::size_t>(s.size(), 4);
  // U8_PREV steps i back over one character and gives a negative c for malformed bytes, which
  // becomes U+FFFD so that callers still see that the text is not empty.
  int32_t i = static_cast<int32_t>(s.size() - taban);
  UChar32 c;
  U8_PREV(reinterpret_cast<const uint8_t*>(s.data() + taban), 0, i, c);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// One instance interprets one content: calistir moves the page text out at the end, so it is meant
// to run once. The YorumBaglami is held by reference and must outlive it.
class Yorumlayici {
 public:
  Yorumlayici(YorumBaglami& b, const PdfNesne& kaynaklar, unsigned derinlik)
      : b_(b), kaynaklar_(kaynaklar), derinlik_(derinlik) {}

  std::string calistir(std::string_view icerik) {
    yazi_tiplerini_kur();
    cozucu_ = ilk_cozucu();
    // The tokenizer gets the address of the page budget, so reading tokens spends the same
    // allowance that bitti() checks.
    IcerikOkuyucu ok{icerik, &b_.butce};
    std::vector<Islenen> islenenler;
    size_t bekleyen = 0;
    size_t i = 0;
    while (!b_.bitti()) {
      Oge o = ok.oge(i);
      if (std::holds_alternative<VeriSonu>(o)) break;
      if (auto* is = std::get_if<Islenen>(&o)) {
        // Operators read at most the first six operands; the rest of a long
        // run would only cost memory.
        if (islenenler.size() < kTutulanIslenen) islenenler.push_back(std::move(*is));
        // Counts dropped operands too, so operators that test adet see how many were really
        // written.
        ++bekleyen;
        continue;
      }
      const std::string& sozcuk = std::get<IslecSozcugu>(o).sozcuk;
      // Inline image data is binary and would be read as operators, so everything up to its
      // closing EI is jumped over.
      if (sozcuk == "BI") {
        islenenler.clear();
        bekleyen = 0;
        resmi_atla(icerik, i);
        continue;
      }
      islem(sozcuk, islenenler, bekleyen);
      islenenler.clear();
      bekleyen = 0;
    }
    // The line still being built was not moved to the page text yet. When the budget runs out,
    // what was read so far is returned the same way.
    return std::move(sayfa_metni_) + satir_;
  }

 private:
  static constexpr size_t kTutulanIslenen = 8;
  // Entering a form costs its resources' lookups and a fresh state.
  static constexpr uint64_t kFormBedeli = 256;

  void yazi_tiplerini_kur() {
    auto fontlar = sozluk_degeri(kaynaklar_.anahtar("Font"));
    if (!fontlar) return;
    for (const std::string& anahtar : fontlar->anahtarlar()) {
      if (b_.bitti()) return;
      PdfNesne deger = fontlar->anahtar(anahtar);
      auto sozluk = sozluk_degeri(deger);
      if (!sozluk) continue;
      auto kimlik = deger.kimlik();
      CozucuP c;
      if (kimlik.first != 0) {
        auto it = b_.ortak.cozuculer.find(kimlik);
        if (it != b_.ortak.cozuculer.end()) c = it->second;
      }
      if (!c) {
        uint64_t maliyet = 0;
        auto y = std::make_shared<YaziTipiCozucu>(yazi_tipi_cozucu(*sozluk, maliyet));
        // Building a font is charged by its size, while a font found in the cache costs only the 1
        // below. The charge comes after the build, and harca stops at zero.
        b_.harca(16 + maliyet + y->to_unicode.size() + y->genislikler.size());
        c = std::move(y);
        if (kimlik.first != 0) b_.ortak.cozuculer[kimlik] = c;
      }
      b_.harca(1);
      // Keys carry the slash form in which Tf looks its operand up.
      yazi_tipleri_[egik_cizgili(utf8_onar(anahtar))] = std::move(c);
    }
  }

  // Accepts EI only between white space or at the end of the data. In "xEIy EI Q" the match at 1
  // is refused and the one at 5 taken, leaving i at 7. Without a match the rest of the content is
  // consumed.
  static void resmi_atla(std::string_view s, size_t& i) {
    size_t j = i;
    while (true) {
      j = s.find("EI", j);
      if (j == std::string_view::npos) {
        i = s.size();
        return;
      }
      bool once = j == 0 || pdf_boslugu(s[j - 1]);
      bool sonra = j + 2 >= s.size() || pdf_boslugu(s[j + 2]);
      if (once && sonra) {
        i = j + 2;
        return;
      }
      ++j;
    }
  }

  // Operands after the sixth are ignored. With fewer, or with a non-number among them, cm and Tm
  // fall back to the identity.
  static std::optional<Matris> sayilari_al6(const std::vector<Islenen>& o) {
    if (o.size() < 6) return std::nullopt;
    for (size_t k = 0; k < 6; ++k)
      if (o[k].tur != Islenen::Tur::Sayi) return std::nullopt;
    return Matris{o[0].sayi, o[1].sayi, o[2].sayi, o[3].sayi, o[4].sayi, o[5].sayi};
  }

  static bool sayi(const std::vector<Islenen>& o, size_t k) {
    return k < o.size() && o[k].tur == Islenen::Tur::Sayi;
  }

  // Closes the current run without a line feed, so later right-to-left letters are inserted after
  // this text and not before it.
  void satiri_ver() {
    sayfa_metni_ += satir_;
    satir_.clear();
  }

  // The pending width is in thousandths: 1500 units shown at size 12 wait as 18000 and become x =
  // 18. Resetting it makes the next move measure only what is shown after this one.
  void hareket() {
    double x = biriken_genislik_ / 1000.0;
    biriken_genislik_ = 0.0;
    satir_denetimi(x);
  }

  // Gives nullopt while nothing has been written, which keeps a page from starting with a line
  // feed or a blank.
  std::optional<char32_t> son_karakter() const {
    if (!satir_.empty()) return son_kod(satir_);
    return son_kod(sayfa_metni_);
  }

  // x is the width shown since the last move, needed because showing text never advances
  // metin_matrisi_. With an unscaled matrix, size 12 and a space measure of 100, x = 18 puts the
  // limit for a blank at 18 + 1.2 = 19.2: an advance of 20 adds one, 19 does not.
  void satir_denetimi(double x) {
    Matris m = carp(metin_matrisi_, donusum_);
    Matris p = carp(onceki_metin_matrisi_, onceki_donusum_);
    // Text turned by 90 degrees has d = 0; its baseline is then judged by x and its progress by y.
    bool yatay = std::fabs(m.d) > 0.000001;
    double k = yatay ? m.f : m.e;
    double ilerleme = yatay ? m.e - p.e : m.f - p.f;
    double uzaklik;
    if (bant_ && bant_->yatay == yatay) {
      if (k >= bant_->alt && k <= bant_->ust)
        uzaklik = 0.0;
      else
        uzaklik = std::min(std::fabs(k - bant_->alt), std::fabs(k - bant_->ust));
    } else {
      uzaklik = yatay ? std::fabs(m.f - p.f) : std::fabs(m.e - p.e);
    }
    double yukseklik = std::sqrt(m.c * m.c + m.d * m.d) * yazi_boyutu_;
    double onceki_yukseklik = std::sqrt(p.c * p.c + p.d * p.d) * son_yazi_boyutu_;
    // With both heights at 12 the limit is 9.6: dropping from 700 to 686 starts a new line, while
    // a superscript 4 higher stays on it. Taking the smaller height keeps small text below a large
    // heading from joining it.
    if (uzaklik > 0.8 * std::min(yukseklik, onceki_yukseklik)) {
      auto sk = son_karakter();
      if (sk && *sk != U'\n') {
        sayfa_metni_ += satir_;
        sayfa_metni_ += '\n';
        satir_.clear();
      }
      bant_ = Bant{k, k, yatay};
    } else {
      auto sk = son_karakter();
      if (ilerleme >= std::sqrt(p.a * p.a + p.b * p.b) * (x + yazi_boyutu_ * bosluk_olcusu_ / 1000.0) && sk &&
          *sk != U' ')
        satir_ += ' ';
      sk = son_karakter();
      // The band grows only once the line holds text; otherwise it restarts at the current
      // position.
      if (bant_ && bant_->yatay == yatay && sk && *sk != U'\n') {
        bant_->alt = std::min(bant_->alt, k);
        bant_->ust = std::max(bant_->ust, k);
      } else {
        bant_ = Bant{k, k, yatay};
      }
    }
    onceki_donusum_ = donusum_;
    onceki_metin_matrisi_ = metin_matrisi_;
  }

  // With metin_olarak the bytes are already text and are appended as they are; otherwise they are
  // character codes for the current font.
  void metin_goster(std::string_view baytlar, bool metin_olarak) {
    double w;
    if (metin_olarak) {
      std::string m = utf8_onar(baytlar);
      satir_ += m;
      w = metin_genisligi(*cozucu_, m);
    } else {
      // One piece per byte: a string of hundreds of megabytes would become
      // billions of pieces, so shown bytes count against the budget.
      if (baytlar.size() > b_.butce) baytlar = baytlar.substr(0, b_.butce);
      b_.harca(baytlar.size());
      CozulmusMetin cm = metni_coz(*cozucu_, baytlar);
      w = cm.genislik;
      std::string ayrilan;
      // Right-to-left letters are taken as drawn from left to right, so each goes in front of the
      // last to restore reading order. A change of direction freezes the run so far: "ab", then
      // right-to-left x and y, then "c" leaves "abyx" in ayrilan and "c" in satir_.
      for (std::string& parca : cm.parcalar) {
        auto ch = tek_karakter(parca);
        if (ch && harf_mi(*ch)) {
          if (sag_dan_sola(*ch)) {
            if (!sagdan_sola_) {
              sagdan_sola_ = true;
              ayrilan += satir_;
              satir_.clear();
            }
            satir_.insert(0, parca);
          } else {
            if (sagdan_sola_) {
              sagdan_sola_ = false;
              ayrilan += satir_;
              satir_.clear();
            }
            satir_ += parca;
          }
        } else if (sagdan_sola_) {
          // Blanks, digits and punctuation follow the direction of the last letter.
          satir_.insert(0, parca);
        } else {
          satir_ += parca;
        }
      }
      // The frozen runs are older than what satir_ now holds, so they must reach the page text
      // first.
      sayfa_metni_ += ayrilan;
    }
    biriken_genislik_ += w * yazi_boyutu_;
    son_yazi_boyutu_ = yazi_boyutu_;
  }

  void tj(const std::vector<Islenen>& o) {
    if (!o.empty() && o[0].tur == Islenen::Tur::Metin) metin_goster(o[0].metin, false);
    satir_denetimi(0.0);
  }

  // Moves down by the leading along the matrix's own axes: with leading 14 and d = 1, f goes from
  // 700 to 686.
  void t_yildiz() {
    metin_matrisi_.e -= satir_araligi_ * metin_matrisi_.c;
    metin_matrisi_.f -= satir_araligi_ * metin_matrisi_.d;
    hareket();
  }

  // The offset is scaled by the text matrix: with a = d = 2, "5 -7 Td" moves e by 10 and f by -14.
  // Missing or non-numeric operands count as 0.
  void td(const std::vector<Islenen>& o) {
    double tx = sayi(o, 0) ? o[0].sayi : 0.0;
    double ty = sayi(o, 1) ? o[1].sayi : 0.0;
    Matris& t = metin_matrisi_;
    double e = t.e + tx * t.a + ty * t.c;
    double f = t.f + tx * t.b + ty * t.d;
    t.e = e;
    t.f = f;
    hareket();
  }

  void islem(const std::string& s, std::vector<Islenen>& o, size_t adet) {
    if (s.empty()) return;
    switch (s[0]) {
      case 'q':
        if (s == "q") yigin_.push_back(KaydedilenDurum{cozucu_, donusum_, yazi_boyutu_, satir_araligi_});
        return;
      case 'Q':
        if (s != "Q") return;
        // An unmatched Q resets only the transformation; font, size and leading stay.
        if (yigin_.empty()) {
          donusum_ = Matris{};
        } else {
          KaydedilenDurum k = std::move(yigin_.back());
          yigin_.pop_back();
          cozucu_ = std::move(k.cozucu);
          donusum_ = k.donusum;
          yazi_boyutu_ = k.yazi_boyutu;
          satir_araligi_ = k.satir_araligi;
        }
        return;
      default: break;
    }
    // The previous matrices are kept, so the first move in this text object is still compared with
    // the end of the last one.
    if (s == "BT") {
      satiri_ver();
      metin_matrisi_ = Matris{};
    } else if (s == "ET") {
      satiri_ver();
    } else if (s == "cm") {
      satiri_ver();
      // The new matrix goes on the left, so it applies before the transformation already in force.
      if (auto m = sayilari_al6(o))
        donusum_ = carp(*m, donusum_);
      else
        donusum_ = Matris{};
    } else if (s == "Tf") {
      satiri_ver();
      auto it = !o.empty() && o[0].tur == Islenen::Tur::Ad ? yazi_tipleri_.find(o[0].metin) : yazi_tipleri_.end();
      cozucu_ = it != yazi_tipleri_.end() ? it->second : bilinmeyen_yazi_tipi_cozucu();
      // Half a space's width is the measure for both kinds of gap: between moves and inside TJ
      // arrays.
      bosluk_olcusu_ = cozucu_->bosluk_genisligi * 0.5;
      if (sayi(o, 1)) yazi_boyutu_ = o[1].sayi;
    } else if (s == "TL") {
      satir_araligi_ = sayi(o, 0) ? o[0].sayi : 0.0;
    } else if (s == "Td") {
      td(o);
    } else if (s == "TD") {
      if (adet >= 2) {
        // TD also sets the leading: after "0 -14 TD" it is 14, and a later T* goes down by the
        // same step.
        if (sayi(o, 1)) satir_araligi_ = -o[1].sayi;
        td(o);
      }
    } else if (s == "T*") {
      t_yildiz();
    } else if (s == "Tm") {
      if (auto m = sayilari_al6(o))
        metin_matrisi_ = *m;
      else
        metin_matrisi_ = Matris{};
      hareket();
    } else if (s == "Tj") {
      tj(o);
    } else if (s == "TJ") {
      if (o.empty() || o[0].tur != Islenen::Tur::Dizi) return;
      for (const Islenen& e : o[0].dizi) {
        if (e.tur == Islenen::Tur::Metin) {
          metin_goster(e.metin, false);
          satir_denetimi(0.0);
        } else if (e.tur == Islenen::Tur::Sayi && std::fabs(e.sayi) >= 0.95 * bosluk_olcusu_ && !satir_.empty() &&
                   satir_.back() != ' ') {
          metin_goster(" ", true);
          satir_denetimi(0.0);
        }
      }
    } else if (s == "'") {
      t_yildiz();
      tj(o);
    } else if (s == "\"") {
      if (adet >= 3) {
        t_yildiz();
        // The first two operands are spacing values; the string tj expects comes third.
        std::vector<Islenen> kalan(o.begin() + std::min<size_t>(2, o.size()), o.end());
        tj(kalan);
      }
    } else if (s == "Do") {
      // The page is depth 0, so forms run at depths 1 to 8 and a form at depth 8 draws no further
      // ones. This ends forms that draw themselves.
      if (derinlik_ <= 7 && adet >= 1) form(o[0]);
    }
  }

  void form(const Islenen& ad) {
    satiri_ver();
    if (!sayfa_metni_.empty() && sayfa_metni_.back() != '\n') sayfa_metni_ += '\n';
    if (ad.tur == Islenen::Tur::Ad) {
      if (auto xo = sozluk_degeri(kaynaklar_.anahtar("XObject"))) {
        size_t k = ad.metin.find_first_not_of('/');
        std::string anahtar = k == std::string::npos ? std::string() : ad.metin.substr(k);
        PdfNesne akis = xo->anahtar(anahtar);
        if (akis.tur() == PdfTuru::Akis) {
          PdfNesne sozluk = akis.sozluk();
          auto alt = alt_tur_adi(sozluk.anahtar("Subtype"));
          // Only images are skipped; a stream without a Subtype is still run as a form.
          if (!(alt && *alt == "/Image")) {
            b_.harca(kFormBedeli);
            if (!b_.bitti() && !b_.baytlar_bitti()) {
              std::shared_ptr<const std::string> icerik = b_.akis_verisi(akis);
              // Each entry reads the whole content again.
              b_.bayt_harca(icerik->size());
              // A form without resources of its own draws with those of the content that calls it.
              auto kaynak = sozluk_degeri(sozluk.anahtar("Resources"));
              Yorumlayici ic(b_, kaynak ? *kaynak : kaynaklar_, derinlik_ + 1);
              sayfa_metni_ += ic.calistir(*icerik);
            }
          }
        }
      }
    }
    satir_.clear();
  }

  YorumBaglami& b_;
  PdfNesne kaynaklar_;
  unsigned derinlik_;

  // Output is always sayfa_metni_ followed by satir_; only satir_ may still receive text at its
  // front.
  std::string satir_;
  std::string sayfa_metni_;
  CozucuP cozucu_;
  std::unordered_map<std::string, CozucuP> yazi_tipleri_;
  Matris donusum_, metin_matrisi_, onceki_donusum_, onceki_metin_matrisi_;
  double yazi_boyutu_ = 12.0;
  double satir_araligi_ = 0.0;
  double bosluk_olcusu_ = 500.0;
  double biriken_genislik_ = 0.0;
  double son_yazi_boyutu_ = 0.0;
  std::optional<Bant> bant_;
  // Persists across strings and lines until a letter of the other direction appears.
  bool sagdan_sola_ = false;
  std::vector<KaydedilenDurum> yigin_;
};

}  // namespace

std::string icerik_yorumla(YorumBaglami& b, const PdfNesne& kaynaklar, std::string_view icerik, unsigned derinlik) {
  Yorumlayici y(b, kaynaklar, derinlik);
  return y.calistir(icerik);
}

std::string icerik_akisini_yorumla(PdfBelgesi& /*belge*/, const PdfNesne& kaynaklar, std::string_view icerik,
                                   unsigned derinlik) {
  // Nothing is shared with other calls, so each one starts with full budgets and empty caches.
  BelgeOrtaklari ortak;
  YorumBaglami b{kSayfaIslemButcesi, ortak};
  return icerik_yorumla(b, kaynaklar, icerik, derinlik);
}

}  // namespace motor
