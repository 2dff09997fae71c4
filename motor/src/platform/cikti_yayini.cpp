#include "platform/cikti_yayini.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/dosya_oku.hpp"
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

constexpr std::string_view kKayitSonu = ".yayin";

// One line of a set's record: "{file no}\t{inode}\t{name}".
struct KayitSatiri {
  std::size_t no = 0;
  ino_t ino = 0;
  std::string ad;
};

std::vector<KayitSatiri> kaydi_coz(std::string_view metin) {
  std::vector<KayitSatiri> v;
  while (!metin.empty()) {
    const auto son = metin.find('\n');
    // A line without its end was cut by the kill that left the record.
    if (son == std::string_view::npos) break;
    std::string_view satir = metin.substr(0, son);
    metin.remove_prefix(son + 1);
    const auto t1 = satir.find('\t'), t2 = satir.find('\t', t1 == std::string_view::npos ? 0 : t1 + 1);
    if (t1 == std::string_view::npos || t2 == std::string_view::npos) continue;
    KayitSatiri k;
    auto [p1, h1] = std::from_chars(satir.data(), satir.data() + t1, k.no);
    auto [p2, h2] = std::from_chars(satir.data() + t1 + 1, satir.data() + t2, k.ino);
    if (h1 != std::errc() || h2 != std::errc() || p1 != satir.data() + t1 || p2 != satir.data() + t2) continue;
    k.ad = std::string(satir.substr(t2 + 1));
    if (k.ad.empty() || k.ad == "." || k.ad == ".." || k.ad.find('/') != std::string::npos) continue;
    v.push_back(std::move(k));
  }
  return v;
}

bool ayni_dosya_mi(const fs::path& yol, ino_t ino) {
  struct stat st;
  return ::lstat(yol.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == ino;
}

// The records of dead runs in `klasor`: a set that reached all its files
// stays, its record goes; of an unfinished one the files go too. The paths
// removed are added to `silinen`.
void yarim_takimlari_temizle(const fs::path& klasor, std::vector<fs::path>& silinen) {
  auto adlar = klasor_adlari(klasor);
  if (!adlar) return;
  for (const KlasorAdi& a : *adlar) {
    if (!a.ad.ends_with(kKayitSonu) || !olu_surecin_adi_mi(a.ad, kKayitSonu)) continue;
    const fs::path kayit = klasor / a.ad;
    auto metin = duzenli_dosya_oku(kayit, 1u << 20);
    if (!metin) continue;
    const std::vector<KayitSatiri> satirlar = kaydi_coz(*metin);
    std::vector<std::size_t> nolar;
    for (const KayitSatiri& k : satirlar) nolar.push_back(k.no);
    std::sort(nolar.begin(), nolar.end());
    nolar.erase(std::unique(nolar.begin(), nolar.end()), nolar.end());
    // Complete: every file of the set under one of its names.
    bool tamam = true;
    for (std::size_t no : nolar)
      tamam = tamam && std::any_of(satirlar.begin(), satirlar.end(), [&](const KayitSatiri& k) {
                return k.no == no && ayni_dosya_mi(klasor / k.ad, k.ino);
              });
    if (!tamam)
      for (const KayitSatiri& k : satirlar)
        if (const fs::path y = klasor / k.ad; ayni_dosya_mi(y, k.ino) && ::unlink(y.c_str()) == 0) silinen.push_back(y);
    ::unlink(kayit.c_str());
    klasoru_kalici_yap(kayit);
  }
}

}  // namespace

namespace ic {
void (*yayin_kancasi)(std::size_t yayinlanan) = nullptr;
}  // namespace ic

std::optional<std::string> yarim_kalanlar_metni(const std::vector<fs::path>& silinen) {
  if (silinen.empty()) return std::nullopt;
  std::string m = "[YARIM KALAN ÇIKTI] Önceki bir çalışma dosyalarını yazarken kesilmiş; tamamlanmamış " +
                  std::to_string(silinen.size()) + " dosya silindi: ";
  for (std::size_t i = 0; i < silinen.size(); ++i) {
    if (i) m += ", ";
    m += utf8_onar(silinen[i].filename().native());
  }
  return m;
}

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
  // Unfinished sets of dead runs go first: their names are free again.
  std::vector<fs::path> yarim_kalanlar;
  if (std::vector<fs::path> ilk = adlar(""); !ilk.empty())
    yarim_takimlari_temizle(ilk.front().parent_path().empty() ? fs::path(".") : ilk.front().parent_path(),
                            yarim_kalanlar);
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
    t.yarim_kalanlar_ = std::move(yarim_kalanlar);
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
      yayinlanan_(std::exchange(o.yayinlanan_, {})),
      kayit_(std::exchange(o.kayit_, {})),
      yarim_kalanlar_(std::exchange(o.yarim_kalanlar_, {})) {}

