#include "platform/xml_dizini.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/kod_cozme.hpp"
#include "platform/xml_akis.hpp"

namespace motor {

namespace {

// A text of the document as pugixml's tree keeps it: where it lies in `metinler`.
struct Parca {
  std::uint32_t bas, uzunluk;
};

// Element i's texts: those below it are dugumler[ilk, son), its leading
// ones dugumler[ilk, onde_son).
struct MetinAraligi {
  std::uint32_t ilk, onde_son, son;
};

// What an empty element holds, as pugixml's tree gives it: a text of no characters.
constexpr char kBos[] = "";

}  // namespace

struct XmlDizini::Ic {
  std::string tampon;  // the bytes; names and values without references point into them
  // Decoded texts, each ended by a NUL, and decoded attribute values and
  // URIs. Each comes from bytes of the document at least as long, with
  // markup after it, so reserving the document's size keeps it in place.
  std::string metinler;
  std::vector<XmlOge> ogeler;
  std::vector<MetinAraligi> araliklar;
  std::vector<Parca> dugumler;
  // Element i's attributes are nitelikler[nitelik_basi[i] .. nitelik_basi[i + 1]).
  std::vector<std::uint32_t> nitelik_basi;
  std::vector<XmlNitelik> nitelikler;
  std::vector<std::string_view> urilar{std::string_view()};

  std::string_view dugum(std::size_t k) const { return {metinler.data() + dugumler[k].bas, dugumler[k].uzunluk}; }
};

namespace {

// The walk's handler: each element into the index as the next child of the
// open one, each run of text kept or dropped as pugixml keeps it.
class Kurucu {
 public:
  explicit Kurucu(XmlDizini::Ic& ic) : ic_(ic) { acik_.reserve(16); }

  bool fazla = false;  // more elements than any document may hold

  void baslangic(std::string_view yerel, std::string_view uri) {
    bekleyeni_birak(false);
    if (ic_.ogeler.size() >= kXmlEnCokOge) {
      fazla = true;
      return;
    }
    const auto no = static_cast<std::int32_t>(ic_.ogeler.size());
    if (!acik_.empty()) {
      Acik& ust = acik_.back();
      cocuk_geldi(ust);
      if (ust.son_cocuk < 0) ic_.ogeler[static_cast<std::size_t>(ust.no)].ilk_cocuk = no;
      else ic_.ogeler[static_cast<std::size_t>(ust.son_cocuk)].sonraki = no;
      ust.son_cocuk = no;
    }
    ic_.ogeler.push_back({yerel, uri_no(uri), -1, -1, no, kBos});
    const auto d = static_cast<std::uint32_t>(ic_.dugumler.size());
    ic_.araliklar.push_back({d, d, d});
    ic_.nitelik_basi.push_back(static_cast<std::uint32_t>(ic_.nitelikler.size()));
    acik_.push_back({no, -1, false, false});
  }

  void nitelik(std::string_view ad, std::string_view deger) {
    const std::size_t iki = ad.find(':');
    ic_.nitelikler.push_back({ad, iki == std::string_view::npos ? ad : ad.substr(iki + 1), kalici(deger)});
  }

  void metin(std::string_view parca) {
    bekleyeni_birak(false);
    if (parca_basi_ == std::string::npos) parca_basi_ = ic_.metinler.size();
    ic_.metinler.append(parca);
  }

  // White space alone waits for what follows: only an end tag with nothing
  // before it in the element keeps it. An empty CDATA section brings no
  // piece of text, so it lets the waiting white space go itself.
  void metin_sonu(xml_akis::MetinTuru t) {
    if (t == xml_akis::MetinTuru::bosluk) {
      bosluk_bekliyor_ = true;
      return;
    }
    bekleyeni_birak(false);
    dugum_ekle(t == xml_akis::MetinTuru::metin);
  }

  void diger() {
    bekleyeni_birak(false);
    cocuk_geldi(acik_.back());
  }

  void bitis() {
    bekleyeni_birak(true);
    Acik& e = acik_.back();
    onde_bitir(e);
    ic_.araliklar[static_cast<std::size_t>(e.no)].son = static_cast<std::uint32_t>(ic_.dugumler.size());
    ic_.ogeler[static_cast<std::size_t>(e.no)].son_alt = static_cast<std::int32_t>(ic_.ogeler.size()) - 1;
    acik_.pop_back();
  }

  bool dur() const { return fazla; }

 private:
  struct Acik {
    std::int32_t no;
    std::int32_t son_cocuk;
    bool dugum_var;   // any child node so far
    bool onde_bitti;  // a child other than text came
  };

  std::uint32_t uri_no(std::string_view uri) {
    std::vector<std::string_view>& u = ic_.urilar;
    for (std::size_t k = 0; k < u.size(); ++k)
      if (u[k] == uri) return static_cast<std::uint32_t>(k);
    u.push_back(uri == kXmlAdAlani ? kXmlAdAlani : kalici(uri));
    return static_cast<std::uint32_t>(u.size() - 1);
  }

  // A value that lies in the bytes is kept as it is; one the walk decoded
  // goes into `metinler`.
  std::string_view kalici(std::string_view d) {
    const char* b = ic_.tampon.data();
    if (d.data() >= b && d.data() + d.size() <= b + ic_.tampon.size()) return d;
    const std::size_t k = ic_.metinler.size();
    ic_.metinler.append(d);
    return {ic_.metinler.data() + k, d.size()};
  }

