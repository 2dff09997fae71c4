#include "edefter.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "beyanname.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xml_akis.hpp"
#include "utils.hpp"

namespace fs = std::filesystem;

namespace motor {

// ---------------------------------------------------------------------------
// Shared with the ledger search

std::string defter_tarafi(std::string_view kirpilmis) {
  if (kirpilmis == "D" || kirpilmis == "C") return std::string(kirpilmis);
  std::string buyuk = buyuk_harf(kirpilmis);
  // The e-ledger rules allow the words as well as the letters.
  if (buyuk == "DEBIT") return "D";
  if (buyuk == "CREDIT") return "C";
  return buyuk;
}

std::string dosya_adi_metni(const std::string& yol) { return fs::path(yol).filename().string(); }

Sonuc<YevmiyeMetni> yevmiye_metni_oku(const std::string& yol) {
  // Without blocking, and a regular file only: a FIFO under a journal's name
  // would hold the search for ever. The file is closed when `dosya` goes.
  auto dosya = duzenli_dosya_ac(yol);
  if (!dosya) return hata(dosya.hata());
  // A month's journal is read whole; one past this is no real month's and
  // would cost its size in memory.
  if (static_cast<std::uint64_t>(dosya->st.st_size) > kEnBuyukYevmiye)
    return hata(dosya_cok_buyuk_metni(kEnBuyukYevmiye));
  YevmiyeMetni m;
  size_t boyut = static_cast<size_t>(dosya->st.st_size);
  m.veri.reset(new (std::nothrow) char[boyut + 1]);
  if (!m.veri) return hata(sistem_hatasi_metni(ENOMEM));
  Sonuc<std::size_t> okunan = konumlu_oku(*dosya, m.veri.get(), boyut);  // short: the file shrank meanwhile
  if (!okunan) return hata(okunan.hata());
  std::string_view metin(m.veri.get(), *okunan);
  if (Durum d = utf8_dogrula(metin); !d) return hata(d.hata());
  m.metin = bomlari_at(metin);
  return m;
}

std::string okunamayan_dosya_uyarisi(const std::string& yol, const std::string& neden) {
  return "[E-DEFTER OKUNAMADI] " + utf8_onar(yol) + ": " + neden;
}

// ---------------------------------------------------------------------------
// Journal file discovery

namespace {

bool xml_ile_biter(std::string_view ad) { return ad.size() >= 4 && ad.substr(ad.size() - 4) == ".xml"; }

// Lists the regular files (links followed) of one folder, not recursively;
// an entry that cannot be read is passed over. Returns the system's text when
// the folder exists but cannot be opened.
template <class F>
std::optional<std::string> dosyalari_gez(const fs::path& klasor, F&& f) {
  auto girdiler = klasor_girdileri(klasor);
  if (!girdiler) return girdiler.hata();
  for (const KlasorGirdisi& g : *girdiler)
    if (duzenli_mi(g)) f(g.yol);
  return std::nullopt;
}

bool klasor_mu(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

void klasor_tara(const fs::path& klasor, std::set<std::string>& dosyalar, std::vector<std::string>* uyarilar) {
  auto h = dosyalari_gez(klasor, [&](const fs::path& p) {
    std::string ad = kucuk_harf(p.filename().string());
    size_t y = ad.find("y-");
    if (y == std::string::npos || !xml_ile_biter(ad)) return;
    if (karakter_sayisi(std::string_view(ad).substr(y + 2)) < 4) return;
    dosyalar.insert(p.string());
  });
  if (h && uyarilar) uyarilar->push_back(okunamayan_dosya_uyarisi(klasor.string(), "klasör listelenemedi: " + *h));
}

std::string iki_haneli_ay(const std::string& ay) {
  size_t n = karakter_sayisi(ay);
  return n >= 2 ? ay : std::string(2 - n, '0') + ay;
}

}  // namespace

void klasordeki_yevmiye_dosyalari(const fs::path& klasor, std::set<std::string>& dosyalar) {
  klasor_tara(klasor, dosyalar, nullptr);
}

std::vector<std::string> defter_dosyalari_bul(const std::string& klasor_metni, const std::string& yil,
                                              const std::string& ay, std::vector<std::string>* uyarilar) {
  std::set<std::string> dosyalar;
  // An unset folder would otherwise resolve "03" against the working directory.
  if (klasor_metni.empty()) return {};
  const std::string mm = iki_haneli_ay(ay);
  const std::string donem = yil + mm;
  const std::string donem_kucuk = kucuk_harf(donem);
  const fs::path klasor(klasor_metni);

  if (fs::path p = klasor / mm; klasor_mu(p)) klasor_tara(p, dosyalar, uyarilar);
  if (fs::path p = klasor / donem; donem != mm && klasor_mu(p)) klasor_tara(p, dosyalar, uyarilar);
  if (klasor_mu(klasor)) {
    auto h = dosyalari_gez(klasor, [&](const fs::path& p) {
      std::string ad = kucuk_harf(p.filename().string());
      size_t d = ad.find(donem_kucuk);
      if (d == std::string::npos || !xml_ile_biter(ad)) return;
      size_t y = ad.find("-y-", d + donem_kucuk.size());
      if (y == std::string::npos) return;
      if (karakter_sayisi(std::string_view(ad).substr(y + 3)) < 4) return;
      dosyalar.insert(p.string());
    });
    if (h && uyarilar) uyarilar->push_back(okunamayan_dosya_uyarisi(klasor_metni, "klasör listelenemedi: " + *h));
  }
  return {dosyalar.begin(), dosyalar.end()};
}

std::vector<std::string> defter_dosyalari(const std::string& klasor, const std::string& yil,
                                          const std::string& ay) {
  return defter_dosyalari_bul(klasor, yil, ay, nullptr);
}

// ---------------------------------------------------------------------------
// Account-191 lines

namespace {

enum class Ad : uint8_t {
  Diger,
  AnaHesapKodu,     // accountMainID
  AltHesapKodu,     // accountSubID
  AnaHesapAdi,      // accountMainDescription
  AltHesapAdi,      // accountSubDescription
  Tutar,            // amount
  BelgeNo,          // documentNumber
  BelgeTarihi,      // documentDate
  BelgeTipi,        // documentType
  SatirAciklama,    // detailComment
  SatirNo,          // lineNumber
  BorcAlacak,       // debitCreditCode
  YevmiyeNo,        // entryNumber
  YevmiyeTarihi,    // enteredDate
  MaddeAciklama,    // entryComment
};

// Line values kept from the direct children, in the order of Ad::Tutar..Ad::BorcAlacak.
constexpr int kSatirDegeriSayisi = 7;
int satir_degeri_sirasi(Ad a) { return static_cast<int>(a) - static_cast<int>(Ad::Tutar); }

Ad ad_kodu(std::string_view y) {
  switch (y.size()) {
    case 6: return y == "amount" ? Ad::Tutar : Ad::Diger;
    case 10: return y == "lineNumber" ? Ad::SatirNo : Ad::Diger;
    case 11:
      if (y == "entryNumber") return Ad::YevmiyeNo;
      if (y == "enteredDate") return Ad::YevmiyeTarihi;
      return Ad::Diger;
    case 12:
      if (y == "accountSubID") return Ad::AltHesapKodu;
      if (y == "documentType") return Ad::BelgeTipi;
      if (y == "documentDate") return Ad::BelgeTarihi;
      if (y == "entryComment") return Ad::MaddeAciklama;
      return Ad::Diger;
    case 13:
      if (y == "accountMainID") return Ad::AnaHesapKodu;
      if (y == "detailComment") return Ad::SatirAciklama;
      return Ad::Diger;
    case 14: return y == "documentNumber" ? Ad::BelgeNo : Ad::Diger;
    case 15: return y == "debitCreditCode" ? Ad::BorcAlacak : Ad::Diger;
    case 21: return y == "accountSubDescription" ? Ad::AltHesapAdi : Ad::Diger;
    case 22: return y == "accountMainDescription" ? Ad::AnaHesapAdi : Ad::Diger;
    default: return Ad::Diger;
  }
}

bool satir_adi_mi(std::string_view y) {
  constexpr std::string_view kSon = "entryDetail";
  return y.size() >= kSon.size() && y.substr(y.size() - kSon.size()) == kSon;
}

struct Deger {
  bool var = false;        // such an element was seen
  bool karakter = false;   // and it had leading character data
  std::string metin;       // that data, untrimmed
};

// A candidate line while it is open.
struct AcikSatir {
  size_t sira = 0;                         // start-tag order among the file's candidates
  bool hesap_191 = false;
  std::string hesap_kodu, hesap_adi;
  Deger degerler[kSatirDegeriSayisi];
};

// One open element.
struct Cerceve {
  Ad ad = Ad::Diger;
  bool aday = false;       // local name ends with "entryDetail"
  bool ilk_cocuk = false;  // its leading character data is over
  bool karakter = false;   // it had leading character data
  std::string metin;       // that data, kept for named elements only
  // Entry values set by its direct children.
  std::string yevmiye_no, yevmiye_tarih, madde_aciklama;
  std::vector<size_t> satir_cocuklari;  // kept lines that are its direct children
};

class Okuyucu191 {
 public:
  explicit Okuyucu191(std::string dosya_adi) : dosya_adi_(std::move(dosya_adi)) {}