CiktiTakimi& CiktiTakimi::operator=(CiktiTakimi&& o) noexcept {
  if (this != &o) {
    CiktiTakimi gecen(std::move(*this));
    adlar_ = std::move(o.adlar_);
    sira_ = o.sira_;
    ek_ = std::move(o.ek_);
    yollar_ = std::exchange(o.yollar_, {});
    geciciler_ = std::exchange(o.geciciler_, {});
    yayinlanan_ = std::exchange(o.yayinlanan_, {});
    kayit_ = std::exchange(o.kayit_, {});
    yarim_kalanlar_ = std::exchange(o.yarim_kalanlar_, {});
  }
  return *this;
}

CiktiTakimi::~CiktiTakimi() {
  for (std::size_t i = 0; i < geciciler_.size(); ++i)
    if (!yayinlanan_[i]) ::unlink(geciciler_[i].c_str());
  if (!kayit_.empty()) {
    if (ic::yayin_kancasi) ic::yayin_kancasi(yollar_.size());
    ::unlink(kayit_.c_str());
  }
}

// The record lists the files this set will publish (those whose temporary
// is there), by the inode each keeps under its final name, and, while they
// move to another suffix, under both names. It replaces the one before in
// one rename, so a kill leaves the old record or the new one whole.
Durum CiktiTakimi::kaydi_yaz(const std::vector<fs::path>& ek_adlar) {
  const fs::path klasor = yollar_.front().parent_path().empty() ? fs::path(".") : yollar_.front().parent_path();
  std::string metin;
  for (std::size_t i = 0; i < yollar_.size(); ++i) {
    struct stat st;
    if (::lstat((yayinlanan_[i] ? yollar_[i] : geciciler_[i]).c_str(), &st) != 0) continue;
    for (const std::vector<fs::path>* adlar : {static_cast<const std::vector<fs::path>*>(&yollar_), &ek_adlar}) {
      if (i >= adlar->size()) continue;
      metin += std::to_string(i) + "\t" + std::to_string(st.st_ino) + "\t" + (*adlar)[i].filename().native() + "\n";
    }
  }
  if (kayit_.empty()) kayit_ = gecici_ad(klasor, kKayitSonu);
  GeciciDosya g;
  int e = gecici_dosya_ac(klasor, g, 0600);
  if (e == 0) {
    e = hepsini_yaz(g.fd, metin);
    if (e == 0 && ::fsync(g.fd) != 0) e = errno;
    if (::close(g.fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(g.yol.c_str(), kayit_.c_str()) != 0) e = errno;
    if (e != 0) ::unlink(g.yol.c_str());
  }
  if (e != 0) return hata(yollu_sistem_hatasi_metni(yollar_.front(), e));
  klasoru_kalici_yap(kayit_);
  return {};
}

std::string CiktiTakimi::kullanici_metni(std::size_t i, std::string metin) const {
  for (const std::string& gecici : {utf8_onar(geciciler_[i].native()), geciciler_[i].native()}) {
    const std::string son = utf8_onar(yollar_[i].native());
    for (std::size_t p = metin.find(gecici); p != std::string::npos; p = metin.find(gecici, p + son.size()))
      metin.replace(p, gecici.size(), son);
  }
  return metin;
}

Durum CiktiTakimi::yayinla(std::size_t i) {
  if (yollar_.size() > 1) {
    if (kayit_.empty())
      if (Durum d = kaydi_yaz({}); !d) return d;
    if (ic::yayin_kancasi)
      ic::yayin_kancasi(static_cast<std::size_t>(std::count(yayinlanan_.begin(), yayinlanan_.end(), true)));
  }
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
    if (!kayit_.empty())
      if (Durum d = kaydi_yaz(yeni); !d) return d;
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
    if (!kayit_.empty())
      if (Durum d = kaydi_yaz({}); !d) return d;
    return {};
  }
  return hata(cok_fazla_metni(yollar_.empty() ? fs::path() : yollar_.front()));
}

}  // namespace motor
