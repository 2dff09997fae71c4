// Import of the status list that the tax portal exports (a workbook or CSV
// text): rows whose invoice was cancelled, rejected or objected to go into
// the company's status store.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "fatura_durum.hpp"
#include "platform/csv.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/duzenli.hpp"
#include "platform/json_dosya.hpp"
#include "platform/kod_cozme.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xls_okuyucu.hpp"
#include "platform/xlsx_okuyucu.hpp"
#include "platform/yerel_saat.hpp"
#include "utils.hpp"

namespace motor {

namespace {

// An export is a few thousand rows; these only keep a hostile or mistaken
// file from exhausting memory.
constexpr uint64_t kEnBuyukMetin = 256ull << 20;
constexpr uint64_t kEnCokTabloHucresi = 10'000'000;
constexpr size_t kBaslikAramaSatiri = 15;

const char* const kNumaraBasliklari[] = {"fatura no", "ettn", "belge no", "doküman no", "dokuman no"};

std::string uzanti(const std::filesystem::path& dosya) {
  const std::string ad = dosya.filename().string();
  const size_t k = ad.rfind('.');
  if (k == std::string::npos || k == 0) return {};
  return kucuk_harf(ad.substr(k + 1));
}

std::string hucre_metni(const XlsOkunanHucre& h) {
  switch (h.tur) {
    case XlsHucreTuru::Metin:
    case XlsHucreTuru::Hata:
      return h.metin;
    case XlsHucreTuru::Sayi:
    case XlsHucreTuru::Tarih:
      return sayi_metni(h.sayi);
    case XlsHucreTuru::Mantiksal:
      return h.mantik ? "true" : "false";
    case XlsHucreTuru::Bos:
      break;
  }
  return {};
}

Sonuc<Tablo> sayfa_tablosu(const XlsOkunanKitap& kitap) {
  if (kitap.sayfalar.empty()) return hata("Çalışma sayfası yok");
  const XlsOkunanSayfa& s = kitap.sayfalar.front();
  Tablo t;
  if (s.bos) return t;
  const uint64_t satir = uint64_t{s.son_satir} - s.ilk_satir + 1;
  const uint64_t sutun = uint64_t{s.son_sutun} - s.ilk_sutun + 1;
  if (satir * sutun > kEnCokTabloHucresi)
    return hata("Çalışma sayfasının kullanılan alanı çok büyük (" + std::to_string(satir) + " satır, " +
                std::to_string(sutun) + " sütun)");
  t.assign(satir, std::vector<std::string>(sutun));
  for (const XlsOkunanHucre& h : s.hucreler)
    t[h.satir - s.ilk_satir][h.sutun - s.ilk_sutun] = hucre_metni(h);
  return t;
}

Sonuc<std::string> baytlari_oku(const std::filesystem::path& yol) {
  auto v = duzenli_dosya_oku(yol, kEnBuyukMetin);
  if (!v) return hata(yol.string() + ": " + v.hata());
  return v;
}

// Valid UTF-8 as it stands; otherwise the encoding its byte-order mark names,
// or the Turkish code page of spreadsheet programs; ISO-8859-1 when the
// chosen one meets bytes it cannot decode. Valid UTF-8 is taken over rather
// than copied: a large export is then held once, not twice.
std::string csv_metni(std::string&& b) {
  if (utf8_gecerli(b)) {
    const std::size_t bom = b.size() - bomlari_at(b).size();
    b.erase(0, bom);
    return std::move(b);
  }
  Sonuc<std::string> m = hata("");
  if (auto bom = bom_bul(b))
    m = kod_coz(b.substr(bom->uzunluk), bom->kodlama);
  else
    m = windows1254_coz(b);
  if (m) return std::move(*m);
  return latin1_coz(b);
}

char ayirici_sec(std::string_view metin) {
  size_t noktali = 0, virgul = 0, karakter = 0;
  for (size_t i = 0; i < metin.size() && karakter < 4096; ++i) {
    const unsigned char c = static_cast<unsigned char>(metin[i]);
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    ++karakter;
    if (c == ';') ++noktali;
    if (c == ',') ++virgul;
  }
  return virgul > noktali ? ',' : ';';
}

bool icerir(std::string_view s, std::string_view parca) { return s.find(parca) != std::string_view::npos; }

std::string birlestir(const std::vector<std::string>& satir, const std::vector<size_t>& sutunlar) {
  std::string s;
  bool ilk = true;
  for (size_t i : sutunlar) {
    if (i >= satir.size()) continue;
    if (!ilk) s += ' ';
    s += satir[i];
    ilk = false;
  }
  return s;
}

// Marks with the same outcome as one `durum_isaretle` per row (every earlier
// record sharing a key with the new one goes, the new one is appended), but
// through a key index, so that a large export costs no more than its rows.
// The marks already stand after the store's records, in their order; each
// is marked where it stands. A key mostly names one live record (a mark
// removes the others): the first is kept inline and only a store that
// already held duplicates needs more.
class TopluIsaretleyici {
 public:
  TopluIsaretleyici(std::vector<FaturaDurumu>& kayitlar, size_t eski)
      : kayitlar_(kayitlar), dizin_(&bellek_) {
    canli_.assign(kayitlar_.size(), 1);
    dizin_.reserve(2 * kayitlar_.size() + 16);
    for (size_t i = 0; i < eski; ++i)
      anahtarlar(kayitlar_[i], [&](Anahtar k) {
        auto [it, ilk] = dizin_.try_emplace(std::move(k), Kayitlar{i, {}});
        if (!ilk) it->second.diger.push_back(i);
      });
    for (size_t i = eski; i < kayitlar_.size(); ++i) isaretle(i);
  }

