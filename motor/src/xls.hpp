#pragma once
// The legacy .xls writer: a workbook with one worksheet, kept in memory while a
// list writer fills it, then written as BIFF8 records in a compound file, the
// form the tax office's online service takes the refund lists in.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/ondalik.hpp"
#include "platform/sonuc.hpp"

namespace motor {

// A cell format as a caller registers it. The defaults are the workbook's
// default cell format (Arial 10, bottom aligned, locked, no borders).
struct HucreBicimi {
  std::string sayi_bicimi = "General";
  std::string yazi_tipi = "Arial";
  uint16_t yazi_yuksekligi = 200;  // twentieths of a point
  uint16_t yazi_rengi = 0x7FFF;    // automatic
  uint16_t yazi_konumu = 0;        // 0 normal, 1 superscript, 2 subscript
  uint8_t kalin = 0;
  uint8_t italik = 0;
  uint8_t ustu_cizili = 0;
  uint8_t dis_hatli = 0;
  uint8_t golgeli = 0;
  uint8_t alti_cizili = 0;
  uint8_t yazi_ailesi = 0;
  uint8_t karakter_kumesi = 1;
  uint8_t kilitli = 1;
  uint8_t formul_gizli = 0;
  uint8_t yatay_hizalama = 0;  // 0 general, 2 centred
  uint8_t dikey_hizalama = 2;  // 1 centred, 2 bottom
  uint8_t metni_kaydir = 0;
  uint8_t dondurme = 0;
  uint8_t girinti = 0;
  uint8_t sigdir = 0;
  uint8_t birlesik = 0;
  uint8_t okuma_yonu = 0;
  uint8_t sol_kenarlik = 0;  // 0 none, 1 thin
  uint8_t sag_kenarlik = 0;
  uint8_t ust_kenarlik = 0;
  uint8_t alt_kenarlik = 0;
  uint8_t capraz_kenarlik = 0;
  uint8_t sol_kenarlik_rengi = 64;
  uint8_t sag_kenarlik_rengi = 64;
  uint8_t ust_kenarlik_rengi = 64;
  uint8_t alt_kenarlik_rengi = 64;
  uint8_t capraz_kenarlik_rengi = 64;
  uint8_t capraz_asagi = 0;
  uint8_t capraz_yukari = 0;
  uint8_t dolgu_deseni = 0;  // 0 none, 1 solid
  uint8_t dolgu_on_rengi = 64;
  uint8_t dolgu_arka_rengi = 65;
};

// The value a caller writes into a cell.
struct HucreDegeri {
  struct Metin { std::string metin; };
  struct Sayi { double deger; };
  struct Tarih { int64_t yil, ay, gun, saat = 0, dakika = 0, saniye = 0; };
  struct Bos {};
  struct Formul { std::string metin; };
  // An amount: written as the 64-bit float of the decimal, exactly like Sayi,
  // but the workbook keeps the decimal so that a SUM over amounts caches the
  // exact total, not a sum of floats.
  struct Tutar { Ondalik deger; };

  std::variant<Metin, Sayi, Tarih, Bos, Formul, Tutar> v;

  static HucreDegeri metin(std::string m) { return {Metin{std::move(m)}}; }
  static HucreDegeri sayi(double d) { return {Sayi{d}}; }
  static HucreDegeri tarih(int64_t y, int64_t a, int64_t g, int64_t sa = 0, int64_t dk = 0,
                           int64_t sn = 0) {
    return {Tarih{y, a, g, sa, dk, sn}};
  }
  static HucreDegeri bos() { return {Bos{}}; }
  static HucreDegeri formul(std::string f) { return {Formul{std::move(f)}}; }
  static HucreDegeri tutar(const Ondalik& d) { return {Tutar{d}}; }
};

struct XlsYaziTipi {
  uint16_t dizin = 0;
  std::string yazi_tipi;
  uint16_t yazi_yuksekligi = 200;
  uint16_t yazi_rengi = 0x7FFF;
  uint16_t yazi_konumu = 0;
  uint8_t kalin = 0, italik = 0, ustu_cizili = 0, dis_hatli = 0, golgeli = 0;
  uint8_t alti_cizili = 0, yazi_ailesi = 0, karakter_kumesi = 1;
};

struct XfKaydi {
  uint16_t yazi_tipi_dizini = 0;
  uint16_t sayi_bicimi_dizini = 0;
  HucreBicimi bicim;
};

// A stored cell.
struct XlsHucresi {
  struct MetinDizini { uint32_t dizin; };
  struct Bos {};
  struct BosAralik { uint16_t ilk, son; };
  struct Sayi {
    double deger;
    uint32_t tam = kTamYok;  // position in XlsKitabi::tam_degerler, for amounts
  };
  struct Formul { std::vector<uint8_t> bayt; };  // u16 length + tokens
  struct Kaplanmis {};  // held by a merged range; written as nothing
  static constexpr uint32_t kTamYok = UINT32_MAX;

