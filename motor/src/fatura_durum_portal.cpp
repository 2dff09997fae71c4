// Import of the status list that the tax portal exports (a workbook or CSV
// text): rows whose invoice was cancelled, rejected or objected to go into
// the company's status store.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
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
// chosen one meets bytes it cannot decode.
std::string csv_metni(std::string_view b) {
  if (utf8_gecerli(b)) return std::string(bomlari_at(b));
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
class TopluIsaretleyici {
 public:
  explicit TopluIsaretleyici(std::vector<FaturaDurumu>& kayitlar) : kayitlar_(kayitlar) {
    canli_.assign(kayitlar_.size(), 1);
    for (size_t i = 0; i < kayitlar_.size(); ++i) dizine_ekle(i, durum_anahtarlari(kayitlar_[i].fatura_no, kayitlar_[i].ettn));
  }

  void isaretle(FaturaDurumu yeni) {
    const std::set<std::string> a = durum_anahtarlari(yeni.fatura_no, yeni.ettn);
    for (const std::string& k : a) {
      auto it = dizin_.find(k);
      if (it == dizin_.end()) continue;
      for (size_t i : it->second) canli_[i] = 0;
      it->second.clear();
    }
    kayitlar_.push_back(std::move(yeni));
    canli_.push_back(1);
    dizine_ekle(kayitlar_.size() - 1, a);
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
  void dizine_ekle(size_t i, const std::set<std::string>& a) {
    for (const std::string& k : a) dizin_[k].push_back(i);
  }
  std::vector<FaturaDurumu>& kayitlar_;
  std::vector<char> canli_;
  std::unordered_map<std::string, std::vector<size_t>> dizin_;
};

// The import's marks go onto the store as it is at the end, under its lock
// from the read to the save: marks made by hand while a long table was read
// stay. A store bound to no file keeps them in memory.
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
  TopluIsaretleyici isaretci(durumlar.kayitlar);
  for (FaturaDurumu& i : isaretler) isaretci.isaretle(std::move(i));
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

struct TabloOkumasi {
  Tablo tablo;
  std::vector<std::string> uyarilar;
};

Sonuc<TabloOkumasi> tabloyu_oku(const std::filesystem::path& dosya) {
  const std::string u = uzanti(dosya);
  if (u == "xls" || u == "xlsx" || u == "xlsm") {
    auto k = u == "xls" ? xls_dosyasi_oku(dosya) : xlsx_dosyasi_oku(dosya, 1);
    if (!k) return k.hata_al();
    auto t = sayfa_tablosu(*k);
    if (!t) return t.hata_al();
    return TabloOkumasi{*std::move(t), {}};
  }
  auto b = baytlari_oku(dosya);
  if (!b) return b.hata_al();
  const std::string metin = csv_metni(*b);
  const char ayirici = ayirici_sec(metin);
  // Every field ends at a separator or a line break: a bound on the cells
  // before any is made (a file of separators alone would cost 32 bytes each).
  const uint64_t alan = 1 + static_cast<uint64_t>(std::count_if(
                                metin.begin(), metin.end(), [&](char c) { return c == ayirici || c == '\n' || c == '\r'; }));
  if (alan > kEnCokTabloHucresi) return hata(dosya.filename().string() + ": dosyada çok fazla alan var");
  CsvOkumasi okuma = csv_oku(metin, ayirici);
  TabloOkumasi r{std::move(okuma.kayitlar), {}};
  // The rows a stray quote swallows lose their statuses without a word.
  if (okuma.tirnak_satiri)
    r.uyarilar.push_back(utf8_kayipli(dosya.filename().string()) + ": " + std::to_string(okuma.tirnak_satiri) +
                         ". satırda kapanmayan tırnak; sonraki satırlar tek hücre olarak okundu, dosyayı kontrol edin.");
  return r;
}

}  // namespace

Sonuc<Tablo> tablo_oku(const std::filesystem::path& dosya) {
  auto t = tabloyu_oku(dosya);
  if (!t) return t.hata_al();
  return std::move(t->tablo);
}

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
  auto tablo = tabloyu_oku(dosya);
  if (!tablo) return tablo.hata_al();
  const Tablo& t = tablo->tablo;

  PortalAktarimSonucu s;
  s.uyarilar = std::move(tablo->uyarilar);
  size_t baslik = 0;
  std::vector<size_t> numara_sutunlari, durum_sutunlari;
  for (size_t r = 0; r < t.size() && r < kBaslikAramaSatiri; ++r) {
    std::vector<size_t> n, d;
    for (size_t c = 0; c < t[r].size(); ++c) {
      const std::string k = kucuk_harf(t[r][c]);
      if (std::any_of(std::begin(kNumaraBasliklari), std::end(kNumaraBasliklari),
                      [&](const char* b) { return icerir(k, b); }))
        n.push_back(c);
      if (icerir(k, "durum")) d.push_back(c);
    }
    if (!n.empty() && !d.empty()) {
      baslik = r;
      numara_sutunlari = std::move(n);
      durum_sutunlari = std::move(d);
      s.baslik_bulundu = true;
      break;
    }
  }
  if (!s.baslik_bulundu) {
    s.mesaj = "Başlık satırı bulunamadı: dosyada 'Fatura No' (veya ETTN) ve 'Durum' sütunları olmalı.";
    return s;
  }

  const std::string kaynak = "portal: " + utf8_kayipli(dosya.filename().string());
  const std::string tarih = simdi_metni("%d.%m.%Y %H:%M");
  const Duzenli numara_deseni = Duzenli::yerlesik(R"(\b([A-Za-z0-9]{3}\d{4}\d{9})\b)");
  const Duzenli ettn_deseni =
      Duzenli::yerlesik("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");

  std::vector<FaturaDurumu> isaretler;
  bool degisti = false;
  for (size_t r = baslik + 1; r < t.size(); ++r) {
    const std::string numara_metni = birlestir(t[r], numara_sutunlari);
    std::string numara, ettn;
    if (auto e = numara_deseni.ara(numara_metni)) numara = std::string(e->grup_ya_da_bos(1));
    if (auto e = ettn_deseni.ara(numara_metni)) ettn = std::string(e->metin());
    if (numara.empty() && ettn.empty()) continue;
    ++s.okunan;
    const std::string durum_metni = birlestir(t[r], durum_sutunlari);
    const std::string kelime = portal_durum_kelimesi(durum_metni);
    if (kelime.empty()) {
      ++s.onayli;
      continue;
    }
    isaretler.push_back(FaturaDurumu{numara, ettn, kelime, kaynak, std::string(kirp(durum_metni)), tarih});
    degisti = true;
    if (kelime == "IPTAL") ++s.iptal;
    else if (kelime == "RED") ++s.red;
    else if (kelime == "ITIRAZ") ++s.itiraz;
    else ++s.diger;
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
