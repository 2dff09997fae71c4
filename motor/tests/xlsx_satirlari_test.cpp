#include "platform/xlsx_satirlari.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cikti_yardimci.hpp"

namespace fs = std::filesystem;
using cikti::GeciciKlasor;
using motor::XlsxSatirlari;

namespace {

// One call on a sheet, given alike to the library and to our rows.
struct Islem {
  enum Tur { Metin, Sayi, Bos, Yukseklik, Birlestir } tur;
  int sayfa;
  uint32_t satir;
  uint16_t sutun;
  std::string metin;
  double sayi = 0;
  int bicim = -1;  // -1: none
  uint32_t son_satir = 0;
  uint16_t son_sutun = 0;
};

// Every part of a package, inflated.
std::map<std::string, std::string> parcalar(const fs::path& yol) {
  std::map<std::string, std::string> r;
  int kod = 0;
  zip_t* z = zip_open(yol.c_str(), ZIP_RDONLY, &kod);
  if (!z) return r;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string icerik(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, icerik.data(), st.size);
    zip_fclose(f);
    r[st.name] = std::move(icerik);
  }
  zip_close(z);
  return r;
}

struct Kitap {
  lxw_workbook* kitap;
  std::vector<lxw_worksheet*> sayfalar;
  std::vector<lxw_format*> bicimler;
};

// A workbook in the library's row-by-row mode with two sheets, column widths
// and the formats the calls use, made in the same order on both sides.
Kitap kitap_ac(const fs::path& yol, const fs::path& klasor) {
  lxw_workbook_options o{};
  std::string k = klasor.string();
  o.tmpdir = k.data();
  o.constant_memory = LXW_TRUE;
  Kitap r{workbook_new_opt(yol.c_str(), &o), {}, {}};
  for (const char* ad : {"Özet", "Ayrıntı"}) r.sayfalar.push_back(workbook_add_worksheet(r.kitap, ad));
  worksheet_set_column(r.sayfalar[1], 0, 0, 32, nullptr);
  worksheet_autofilter(r.sayfalar[1], 0, 0, 5999, 2);
  for (int i = 0; i < 5; ++i) r.bicimler.push_back(workbook_add_format(r.kitap));
  format_set_bold(r.bicimler[1]);
  format_set_font_size(r.bicimler[2], 9);
  format_set_pattern(r.bicimler[3], LXW_PATTERN_SOLID);
  format_set_bg_color(r.bicimler[3], 0xFCE4D6);
  format_set_num_format(r.bicimler[4], "#,##0.00");
  return r;
}

std::vector<Islem> islemler() {
  std::vector<Islem> v = {
      {Islem::Birlestir, 0, 0, 0, "BAŞLIK & <özet>", 0, 1, 0, 4},
      {Islem::Yukseklik, 0, 0, 0, "", 43},
      // Texts: escapes, line ends, white space at either end, a lone CR.
      {Islem::Metin, 0, 2, 0, "a\rb\tc\nd\"e'f&g<h>i", 0, 2},
      {Islem::Metin, 0, 2, 1, " baştaki", 0, 0},
      {Islem::Metin, 0, 2, 2, "sondaki\n", 0, -1},
      {Islem::Metin, 0, 2, 3, "\tsekme", 0, 3},
      {Islem::Metin, 0, 2, 4, "\rönce", 0, 3},
      {Islem::Metin, 0, 2, 5, "sonra\r", 0, 3},
      {Islem::Metin, 0, 2, 6, "", 0, 2},   // empty with a format: a blank
      {Islem::Metin, 0, 2, 7, "", 0, -1},  // empty without one: nothing
      // Numbers as printf's %.16G gives them.
      {Islem::Sayi, 0, 3, 0, "", 1e20, 4},
      {Islem::Sayi, 0, 3, 1, "", -0.0, 4},
      {Islem::Sayi, 0, 3, 2, "", 1.0 / 3, -1},
      {Islem::Sayi, 0, 3, 3, "", 123456789012345678.0, 4},
      {Islem::Sayi, 0, 3, 4, "", 1e-7, 0},
      {Islem::Sayi, 0, 3, 5, "", 67828.39999999999, 4},
      {Islem::Bos, 0, 3, 6, "", 0, 2},
      {Islem::Bos, 0, 3, 7, "", 0, -1},
      {Islem::Bos, 0, 3, 8, "", 0, 0},
      // Cells out of order in a row, one written twice.
      {Islem::Metin, 0, 4, 3, "d", 0, 1},
      {Islem::Metin, 0, 4, 1, "b", 0, 1},
      {Islem::Sayi, 0, 4, 3, "", 4, 2},
      // Heights: the default one, a hidden row, a row with nothing else.
      {Islem::Yukseklik, 0, 5, 0, "", 15},
      {Islem::Sayi, 0, 5, 0, "", 5, -1},
      {Islem::Yukseklik, 0, 7, 0, "", 0},
      {Islem::Yukseklik, 0, 9, 0, "", 23.25},
      {Islem::Metin, 0, 10, 2, "geç sütun", 0, 1},
      {Islem::Yukseklik, 0, 10, 0, "", 20.25},
      // Refused alike: a row already left, beyond Excel's bounds, a single-cell merge.
      {Islem::Metin, 0, 3, 0, "geride", 0, 1},
      {Islem::Sayi, 0, 11, 16384, "", 1, 1},
      {Islem::Bos, 0, 1048576, 0, "", 0, 1},
      {Islem::Yukseklik, 0, 2, 0, "", 30},
      {Islem::Birlestir, 0, 12, 1, "tek", 0, 1, 12, 1},
      {Islem::Metin, 0, 12, 0, std::string(32768, 'x'), 0, 1},
      {Islem::Metin, 0, 12, 1, std::string(32767, 'y'), 0, 1},
      {Islem::Birlestir, 0, 13, 3, "ters", 0, 2, 13, 1},
      // The last row brings a format the other sheet used first.
      {Islem::Metin, 0, 14, 0, "son", 0, 4},
  };
  // Enough rows for the markup to go to the temporary file.
  for (uint32_t r = 0; r < 6000; ++r) {
    v.push_back({Islem::Yukseklik, 1, r, 0, "", 20.25});
    v.push_back({Islem::Sayi, 1, r, 0, "", static_cast<double>(r) + 0.25, 4});
    v.push_back({Islem::Metin, 1, r, 1, "Satır " + std::to_string(r) + " & açıklama", 0, r % 2 ? 3 : 2});
    v.push_back({Islem::Bos, 1, r, 2, "", 0, 3});
  }
  // Merged ranges follow the filter.
  v.push_back({Islem::Birlestir, 1, 6000, 0, "toplam", 0, 1, 6000, 2});
  return v;
}

