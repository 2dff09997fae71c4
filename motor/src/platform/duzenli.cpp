#include "platform/duzenli.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/kutuphane_gunlugu.hpp"

namespace motor {

struct Duzenli::Derlenmis {
  std::string desen;
  pcre2_code* kod = nullptr;
  std::size_t yakalama = 0;
  ~Derlenmis() { pcre2_code_free(kod); }
};

namespace {

// Limits high enough for the lazy scans over a whole declaration's text, low
// enough that a pathological text ends as "no match" in well under a second.
constexpr uint32_t kEslesmeSiniri = 10'000'000;
constexpr uint32_t kDerinlikSiniri = 250'000;
constexpr uint32_t kBellekSiniriKiB = 256 * 1024;
constexpr std::size_t kJitYiginiIlk = 64 * 1024;
constexpr std::size_t kJitYiginiEnCok = 8 * 1024 * 1024;
constexpr std::size_t kOnbellekSiniri = 512;

// Per thread: the match context with the limits and the JIT stack, and match data
// that grows to the largest pattern seen, so a search allocates only its result.
struct IsParcacigiDurumu {
  pcre2_match_context* baglam = nullptr;
  pcre2_jit_stack* yigin = nullptr;
  pcre2_match_data* veri = nullptr;
  uint32_t veri_cifti = 0;

  IsParcacigiDurumu() {
    baglam = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(baglam, kEslesmeSiniri);
    pcre2_set_depth_limit(baglam, kDerinlikSiniri);
    pcre2_set_heap_limit(baglam, kBellekSiniriKiB);
    yigin = pcre2_jit_stack_create(kJitYiginiIlk, kJitYiginiEnCok, nullptr);
    if (yigin) pcre2_jit_stack_assign(baglam, nullptr, yigin);
  }
  ~IsParcacigiDurumu() {
    pcre2_match_data_free(veri);
    pcre2_jit_stack_free(yigin);
    pcre2_match_context_free(baglam);
  }
  pcre2_match_data* veri_al(uint32_t cift) {
    if (cift > veri_cifti) {
      pcre2_match_data_free(veri);
      veri = pcre2_match_data_create(cift, nullptr);
      veri_cifti = veri ? cift : 0;
    }
    return veri;
  }
};

IsParcacigiDurumu& durum() {
  thread_local IsParcacigiDurumu d;
  return d;
}

std::string derleme_hatasi(std::string_view desen, int kod) {
  PCRE2_UCHAR tampon[256];
  int n = pcre2_get_error_message(kod, tampon, sizeof tampon);
  std::string neden = n > 0 ? std::string(reinterpret_cast<const char*>(tampon), n)
                            : "kod " + std::to_string(kod);
  return "düzenli ifade hatası '" + std::string(desen) + "': " + neden;
}

}  // namespace

std::optional<std::string_view> Eslesme::grup(std::size_t i) const {
  if (!katildi(i)) return std::nullopt;
  return konu_.substr(araliklar_[i].first, araliklar_[i].second - araliklar_[i].first);
}

std::string_view Eslesme::grup_ya_da_bos(std::size_t i) const {
  auto g = grup(i);
  return g ? *g : std::string_view();
}

Sonuc<Duzenli> Duzenli::derle(std::string_view desen) {
  pcre2_compile_context* cb = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(cb, PCRE2_NEWLINE_LF);
  int hata_kodu = 0;
  PCRE2_SIZE hata_yeri = 0;
  // Invalid UTF-8 in a text never matches instead of failing the whole search:
  // texts from PDFs and file names are not always clean.
  pcre2_code* kod = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(desen.data()), desen.size(),
                                  PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &hata_kodu,
                                  &hata_yeri, cb);
  pcre2_compile_context_free(cb);
  if (!kod) return hata(derleme_hatasi(desen, hata_kodu));
  // Without JIT the interpreter still gives the same results, only slower.
  (void)pcre2_jit_compile(kod, PCRE2_JIT_COMPLETE);
  auto d = std::make_shared<Derlenmis>();
  d->desen = std::string(desen);
  d->kod = kod;
  uint32_t n = 0;
  pcre2_pattern_info(kod, PCRE2_INFO_CAPTURECOUNT, &n);
  d->yakalama = n;
  return Duzenli(std::move(d));
}