  void baslangic(std::string_view yerel, std::string_view) {
    if (derinlik_ > 0) metni_kapat(cerceveler_[derinlik_ - 1]);
    if (derinlik_ == cerceveler_.size()) cerceveler_.emplace_back();
    Cerceve& c = cerceveler_[derinlik_++];
    c.ad = ad_kodu(yerel);
    c.aday = c.ad == Ad::Diger && satir_adi_mi(yerel);
    c.ilk_cocuk = false;
    c.karakter = false;
    c.metin.clear();
    c.yevmiye_no.clear();
    c.yevmiye_tarih.clear();
    c.madde_aciklama.clear();
    c.satir_cocuklari.clear();
    if (c.aday) {
      if (acik_satir_sayisi_ > 0) ic_ice_ = true;
      if (acik_satir_sayisi_ == acik_satirlar_.size()) acik_satirlar_.emplace_back();
      AcikSatir& s = acik_satirlar_[acik_satir_sayisi_++];
      s.sira = aday_sayisi_++;
      s.hesap_191 = false;
      s.hesap_kodu.clear();
      s.hesap_adi.clear();
      for (auto& d : s.degerler) {
        d.var = false;
        d.karakter = false;
        d.metin.clear();
      }
    }
  }

  void metin(std::string_view parca) {
    Cerceve& c = cerceveler_[derinlik_ - 1];
    if (c.ilk_cocuk) return;
    c.karakter = true;
    if (c.ad != Ad::Diger) c.metin += parca;
  }