lxw_format* bicim(const Kitap& k, int i) { return i < 0 ? nullptr : k.bicimler[static_cast<std::size_t>(i)]; }

lxw_error kutuphaneye(const Kitap& k, const Islem& i) {
  lxw_worksheet* s = k.sayfalar[static_cast<std::size_t>(i.sayfa)];
  switch (i.tur) {
    case Islem::Metin:
      return worksheet_write_string(s, i.satir, i.sutun, i.metin.c_str(), bicim(k, i.bicim));
    case Islem::Sayi:
      return worksheet_write_number(s, i.satir, i.sutun, i.sayi, bicim(k, i.bicim));
    case Islem::Bos:
      return worksheet_write_blank(s, i.satir, i.sutun, bicim(k, i.bicim));
    case Islem::Yukseklik:
      return worksheet_set_row(s, i.satir, i.sayi, nullptr);
    case Islem::Birlestir:
      return worksheet_merge_range(s, i.satir, i.sutun, i.son_satir, i.son_sutun, i.metin.c_str(),
                                   bicim(k, i.bicim));
  }
  return LXW_NO_ERROR;
}

lxw_error bize(const Kitap& k, std::vector<std::unique_ptr<XlsxSatirlari>>& sayfalar, const Islem& i) {
  XlsxSatirlari& s = *sayfalar[static_cast<std::size_t>(i.sayfa)];
  switch (i.tur) {
    case Islem::Metin:
      return s.metin(i.satir, i.sutun, i.metin, bicim(k, i.bicim));
    case Islem::Sayi:
      return s.sayi(i.satir, i.sutun, i.sayi, bicim(k, i.bicim));
    case Islem::Bos:
      return s.bos(i.satir, i.sutun, bicim(k, i.bicim));
    case Islem::Yukseklik:
      return s.yukseklik(i.satir, i.sayi);
    case Islem::Birlestir:
      return s.birlestir(i.satir, i.sutun, i.son_satir, i.son_sutun, i.metin, bicim(k, i.bicim));
  }
  return LXW_NO_ERROR;
}

// Our rows, put into the library's package of empty sheets, make the same
// package as the library's own row-by-row writing: every part inflates to
// the same bytes (the creation time aside), the format numbers included,
// and every call is answered with the same code.
TEST(XlsxSatirlari, KutuphaneninKendiYazdigiylaAyniPaket) {
  GeciciKlasor k;
  const fs::path kutuphane_yolu = k.yol() / "kutuphane.xlsx", bizim_yol = k.yol() / "bizim.xlsx";
  Kitap kutuphane = kitap_ac(kutuphane_yolu, k.yol());
  Kitap bizim = kitap_ac(bizim_yol, k.yol());
  std::vector<std::unique_ptr<XlsxSatirlari>> sayfalar;
  for (std::size_t i = 0; i < bizim.sayfalar.size(); ++i)
    sayfalar.push_back(std::make_unique<XlsxSatirlari>(i + 1, k.yol().string()));
  for (const Islem& i : islemler())
    ASSERT_EQ(bize(bizim, sayfalar, i), kutuphaneye(kutuphane, i))
        << i.tur << " " << i.sayfa << " " << i.satir << " " << i.sutun;
  for (auto& s : sayfalar) s->bitir();
  ASSERT_GT(sayfalar[1]->dosyadaki(), 0u);  // the long sheet went through the file
  ASSERT_EQ(workbook_close(kutuphane.kitap), LXW_NO_ERROR);
  ASSERT_EQ(workbook_close(bizim.kitap), LXW_NO_ERROR);
  ASSERT_EQ(motor::satirlari_yerlestir(bizim_yol.string(), sayfalar), std::nullopt);

  auto beklenen = parcalar(kutuphane_yolu), olan = parcalar(bizim_yol);
  ASSERT_EQ(beklenen.size(), 10u);
  ASSERT_EQ(olan.size(), beklenen.size());
  for (const auto& [ad, icerik] : beklenen) {
    if (ad == "docProps/core.xml") continue;
    ASSERT_TRUE(olan.count(ad)) << ad;
    EXPECT_EQ(olan[ad], icerik) << ad;
  }
  // Nothing left beside the workbooks.
  std::vector<std::string> kalan;
  for (const auto& e : fs::directory_iterator(k.yol())) kalan.push_back(e.path().filename().string());
  std::sort(kalan.begin(), kalan.end());
  EXPECT_EQ(kalan, (std::vector<std::string>{"bizim.xlsx", "kutuphane.xlsx"}));
}

}  // namespace
