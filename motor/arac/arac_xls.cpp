// xls-ornek: a small workbook with every kind of cell the lists use, for
// opening by hand in a spreadsheet program or checking with a reader.
// xls-oku: the cells of any .xls file as JSON, as our reader sees them.
#include <iostream>

#include <nlohmann/json.hpp>

#include "arac.hpp"
#include "platform/xls_okuyucu.hpp"
#include "xls.hpp"

namespace {

using motor::HucreBicimi;
using motor::HucreDegeri;
using motor::Ondalik;

// Builds the sample in memory and saves it as the last step, so an earlier failure returns before
// anything is written. Rows and columns count from 0: the title is in row 1 across columns 1 to 4
// (B2:E2 on screen), the headings in row 3, the data in rows 4 to 7, the total in row 8 and the
// long text in row 10.
motor::Durum ornek_yaz(const std::string& yol) {
  motor::XlsKitabi k = motor::xls_kitabi_olustur("Örnek Şişli");

  HucreBicimi baslik;
  baslik.kalin = 1;
  baslik.yazi_yuksekligi = 280;
  baslik.yatay_hizalama = 2;
  baslik.dikey_hizalama = 1;
  HucreBicimi metin;
  metin.sayi_bicimi = "@";
  metin.sol_kenarlik = metin.sag_kenarlik = metin.ust_kenarlik = metin.alt_kenarlik = 1;
  // The formats below start as copies of metin and take its four borders with them, so metin has
  // to be complete before this line. Each copy then changes only what differs; toplam is tutar in
  // bold.
  HucreBicimi tutar = metin;
  tutar.sayi_bicimi = "#,##0.00";
  HucreBicimi tamsayi = metin;
  tamsayi.sayi_bicimi = "0";
  HucreBicimi tarih = metin;
  tarih.sayi_bicimi = "DD.MM.YYYY";
  HucreBicimi toplam = tutar;
  toplam.kalin = 1;

  // Each format is added to the workbook once, and the cells share it through the value returned
  // here.
  const auto s_baslik = motor::bicim_ekle(k, baslik);
  const auto s_metin = motor::bicim_ekle(k, metin);
  const auto s_tutar = motor::bicim_ekle(k, tutar);
  const auto s_tamsayi = motor::bicim_ekle(k, tamsayi);
  const auto s_tarih = motor::bicim_ekle(k, tarih);
  const auto s_toplam = motor::bicim_ekle(k, toplam);

  struct Satir {
    const char* unvan;
    int64_t yil, ay, gun;
    const char* tutar;
  };
  // Amounts are kept as text and read as decimals later, so 0.10 and 0.20 never pass through
  // binary floating point here. The last date is a leap day.
  const Satir satirlar[] = {
      {"Çağdaş Gıda Ticaret A.Ş.", 2025, 3, 5, "1234.56"},
      {"Öztürk İnşaat Ltd. Şti.", 2025, 3, 14, "0.10"},
      {"Ünlü Müşavirlik", 2025, 3, 31, "0.20"},
      {"Işık Taşımacılık", 2024, 2, 29, "98765432.10"},
  };

  // Returns the first failure in the list, or a default Durum, which counts as success. The calls
  // in the braces have all run, from left to right, before the lambda starts, so a failed write
  // does not stop the ones after it; it only decides what is returned.
  auto zincir = [](std::initializer_list<motor::Durum> d) -> motor::Durum {
    for (const auto& x : d)
      if (!x) return x;
    return {};
  };
  if (auto d = motor::birlesik_yaz(k, 1, 1, 4, HucreDegeri::metin("ÖRNEK LİSTE (İĞÜŞÖÇ)"), s_baslik); !d)
    return d;
  if (auto d = zincir({motor::satir_yuksekligi_ata(k, 1, 600), motor::sutun_genisligi_ata(k, 1, 2000),
                       motor::sutun_genisligi_ata(k, 2, 9000), motor::sutun_genisligi_ata(k, 3, 3200),
                       motor::sutun_genisligi_ata(k, 4, 4200)});
      !d)
    return d;
  const char* basliklar[] = {"Sıra No", "Unvan", "Tarih", "Tutar"};
  // c + 1 leaves column 0 empty, so the headings stand in columns 1 to 4, above their data.
  for (uint32_t c = 0; c < 4; ++c)
    if (auto d = motor::hucre_yaz(k, 3, c + 1, HucreDegeri::metin(basliklar[c]), s_metin); !d) return d;
  uint32_t r = 4;
  for (const Satir& s : satirlar) {
    auto t = Ondalik::oku(s.tutar);
    if (!t) return t.hata_al();
    // r - 3 numbers the data rows from 1: row 4 gives 1 and row 7 gives 4.
    if (auto d = zincir({motor::hucre_yaz(k, r, 1, HucreDegeri::sayi(r - 3), s_tamsayi),
                         motor::hucre_yaz(k, r, 2, HucreDegeri::metin(s.unvan), s_metin),
                         motor::hucre_yaz(k, r, 3, HucreDegeri::tarih(s.yil, s.ay, s.gun), s_tarih),
                         motor::hucre_yaz(k, r, 4, HucreDegeri::tutar(*t), s_tutar)});
        !d)
      return d;
    ++r;
  }
  // After the loop r is 8, the total's row counted from 0. Formula text counts rows from 1, so the
  // same 8 names the last data row, and SUM(E5:E8) covers the four amounts without the total
  // itself. A program that calculates it should show 98,766,666.96.
  const std::string son = std::to_string(r);
  if (auto d = zincir({motor::hucre_yaz(k, r, 3, HucreDegeri::metin("TOPLAM"), s_metin),
                       motor::hucre_yaz(k, r, 4, HucreDegeri::formul("SUM(E5:E" + son + ")"), s_toplam)});
      !d)
    return d;
  // A text longer than one record: the shared strings go on in CONTINUE.
  std::string uzun;
  while (uzun.size() < 20000) uzun += "Uzun açıklama satırı ğüşiöç İĞÜŞÖÇ; ";
  // size() counts UTF-8 bytes, so the text has at least 20,000 bytes but fewer characters. r + 2
  // leaves one empty row below the total.
  if (auto d = motor::hucre_yaz(k, r + 2, 2, HucreDegeri::metin(uzun), s_metin); !d) return d;
  return motor::xls_dosyasi_yaz(k, yol);
}

const arac::AracKaydi xls_ornek_k{"xls-ornek", "OUT.xls", [](const arac::Argumanlar& a) {
                              if (a.size() != 1) return arac::kullanim_hatasi("xls-ornek");
                              if (auto d = ornek_yaz(a[0]); !d) return arac::hata(d.hata());
                              std::cout << a[0] << '\n';
                              return 0;
                            }};

// Prints one object per sheet, hidden ones included, with each cell as an array of row, column,
// type name and value.
const arac::AracKaydi oku_kaydi{"xls-oku", "FILE.xls", [](const arac::Argumanlar& a) {
                                   if (a.size() != 1) return arac::kullanim_hatasi("xls-oku");
                                   auto k = motor::xls_dosyasi_oku(a[0]);
                                   if (!k) return arac::hata(k.hata());
                                   nlohmann::ordered_json j;
                                   // Date cells are printed as their stored number, so a reader of
                                   // the JSON needs this flag to know which date system the
                                   // numbers count from.
                                   j["tarih_1904"] = k->tarih_1904;
                                   j["sayfalar"] = nlohmann::ordered_json::array();
                                   for (const auto& s : k->sayfalar) {
                                     nlohmann::ordered_json js;
                                     js["ad"] = s.ad;
                                     js["gizli"] = s.gizli;
                                     js["hucreler"] = nlohmann::ordered_json::array();
                                     for (const auto& h : s.hucreler) {
                                       // Indexed by the numeric value of XlsHucreTuru, so the
                                       // names must stay in the order of that enum, and a new cell
                                       // type needs a name here as well as a case below.
                                       static const char* turler[] = {"bos", "metin", "sayi", "tarih",
                                                                      "mantiksal", "hata"};
                                       // Starts as null and stays null for an empty cell.
                                       nlohmann::ordered_json d;
                                       switch (h.tur) {
                                         case motor::XlsHucreTuru::Metin:
                                         case motor::XlsHucreTuru::Hata: d = h.metin; break;
                                         case motor::XlsHucreTuru::Sayi:
                                         // Numbers go out as the text sayi_metni makes, so in the
                                         // JSON they are strings, not numbers.
                                         case motor::XlsHucreTuru::Tarih: d = motor::sayi_metni(h.sayi); break;
                                         case motor::XlsHucreTuru::Mantiksal: d = h.mantik; break;
                                         case motor::XlsHucreTuru::Bos: break;
                                       }
                                       js["hucreler"].push_back(
                                           {h.satir, h.sutun, turler[static_cast<int>(h.tur)], d});
                                     }
                                     j["sayfalar"].push_back(std::move(js));
                                   }
                                   // With the replace handler, invalid UTF-8 in a sheet name or
                                   // cell becomes a replacement character; the default handler
                                   // would throw and lose the whole output.
                                   std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                                             << '\n';
                                   return 0;
                                 }};

}  // namespace
