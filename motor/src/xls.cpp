#include "xls.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/biff.hpp"
#include "platform/cfb.hpp"
#include "platform/dosya_yaz.hpp"
#include "platform/metin.hpp"

namespace motor {

namespace {

using biff::Yazici;
namespace tur = biff::tur;

constexpr uint32_t kEnBuyukSatir = 65535;
constexpr uint32_t kEnBuyukSutun = 255;
constexpr uint32_t kEnBuyukXf = 4094;
constexpr uint16_t kIlkHucreXf = 16;

// The formats every BIFF8 reader knows by index; they get no FORMAT record.
constexpr std::pair<uint16_t, const char*> kYerlesikBicimler[] = {
    {0, "general"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"$\"#,##0_);(\"$\"#,##0)"},
    {6, "\"$\"#,##0_);[Red](\"$\"#,##0)"},
    {7, "\"$\"#,##0.00_);(\"$\"#,##0.00)"},
    {8, "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "M/D/YY"},
    {15, "D-MMM-YY"},
    {16, "D-MMM"},
    {17, "MMM-YY"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "M/D/YY h:mm"},
    {37, "_(#,##0_);(#,##0)"},
    {38, "_(#,##0_);[Red](#,##0)"},
    {39, "_(#,##0.00_);(#,##0.00)"},
    {40, "_(#,##0.00_);[Red](#,##0.00)"},
    {41, "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"},
    {42, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {43, "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"?\?_);_(@_)"},
    {44, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"?\?_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

std::string satir_mesaji(uint32_t satir) {
  return "Satır " + std::to_string(satir) + " .xls sınırını aşıyor (en fazla 65536 satır)";
}

std::string sutun_mesaji(uint32_t sutun) {
  return "Sütun " + std::to_string(sutun) + " .xls sınırını aşıyor (en fazla 256 sütun)";
}

Hata iki_kez(uint32_t satir, uint32_t sutun) {
  return hata("Hücre iki kez yazılıyor: satır " + std::to_string(satir) + ", sütun " +
              std::to_string(sutun));
}

XlsYaziTipi yazi_tipi_of(uint16_t dizin, const HucreBicimi& b) {
  XlsYaziTipi f;
  f.dizin = dizin;
  f.yazi_tipi = b.yazi_tipi;
  f.yazi_yuksekligi = b.yazi_yuksekligi;
  f.yazi_rengi = b.yazi_rengi;
  f.yazi_konumu = b.yazi_konumu;
  f.kalin = b.kalin;
  f.italik = b.italik;
  f.ustu_cizili = b.ustu_cizili;
  f.dis_hatli = b.dis_hatli;
  f.golgeli = b.golgeli;
  f.alti_cizili = b.alti_cizili;
  f.yazi_ailesi = b.yazi_ailesi;
  f.karakter_kumesi = b.karakter_kumesi;
  return f;
}

// Materialises a format: its number format, a font of its own and an XF.
Sonuc<uint16_t> xf_kaydi_ekle(XlsKitabi& k, const HucreBicimi& b) {
  uint16_t bicim_dizini;
  if (auto it = k.sayi_bicimi_dizini.find(b.sayi_bicimi); it != k.sayi_bicimi_dizini.end()) {
    bicim_dizini = it->second;
  } else {
    bicim_dizini = static_cast<uint16_t>(k.sayi_bicimi_dizini.size() + 128);
    k.sayi_bicimi_dizini.emplace(b.sayi_bicimi, bicim_dizini);
    k.ozel_sayi_bicimleri.push_back({bicim_dizini, b.sayi_bicimi});
  }
  k.son_yazi_tipi_dizini = static_cast<uint16_t>(k.son_yazi_tipi_dizini + 1);
  k.yazi_tipleri.push_back(yazi_tipi_of(k.son_yazi_tipi_dizini, b));
  k.xf_kayitlari.push_back({k.son_yazi_tipi_dizini, bicim_dizini, b});
  const size_t xf = kIlkHucreXf + k.xf_kayitlari.size() - 1;
  if (xf > kEnBuyukXf) return hata("4094'ten fazla stil");
  return static_cast<uint16_t>(xf);
}

void sutun_sinirlarini_guncelle(XlsKitabi& k, XlsSatiri& s, uint16_t sutun) {
  if (!s.sutun_var || sutun < s.ilk_sutun) s.ilk_sutun = sutun;
  if (!s.sutun_var || sutun > s.son_sutun) s.son_sutun = sutun;
  s.sutun_var = true;
  k.ilk_sutun = std::min(k.ilk_sutun, sutun);
  k.son_sutun = std::max(k.son_sutun, sutun);
}

auto hucre_bul(XlsSatiri& s, uint16_t sutun) {
  return std::lower_bound(s.hucreler.begin(), s.hucreler.end(), sutun,
                          [](const auto& h, uint16_t c) { return h.first < c; });
}

auto hucre_bul(const XlsSatiri& s, uint16_t sutun) {
  return std::lower_bound(s.hucreler.begin(), s.hucreler.end(), sutun,
                          [](const auto& h, uint16_t c) { return h.first < c; });
}

bool dolu_mu(XlsSatiri& s, uint16_t sutun) {
  auto it = hucre_bul(s, sutun);
  return it != s.hucreler.end() && it->first == sutun;
}

Durum hucre_ekle(XlsSatiri& s, uint16_t sutun, XlsHucresi h) {
  auto it = hucre_bul(s, sutun);
  if (it != s.hucreler.end() && it->first == sutun) return iki_kez(s.satir, sutun);
  s.hucreler.insert(it, {sutun, std::move(h)});
  return {};
}

// The stored form of a value; the text table and the exact values grow here.
Sonuc<XlsHucresi> hucre_kodla(XlsKitabi& k, const HucreDegeri& d, uint16_t xf) {
  XlsHucresi h;
  h.xf = xf;
  if (auto* m = std::get_if<HucreDegeri::Metin>(&d.v)) {
    if (m->metin.empty()) {
      h.deger = XlsHucresi::Bos{};
    } else {
      h.deger = XlsHucresi::MetinDizini{paylasilan_metin_ekle(k.paylasilan_metinler, m->metin)};
    }
  } else if (auto* s = std::get_if<HucreDegeri::Sayi>(&d.v)) {
    h.deger = XlsHucresi::Sayi{s->deger};
  } else if (auto* t = std::get_if<HucreDegeri::Tarih>(&d.v)) {
    h.deger = XlsHucresi::Sayi{excel_tarih_seri(t->yil, t->ay, t->gun, t->saat, t->dakika, t->saniye)};
  } else if (std::holds_alternative<HucreDegeri::Bos>(d.v)) {
    h.deger = XlsHucresi::Bos{};
  } else if (auto* f = std::get_if<HucreDegeri::Formul>(&d.v)) {
    auto bayt = formul_derle(f->metin);
    if (!bayt) return bayt.hata_al();
    h.deger = XlsHucresi::Formul{std::move(*bayt)};
  } else {
    const auto& tu = std::get<HucreDegeri::Tutar>(d.v);
    k.tam_degerler.push_back(tu.deger);
    h.deger = XlsHucresi::Sayi{tu.deger.ondaliga(), static_cast<uint32_t>(k.tam_degerler.size() - 1)};
  }
  return h;
}

}  // namespace

// ---- Model ----

XlsKitabi xls_kitabi_olustur(std::string sayfa_adi) {
  XlsKitabi k;
  k.sayfa_adi = std::move(sayfa_adi);
  for (const auto& [dizin, metin] : kYerlesikBicimler) k.sayi_bicimi_dizini.emplace(metin, dizin);
  const HucreBicimi varsayilan;
  for (uint16_t d : {0, 1, 2, 3, 5}) k.yazi_tipleri.push_back(yazi_tipi_of(d, varsayilan));
  k.son_yazi_tipi_dizini = 5;
  (void)xf_kaydi_ekle(k, varsayilan);  // XF 16 always fits
  k.satir_konumu.assign(kEnBuyukSatir + 1, -1);
  k.sutun_konumu.assign(kEnBuyukSutun + 1, -1);
  return k;
}

StilNo bicim_ekle(XlsKitabi& k, HucreBicimi bicim) {
  k.bicimler.push_back(std::move(bicim));
  k.bicim_onbellegi.push_back({});
  return static_cast<StilNo>(k.bicimler.size() - 1);
}

Sonuc<XlsSatiri*> satir_bilgisi(XlsKitabi& k, uint32_t satir) {
  if (satir > kEnBuyukSatir) return hata(satir_mesaji(satir));
  if (k.satir_konumu[satir] >= 0) return &k.satirlar[k.satir_konumu[satir]];
  k.satir_konumu[satir] = static_cast<int32_t>(k.satirlar.size());
  XlsSatiri& s = k.satirlar.emplace_back();
  s.satir = static_cast<uint16_t>(satir);
  k.son_satir = std::max(k.son_satir, satir);
  k.ilk_satir = std::min(k.ilk_satir, satir);
  return &s;
}

Sonuc<XlsSutunu*> sutun_bilgisi(XlsKitabi& k, uint32_t sutun) {
  if (sutun > kEnBuyukSutun) return hata(sutun_mesaji(sutun));
  if (k.sutun_konumu[sutun] >= 0) return &k.sutunlar[k.sutun_konumu[sutun]];
  k.sutun_konumu[sutun] = static_cast<int16_t>(k.sutunlar.size());
  XlsSutunu& s = k.sutunlar.emplace_back();
  s.sutun = static_cast<uint16_t>(sutun);
  return &s;
}

Sonuc<uint16_t> xf_indeksi(XlsKitabi& k, StilNo stil) {
  // Style ids come only from bicim_ekle; any other is the caller's mistake,
  // refused rather than read out of bounds.
  if (stil >= k.bicimler.size()) return hata("Tanımsız hücre biçimi: " + std::to_string(stil));
  if (k.bicim_onbellegi[stil].yapildi) return k.bicim_onbellegi[stil].xf;
  auto xf = xf_kaydi_ekle(k, k.bicimler[stil]);
  if (!xf) return xf;
  k.bicim_onbellegi[stil] = {true, *xf};
  return xf;
}

uint32_t paylasilan_metin_ekle(PaylasilanMetinler& p, std::string_view metin) {
  ++p.toplam;
  if (auto it = p.dizin.find(metin); it != p.dizin.end()) return it->second;
  const auto dizin = static_cast<uint32_t>(p.metinler.size());
  p.metinler.emplace_back(metin);
  p.dizin.emplace(p.metinler.back(), dizin);
  return dizin;
}

double excel_tarih_seri(int64_t yil, int64_t ay, int64_t gun, int64_t saat, int64_t dakika,
                        int64_t saniye) {
  auto taban_bol = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  int64_t y = yil, m = ay - 3;
  if (ay == 1 || ay == 2) {
    m = ay + 9;
    y = yil - 1;
  }
  const int64_t era = taban_bol(y, 400);
  const int64_t yoe = y - 400 * era;
  const int64_t gunler = 146097 * era + 365 * yoe + taban_bol(yoe, 4) - taban_bol(yoe, 100) +
                         taban_bol(153 * m + 2, 5) + gun - 693901;
  double seri = static_cast<double>(gunler) +
                static_cast<double>(3600 * saat + 60 * dakika + saniye) / 86400.0;
  // The 1900 date system counts a 29 February 1900 that never was.
  if (seri > 59) seri += 1;
  return seri;
}

std::optional<HucreAdresi> hucre_adresi_ayristir(std::string_view a) {
  size_t i = 0;
  uint32_t sutun = 0;
  while (i < a.size() && ((a[i] >= 'A' && a[i] <= 'Z') || (a[i] >= 'a' && a[i] <= 'z'))) {
    const char c = static_cast<char>(a[i] & ~0x20);
    sutun = sutun * 26 + static_cast<uint32_t>(c - 'A' + 1);
    if (sutun > 256) return std::nullopt;
    ++i;
  }
  if (i == 0 || i == a.size()) return std::nullopt;
  uint32_t satir = 0;
  const size_t rakam_basi = i;
  while (i < a.size() && a[i] >= '0' && a[i] <= '9') {
    satir = satir * 10 + static_cast<uint32_t>(a[i] - '0');
    if (satir > 65536) return std::nullopt;
    ++i;
  }
  if (i == rakam_basi || i != a.size() || satir < 1 || sutun < 1) return std::nullopt;
  return HucreAdresi{satir - 1, sutun - 1};
}

Sonuc<std::vector<uint8_t>> formul_derle(std::string_view formul) {
  const std::string_view f = kirp(formul);
  auto desteklenmez = [&] { return hata("Desteklenmeyen formül: " + std::string(formul)); };
  if (f.size() <= 4 || f.substr(0, 4) != "SUM(" || f.back() != ')') return desteklenmez();
  const std::string_view ic = f.substr(4, f.size() - 5);
  const size_t iki_nokta = ic.find(':');
  if (iki_nokta == std::string_view::npos) return desteklenmez();
  const std::string_view sol = ic.substr(0, iki_nokta), sag = ic.substr(iki_nokta + 1);
  const auto a = hucre_adresi_ayristir(sol);
  if (!a) return hata("Geçersiz hücre: " + std::string(sol));
  const auto b = hucre_adresi_ayristir(sag);
  if (!b) return hata("Geçersiz hücre: " + std::string(sag));
  std::string s;
  Yazici y(s);
  y.u16(13);
  y.u8(0x25);  // area, relative row and column
  y.u16(static_cast<uint16_t>(a->satir));
  y.u16(static_cast<uint16_t>(b->satir));
  y.u16(static_cast<uint16_t>(a->sutun | 0xC000));
  y.u16(static_cast<uint16_t>(b->sutun | 0xC000));
  y.bayt(std::string_view("\x19\x10\x00\x00", 4));  // SUM of one argument
  return std::vector<uint8_t>(s.begin(), s.end());
}

Durum hucre_yaz(XlsKitabi& k, uint32_t satir, uint32_t sutun, const HucreDegeri& deger, StilNo stil) {
  auto s = satir_bilgisi(k, satir);
  if (!s) return s.hata_al();
  if (sutun > kEnBuyukSutun) return hata(sutun_mesaji(sutun));
  sutun_sinirlarini_guncelle(k, **s, static_cast<uint16_t>(sutun));
  auto xf = xf_indeksi(k, stil);
  if (!xf) return xf.hata_al();
  // The row record stays where it is while the cell is encoded; only
  // satirlar can move, and nothing here appends to it.
  auto h = hucre_kodla(k, deger, *xf);
  if (!h) return h.hata_al();
  return hucre_ekle(**s, static_cast<uint16_t>(sutun), std::move(*h));
}

Durum sutun_genisligi_ata(XlsKitabi& k, uint32_t sutun, uint16_t genislik) {
  auto s = sutun_bilgisi(k, sutun);
  if (!s) return s.hata_al();
  (*s)->genislik = genislik;
  return {};
}

Durum satir_yuksekligi_ata(XlsKitabi& k, uint32_t satir, uint16_t yukseklik) {
  auto s = satir_bilgisi(k, satir);
  if (!s) return s.hata_al();
  (*s)->yukseklik = yukseklik;
  (*s)->ozel_yukseklik = true;
  return {};
}

Durum birlesik_yaz(XlsKitabi& k, uint32_t satir, uint32_t ilk, uint32_t son,
                   const HucreDegeri& deger, StilNo stil) {
  if (son > kEnBuyukSutun) return hata(sutun_mesaji(son));
  if (ilk >= son) {
    return hata("Birleşik alan geçersiz: sütun " + std::to_string(ilk) + " - " + std::to_string(son));
  }
  if (auto d = hucre_yaz(k, satir, ilk, deger, stil); !d) return d;
  XlsSatiri& s = k.satirlar[k.satir_konumu[satir]];
  sutun_sinirlarini_guncelle(k, s, static_cast<uint16_t>(ilk + 1));
  sutun_sinirlarini_guncelle(k, s, static_cast<uint16_t>(son));
  const uint16_t xf = k.bicim_onbellegi[stil].xf;
  for (uint32_t c = ilk + 1; c <= son; ++c) {
    if (dolu_mu(s, static_cast<uint16_t>(c))) return iki_kez(satir, c);
  }
  (void)hucre_ekle(s, static_cast<uint16_t>(ilk + 1),
                   {xf, XlsHucresi::BosAralik{static_cast<uint16_t>(ilk + 1), static_cast<uint16_t>(son)}});
  for (uint32_t c = ilk + 2; c <= son; ++c)
    (void)hucre_ekle(s, static_cast<uint16_t>(c), {xf, XlsHucresi::Kaplanmis{}});
  k.birlesik_alanlar.push_back({static_cast<uint16_t>(satir), static_cast<uint16_t>(satir),
                                static_cast<uint16_t>(ilk), static_cast<uint16_t>(son)});
  return {};
}

// ---- Workbook globals ----

Sonuc<std::string> font_kaydi(const XlsYaziTipi& f) {
  auto ad = biff::kisa_unicode_metin(f.yazi_tipi);
  if (!ad) return ad;
  std::string g;
  Yazici y(g);
  y.u16(f.yazi_yuksekligi);
  const uint16_t bayrak = static_cast<uint16_t>((f.kalin & 1) | ((f.italik & 1) << 1) |
                                                ((f.alti_cizili != 0) << 2) | ((f.ustu_cizili & 1) << 3) |
                                                ((f.dis_hatli & 1) << 4) | ((f.golgeli & 1) << 5));
  y.u16(bayrak);
  y.u16(f.yazi_rengi);
  y.u16(f.kalin ? 700 : 400);
  y.u16(f.yazi_konumu);
  y.u8(f.alti_cizili);
  y.u8(f.yazi_ailesi);
  y.u8(f.karakter_kumesi);
  y.u8(0);
  y.bayt(*ad);
  return g;
}

std::string xf_govdesi(uint16_t yazi_tipi, uint16_t sayi_bicimi, const HucreBicimi& b, bool stil_xf) {
  auto m = [](uint32_t v, int bit) { return v & ((1u << bit) - 1); };
  std::string g;
  Yazici y(g);
  y.u16(yazi_tipi);
  y.u16(sayi_bicimi);
  y.u16(stil_xf ? 0xFFF5 : static_cast<uint16_t>(m(b.kilitli, 1) | (m(b.formul_gizli, 1) << 1)));
  y.u8(static_cast<uint8_t>(m(b.yatay_hizalama, 3) | (m(b.metni_kaydir, 1) << 3) |
                            (m(b.dikey_hizalama, 3) << 4)));
  y.u8(b.dondurme);
  y.u8(static_cast<uint8_t>(m(b.girinti, 4) | (m(b.sigdir, 1) << 4) | (m(b.birlesik, 1) << 5) |
                            (m(b.okuma_yonu, 2) << 6)));
  y.u8(stil_xf ? 0xF4 : 0xF8);
  uint32_t k1 = m(b.sol_kenarlik, 4) | (m(b.sag_kenarlik, 4) << 4) | (m(b.ust_kenarlik, 4) << 8) |
                (m(b.alt_kenarlik, 4) << 12);
  if (m(b.sol_kenarlik, 4)) k1 |= m(b.sol_kenarlik_rengi, 7) << 16;
  if (m(b.sag_kenarlik, 4)) k1 |= m(b.sag_kenarlik_rengi, 7) << 23;
  k1 |= m(b.capraz_asagi, 1) << 30;
  k1 |= m(b.capraz_yukari, 1) << 31;
  y.u32(k1);
  uint32_t k2 = 0;
  if (m(b.ust_kenarlik, 4)) k2 |= m(b.ust_kenarlik_rengi, 7);
  if (m(b.alt_kenarlik, 4)) k2 |= m(b.alt_kenarlik_rengi, 7) << 7;
  if (m(b.capraz_kenarlik, 4)) k2 |= m(b.capraz_kenarlik_rengi, 7) << 14;
  k2 |= m(b.capraz_kenarlik, 4) << 21;
  k2 |= m(b.dolgu_deseni, 6) << 26;
  y.u32(k2);
  y.u16(static_cast<uint16_t>(m(b.dolgu_on_rengi, 7) | (m(b.dolgu_arka_rengi, 7) << 7)));
  return g;
}

Sonuc<std::string> sayfa_kaydi(std::string_view sayfa_adi, uint32_t konum) {
  auto ad = biff::kisa_unicode_metin(sayfa_adi);
  if (!ad) return ad;
  std::string g;
  Yazici y(g);
  y.u32(konum);
  y.u8(0);  // visible
  y.u8(0);  // worksheet
  y.bayt(*ad);
  return biff::kayit_yaz(tur::BOUNDSHEET, g);
}

Sonuc<std::string> sst_yaz(const PaylasilanMetinler& p) {
  constexpr size_t L = biff::kEnBuyukGovde;
  std::string ilk_parca;
  bool ilk_kapandi = false;
  std::string devamlar;
  std::string parca(8, '\0');
  auto devam_kaydi = [&] {
    if (!ilk_kapandi) {
      ilk_parca = std::move(parca);
      ilk_kapandi = true;
    } else {
      Yazici y(devamlar);
      y.u16(tur::CONTINUE);
      y.u16(static_cast<uint16_t>(parca.size()));
      y.bayt(parca);
    }
    parca.clear();
  };
  for (const std::string& metin : p.metinler) {
    auto kodlu = biff::unicode_metin(metin);
    if (!kodlu) return kodlu;
    const std::string& s = *kodlu;
    const bool genis = s[2] == 1;
    const size_t bas_boyu = std::min<size_t>(genis ? 5 : 4, s.size());
    if (L - parca.size() < bas_boyu) {
      devam_kaydi();
    }
    parca.append(s, 0, bas_boyu);
    size_t k = bas_boyu;
    while (k < s.size()) {
      const size_t yer = L - parca.size();
      const size_t kalan = s.size() - k;
      const size_t dilim = std::min(genis ? (yer & ~size_t{1}) : yer, kalan);
      parca.append(s, k, dilim);
      k += dilim;
      if (yer < kalan) {
        devam_kaydi();
        parca.push_back(genis ? 1 : 0);
      }
    }
  }
  devam_kaydi();
  std::string sonuc;
  Yazici y(sonuc);
  y.u16(tur::SST);
  y.u16(static_cast<uint16_t>(ilk_parca.size()));
  y.u32(p.toplam);
  y.u32(static_cast<uint32_t>(p.metinler.size()));
  y.bayt(std::string_view(ilk_parca).substr(8));
  y.bayt(devamlar);
  return sonuc;
}

Sonuc<std::string> calisma_kitabi_akisi(const XlsKitabi& k) {
  std::string a;
  auto kayit = [&](uint16_t t, std::string_view govde) { biff::kayit_ekle(a, t, govde); };
  auto sabit = [&](uint16_t t, std::string_view hex) { kayit(t, biff::onaltilik_coz(hex)); };
  sabit(tur::BOF, "00060500bb0dcc070000000006000000");
  sabit(tur::INTERFACEHDR, "b004");
  sabit(tur::MMS, "0000");
  kayit(tur::INTERFACEEND, "");
  kayit(tur::WRITEACCESS, "None" + std::string(108, ' '));
  sabit(tur::CODEPAGE, "b004");
  sabit(tur::DSF, "0000");
  sabit(tur::TABID, "0100");
  sabit(tur::FNGROUPCOUNT, "0e00");
  sabit(tur::WINDOWPROTECT, "0000");
  sabit(tur::PROTECT, "0000");
  sabit(tur::OBJPROTECT, "0000");
  sabit(tur::PASSWORD, "0000");
  sabit(tur::PROT4REV, "0000");
  sabit(tur::PROT4REVPASS, "0000");
  sabit(tur::BACKUP, "0000");
  sabit(tur::HIDEOBJ, "0000");
  sabit(tur::WINDOW1, "e0015a00cf3f4e2a38000000000001005802");
  sabit(tur::DATEMODE, "0000");
  sabit(tur::PRECISION, "0100");
  sabit(tur::REFRESHALL, "0000");
  sabit(tur::BOOKBOOL, "0000");
  for (const XlsYaziTipi& f : k.yazi_tipleri) {
    auto g = font_kaydi(f);
    if (!g) return g;
    kayit(tur::FONT, *g);
  }
  for (const OzelSayiBicimi& b : k.ozel_sayi_bicimleri) {
    auto metin = biff::unicode_metin(b.metin);
    if (!metin) return metin;
    std::string g;
    Yazici y(g);
    y.u16(b.dizin);
    y.bayt(*metin);
    kayit(tur::FORMAT, g);
  }
  const XfKaydi& ilk = k.xf_kayitlari.front();
  const std::string stil_xf = xf_govdesi(ilk.yazi_tipi_dizini, ilk.sayi_bicimi_dizini, ilk.bicim, true);
  for (int i = 0; i < 16; ++i) kayit(tur::XF, stil_xf);
  for (const XfKaydi& x : k.xf_kayitlari)
    kayit(tur::XF, xf_govdesi(x.yazi_tipi_dizini, x.sayi_bicimi_dizini, x.bicim, false));
  sabit(tur::STYLE, "008000ff");
  sabit(tur::USESELFS, "0100");

  auto sst = sst_yaz(k.paylasilan_metinler);
  if (!sst) return sst;
  // The sheet's BOF follows the globals' EOF; BOUNDSHEET's own length
  // depends only on the name, so measure it with a placeholder first.
  auto olcu = sayfa_kaydi(k.sayfa_adi, 0);
  if (!olcu) return olcu;
  const auto konum = static_cast<uint32_t>(a.size() + olcu->size() + sst->size() + 4);
  auto sayfa = sayfa_kaydi(k.sayfa_adi, konum);
  if (!sayfa) return sayfa;
  a += *sayfa;
  a += *sst;
  kayit(tur::EOF_, "");
  a += sayfa_akisi(k);
  return a;
}

// ---- Worksheet ----

namespace {

// Evaluates SUM formulas for their cached results: amounts add exactly as
// decimals, other numbers through their shortest decimal text, so the total
// a reader shows without recalculating equals the one a recalculation gives.
class FormulHesabi {
 public:
  explicit FormulHesabi(const XlsKitabi& k) : k_(k) {}

  double deger(uint32_t satir, uint32_t sutun) {
    const Toplam t = hucre(satir, sutun);
    return t.tam_mi ? t.tam.ondaliga() : t.kaba;
  }

 private:
  struct Toplam {
    Ondalik tam;
    bool tam_mi = true;
    double kaba = 0;
  };

  static std::optional<Ondalik> ondaliga_cevir(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v);
    const std::string_view s(b, static_cast<size_t>(r.ptr - b));
    auto o = Ondalik::oku(s);
    if (!o) o = Ondalik::bilimsel_oku(s);
    if (!o) return std::nullopt;
    return *o;
  }

  static void ekle(Toplam& t, const Toplam& e) {
    t.kaba += e.kaba;
    if (!t.tam_mi || !e.tam_mi) {
      t.tam_mi = false;
      return;
    }
    auto s = t.tam.topla(e.tam);
    if (!s) {
      t.tam_mi = false;
      return;
    }
    t.tam = *s;
  }

  Toplam sayi(const XlsHucresi::Sayi& s) {
    Toplam t;
    t.kaba = s.deger;
    if (s.tam != XlsHucresi::kTamYok) {
      t.tam = k_.tam_degerler[s.tam];
    } else if (auto o = ondaliga_cevir(s.deger)) {
      t.tam = *o;
    } else {
      t.tam_mi = false;
    }
    return t;
  }

  // The value of a formula cell; a formula met again while it is being
  // computed is a circular reference and counts as 0, as spreadsheet programs show it.
  Toplam hucre(uint32_t satir, uint32_t sutun) {
    const uint32_t anahtar = (satir << 8) | sutun;
    if (auto it = bellek_.find(anahtar); it != bellek_.end()) {
      if (it->second.hesaplaniyor) return {};
      return it->second.t;
    }
    bellek_[anahtar].hesaplaniyor = true;
    Toplam t;
    const int32_t konum = k_.satir_konumu[satir];
    if (konum >= 0) {
      const XlsSatiri& s = k_.satirlar[konum];
      auto it = hucre_bul(s, static_cast<uint16_t>(sutun));
      if (it != s.hucreler.end() && it->first == sutun) {
        if (auto* f = std::get_if<XlsHucresi::Formul>(&it->second.deger)) t = alan(*f);
      }
    }
    auto& g = bellek_[anahtar];
    g.hesaplaniyor = false;
    g.t = t;
    return t;
  }

  Toplam alan(const XlsHucresi::Formul& f) {
    Toplam t;
    if (f.bayt.size() < 11 || f.bayt[2] != 0x25) return t;
    auto u16 = [&](size_t i) { return static_cast<uint32_t>(f.bayt[i] | (f.bayt[i + 1] << 8)); };
    uint32_t r1 = u16(3), r2 = u16(5), c1 = u16(7) & 0xFF, c2 = u16(9) & 0xFF;
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    // Visit the row numbers of the area or the row records, whichever are
    // fewer, so neither a long area on a short sheet nor many short sums on
    // a long sheet cost more than the cells they cover.
    std::vector<const XlsSatiri*> satirlar;
    if (r2 - r1 + 1 <= k_.satirlar.size()) {
      for (uint32_t r = r1; r <= r2; ++r)
        if (k_.satir_konumu[r] >= 0) satirlar.push_back(&k_.satirlar[k_.satir_konumu[r]]);
    } else {
      for (const XlsSatiri& s : k_.satirlar)
        if (s.satir >= r1 && s.satir <= r2) satirlar.push_back(&s);
    }
    for (const XlsSatiri* sp : satirlar) {
      const XlsSatiri& s = *sp;
      for (auto it = hucre_bul(s, static_cast<uint16_t>(c1)); it != s.hucreler.end() && it->first <= c2;
           ++it) {
        if (auto* n = std::get_if<XlsHucresi::Sayi>(&it->second.deger)) {
          ekle(t, sayi(*n));
        } else if (std::holds_alternative<XlsHucresi::Formul>(it->second.deger)) {
          ekle(t, hucre(s.satir, it->first));
        }
      }
    }
    return t;
  }

  struct Girdi {
    bool hesaplaniyor = false;
    Toplam t;
  };
  const XlsKitabi& k_;
  std::unordered_map<uint32_t, Girdi> bellek_;
};

void hucreleri_yaz(std::string& a, const XlsSatiri& s, FormulHesabi& hesap) {
  // Cells without the places held by merged ranges.
  std::vector<const std::pair<uint16_t, XlsHucresi>*> h;
  h.reserve(s.hucreler.size());
  for (const auto& e : s.hucreler)
    if (!std::holds_alternative<XlsHucresi::Kaplanmis>(e.second.deger)) h.push_back(&e);
  std::string g;
  auto komsu = [&](size_t i) { return i + 1 < h.size() && h[i + 1]->first == h[i]->first + 1; };
  for (size_t i = 0; i < h.size();) {
    const uint16_t sutun = h[i]->first;
    const XlsHucresi& c = h[i]->second;
    g.clear();
    Yazici y(g);
    y.u16(s.satir);
    y.u16(sutun);
    if (auto* m = std::get_if<XlsHucresi::MetinDizini>(&c.deger)) {
      y.u16(c.xf);
      y.u32(m->dizin);
      biff::kayit_ekle(a, tur::LABELSST, g);
      ++i;
    } else if (auto* n = std::get_if<XlsHucresi::Sayi>(&c.deger)) {
      const auto rk = biff::rk_kodla(n->deger);
      if (!rk) {
        y.u16(c.xf);
        y.f64(n->deger);
        biff::kayit_ekle(a, tur::NUMBER, g);
        ++i;
        continue;
      }
      size_t j = i;
      std::vector<uint32_t> rkler{*rk};
      while (komsu(j)) {
        auto* sonraki = std::get_if<XlsHucresi::Sayi>(&h[j + 1]->second.deger);
        if (!sonraki) break;
        auto r = biff::rk_kodla(sonraki->deger);
        if (!r) break;
        rkler.push_back(*r);
        ++j;
      }
      if (j == i) {
        y.u16(c.xf);
        y.u32(*rk);
        biff::kayit_ekle(a, tur::RK, g);
      } else {
        for (size_t t = i; t <= j; ++t) {
          y.u16(h[t]->second.xf);
          y.u32(rkler[t - i]);
        }
        y.u16(h[j]->first);
        biff::kayit_ekle(a, tur::MULRK, g);
      }
      i = j + 1;
    } else if (std::holds_alternative<XlsHucresi::Bos>(c.deger)) {
      size_t j = i;
      while (komsu(j) && std::holds_alternative<XlsHucresi::Bos>(h[j + 1]->second.deger)) ++j;
      if (j == i) {
        y.u16(c.xf);
        biff::kayit_ekle(a, tur::BLANK, g);
      } else {
        for (size_t t = i; t <= j; ++t) y.u16(h[t]->second.xf);
        y.u16(h[j]->first);
        biff::kayit_ekle(a, tur::MULBLANK, g);
      }
      i = j + 1;
    } else if (auto* b = std::get_if<XlsHucresi::BosAralik>(&c.deger)) {
      g.clear();
      y.u16(s.satir);
      y.u16(b->ilk);
      for (uint32_t t = b->ilk; t <= b->son; ++t) y.u16(c.xf);
      y.u16(b->son);
      biff::kayit_ekle(a, tur::MULBLANK, g);
      ++i;
    } else {
      const auto& f = std::get<XlsHucresi::Formul>(c.deger);
      y.u16(c.xf);
      // The computed total is cached, so readers that do not recalculate
      // show it instead of an empty cell.
      y.f64(hesap.deger(s.satir, sutun));
      y.u16(0);
      y.u32(0);
      y.bayt(std::string_view(reinterpret_cast<const char*>(f.bayt.data()), f.bayt.size()));
      biff::kayit_ekle(a, tur::FORMULA, g);
      ++i;
    }
  }
}

}  // namespace

double formul_sonucu(const XlsKitabi& k, uint32_t satir, uint32_t sutun) {
  FormulHesabi h(k);
  return h.deger(satir, sutun);
}

std::string sayfa_akisi(const XlsKitabi& k) {
  std::string a;
  a.reserve(256 + k.satirlar.size() * 20 + k.tam_degerler.size() * 16);
  auto kayit = [&](uint16_t t, std::string_view govde) { biff::kayit_ekle(a, t, govde); };
  auto sabit = [&](uint16_t t, std::string_view hex) { kayit(t, biff::onaltilik_coz(hex)); };
  auto ondalikli = [&](uint16_t t, double v) {
    std::string g;
    Yazici(g).f64(v);
    kayit(t, g);
  };
  std::string g;
  sabit(tur::BOF, "00061000bb0dcc070000000006000000");
  sabit(tur::CALCMODE, "0100");
  sabit(tur::CALCCOUNT, "6400");
  sabit(tur::REFMODE, "0100");
  sabit(tur::ITERATION, "0000");
  ondalikli(tur::DELTA, 0.001);
  sabit(tur::SAVERECALC, "0000");
  {
    g.clear();
    Yazici y(g);
    y.u16(0);
    y.u16(0);
    y.u16(k.satirlar.empty() ? 0 : 1);
    y.u16(k.sutunlar.empty() ? 0 : 1);
    kayit(tur::GUTS, g);
  }
  sabit(tur::DEFAULTROWHEIGHT, "0000ff00");
  // Fit to page: the deductible list is wider than an A4 sheet.
  sabit(tur::WSBOOL, "010d");
  for (const XlsSutunu& s : k.sutunlar) {
    g.clear();
    Yazici y(g);
    y.u16(s.sutun);
    y.u16(s.sutun);
    y.u16(s.genislik);
    y.u16(15);
    y.u16(0);
    y.u16(0);
    kayit(tur::COLINFO, g);
  }
  {
    g.clear();
    Yazici y(g);
    if (k.ilk_satir > k.son_satir || k.ilk_sutun > k.son_sutun) {
      y.u32(0);
      y.u32(0);
      y.u16(0);
      y.u16(0);
    } else {
      y.u32(k.ilk_satir);
      y.u32(k.son_satir + 1);
      y.u16(k.ilk_sutun);
      y.u16(static_cast<uint16_t>(k.son_sutun + 1));
    }
    y.u16(0);
    kayit(tur::DIMENSIONS, g);
  }
  sabit(tur::PRINTHEADERS, "0000");
  sabit(tur::PRINTGRIDLINES, "0000");
  sabit(tur::GRIDSET, "0100");
  sabit(tur::HORIZONTALPAGEBREAKS, "0000");
  sabit(tur::VERTICALPAGEBREAKS, "0000");
  sabit(tur::HEADER, "0200002650");
  sabit(tur::FOOTER, "0200002646");
  sabit(tur::HCENTER, "0100");
  sabit(tur::VCENTER, "0000");
  ondalikli(tur::LEFTMARGIN, 0.3);
  ondalikli(tur::RIGHTMARGIN, 0.3);
  ondalikli(tur::TOPMARGIN, 0.61);
  ondalikli(tur::BOTTOMMARGIN, 0.37);
  {
    // A4, one page wide and as many tall as the rows need, landscape.
    g = biff::onaltilik_coz("0900640001000100000081002c012c01");
    Yazici y(g);
    y.f64(0.1);
    y.f64(0.1);
    y.u16(1);
    kayit(tur::SETUP, g);
  }
  sabit(tur::PROTECT, "0000");
  sabit(tur::SCENPROTECT, "0000");
  sabit(tur::WINDOWPROTECT, "0000");
  sabit(tur::OBJPROTECT, "0000");
  sabit(tur::PASSWORD, "0000");
  FormulHesabi hesap(k);
  for (const XlsSatiri& s : k.satirlar) {
    g.clear();
    Yazici y(g);
    y.u16(s.satir);
    y.u16(s.ilk_sutun);
    y.u16(static_cast<uint16_t>(s.son_sutun + 1));
    y.u16(s.yukseklik & 0x7FFF);
    y.u32(0);
    y.u16(s.ozel_yukseklik ? 0x0140 : 0x0100);
    y.u16(15);
    kayit(tur::ROW, g);
    hucreleri_yaz(a, s, hesap);
  }
  for (size_t son = k.birlesik_alanlar.size(); son > 0;) {
    const size_t n = std::min<size_t>(son, 1027);
    g.clear();
    Yazici y(g);
    y.u16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
      const BirlesikAlan& b = k.birlesik_alanlar[son - 1 - i];
      y.u16(b.ilk_satir);
      y.u16(b.son_satir);
      y.u16(b.ilk_sutun);
      y.u16(b.son_sutun);
    }
    kayit(tur::MERGEDCELLS, g);
    son -= n;
  }
  sabit(tur::WINDOW2, "b60200000000400000000000000000000000");
  kayit(tur::EOF_, "");
  return a;
}

// ---- The file ----

Durum xls_dosyasi_yaz(const XlsKitabi& k, const std::filesystem::path& yol) {
  auto akis = calisma_kitabi_akisi(k);
  if (!akis) return akis.hata_al();
  const std::string dosya = cfb::tek_akisli_dosya("Workbook", std::move(*akis));
  return dosyayi_degistir(yol, dosya);
}

}  // namespace motor