  void onde_bitir(Acik& e) {
    if (e.onde_bitti) return;
    e.onde_bitti = true;
    ic_.araliklar[static_cast<std::size_t>(e.no)].onde_son = static_cast<std::uint32_t>(ic_.dugumler.size());
  }

  void cocuk_geldi(Acik& e) {
    e.dugum_var = true;
    onde_bitir(e);
    ic_.ogeler[static_cast<std::size_t>(e.no)].yalniz_metin = nullptr;
  }

  void dugum_ekle(bool metin_mi) {
    if (parca_basi_ == std::string::npos) parca_basi_ = ic_.metinler.size();
    Acik& e = acik_.back();
    const bool yalniz = metin_mi && !e.dugum_var;
    ic_.dugumler.push_back({static_cast<std::uint32_t>(parca_basi_),
                            static_cast<std::uint32_t>(ic_.metinler.size() - parca_basi_)});
    ic_.metinler.push_back('\0');
    ic_.ogeler[static_cast<std::size_t>(e.no)].yalniz_metin = yalniz ? ic_.metinler.data() + parca_basi_ : nullptr;
    e.dugum_var = true;
    parca_basi_ = std::string::npos;
  }

  void bekleyeni_birak(bool bitiste) {
    if (!bosluk_bekliyor_) return;
    bosluk_bekliyor_ = false;
    if (bitiste && !acik_.back().dugum_var) {
      dugum_ekle(true);
    } else {
      ic_.metinler.resize(parca_basi_);
      parca_basi_ = std::string::npos;
    }
  }

  XmlDizini::Ic& ic_;
  std::vector<Acik> acik_;
  std::size_t parca_basi_ = std::string::npos;  // where the run of text at hand began
  bool bosluk_bekliyor_ = false;
};

}  // namespace

XmlDizini::XmlDizini(std::unique_ptr<Ic> ic) : ic_(std::move(ic)) {}
XmlDizini::XmlDizini(XmlDizini&&) noexcept = default;
XmlDizini& XmlDizini::operator=(XmlDizini&&) noexcept = default;
XmlDizini::~XmlDizini() = default;

namespace {

// The walk over the bytes after their byte-order marks: its reason when it
// refuses them.
std::optional<std::string> dizinle(XmlDizini::Ic& ic, std::size_t bom) {
  if (auto k = utf8_hata_konumu(ic.tampon))
    return "UTF-8 değil: geçersiz UTF-8 baytı (konum " + std::to_string(*k) + ")";
  // An invoice has an element in every 40 or so bytes; a large document
  // grows its index as it goes rather than asking for it all at once.
  const std::size_t tahmin = std::min<std::size_t>(ic.tampon.size() / 40 + 16, 1 << 16);
  ic.ogeler.reserve(tahmin);
  ic.araliklar.reserve(tahmin);
  ic.nitelik_basi.reserve(tahmin + 1);
  ic.metinler.reserve(ic.tampon.size() + 1);
  const char* metinler = ic.metinler.data();
  Kurucu k(ic);
  const std::string_view belge = std::string_view(ic.tampon).substr(bom);
  Durum d = xml_akis::oku(belge, k);
  if (ic.metinler.data() != metinler) {
    std::fputs("XmlDizini: metinler yer değiştirdi\n", stderr);
    std::abort();
  }
  if (!d) return d.hata();
  if (k.fazla) return std::string("XML çok büyük (en fazla 2.000.000 öğe); okunmadı.");
  ic.nitelik_basi.push_back(static_cast<std::uint32_t>(ic.nitelikler.size()));
  return std::nullopt;
}

}  // namespace

Sonuc<XmlDizini> XmlDizini::oku(std::string& bayt) {
  const std::size_t bom = bayt.size() - bomlari_at(bayt).size();
  // The bytes go where they stay, so that the views into them hold.
  auto ic = std::make_unique<Ic>();
  ic->tampon.swap(bayt);
  if (auto neden = dizinle(*ic, bom)) {
    ic->tampon.swap(bayt);
    return hata(*std::move(neden));
  }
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

std::optional<std::string> XmlDizini::ilk_metin(std::size_t i) const {
  const MetinAraligi& a = ic_->araliklar[i];
  if (a.onde_son == a.ilk) return std::nullopt;
  std::string s;
  for (std::uint32_t k = a.ilk; k < a.onde_son; ++k) s += ic_->dugum(k);
  return s;
}

std::string XmlDizini::tum_metin(std::size_t i) const {
  const MetinAraligi& a = ic_->araliklar[i];
  std::string s;
  for (std::uint32_t k = a.ilk; k < a.son; ++k) s += ic_->dugum(k);
  return s;
}

bool XmlDizini::tum_metin_esit(std::size_t i, std::string_view beklenen) const {
  const MetinAraligi& a = ic_->araliklar[i];
  for (std::uint32_t k = a.ilk; k < a.son; ++k) {
    const std::string_view p = ic_->dugum(k);
    if (!beklenen.starts_with(p)) return false;
    beklenen.remove_prefix(p.size());
  }
  return beklenen.empty();
}

}  // namespace motor
