#include "platform/xml_dizini.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/kod_cozme.hpp"
#include "platform/metin.hpp"
#include "platform/xml_akis.hpp"
#include "platform/xml_on_denetim.hpp"

namespace motor {

struct XmlDizini::Ic {
  std::string tampon;  // texts are decoded in place and end with a NUL
  std::vector<XmlOge> ogeler;
  // Element i's attributes are nitelikler[nitelik_basi[i] .. nitelik_basi[i + 1]).
  std::vector<std::uint32_t> nitelik_basi;
  std::vector<XmlNitelik> nitelikler;
  std::vector<std::string_view> urilar{std::string_view()};

  // Empty again, the storage kept.
  void bosalt() {
    tampon.clear();
    ogeler.clear();
    nitelik_basi.clear();
    nitelikler.clear();
    urilar.resize(1);
  }
};

namespace {

// A document declares a handful of namespaces; one with many is left to the tree.
constexpr std::size_t kEnCokUri = 16;

// What an empty element holds, as the tree gives it: a text of no characters.
constexpr char kBos[] = "";

inline bool bosluk(unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

constexpr unsigned char kAdBasi = 1, kAdKarakteri = 2;
constexpr auto kAdTablosu = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    const bool bas = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const bool ic = bas || (c >= '0' && c <= '9') || c == '-' || c == '.';
    t[c] = static_cast<unsigned char>((bas ? kAdBasi : 0) | (ic ? kAdKarakteri : 0));
  }
  return t;
}();

// The end of the name at s[p], or 0 when it is not one of the plain names;
// `iki_nokta` gets the place of its ':' (npos without one). The bytes end
// with the string's NUL, which is no name character, so the scan needs no
// bound of its own.
inline std::size_t ad_sonu(const char* s, std::size_t p, std::size_t n, std::size_t& iki_nokta) {
  iki_nokta = std::string_view::npos;
  if (p >= n || !(kAdTablosu[static_cast<unsigned char>(s[p])] & kAdBasi)) return 0;
  std::size_t i = p + 1;
  for (;;) {
    while (kAdTablosu[static_cast<unsigned char>(s[i])] & kAdKarakteri) ++i;
    if (i >= n || s[i] != ':') return i;
    if (iki_nokta != std::string_view::npos) return 0;
    iki_nokta = i - p;
    ++i;
    if (i >= n || !(kAdTablosu[static_cast<unsigned char>(s[i])] & kAdBasi)) return 0;
  }
}

// The reference at t[0] ('&'): its length and the code point it stands for,
// or nothing when it is not one a plain text may hold.
struct Basvuru {
  std::size_t uzunluk;
  std::uint32_t kod;
};
std::optional<Basvuru> basvuru(std::string_view t) {
  static constexpr std::pair<std::string_view, char> kAdlilar[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  if (t.size() > 1 && t[1] != '#') {
    for (const auto& [ad, k] : kAdlilar)
      if (t.starts_with(ad)) return Basvuru{ad.size(), static_cast<unsigned char>(k)};
    return std::nullopt;
  }
  std::size_t j = 2;
  const bool onaltilik = j < t.size() && t[j] == 'x';
  if (onaltilik) ++j;
  const std::size_t bas = j;
  std::uint32_t kod = 0;
  for (; j < t.size() && j - bas < 8; ++j) {
    const int v = xml_ic::basvuru_basamagi(t[j], onaltilik);
    if (v < 0) break;
    kod = kod * (onaltilik ? 16 : 10) + static_cast<std::uint32_t>(v);
  }
  if (j == bas || j >= t.size() || t[j] != ';' || !xml_ic::xml_karakteri(kod)) return std::nullopt;
  return Basvuru{j + 1, kod};
}

// Whether a text's references are all ones basvuru() knows.
bool metin_basvurulari_tamam(std::string_view t) {
  for (std::size_t k = t.find('&'); k != std::string_view::npos; k = t.find('&', k)) {
    auto b = basvuru(t.substr(k));
    if (!b) return false;
    k += b->uzunluk;
  }
  return true;
}

// Decodes a text in place as the tree's parser does (references resolved,
// CR LF and a lone CR made LF) and ends it with a NUL. The text only
// shrinks, so the NUL always falls inside what it took.
void metni_coz(char* s, std::size_t n) {
  std::size_t y = 0;
  for (std::size_t i = 0; i < n;) {
    const char c = s[i];
    if (c == '\r') {
      s[y++] = '\n';
      i += (i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
    } else if (c == '&') {
      const Basvuru b = *basvuru(std::string_view(s + i, n - i));
      std::string kodlu;
      xml_akis::ic::kod_noktasi_ekle(b.kod, kodlu);
      std::memcpy(s + y, kodlu.data(), kodlu.size());
      y += kodlu.size();
      i += b.uzunluk;
    } else {
      s[y++] = c;
      ++i;
    }
  }
  s[y] = '\0';
}

// "<?xml" and its pseudo-attributes up to "?>", at `p`: where it ends, or 0.
std::size_t bildirim_sonu(const char* s, std::size_t p, std::size_t n) {
  std::size_t i = p + 5;
  for (;;) {
    const std::size_t once = i;
    while (i < n && bosluk(static_cast<unsigned char>(s[i]))) ++i;
    if (i + 1 < n && s[i] == '?' && s[i + 1] == '>') return i + 2;
    std::size_t iki_nokta;
    const std::size_t e = ad_sonu(s, i, n, iki_nokta);
    if (i == once || e == 0 || iki_nokta != std::string_view::npos || e + 1 >= n || s[e] != '=') return 0;
    const char tirnak = s[e + 1];
    if (tirnak != '"' && tirnak != '\'') return 0;
    i = e + 2;
    while (i < n && s[i] != tirnak) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c <= ' ' || c >= 0x7F || c == '<' || c == '>' || c == '&' || c == '?') return 0;
      ++i;
    }
    if (i >= n) return 0;
    ++i;
  }
}

// Byte classes of the text between tags. A run with bytes from 0x80 up
// has its UTF-8 checked; one with a control XML forbids is not plain.
constexpr unsigned char kDur = 1, kCozulecek = 2, kDolu = 4, kYuksek = 8, kDenetim = 16;
constexpr auto kMetinTablosu = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    unsigned char k = (c == ' ' || c == '\n' || c == '\t' || c == '\r') ? 0 : kDolu;
    if (c == '<' || c == 0) k = kDur;
    if (c == '&' || c == '\r') k |= kCozulecek;
    if (c >= 0x80) k |= kYuksek;
    if (c > 0 && c < 0x20 && c != '\n' && c != '\t' && c != '\r') k |= kDenetim;
    t[c] = k;
  }
  return t;
}();