  void diger() { metni_kapat(cerceveler_[derinlik_ - 1]); }

  void bitis() {
    Cerceve& c = cerceveler_[derinlik_ - 1];
    metni_kapat(c);
    Cerceve* ust = derinlik_ >= 2 ? &cerceveler_[derinlik_ - 2] : nullptr;
    if (c.aday) {
      satiri_bitir(ust);
    } else if (ust && ust->aday && c.ad >= Ad::Tutar && c.ad <= Ad::BorcAlacak) {
      // A direct child of an open line: the last one of each name counts.
      Deger& d = acik_satirlar_[acik_satir_sayisi_ - 1].degerler[satir_degeri_sirasi(c.ad)];
      d.var = true;
      d.karakter = c.karakter;
      d.metin.swap(c.metin);
    }
    if (ust && c.ad >= Ad::YevmiyeNo && c.karakter) {
      std::string deger(kirp(c.metin));
      if (c.ad == Ad::YevmiyeNo) ust->yevmiye_no = std::move(deger);
      else if (c.ad == Ad::YevmiyeTarihi) ust->yevmiye_tarih = std::move(deger);
      else ust->madde_aciklama = std::move(deger);
    }
    for (size_t i : c.satir_cocuklari) {
      Defter191Satiri& s = satirlar_[i];
      s.yevmiye_no = c.yevmiye_no;
      s.yevmiye_tarih = c.yevmiye_tarih;
      s.madde_aciklama = c.madde_aciklama;
    }
    --derinlik_;
  }

