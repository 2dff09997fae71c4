#include "platform/cikti_yayini.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dosya_yaz.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

// Far more runs than one second can hold; past that something else is wrong.
constexpr int kEnFazlaEk = 1000;

void klasoru_kalici_yap(const fs::path& dosya) {
  fs::path klasor = dosya.parent_path();
  if (klasor.empty()) klasor = ".";
  if (int d = ::open(klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
}

// 0: free; EEXIST: taken; anything else: the name cannot be looked at.
int ad_durumu(const fs::path& yol) {
  struct stat st;
  if (::lstat(yol.c_str(), &st) == 0) return EEXIST;
  return errno == ENOENT ? 0 : errno;
}

std::string cok_fazla_metni(const fs::path& ornek) {
  return utf8_onar(ornek.parent_path().native()) + ": aynı adla çok fazla çıktı var, dosya adı ayrılamadı.";
}

bool sert_baglanti_yok(int e) { return e == EPERM || e == EOPNOTSUPP || e == ENOTSUP || e == EMLINK || e == ENOSYS; }

}  // namespace

Durum yeni_ad_olarak_yayinla(const fs::path& gecici, const fs::path& hedef, bool* ad_dolu) {
  if (ad_dolu) *ad_dolu = false;
  auto dolu = [&] {
    if (ad_dolu) *ad_dolu = true;
    return hata(yollu_sistem_hatasi_metni(hedef, EEXIST));
  };
  if (::link(gecici.c_str(), hedef.c_str()) == 0) {
    ::unlink(gecici.c_str());
    klasoru_kalici_yap(hedef);
    return {};
  }
  int e = errno;
  if (e == EEXIST) return dolu();
  if (sert_baglanti_yok(e)) {
    if (::renameat2(AT_FDCWD, gecici.c_str(), AT_FDCWD, hedef.c_str(), RENAME_NOREPLACE) == 0) {
      klasoru_kalici_yap(hedef);
      return {};
    }
    e = errno;
    if (e == EEXIST) return dolu();
    if (e == EINVAL || e == ENOSYS) {
      // Neither hard links nor a refusing rename: the look and the rename
      // are two steps here, the best such a folder allows.
      if (int d = ad_durumu(hedef); d == EEXIST) return dolu();
      if (::rename(gecici.c_str(), hedef.c_str()) == 0) {
        klasoru_kalici_yap(hedef);
        return {};
      }
      e = errno;
    }
  }
  return hata(yollu_sistem_hatasi_metni(hedef, e));
}

Sonuc<CiktiTakimi> CiktiTakimi::ac(Adlar adlar) {
  for (int n = 1; n <= kEnFazlaEk; ++n) {
    std::string ek = n == 1 ? std::string() : "_" + std::to_string(n);
    std::vector<fs::path> yollar = adlar(ek);
    bool bos = true;
    for (const fs::path& y : yollar) {
      int d = ad_durumu(y);
      if (d == EEXIST) {
        bos = false;
        break;
      }
      if (d != 0) return hata(yollu_sistem_hatasi_metni(y, d));
    }
    if (!bos) continue;
    CiktiTakimi t;
    t.adlar_ = std::move(adlar);
    t.sira_ = n;
    t.ek_ = std::move(ek);
    // Short names of their own: a final name near the file system's limit
    // has no room for a suffix. A run killed before publishing left its
    // temporaries here; they go before this one adds its own.
    for (const fs::path& y : yollar) {
      const fs::path klasor = y.parent_path().empty() ? "." : y.parent_path();
      olu_gecicileri_bir_kez_sil(klasor);
      t.geciciler_.push_back(gecici_ad(klasor));
    }
    t.yollar_ = std::move(yollar);
    t.yayinlanan_.assign(t.yollar_.size(), false);
    return t;
  }
  std::vector<fs::path> ilk = adlar("");
  return hata(cok_fazla_metni(ilk.empty() ? fs::path() : ilk.front()));
}

CiktiTakimi::CiktiTakimi(CiktiTakimi&& o) noexcept
    : adlar_(std::move(o.adlar_)),
      sira_(o.sira_),
      ek_(std::move(o.ek_)),
      yollar_(std::exchange(o.yollar_, {})),
      geciciler_(std::exchange(o.geciciler_, {})),
      yayinlanan_(std::exchange(o.yayinlanan_, {})) {}

CiktiTakimi& CiktiTakimi::operator=(CiktiTakimi&& o) noexcept {
  if (this != &o) {
    CiktiTakimi gecen(std::move(*this));
    adlar_ = std::move(o.adlar_);
    sira_ = o.sira_;
    ek_ = std::move(o.ek_);
    yollar_ = std::exchange(o.yollar_, {});
    geciciler_ = std::exchange(o.geciciler_, {});
    yayinlanan_ = std::exchange(o.yayinlanan_, {});
  }
  return *this;
}

CiktiTakimi::~CiktiTakimi() {
  for (std::size_t i = 0; i < geciciler_.size(); ++i)
    if (!yayinlanan_[i]) ::unlink(geciciler_[i].c_str());
}

Durum CiktiTakimi::yayinla(std::size_t i) {
  for (int deneme = 0; deneme < kEnFazlaEk; ++deneme) {
    bool dolu = false;
    Durum d = yeni_ad_olarak_yayinla(geciciler_[i], yollar_[i], &dolu);
    if (d) {
      yayinlanan_[i] = true;
      return d;
    }
    if (!dolu) return d;
    if (Durum t = sonraki_eke_tasi(); !t) return t;
  }
  return hata(yollu_sistem_hatasi_metni(yollar_[i], EEXIST));
}

Durum CiktiTakimi::sonraki_eke_tasi() {
  for (int n = sira_ + 1; n <= sira_ + kEnFazlaEk; ++n) {
    std::string ek = "_" + std::to_string(n);
    std::vector<fs::path> yeni = adlar_(ek);
    bool bos = true;
    for (const fs::path& y : yeni)
      if (ad_durumu(y) != 0) bos = false;
    if (!bos) continue;
    // The published files move one by one; if a name of the new suffix is
    // taken meanwhile, those already moved go back and the next suffix is tried.
    std::vector<std::size_t> tasinan;
    bool dolu = false;
    for (std::size_t j = 0; j < yollar_.size() && !dolu; ++j) {
      if (!yayinlanan_[j]) continue;
      if (Durum d = yeni_ad_olarak_yayinla(yollar_[j], yeni[j], &dolu); d) {
        tasinan.push_back(j);
      } else if (!dolu) {
        for (std::size_t k : tasinan) (void)yeni_ad_olarak_yayinla(yeni[k], yollar_[k]);
        return d;
      }
    }
    if (dolu) {
      for (std::size_t k : tasinan)
        if (Durum d = yeni_ad_olarak_yayinla(yeni[k], yollar_[k]); !d) return d;
      continue;
    }
    yollar_ = std::move(yeni);
    ek_ = std::move(ek);
    sira_ = n;
    return {};
  }
  return hata(cok_fazla_metni(yollar_.empty() ? fs::path() : yollar_.front()));
}

}  // namespace motor