Duzenli Duzenli::yerlesik(std::string_view desen) {
  auto d = derle(desen);
  if (!d) {
    ic_denetim_hatasi(d.hata());
  }
  return *std::move(d);
}

Sonuc<Duzenli> Duzenli::onbellekten(std::string_view desen) {
  static std::mutex kilit;
  static std::unordered_map<std::string, std::shared_ptr<const Derlenmis>> onbellek;
  std::string anahtar(desen);
  {
    std::lock_guard<std::mutex> k(kilit);
    auto it = onbellek.find(anahtar);
    if (it != onbellek.end()) return Duzenli(it->second);
  }
  auto d = derle(desen);
  if (!d) return d;
  std::lock_guard<std::mutex> k(kilit);
  // The program's own patterns are few; a caller passing texts of its own must
  // not make the cache grow without end.
  if (onbellek.size() >= kOnbellekSiniri) onbellek.clear();
  onbellek.emplace(std::move(anahtar), d->d_);
  return d;
}

const std::string& Duzenli::desen() const { return d_->desen; }
std::size_t Duzenli::yakalama_sayisi() const { return d_->yakalama; }

std::optional<std::size_t> Duzenli::grup_no(std::string_view ad) const {
  std::string a(ad);
  int n = pcre2_substring_number_from_name(d_->kod, reinterpret_cast<PCRE2_SPTR>(a.c_str()));
  if (n < 0) return std::nullopt;
  return static_cast<std::size_t>(n);
}

std::optional<Eslesme> Duzenli::eslestir(std::string_view metin, std::size_t konum,
                                         unsigned secenekler) const {
  if (konum > metin.size()) return std::nullopt;
  auto& ip = durum();
  const uint32_t cift = static_cast<uint32_t>(d_->yakalama + 1);
  pcre2_match_data* veri = ip.veri_al(cift);
  if (!veri) return std::nullopt;
  int rc = pcre2_match(d_->kod, reinterpret_cast<PCRE2_SPTR>(metin.data()), metin.size(), konum,
                       secenekler, veri, ip.baglam);
  // Every engine error (limits, bad offsets) counts as no match.
  if (rc < 0) return std::nullopt;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(veri);
  Eslesme e;
  e.konu_ = metin;
  e.araliklar_.resize(cift, {Eslesme::npos, Eslesme::npos});
  // rc == 0 cannot happen: the match data always holds every group.
  for (uint32_t i = 0; i < cift && i < static_cast<uint32_t>(rc); ++i)
    if (ov[2 * i] != PCRE2_UNSET) e.araliklar_[i] = {ov[2 * i], ov[2 * i + 1]};
  // \K can put the start after the end; keep offsets usable.
  if (e.araliklar_[0].first > e.araliklar_[0].second)
    e.araliklar_[0].first = e.araliklar_[0].second;
  return e;
}

bool Duzenli::bulunur(std::string_view metin) const { return ara(metin).has_value(); }

std::optional<Eslesme> Duzenli::ara(std::string_view metin, std::size_t baslangic) const {
  return eslestir(metin, baslangic, 0);
}

void Duzenli::her_eslesme(std::string_view metin,
                          const std::function<bool(const Eslesme&)>& islev) const {
  std::size_t konum = 0;
  bool bos_sonrasi = false;
  while (konum <= metin.size()) {
    std::optional<Eslesme> e;
    if (bos_sonrasi) {
      // After an empty match try a non-empty one at the same place first, as
      // PCRE2's own global matching does.
      e = eslestir(metin, konum, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED);
      if (!e) {
        if (konum >= metin.size()) break;
        ++konum;
        while (konum < metin.size() && (static_cast<unsigned char>(metin[konum]) & 0xC0) == 0x80)
          ++konum;
        bos_sonrasi = false;
        continue;
      }
    } else {
      e = eslestir(metin, konum, 0);
      if (!e) break;
    }
    if (!islev(*e)) return;
    const std::size_t son = e->bitis(0);
    bos_sonrasi = son == e->baslangic(0);
    // \K in a look-ahead can end a match before its start; never go backwards.
    if (son < konum) break;
    konum = son;
  }
}

std::vector<Eslesme> Duzenli::hepsi(std::string_view metin) const {
  std::vector<Eslesme> sonuc;
  her_eslesme(metin, [&](const Eslesme& e) {
    sonuc.push_back(e);
    return true;
  });
  return sonuc;
}

}  // namespace motor