  // The account-191 lines of the file in document order (of their start tags).
  std::vector<Defter191Satiri> satirlari_al() {
    if (ic_ice_) {
      // Position k takes the line dizin[k]; moved along its cycles in place,
      // so the lines are not held twice.
      std::vector<size_t> dizin(satirlar_.size());
      for (size_t i = 0; i < dizin.size(); ++i) dizin[i] = i;
      std::stable_sort(dizin.begin(), dizin.end(), [&](size_t a, size_t b) { return siralar_[a] < siralar_[b]; });
      for (size_t i = 0; i < dizin.size(); ++i) {
        if (dizin[i] == i) continue;
        Defter191Satiri bekleyen = std::move(satirlar_[i]);
        size_t k = i;
        while (dizin[k] != i) {
          size_t kaynak = dizin[k];
          satirlar_[k] = std::move(satirlar_[kaynak]);
          dizin[k] = k;
          k = kaynak;
        }
        satirlar_[k] = std::move(bekleyen);
        dizin[k] = k;
      }
    }
    return std::move(satirlar_);
  }

  const std::optional<std::string>& tutar_hatasi() const { return tutar_hatasi_; }

 private:
  // Called at every element's start and end: inlined whatever else the unit
  // holds, or the walk over a journal pays a call for each.
  [[gnu::always_inline]] inline void metni_kapat(Cerceve& c) {
    if (c.ilk_cocuk) return;
    c.ilk_cocuk = true;
    if (!c.karakter || acik_satir_sayisi_ == 0) return;
    if (c.ad < Ad::AnaHesapKodu || c.ad > Ad::AltHesapAdi) return;
    // Every open line takes part: nested lines share their descendants. An
    // inner line has seen only what its outer lines saw since it opened, so
    // the lines still waiting for an account id (or a name) are the innermost
    // ones, and each is filled once: linear however deep the lines nest.
    std::string_view metin = kirp(c.metin);
    if (c.ad == Ad::AnaHesapKodu || c.ad == Ad::AltHesapKodu) {
      if (metin.substr(0, 3) != "191") return;
      for (size_t k = ilk_hesapsiz_; k < acik_satir_sayisi_; ++k) {
        acik_satirlar_[k].hesap_191 = true;
        acik_satirlar_[k].hesap_kodu.assign(metin);
      }
      ilk_hesapsiz_ = acik_satir_sayisi_;
    } else if (!metin.empty()) {
      for (size_t k = ilk_adsiz_; k < acik_satir_sayisi_; ++k) acik_satirlar_[k].hesap_adi.assign(metin);
      ilk_adsiz_ = acik_satir_sayisi_;
    }
  }

  void satiri_bitir(Cerceve* ust) {
    AcikSatir& a = acik_satirlar_[--acik_satir_sayisi_];
    ilk_hesapsiz_ = std::min(ilk_hesapsiz_, acik_satir_sayisi_);
    ilk_adsiz_ = std::min(ilk_adsiz_, acik_satir_sayisi_);
    if (!a.hesap_191) return;
    Defter191Satiri s;
    auto metin = [&](Ad ad) { return std::string(kirp(a.degerler[satir_degeri_sirasi(ad)].metin)); };
    const Deger& tutar = a.degerler[satir_degeri_sirasi(Ad::Tutar)];
    if (!tutar_hatasi_) {
      Sonuc<Ondalik> t = tutar_oku(tutar.var && tutar.karakter ? std::string_view(tutar.metin) : "0.00");
      if (t) s.tutar = *t;
      else tutar_hatasi_ = t.hata();
    }
    const Deger& taraf = a.degerler[satir_degeri_sirasi(Ad::BorcAlacak)];
    s.borc_alacak = (!taraf.var || !taraf.karakter) ? "D" : defter_tarafi(kirp(taraf.metin));
    s.satir_no = metin(Ad::SatirNo);
    s.hesap_kodu = std::move(a.hesap_kodu);
    s.hesap_adi = a.hesap_adi.empty() ? "İNDİRİLECEK KDV" : std::move(a.hesap_adi);
    s.belge_tipi = metin(Ad::BelgeTipi);
    s.belge_no = metin(Ad::BelgeNo);
    s.belge_anahtari = fatura_no_anahtari(s.belge_no);
    s.belge_tarihi = metin(Ad::BelgeTarihi);
    s.satir_aciklama = metin(Ad::SatirAciklama);
    s.dosya_adi = dosya_adi_;
    if (ust) ust->satir_cocuklari.push_back(satirlar_.size());
    satirlar_.push_back(std::move(s));
    siralar_.push_back(a.sira);
  }