struct Kapsam {
  std::string_view onek;
  std::uint32_t no;
};
struct Acik {
  std::string_view ad;  // as written, for its end tag
  std::int32_t no;
  std::int32_t son_cocuk;
  std::size_t kapsam_basi;
};
// A leaf's text: where it lies in the bytes, and whether it must be decoded.
struct Metin {
  std::int32_t no;
  std::uint32_t bas, uzunluk;
  bool cozulecek;
};

struct Karalama {
  std::vector<Acik> aciklar;
  std::vector<Kapsam> kapsam;
  std::vector<Metin> metinler;
  std::vector<std::string_view> adlar;
};
Karalama& karalama() {
  static thread_local Karalama k;
  return k;
}

// The walk over the bytes; false as soon as the document is not plain.
// Nothing is written into the bytes until the whole document has passed.
class Yuruyus {
 public:
  Yuruyus(std::string& tampon, std::size_t bom, std::vector<XmlOge>& ogeler,
          std::vector<std::uint32_t>& nitelik_basi, std::vector<XmlNitelik>& nitelikler,
          std::vector<std::string_view>& urilar)
      : s_(tampon.data()), n_(tampon.size()), p_(bom), ogeler_(ogeler), nitelik_basi_(nitelik_basi),
        nitelikler_(nitelikler), urilar_(urilar) {}

  bool yuru();
  void metinleri_yaz();

 private:
  bool baslangic_etiketi();
  bool bitis_etiketi();
  bool metin(std::size_t bas, std::size_t son, unsigned char sinif);
  std::optional<std::uint32_t> coz(std::string_view onek) const;
  std::optional<std::uint32_t> uri_no(std::string_view uri);

  char* s_;
  std::size_t n_, p_;
  std::vector<XmlOge>& ogeler_;
  std::vector<std::uint32_t>& nitelik_basi_;
  std::vector<XmlNitelik>& nitelikler_;
  std::vector<std::string_view>& urilar_;
  // Scratch of the walk, kept by the thread from one document to the next;
  // held by reference, so that the walk does not ask for the thread's
  // storage at every step.
  Karalama& karalama_ = karalama();
  std::vector<Acik>& aciklar_ = karalama_.aciklar;
  std::vector<Kapsam>& kapsam_ = karalama_.kapsam;
  std::vector<Metin>& metinler_ = karalama_.metinler;
  std::vector<std::string_view>& adlar_ = karalama_.adlar;
};