  void isaretle(size_t i) {
    anahtarlar(kayitlar_[i], [&](Anahtar k) {
      auto [it, ilk] = dizin_.try_emplace(std::move(k), Kayitlar{i, {}});
      if (ilk) return;
      Kayitlar& v = it->second;
      if (v.ilk != kYok) canli_[v.ilk] = 0;
      for (size_t d : v.diger) canli_[d] = 0;
      v.ilk = i;
      v.diger.clear();
    });
  }

  void bitir() {
    size_t j = 0;
    for (size_t i = 0; i < kayitlar_.size(); ++i)
      if (canli_[i]) {
        if (i != j) kayitlar_[j] = std::move(kayitlar_[i]);
        ++j;
      }
    kayitlar_.resize(j);
  }

 private:
  static constexpr size_t kYok = SIZE_MAX;
  using Anahtar = std::string_view;  // its text in `bellek_`
  struct Kayitlar {
    size_t ilk = kYok;
    std::vector<size_t> diger;  // only a store that held duplicates fills it
  };

  // The keys `durum_anahtarlari` gives, without a set of them, their text
  // in the index's own memory, one after another: a large export's keys are
  // freed at once, and no key costs an allocation or a string of its own
  // (at 100,000 rows, 2.5 MB less peak and some 15 ms less than one
  // pmr::string a key).
  // A key already there leaves its few bytes unused.
  template <class F>
  void anahtarlar(const FaturaDurumu& d, F f) {
    if (!d.fatura_no.empty()) {
      fatura_no_anahtari_yaz(d.fatura_no, tampon_);
      if (!tampon_.empty()) f(sakla("NO:", tampon_));
    }
    if (!d.ettn.empty())
      if (const std::string k = kucuk_harf(kirp(d.ettn)); !k.empty()) f(sakla("ETTN:", k));
  }

  Anahtar sakla(std::string_view on, std::string_view k) {
    char* p = static_cast<char*>(bellek_.allocate(on.size() + k.size(), 1));
    std::memcpy(p, on.data(), on.size());
    std::memcpy(p + on.size(), k.data(), k.size());
    return {p, on.size() + k.size()};
  }