  std::string dosya_adi_;
  std::vector<Defter191Satiri> satirlar_;
  std::vector<size_t> siralar_;  // start-tag order of each kept line
  std::vector<Cerceve> cerceveler_;
  size_t derinlik_ = 0;
  std::vector<AcikSatir> acik_satirlar_;
  size_t acik_satir_sayisi_ = 0;
  // The open lines from these on have no account-191 id, no account name yet.
  size_t ilk_hesapsiz_ = 0, ilk_adsiz_ = 0;
  size_t aday_sayisi_ = 0;
  bool ic_ice_ = false;
  std::optional<std::string> tutar_hatasi_;
};

Sonuc<Ondalik> sifir_iki_basamak() { return tutar_oku(""); }

}  // namespace

Sonuc<Defter191Okumasi> defter_191_oku(const std::string& klasor, const std::string& yil, const std::string& ay,
                                       const std::string& firma_vkn) {
  Defter191Okumasi sonuc;
  const std::string firma = karsilastirilacak_vkn(firma_vkn);
  edefter_ic::OkunanYevmiyeler okunanlar;
  const std::vector<std::string> yollar = defter_dosyalari_bul(klasor, yil, ay, &sonuc.uyarilar);
  const std::map<std::string, std::string> parca_tekrarlari = edefter_ic::tekrarlanan_parcalar(yollar);
  for (const std::string& yol : yollar) {
    if (auto uyari = okunanlar.tekrari(yol)) {
      sonuc.uyarilar.push_back(std::move(*uyari));
      continue;
    }
    if (auto t = parca_tekrarlari.find(yol); t != parca_tekrarlari.end()) {
      sonuc.uyarilar.push_back(edefter_ic::parca_tekrari_uyarisi(t->second, yol));
      continue;
    }
    Sonuc<YevmiyeMetni> m = yevmiye_metni_oku(yol);
    if (!m) {
      sonuc.dosyalar.push_back(yol);
      sonuc.uyarilar.push_back(okunamayan_dosya_uyarisi(yol, m.hata()));
      continue;
    }
    auto uyari = okunanlar.tekrari(yol, m->metin);
    if (!uyari && !firma.empty()) uyari = edefter_ic::baska_mukellef_uyarisi(m->metin, yol, firma);
    if (uyari) {
      sonuc.uyarilar.push_back(std::move(*uyari));
      continue;
    }
    Okuyucu191 okuyucu(dosya_adi_metni(yol));
    Durum d = xml_akis::oku(m->metin, okuyucu);
    if (!d) {
      sonuc.dosyalar.push_back(yol);
      sonuc.uyarilar.push_back(okunamayan_dosya_uyarisi(yol, d.hata()));
      continue;
    }
    if (okuyucu.tutar_hatasi()) return hata(utf8_onar(yol) + ": " + *okuyucu.tutar_hatasi());
    sonuc.dosyalar.push_back(yol);
    okunanlar.ekle(yol, m->metin.size());
    std::vector<Defter191Satiri> satirlar = okuyucu.satirlari_al();
    if (sonuc.satirlar.empty()) {
      sonuc.satirlar = std::move(satirlar);
    } else {
      sonuc.satirlar.insert(sonuc.satirlar.end(), std::make_move_iterator(satirlar.begin()),
                            std::make_move_iterator(satirlar.end()));
    }
  }
  Sonuc<Ondalik> sifir = sifir_iki_basamak();
  if (!sifir) return hata(sifir.hata());
  Ondalik borc = *sifir, alacak = *sifir;
  for (const Defter191Satiri& s : sonuc.satirlar) {
    Ondalik* hedef = s.borc_alacak == "D" ? &borc : s.borc_alacak == "C" ? &alacak : nullptr;
    if (!hedef) continue;
    Sonuc<Ondalik> t = hedef->topla(s.tutar);
    if (!t) return hata(t.hata());
    *hedef = *t;
  }
  sonuc.borc_toplami = borc;
  sonuc.alacak_toplami = alacak;
  return sonuc;
}

}  // namespace motor