std::optional<std::uint32_t> Yuruyus::uri_no(std::string_view uri) {
  for (std::size_t k = 0; k < urilar_.size(); ++k)
    if (urilar_[k] == uri) return static_cast<std::uint32_t>(k);
  if (urilar_.size() >= kEnCokUri) return std::nullopt;
  urilar_.push_back(uri);
  return static_cast<std::uint32_t>(urilar_.size() - 1);
}

std::optional<std::uint32_t> Yuruyus::coz(std::string_view onek) const {
  for (std::size_t k = kapsam_.size(); k-- > 0;)
    if (kapsam_[k].onek == onek) return kapsam_[k].no;
  if (onek.empty()) return 0;
  return std::nullopt;
}

bool Yuruyus::baslangic_etiketi() {
  const char* s = s_;
  std::size_t iki_nokta;
  const std::size_t ad_bas = p_ + 1;
  std::size_t i = ad_sonu(s, ad_bas, n_, iki_nokta);
  if (i == 0) return false;
  const std::string_view ad(s + ad_bas, i - ad_bas);
  const std::string_view onek = iki_nokta == std::string_view::npos ? std::string_view() : ad.substr(0, iki_nokta);
  if (onek == "xml" || onek == "xmlns") return false;
  if (ogeler_.size() >= kXmlEnCokOge) return false;
  const auto no = static_cast<std::int32_t>(ogeler_.size());
  const std::size_t kapsam_basi = kapsam_.size();
  nitelik_basi_.push_back(static_cast<std::uint32_t>(nitelikler_.size()));
  adlar_.clear();
  bool onekli_nitelik = false;
  bool bos = false;
  for (;;) {
    const std::size_t once = i;
    while (i < n_ && bosluk(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= n_) return false;
    if (s[i] == '>') {
      ++i;
      break;
    }
    if (s[i] == '/') {
      if (i + 1 >= n_ || s[i + 1] != '>') return false;
      i += 2;
      bos = true;
      break;
    }
    if (i == once) return false;
    std::size_t nitelik_iki_nokta;
    const std::size_t na = i;
    const std::size_t e = ad_sonu(s, na, n_, nitelik_iki_nokta);
    if (e == 0 || e + 1 >= n_ || s[e] != '=') return false;
    const char tirnak = s[e + 1];
    if (tirnak != '"' && tirnak != '\'') return false;
    const std::size_t deger_bas = e + 2;
    const void* kapanis = std::memchr(s + deger_bas, tirnak, n_ - deger_bas);
    if (!kapanis) return false;
    const std::size_t deger_son = static_cast<std::size_t>(static_cast<const char*>(kapanis) - s);
    bool yuksek = false;
    for (std::size_t k = deger_bas; k < deger_son; ++k) {
      const auto c = static_cast<unsigned char>(s[k]);
      if (c < 0x20 || c == '<' || c == '>' || c == '&') return false;
      yuksek = yuksek || c >= 0x80;
    }
    const std::string_view nad(s + na, e - na);
    const std::string_view deger(s + deger_bas, deger_son - deger_bas);
    if (yuksek && !xml_ic::karakterler_gecerli(deger)) return false;
    i = deger_son + 1;
    adlar_.push_back(nad);
    if (nad == "xmlns" || nad.starts_with("xmlns:")) {
      const std::string_view bagli = nad.size() == 5 ? std::string_view() : nad.substr(6);
      if (bagli == "xml" || bagli == "xmlns" || (!bagli.empty() && deger.empty())) return false;
      auto u = uri_no(deger);
      if (!u) return false;
      kapsam_.push_back({bagli, *u});
      continue;
    }
    const std::size_t iki = nitelik_iki_nokta;
    onekli_nitelik = onekli_nitelik || iki != std::string_view::npos;
    nitelikler_.push_back({nad, iki == std::string_view::npos ? nad : nad.substr(iki + 1), deger});
  }
  if (adlar_.size() > 1 && xml_akis::ic::tekrarlanan_ad(adlar_)) return false;
  auto uri = coz(onek);
  if (!uri) return false;
  if (onekli_nitelik)
    for (std::size_t k = nitelik_basi_.back(); k < nitelikler_.size(); ++k) {
      const std::string_view nad = nitelikler_[k].ad;
      const std::size_t iki = nad.find(':');
      if (iki == std::string_view::npos) continue;
      const std::string_view o = nad.substr(0, iki);
      // The tree numbers the xml namespace when an attribute first names it.
      if (o == "xml") {
        if (!uri_no(kXmlAdAlani)) return false;
      } else if (!coz(o)) {
        return false;
      }
    }
  ogeler_.push_back({iki_nokta == std::string_view::npos ? ad : ad.substr(iki_nokta + 1), *uri, -1, -1, no, kBos});
  if (!aciklar_.empty()) {
    Acik& ust = aciklar_.back();
    if (ust.son_cocuk < 0) ogeler_[static_cast<std::size_t>(ust.no)].ilk_cocuk = no;
    else ogeler_[static_cast<std::size_t>(ust.son_cocuk)].sonraki = no;
    ust.son_cocuk = no;
    ogeler_[static_cast<std::size_t>(ust.no)].yalniz_metin = nullptr;
  }
  p_ = i;
  if (bos) {
    kapsam_.resize(kapsam_basi);
    return true;
  }
  if (aciklar_.size() >= kXmlEnCokDerinlik) return false;
  aciklar_.push_back({ad, no, -1, kapsam_basi});
  return true;
}

bool Yuruyus::bitis_etiketi() {
  if (aciklar_.empty()) return false;
  const Acik biten = aciklar_.back();
  const std::size_t ad_bas = p_ + 2;
  const std::size_t son = ad_bas + biten.ad.size();
  if (son >= n_ || s_[son] != '>' || std::string_view(s_ + ad_bas, biten.ad.size()) != biten.ad) return false;
  aciklar_.pop_back();
  ogeler_[static_cast<std::size_t>(biten.no)].son_alt = static_cast<std::int32_t>(ogeler_.size()) - 1;
  kapsam_.resize(biten.kapsam_basi);
  p_ = son + 1;
  return true;
}

// The characters between two tags inside an element. A leaf's whole content
// is its text, white space or not; beside elements only white space may
// stand, and it is dropped, as the tree's parser drops it.
bool Yuruyus::metin(std::size_t bas, std::size_t son, unsigned char sinif) {
  const std::string_view t(s_ + bas, son - bas);
  const Acik& e = aciklar_.back();
  const bool yaprak = e.son_cocuk < 0 && son + 1 < n_ && s_[son + 1] == '/';
  if (!yaprak) return !(sinif & kDolu);
  if ((sinif & kDenetim) || ((sinif & kYuksek) && !xml_ic::karakterler_gecerli(t))) return false;
  const bool cozulecek = sinif & kCozulecek;
  if (cozulecek && !metin_basvurulari_tamam(t)) return false;
  metinler_.push_back({e.no, static_cast<std::uint32_t>(bas), static_cast<std::uint32_t>(son - bas), cozulecek});
  return true;
}

bool Yuruyus::yuru() {
  aciklar_.clear();
  kapsam_.clear();
  metinler_.clear();
  // A hostile file must not leave the thread holding its size.
  struct Birak {
    Karalama& k;
    ~Birak() {
      constexpr std::size_t kEnCok = 4096;
      if (k.aciklar.capacity() > kEnCok) std::vector<Acik>().swap(k.aciklar);
      if (k.kapsam.capacity() > kEnCok) std::vector<Kapsam>().swap(k.kapsam);
      if (k.adlar.capacity() > kEnCok) std::vector<std::string_view>().swap(k.adlar);
    }
  } birak{karalama_};
  const char* s = s_;
  if (n_ - p_ > 5 && std::memcmp(s + p_, "<?xml", 5) == 0 && bosluk(static_cast<unsigned char>(s[p_ + 5]))) {
    p_ = bildirim_sonu(s, p_, n_);
    if (p_ == 0) return false;
  }
  while (p_ < n_ && bosluk(static_cast<unsigned char>(s[p_]))) ++p_;
  if (p_ >= n_ || s[p_] != '<' || !baslangic_etiketi()) return false;
  while (!aciklar_.empty()) {
    // The run up to the next tag, and what kinds of byte it holds. The gaps
    // are short (indentation, a field's value): a loop over a table beats a
    // call per gap. The string's NUL stops it at the end.
    std::size_t q = p_;
    unsigned char sinif = 0;
    for (;; ++q) {
      const unsigned char k = kMetinTablosu[static_cast<unsigned char>(s[q])];
      if (k & kDur) break;
      sinif |= k;
    }
    if (q >= n_ || s[q] != '<') return false;
    if (q > p_ && !metin(p_, q, sinif)) return false;
    p_ = q;
    if (q + 1 >= n_) return false;
    const char c = s[q + 1];
    if (c == '/') {
      if (!bitis_etiketi()) return false;
    } else if (c == '!' || c == '?' || !baslangic_etiketi()) {
      return false;
    }
  }
  while (p_ < n_ && bosluk(static_cast<unsigned char>(s[p_]))) ++p_;
  return p_ == n_;
}

// Each leaf's text decoded and ended in place, now that nothing can fail.
void Yuruyus::metinleri_yaz() {
  for (const Metin& m : metinler_) {
    char* t = s_ + m.bas;
    if (m.cozulecek) metni_coz(t, m.uzunluk);
    else t[m.uzunluk] = '\0';
    ogeler_[static_cast<std::size_t>(m.no)].yalniz_metin = t;
  }
  if (metinler_.capacity() > 4096) std::vector<Metin>().swap(metinler_);
}

}  // namespace