  uint16_t xf = 0;
  std::variant<MetinDizini, Bos, BosAralik, Sayi, Formul, Kaplanmis> deger;
};

struct XlsSatiri {
  uint16_t satir = 0;
  uint16_t ilk_sutun = 0;
  uint16_t son_sutun = 0;
  bool sutun_var = false;  // whether ilk_sutun/son_sutun hold a column yet
  uint16_t yukseklik = 255;
  bool ozel_yukseklik = false;
  // Ordered by column; rows are filled left to right, so this is a sorted
  // vector rather than a tree.
  std::vector<std::pair<uint16_t, XlsHucresi>> hucreler;
};

struct XlsSutunu {
  uint16_t sutun = 0;
  uint16_t genislik = 2962;  // 1/256 of a character
};

struct BirlesikAlan {
  uint16_t ilk_satir, son_satir, ilk_sutun, son_sutun;
};

// Moves but never copies: the map's keys point into `metinler`.
struct PaylasilanMetinler {
  PaylasilanMetinler() = default;
  PaylasilanMetinler(PaylasilanMetinler&&) = default;
  PaylasilanMetinler& operator=(PaylasilanMetinler&&) = default;
  PaylasilanMetinler(const PaylasilanMetinler&) = delete;
  PaylasilanMetinler& operator=(const PaylasilanMetinler&) = delete;

  std::deque<std::string> metinler;  // unique texts in order of first use
  std::unordered_map<std::string_view, uint32_t> dizin;  // views into `metinler`
  uint32_t toplam = 0;  // every text write, repeats included
};

struct BicimOnbellegi {
  bool yapildi = false;
  uint16_t xf = 0;
};

struct OzelSayiBicimi {
  uint16_t dizin;
  std::string metin;
};

struct XlsKitabi {
  std::string sayfa_adi;
  std::vector<HucreBicimi> bicimler;
  std::vector<BicimOnbellegi> bicim_onbellegi;
  std::unordered_map<std::string, uint16_t> sayi_bicimi_dizini;
  std::vector<OzelSayiBicimi> ozel_sayi_bicimleri;
  std::vector<XlsYaziTipi> yazi_tipleri;
  uint16_t son_yazi_tipi_dizini = 5;
  std::vector<XfKaydi> xf_kayitlari;
  PaylasilanMetinler paylasilan_metinler;
  std::vector<XlsSatiri> satirlar;
  std::vector<int32_t> satir_konumu;  // row number -> position in satirlar, -1 none
  std::vector<XlsSutunu> sutunlar;
  std::vector<int16_t> sutun_konumu;  // column -> position in sutunlar, -1 none
  std::vector<BirlesikAlan> birlesik_alanlar;
  std::vector<Ondalik> tam_degerler;  // exact values of amount cells
  uint32_t ilk_satir = 65535, son_satir = 0;
  uint16_t ilk_sutun = 255, son_sutun = 0;
};

using StilNo = uint32_t;

XlsKitabi xls_kitabi_olustur(std::string sayfa_adi);
// A new style id for the format; equal formats registered twice get two ids.
StilNo bicim_ekle(XlsKitabi& k, HucreBicimi bicim);
Durum hucre_yaz(XlsKitabi& k, uint32_t satir, uint32_t sutun, const HucreDegeri& deger, StilNo stil);
Durum sutun_genisligi_ata(XlsKitabi& k, uint32_t sutun, uint16_t genislik);
Durum satir_yuksekligi_ata(XlsKitabi& k, uint32_t satir, uint16_t yukseklik);
// Writes the value at the first column of a one-row range, fills the rest
// of the range with blanks in the same format and records the merged range.
Durum birlesik_yaz(XlsKitabi& k, uint32_t satir, uint32_t ilk_sutun, uint32_t son_sutun,
                   const HucreDegeri& deger, StilNo stil);
// Writes the file under a temporary name beside it and renames it into place,
// so a failure never leaves a half-written list at the path.
Durum xls_dosyasi_yaz(const XlsKitabi& k, const std::filesystem::path& yol);

// Inner steps, exposed for the tests and the reader.
Sonuc<XlsSatiri*> satir_bilgisi(XlsKitabi& k, uint32_t satir);
Sonuc<XlsSutunu*> sutun_bilgisi(XlsKitabi& k, uint32_t sutun);
Sonuc<uint16_t> xf_indeksi(XlsKitabi& k, StilNo stil);
uint32_t paylasilan_metin_ekle(PaylasilanMetinler& p, std::string_view metin);
double excel_tarih_seri(int64_t yil, int64_t ay, int64_t gun, int64_t saat, int64_t dakika,
                        int64_t saniye);
struct HucreAdresi {
  uint32_t satir, sutun;  // 0-based
};
std::optional<HucreAdresi> hucre_adresi_ayristir(std::string_view adres);
Sonuc<std::vector<uint8_t>> formul_derle(std::string_view formul);
// The row's cell at `sutun`, or the first one after it (XlsSatiri, const or not).
template <class Satir>
auto hucre_bul(Satir& s, uint16_t sutun) {
  return std::lower_bound(s.hucreler.begin(), s.hucreler.end(), sutun,
                          [](const auto& h, uint16_t c) { return h.first < c; });
}

}  // namespace motor