  std::vector<FaturaDurumu>& kayitlar_;
  std::vector<char> canli_;
  std::string tampon_;
  std::pmr::monotonic_buffer_resource bellek_;
  std::pmr::unordered_map<Anahtar, Kayitlar> dizin_;
};

// The import's marks go onto the store as it is at the end, under its lock
// from the read to the save: marks made by hand while a long table was read
// stay. A store bound to no file keeps them in memory. The store's records
// go in front of the marks, in the room the marks left: an export's records
// are then laid out once, where they stay (at 100,000 rows, 11 MB of fresh
// memory less than moving the marks after the store's).
Durum isaretleri_birlestir(FaturaDurumlari& durumlar, std::vector<FaturaDurumu> isaretler) {
  if (ic::portal_birlestirme_oncesi) ic::portal_birlestirme_oncesi();
  std::optional<DepoKilidi> kilit;
  if (!durumlar.yol.empty()) {
    auto k = DepoKilidi::al(durumlar.yol);
    if (!k) return hata("Fatura durumları kaydedilemedi: " + k.hata());
    kilit.emplace(std::move(*k));
    auto simdiki = fatura_durumlari_ac(durumlar.yol);
    if (!simdiki) return simdiki.hata_al();
    durumlar.kayitlar = std::move(simdiki->kayitlar);
  }
  const size_t eski = durumlar.kayitlar.size();
  isaretler.insert(isaretler.begin(), std::make_move_iterator(durumlar.kayitlar.begin()),
                   std::make_move_iterator(durumlar.kayitlar.end()));
  durumlar.kayitlar = std::move(isaretler);
  TopluIsaretleyici isaretci(durumlar.kayitlar, eski);
  isaretci.bitir();
  if (auto d = durum_kaydet(durumlar); !d) return hata("Fatura durumları kaydedilemedi: " + d.hata());
  return {};
}

std::string ozet(const PortalAktarimSonucu& s) {
  return std::to_string(s.okunan) + " fatura okundu: " + std::to_string(s.iptal) + " iptal, " +
         std::to_string(s.red) + " reddedilmiş, " + std::to_string(s.itiraz) + " itiraz, " +
         std::to_string(s.diger) + " diğer durum, " + std::to_string(s.onayli) +
         " onaylı/normal (kayıt gerekmedi).";
}

using SatirAlici = std::function<void(std::vector<std::string>&)>;

// What reading a file gave beside its rows.
struct Okuma {
  std::vector<std::string> uyarilar;  // what the file made doubtful
  size_t genislik = 0;                // a sheet's used range: its width, which a row may fall short of
};

Sonuc<Tablo> butun_tablo(const std::filesystem::path& dosya, bool xls) {
  auto k = xls ? xls_dosyasi_oku(dosya) : xlsx_dosyasi_oku(dosya, 1);
  if (!k) return k.hata_al();
  return sayfa_tablosu(*k);
}

// The rows of the table `sayfa_tablosu` makes of the first sheet, handed on
// as the sheet unpacks, without the empty cells after a row's last: rows
// are handed on from the first used one, empty ones between them included,
// from the first used column on. A sheet whose rows or cells go back (a row
// before one handed on, a cell left of the columns so far) gives
// `geri_gider`: its rows are then read again, whole.
struct SatirAkisi {
  bool geri_gider = false;
  size_t genislik = 0;
};
Sonuc<SatirAkisi> xlsx_satirlari(const std::filesystem::path& dosya, const SatirAlici& al) {
  SatirAkisi a;
  bool ilk = true;
  uint32_t ilk_satir = 0, son_satir = 0, ilk_sutun = 0, son_sutun = 0;
  std::vector<std::string> satir;
  auto o = xlsx_dosyasi_satirlari_oku(dosya, [&](uint32_t r, std::vector<XlsOkunanHucre>& hucreler) {
    uint32_t en_az = UINT32_MAX, en_cok = 0;
    for (const XlsOkunanHucre& h : hucreler) {
      en_az = std::min(en_az, h.sutun);
      en_cok = std::max(en_cok, h.sutun);
    }
    if (ilk) {
      ilk = false;
      ilk_satir = son_satir = r;
      ilk_sutun = en_az;
      son_sutun = en_cok;
    } else {
      if (r <= son_satir || en_az < ilk_sutun) {
        a.geri_gider = true;
        return false;
      }
      for (uint32_t k = son_satir + 1; k < r; ++k) {
        std::vector<std::string> bos;
        al(bos);
      }
      son_satir = r;
      son_sutun = std::max(son_sutun, en_cok);
    }
    satir.clear();
    satir.resize(en_cok - ilk_sutun + 1);
    // The later of two cells at one place, as in the table.
    for (XlsOkunanHucre& h : hucreler)
      satir[h.sutun - ilk_sutun] =
          h.tur == XlsHucreTuru::Metin || h.tur == XlsHucreTuru::Hata ? std::move(h.metin) : hucre_metni(h);
    al(satir);
    return true;
  });
  if (!o) return o.hata_al();
  if (!*o) return hata("Çalışma sayfası yok");
  if (a.geri_gider || ilk) return a;
  // The whole reading refuses a range this large before it makes a row.
  const uint64_t satirlar = uint64_t{son_satir} - ilk_satir + 1;
  const uint64_t sutunlar = uint64_t{son_sutun} - ilk_sutun + 1;
  if (satirlar * sutunlar > kEnCokTabloHucresi)
    return hata("Çalışma sayfasının kullanılan alanı çok büyük (" + std::to_string(satirlar) + " satır, " +
                std::to_string(sutunlar) + " sütun)");
  a.genislik = static_cast<size_t>(sutunlar);
  return a;
}

// The file's rows handed to `al` one at a time (it may take them over), so a
// large file's rows are never all held at once. When a sheet must be read
// again, `bastan` is called first and the rows come once more from the top.
// A CSV text tells `boyut` how many rows it can hold at most and its size in
// bytes, before the first row.
Sonuc<Okuma> satirlari_oku(const std::filesystem::path& dosya, const SatirAlici& al,
                           const std::function<void()>& bastan,
                           const std::function<void(size_t, size_t)>& boyut = {}) {
  const std::string u = uzanti(dosya);
  Okuma okuma;
  if (u == "xlsx" || u == "xlsm") {
    auto a = xlsx_satirlari(dosya, al);
    if (!a) return a.hata_al();
    if (!a->geri_gider) {
      okuma.genislik = a->genislik;
      return okuma;
    }
    bastan();
  }
  if (u == "xls" || u == "xlsx" || u == "xlsm") {
    auto t = butun_tablo(dosya, u == "xls");
    if (!t) return t.hata_al();
    okuma.genislik = t->empty() ? 0 : t->front().size();
    for (std::vector<std::string>& satir : *t) {
      al(satir);
      std::vector<std::string>().swap(satir);
    }
    return okuma;
  }
  auto b = baytlari_oku(dosya);
  if (!b) return b.hata_al();
  const std::string metin = csv_metni(*std::move(b));
  const char ayirici = ayirici_sec(metin);
  // Every field ends at a separator or a line break: a bound on the cells
  // before any is made (a file of separators alone would cost 32 bytes each).
  uint64_t alan = 1, satir_sonu = 0;
  for (char c : metin) {
    const bool son = c == '\n' || c == '\r';
    satir_sonu += son;
    alan += son || c == ayirici;
  }
  if (alan > kEnCokTabloHucresi) return hata(dosya.filename().string() + ": dosyada çok fazla alan var");
  if (boyut) boyut(static_cast<size_t>(satir_sonu + 1), metin.size());
  const size_t tirnak_satiri = csv_kayitlari(metin, ayirici, al);
  // The rows a stray quote swallows lose their statuses without a word.
  if (tirnak_satiri)
    okuma.uyarilar.push_back(utf8_kayipli(dosya.filename().string()) + ": " + std::to_string(tirnak_satiri) +
                             ". satırda kapanmayan tırnak; sonraki satırlar tek hücre olarak okundu, dosyayı kontrol edin.");
  return okuma;
}

}  // namespace

Sonuc<Tablo> tablo_oku(const std::filesystem::path& dosya) {
  Tablo t;
  auto o = satirlari_oku(
      dosya, [&](std::vector<std::string>& satir) { t.push_back(std::move(satir)); }, [&] { t.clear(); });
  if (!o) return o.hata_al();
  // A sheet's rows, every one as wide as its used range.
  if (o->genislik)
    for (std::vector<std::string>& satir : t) satir.resize(o->genislik);
  return t;
}

namespace ic {
Sonuc<Tablo> butun_tablo_oku(const std::filesystem::path& dosya) {
  const std::string u = uzanti(dosya);
  if (u != "xls" && u != "xlsx" && u != "xlsm") return tablo_oku(dosya);
  return butun_tablo(dosya, u == "xls");
}
}  // namespace ic

std::string portal_durum_kelimesi(std::string_view durum_metni) {
  std::string s = kucuk_harf(durum_metni);
  // The root lower case of "İ" is "i" with a combining dot above.
  for (size_t k; (k = s.find("i\xCC\x87")) != std::string::npos;) s.replace(k, 3, "i");
  const std::string_view kirpik = kirp(s);
  if (icerir(s, "iptal") && !icerir(s, "iptal edilmedi") && !icerir(s, "iptal yok")) return "IPTAL";
  // "Reddedilmedi" says the opposite, just as "İptal Edilmedi" does.
  if (icerir(s, "reddedil") && !icerir(s, "reddedilmedi")) return "RED";
  if (kirpik == "reddi" || kirpik == "red") return "RED";
  if (icerir(s, "itiraz") && !icerir(s, "itiraz yok")) return "ITIRAZ";
  for (const char* k : {"onayland", "onaylandı", "normal", "gönderildi", "gonderildi"})
    if (icerir(s, k)) return {};
  if (kirpik.empty()) return {};
  return "DIGER";
}

Sonuc<PortalAktarimSonucu> portal_ice_aktar(FaturaDurumlari& durumlar, const std::filesystem::path& dosya) {
  PortalAktarimSonucu s;
  const std::string kaynak = "portal: " + utf8_kayipli(dosya.filename().string());
  const std::string tarih = simdi_metni("%d.%m.%Y %H:%M");
  const Duzenli numara_deseni = Duzenli::yerlesik(R"(\b([A-Za-z0-9]{3}\d{4}\d{9})\b)");
  const Duzenli ettn_deseni =
      Duzenli::yerlesik("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");

  size_t sira = 0;
  std::vector<size_t> numara_sutunlari, durum_sutunlari;
  // Room for one mark per row where the file tells its rows (a CSV text):
  // what no mark takes is never touched, and the marks are never moved. A
  // mark's row holds a 16-character number or a 36-character ETTN, so a
  // file of line breaks alone reserves no more than its text allows.
  std::vector<FaturaDurumu> isaretler;
  std::unordered_map<std::string, std::string> kelimeler;
  bool degisti = false;
  auto bastan = [&] {
    s = {};
    sira = 0;
    numara_sutunlari.clear();
    durum_sutunlari.clear();
    isaretler.clear();
    degisti = false;
  };
  // The header is looked for in the first rows; the rows after it are marked.
  auto baslik_mi = [&](const std::vector<std::string>& satir) {
    std::vector<size_t> n, d;
    for (size_t c = 0; c < satir.size(); ++c) {
      const std::string k = kucuk_harf(satir[c]);
      if (std::any_of(std::begin(kNumaraBasliklari), std::end(kNumaraBasliklari),
                      [&](const char* b) { return icerir(k, b); }))
        n.push_back(c);
      if (icerir(k, "durum")) d.push_back(c);
    }
    if (n.empty() || d.empty()) return false;
    numara_sutunlari = std::move(n);
    durum_sutunlari = std::move(d);
    return true;
  };
  auto satir_isle = [&](std::vector<std::string>& satir) {
    if (!s.baslik_bulundu) {
      if (sira++ < kBaslikAramaSatiri) s.baslik_bulundu = baslik_mi(satir);
      return;
    }
    const std::string numara_metni = birlestir(satir, numara_sutunlari);
    std::string numara, ettn;
    if (auto e = numara_deseni.ara(numara_metni)) numara = std::string(e->grup_ya_da_bos(1));
    if (auto e = ettn_deseni.ara(numara_metni)) ettn = std::string(e->metin());
    if (numara.empty() && ettn.empty()) return;
    ++s.okunan;
    const std::string durum_metni = birlestir(satir, durum_sutunlari);
    // An export holds a handful of status texts; their lower case is an ICU
    // call each, which a hundred thousand rows would repeat.
    auto [kelime_yeri, yeni] = kelimeler.try_emplace(durum_metni);
    if (yeni) kelime_yeri->second = portal_durum_kelimesi(durum_metni);
    const std::string& kelime = kelime_yeri->second;
    if (kelime.empty()) {
      ++s.onayli;
      return;
    }
    isaretler.push_back(FaturaDurumu{std::move(numara), std::move(ettn), kelime, kaynak,
                                     std::string(kirp(durum_metni)), tarih});
    degisti = true;
    if (kelime == "IPTAL") ++s.iptal;
    else if (kelime == "RED") ++s.red;
    else if (kelime == "ITIRAZ") ++s.itiraz;
    else ++s.diger;
  };
  auto okuma = satirlari_oku(dosya, satir_isle, bastan, [&](size_t satir, size_t bayt) {
    isaretler.reserve(std::min(satir, bayt / 17 + 1));
  });
  if (!okuma) return okuma.hata_al();
  s.uyarilar = std::move(okuma->uyarilar);
  if (!s.baslik_bulundu) {
    s.mesaj = "Başlık satırı bulunamadı: dosyada 'Fatura No' (veya ETTN) ve 'Durum' sütunları olmalı.";
    return s;
  }
  s.mesaj = ozet(s);
  if (degisti)
    if (auto d = isaretleri_birlestir(durumlar, std::move(isaretler)); !d) return d.hata_al();
  return s;
}

namespace ic {
std::function<void()> portal_birlestirme_oncesi;
}  // namespace ic

nlohmann::json portal_aktarim_json(const PortalAktarimSonucu& s) {
  return nlohmann::json{{"okunan", s.okunan},   {"iptal", s.iptal},
                        {"red", s.red},         {"itiraz", s.itiraz},
                        {"diger", s.diger},     {"onayli", s.onayli},
                        {"baslik_bulundu", s.baslik_bulundu}, {"mesaj", s.mesaj},
                        {"uyarilar", s.uyarilar}};
}

}  // namespace motor