// An index whose buffers outgrew this goes back to malloc rather than stay
// with the thread.
constexpr std::size_t kSaklananEnCok = 1 << 20;

std::unique_ptr<XmlDizini::Ic>& XmlDizini::yedek() {
  static thread_local std::unique_ptr<Ic> y;
  return y;
}

XmlDizini::XmlDizini(std::unique_ptr<Ic> ic) : ic_(std::move(ic)) {}
XmlDizini::XmlDizini(XmlDizini&&) noexcept = default;
XmlDizini& XmlDizini::operator=(XmlDizini&&) noexcept = default;

// Invoices come by the ten thousand; each one's buffers (the bytes, the
// elements, the attributes) serve the next instead of being freed between
// the records the reader keeps, where malloc would search and fault for them
// again.
XmlDizini::~XmlDizini() {
  if (!ic_ || ic_->tampon.capacity() > kSaklananEnCok ||
      ic_->ogeler.capacity() * sizeof(XmlOge) > kSaklananEnCok ||
      ic_->nitelikler.capacity() * sizeof(XmlNitelik) > kSaklananEnCok)
    return;
  ic_->bosalt();
  yedek() = std::move(ic_);
}

std::optional<XmlDizini> XmlDizini::oku(std::string& bayt) {
  const std::size_t bom = bayt.size() - bomlari_at(bayt).size();
  // The bytes go where they stay, so that the views into them hold; the
  // caller gets the spare's buffer for its next read.
  std::unique_ptr<Ic> ic = std::move(yedek());
  if (!ic) ic = std::make_unique<Ic>();
  ic->tampon.swap(bayt);
  // An invoice has an element in every 40 or so bytes; a large document
  // grows its index as it goes rather than asking for it all at once.
  const std::size_t tahmin = std::min<std::size_t>(ic->tampon.size() / 40 + 16, 1 << 16);
  ic->ogeler.reserve(tahmin);
  ic->nitelik_basi.reserve(tahmin + 1);
  Yuruyus y(ic->tampon, bom, ic->ogeler, ic->nitelik_basi, ic->nitelikler, ic->urilar);
  if (!y.yuru()) {
    ic->tampon.swap(bayt);
    ic->bosalt();
    yedek() = std::move(ic);
    return std::nullopt;
  }
  y.metinleri_yaz();
  ic->nitelik_basi.push_back(static_cast<std::uint32_t>(ic->nitelikler.size()));
  return XmlDizini(std::move(ic));
}

const std::vector<XmlOge>& XmlDizini::ogeler() const { return ic_->ogeler; }
const std::vector<std::string_view>& XmlDizini::ad_alanlari() const { return ic_->urilar; }

std::span<const XmlNitelik> XmlDizini::nitelikler(std::size_t i) const {
  const std::uint32_t bas = ic_->nitelik_basi[i], son = ic_->nitelik_basi[i + 1];
  return std::span<const XmlNitelik>(ic_->nitelikler.data() + bas, son - bas);
}

std::optional<std::string_view> XmlDizini::nitelik(std::size_t i, std::string_view yerel_ad) const {
  for (const XmlNitelik& n : nitelikler(i))
    if (n.yerel_ad == yerel_ad) return n.deger;
  return std::nullopt;
}

}  // namespace motor
