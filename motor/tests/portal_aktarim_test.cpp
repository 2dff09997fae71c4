// Import of portal status exports: reading workbooks and CSV texts into
// tables, the header search, the status words and the marks in the store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cikti_yardimci.hpp"
#include "fatura_durum.hpp"
#include "platform/csv.hpp"
#include "platform/json_dosya.hpp"
#include "platform/xlsx_okuyucu.hpp"

namespace {

using namespace motor;
namespace fs = std::filesystem;

const fs::path kVeri = fs::path(ORVANTA_TEST_VERI) / "portal";

std::string oku(const fs::path& p) { return cikti::dosya_oku(p); }

using cikti::GeciciKlasor;

const char* const kBeklenenOzet =
    "3 fatura okundu: 1 iptal, 1 reddedilmiş, 0 itiraz, 0 diğer durum, 1 onaylı/normal (kayıt gerekmedi).";
const char* const kBaslikYok =
    "Başlık satırı bulunamadı: dosyada 'Fatura No' (veya ETTN) ve 'Durum' sütunları olmalı.";

TEST(PortalAktarim, AyniTabloHerBicimdeAyniSonuc) {
  for (const char* ad : {"portal_1254.csv", "portal_utf8bom.csv", "portal_utf16le.csv", "portal.xlsx",
                         "portal.xlsm", "portal.xls"}) {
    SCOPED_TRACE(ad);
    GeciciKlasor k;
    FaturaDurumlari depo = fatura_durumlari_yukle(k.yol() / "fatura_durumlari.json");
    auto s = portal_ice_aktar(depo, kVeri / ad);
    ASSERT_TRUE(s.ok()) << s.hata();
    EXPECT_TRUE(s->baslik_bulundu);
    EXPECT_EQ(s->mesaj, kBeklenenOzet);
    EXPECT_EQ(s->okunan, 3u);
    EXPECT_EQ(s->onayli, 1u);
    // The store on disk holds what the import marked.
    FaturaDurumlari diskte = fatura_durumlari_yukle(k.yol() / "fatura_durumlari.json");
    ASSERT_EQ(diskte.kayitlar.size(), 2u);
    const FaturaDurumu& a = diskte.kayitlar[0];
    EXPECT_EQ(a.fatura_no, "ABC2025000000017");
    EXPECT_EQ(a.ettn, "6f1c2b3a-1d2e-4f50-8a9b-0c1d2e3f4a5b");
    EXPECT_EQ(a.durum, "IPTAL");
    EXPECT_EQ(a.kaynak, std::string("portal: ") + ad);
    EXPECT_EQ(a.neden, "İptal Edildi");
    const FaturaDurumu& b = diskte.kayitlar[1];
    EXPECT_EQ(b.fatura_no, "ABC2025000000018");
    EXPECT_EQ(b.ettn, "");
    EXPECT_EQ(b.durum, "RED");
    EXPECT_EQ(b.neden, "Reddedildi");
  }
}

TEST(PortalAktarim, BasliksizTablo) {
  GeciciKlasor k;
  const fs::path yol = k.yaz("fatura_durumlari.json", R"({"kayitlar": []})");
  fs::copy_file(kVeri / "portal.xlsx", k.yol() / "portal.ods");
  fs::copy_file(kVeri / "portal.xlsx", k.yol() / "portal.xlsb");
  // A zip under an extension the reader does not know is read as text and
  // has no header.
  const fs::path bos = k.yaz("bos.csv", "");
  for (const fs::path& dosya : {kVeri / "basliksiz.xlsx", k.yol() / "portal.ods", k.yol() / "portal.xlsb", bos}) {
    SCOPED_TRACE(dosya.filename().string());
    FaturaDurumlari depo = fatura_durumlari_yukle(yol);
    auto s = portal_ice_aktar(depo, dosya);
    ASSERT_TRUE(s.ok()) << s.hata();
    EXPECT_FALSE(s->baslik_bulundu);
    EXPECT_EQ(s->mesaj, kBaslikYok);
    EXPECT_EQ(s->okunan, 0u);
    EXPECT_EQ(oku(yol), R"({"kayitlar": []})");
  }
}

TEST(TabloOku, TipliHucreler) {
  const std::vector<std::string> beklenen = {"metin", "45658", "12345", "0.1", "true", "#DIV/0!", "45658.5", "-42"};
  for (const char* ad : {"tipli.xlsx", "tipli.xls"}) {
    SCOPED_TRACE(ad);
    auto t = tablo_oku(kVeri / ad);
    ASSERT_TRUE(t.ok()) << t.hata();
    ASSERT_EQ(t->size(), 3u);
    EXPECT_EQ((*t)[0], beklenen);
    // The used range: every row as wide as the widest.
    EXPECT_EQ((*t)[1], std::vector<std::string>(8));
    EXPECT_EQ((*t)[2][1], "false");
    EXPECT_EQ((*t)[2].size(), 8u);
  }
  // Counted from 1904 in the file, 1900 serials all the same.
  for (const char* ad : {"tipli_1904.xlsx", "tipli_1904.xls"}) {
    SCOPED_TRACE(ad);
    auto t = tablo_oku(kVeri / ad);
    ASSERT_TRUE(t.ok()) << t.hata();
    EXPECT_EQ(*t, (Tablo{{"45658", "45658.5", "5.5"}}));
  }
}

TEST(TabloOku, IliskilerVeDizeTurleri) {
  // The first sheet in workbook order sits in the second part; the range
  // starts at column B; rows and cells without references count on.
  auto t = tablo_oku(kVeri / "el_yapimi.xlsx");
  ASSERT_TRUE(t.ok()) << t.hata();
  const Tablo beklenen = {
      {"Fatura No", "Durum ", "", "satır\r\nsonu _x0041_"},
      {"ABC2025000000017", "İptal", "#N/A", "false"},
      {"", "", "", ""},
      {"", "100", "", ""},
  };
  EXPECT_EQ(*t, beklenen);
  auto s = xlsx_dosyasi_oku(kVeri / "el_yapimi.xlsx");
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s->sayfalar.size(), 2u);
  EXPECT_EQ(s->sayfalar[0].ad, "Önce");
  EXPECT_EQ(s->sayfalar[1].ad, "Sonra");
}

TEST(TabloOku, BozukVeDusmancaDosyalar) {
  struct Durum {
    const char* ad;
    const char* mesaj_parcasi;
  };
  const Durum durumlar[] = {
      {"kesik.xlsx", "zip arşivi tutarsız ya da eksik"},
      {"zip_degil.xlsx", "zip arşivi değil"},
      {"bos.xlsx", "Dosya boş"},
      {"xls_kilikli.xlsx", "parolayla korunuyor ya da eski .xls"},
      {"yok_boyle_dosya.csv", "yok_boyle_dosya.csv: "},
      {".", "Bir dizin"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    GeciciKlasor k;
    const fs::path yol = k.yaz("fatura_durumlari.json", R"({"kayitlar": []})");
    FaturaDurumlari depo = fatura_durumlari_yukle(yol);
    depo.kayitlar.push_back({"X1", "", "RED", "elle", "", "01.01.2025 10:00"});
    auto s = portal_ice_aktar(depo, kVeri / d.ad);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.hata().find(d.mesaj_parcasi), std::string::npos) << s.hata();
    EXPECT_EQ(depo.kayitlar.size(), 1u);
    EXPECT_EQ(oku(yol), R"({"kayitlar": []})");
  }
  GeciciKlasor k;
  fs::create_directory(k.yol() / "klasor.xlsx");
  auto t = tablo_oku(k.yol() / "klasor.xlsx");
  ASSERT_FALSE(t.ok());
  EXPECT_NE(t.hata().find("Bir dizin"), std::string::npos) << t.hata();

  // A FIFO or a device under a portal file's name answers at once, in every format.
  for (const char* ad : {"durum.csv", "durum.xlsx", "durum.xls", "durum.txt"}) {
    SCOPED_TRACE(ad);
    ASSERT_EQ(::mkfifo((k.yol() / ad).c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", k.yol() / (std::string("aygit-") + ad));
    for (const fs::path& yol : {k.yol() / ad, k.yol() / (std::string("aygit-") + ad)}) {
      auto f = tablo_oku(yol);
      ASSERT_FALSE(f.ok());
      EXPECT_EQ(f.hata(), yol.string() + ": normal bir dosya değil (FIFO, aygıt ya da soket); okunmadı.");
    }
  }
}

// Shapes that once read past a buffer, reserved by a lying size or cost
// gigabytes: each answers its Turkish message.
TEST(TabloOku, DusmancaTablolar) {
  const fs::path d = fs::path(ORVANTA_TEST_VERI) / "dusmanca";
  const struct {
    const char* ad;
    const char* mesaj;
  } durumlar[] = {
      {"cfb_kisa_fat_sektoru.xls", "Bileşik dosya bozuk: FAT sektörü"},
      {"cfb_kisa_difat_sektoru.xls", "Bileşik dosya bozuk: DIFAT sektörü"},
      {"libfuzzer_cfb_fat_okuma_tasmasi.xls", "Bileşik dosya bozuk: FAT sektörü"},
      {"libfuzzer_cfb_reserve_oom.xls", "Bileşik dosya bozuk: akış boyu"},
      {"cfb_kok_boyu_2e64.xls", "Bileşik dosya bozuk: akış boyu"},
      {"cfb_akis_boyu_2e64.xls", "Bileşik dosya bozuk: akış boyu"},
      {"cfb_akis_boyu_200gb.xls", "Bileşik dosya bozuk: akış boyu"},
      // Counted as it unpacks, before any tree is built.
      {"xlsx_ss_bomb.xlsx", "Çalışma kitabında çok fazla metin var (en fazla 1000000)"},
      {"xlsx_240mb_bos_eleman.xlsx", "Çalışma kitabının 'xl/worksheets/sheet1.xml' bölümünde çok fazla XML öğesi var"},
  };
  for (const auto& c : durumlar) {
    auto t = tablo_oku(d / c.ad);
    ASSERT_FALSE(t.ok()) << c.ad;
    EXPECT_EQ(t.hata().rfind(c.mesaj, 0), 0u) << c.ad << ": " << t.hata();
  }
}

// A formula whose cached value is empty is an empty cell, not a bad number.
TEST(TabloOku, BosOnbellekliFormul) {
  auto kitap = xlsx_dosyasi_oku(kVeri / "formul_bos.xlsx");
  ASSERT_TRUE(kitap.ok()) << kitap.hata();
  ASSERT_EQ(kitap->sayfalar.size(), 1u);
  std::vector<std::string> turler;
  for (const XlsOkunanHucre& h : kitap->sayfalar[0].hucreler)
    if (h.satir == 1) turler.push_back(h.tur == XlsHucreTuru::Bos ? "bos" : h.tur == XlsHucreTuru::Sayi ? "sayi" : "metin");
  EXPECT_EQ(turler, (std::vector<std::string>{"metin", "metin", "bos", "bos", "sayi"}));
  auto t = tablo_oku(kVeri / "formul_bos.xlsx");
  ASSERT_TRUE(t.ok()) << t.hata();
  EXPECT_EQ((*t)[1][1], "İptal");
}

TEST(TabloOku, ZipBombasiVeHucreSiniri) {
  XlsxSinirlari sinir;
  sinir.parca_boyutu = 1 << 20;
  // The same 2 MiB sheet, once with its true size in the zip directory and
  // once claiming 1000 bytes: both stop at the cap.
  for (const char* ad : {"sisik.xlsx", "sisik_yalanci.xlsx"}) {
    SCOPED_TRACE(ad);
    auto k = xlsx_dosyasi_oku(kVeri / ad, SIZE_MAX, sinir);
    ASSERT_FALSE(k.ok());
    EXPECT_NE(k.hata().find("çok büyük"), std::string::npos) << k.hata();
  }
  // The default cap lets the same file through.
  EXPECT_TRUE(xlsx_dosyasi_oku(kVeri / "sisik_yalanci.xlsx").ok());

  XlsxSinirlari az;
  az.hucre_sayisi = 10;
  auto h = xlsx_dosyasi_oku(kVeri / "portal.xlsx", 1, az);
  ASSERT_FALSE(h.ok());
  EXPECT_NE(h.hata().find("çok fazla hücre"), std::string::npos) << h.hata();
}

TEST(TabloOku, CsvKodlamaVeAyirici) {
  GeciciKlasor k;
  struct Durum {
    const char* ad;
    std::string bayt;
    Tablo beklenen;
  };
  const Durum durumlar[] = {
      {"esit sayida: noktali virgul", "a;b,c;d,e;f,g\n", {{"a", "b,c", "d,e", "f,g"}}},
      {"virgul fazla", "a;b,c;d,e;f,g,h\n", {{"a;b", "c;d", "e;f", "g", "h"}}},
      {"ikisi de yok", "abc\n", {{"abc"}}},
      {"utf-16be", std::string("\xFE\xFF\x00\xC7\x00;\x00\x61", 8), {{"Ç", "a"}}},
      {"birden fazla bom", "\xEF\xBB\xBF\xEF\xBB\xBF" "a;b", {{"a", "b"}}},
      {"1254 turkce", "\xDE\xFD\xF0;\xDD\xFE\xD0", {{"Şığ", "İşĞ"}}},
      // A UTF-8 mark followed by bytes that are no UTF-8: the whole file as
      // ISO-8859-1, the mark included.
      {"bozuk utf-8 bom sonrasi", "\xEF\xBB\xBF\xFF;x", {{"ï»¿ÿ", "x"}}},
      {"tek bayt eksik utf-16", std::string("\xFF\xFE" "a\x00;", 5), {{std::string("ÿþa") + '\0', ""}}},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    auto t = tablo_oku(k.yaz("d.csv", d.bayt));
    ASSERT_TRUE(t.ok()) << t.hata();
    EXPECT_EQ(*t, d.beklenen);
  }
}

TEST(TabloOku, CsvKayitlari) {
  struct Durum {
    const char* ad;
    std::string metin;
    Tablo beklenen;
  };
  const Durum durumlar[] = {
      {"satir sonlari", "a;b\r\nc\rd;;\ne", {{"a", "b"}, {"c"}, {"d", "", ""}, {"e"}}},
      {"bos satirlar atlanir", "a\n\n\r\n;\n", {{"a"}, {"", ""}}},
      {"tirnaklar", "\"a;b\";\"c\"\"d\";\"\"", {{"a;b", "c\"d", ""}}},
      {"tirnak icinde satir sonu", "\"x\r\ny\";z\nw", {{"x\r\ny", "z"}, {"w"}}},
      {"alan ortasinda tirnak", "ab\"c;d", {{"ab\"c", "d"}}},
      {"kapanmamis tirnak sona kadar", "a;\"b;c\nd", {{"a", "b;c\nd"}}},
      {"tirnaktan sonra karakter", "\"ab\"cd;e", {{"abcd", "e"}}},
      {"kirpilmaz", " a ; b ", {{" a ", " b "}}},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    EXPECT_EQ(csv_coz(d.metin, ';'), d.beklenen);
  }
}

// A quote left open swallows the rows after it into one cell: their
// cancellations would be lost, so the import says where the quote opened.
TEST(PortalAktarim, KapanmayanTirnak) {
  GeciciKlasor k;
  FaturaDurumlari depo;
  const std::string csv =
      "Fatura No;Durum;Not\n"
      "ABC2025000000031;İptal;tamam\n"
      "ABC2025000000032;Onaylandı;\"12 inç ekran\n"  // an inch mark typed as a quote
      "ABC2025000000033;İptal;ok\n"
      "ABC2025000000034;Reddedildi;x\n";
  auto s = portal_ice_aktar(depo, k.yaz("liste.csv", csv));
  ASSERT_TRUE(s.ok()) << s.hata();
  EXPECT_EQ(s->okunan, 2u);
  EXPECT_EQ(s->iptal, 1u);
  EXPECT_EQ(s->uyarilar, (std::vector<std::string>{"liste.csv: 3. satırda kapanmayan tırnak; sonraki satırlar tek "
                                                   "hücre olarak okundu, dosyayı kontrol edin."}));
  EXPECT_EQ(portal_aktarim_json(*s)["uyarilar"], nlohmann::json(s->uyarilar));

  // A tidy file says nothing more.
  auto d = portal_ice_aktar(depo, k.yaz("duz.csv", "Fatura No;Durum\nABC2025000000035;İptal\n"));
  ASSERT_TRUE(d.ok());
  EXPECT_TRUE(d->uyarilar.empty());
  EXPECT_EQ(csv_oku("a\n\"b\r\nc\";d\n\"e\"", ';').tirnak_satiri, 2u);
  EXPECT_EQ(csv_oku("\"a\";b\n\"c\"", ';').tirnak_satiri, 0u);
}

TEST(PortalAktarim, DurumKelimeleri) {
  struct Durum {
    const char* metin;
    const char* kelime;
  };
  const Durum durumlar[] = {
      {"İptal Edildi", "IPTAL"},   {"İPTAL", "IPTAL"},          {"İptal Edilmedi", "DIGER"},
      {"iptal yok", "DIGER"},      {"Reddedildi", "RED"},       {"Reddedilmedi", "DIGER"},
      {"RED", "RED"},              {" Reddi ", "RED"},          {"Kısmen red", "DIGER"},
      {"İtiraz Edildi", "ITIRAZ"}, {"İtiraz yok", "DIGER"},     {"Onaylandı", ""},
      {"ONAYLANDI", ""},           {"Gönderildi", ""},          {"Normal", ""},
      {"", ""},                    {" \t", ""},                 {"Beklemede", "DIGER"},
  };
  for (const Durum& d : durumlar) EXPECT_EQ(portal_durum_kelimesi(d.metin), d.kelime) << d.metin;
}

TEST(PortalAktarim, BaslikAramaVeSatirlar) {
  GeciciKlasor k;
  auto aktar = [&](const std::string& csv, FaturaDurumlari& depo) {
    auto s = portal_ice_aktar(depo, k.yaz("disa_aktarim.csv", csv));
    EXPECT_TRUE(s.ok()) << s.hata();
    return s.ok() ? *s : PortalAktarimSonucu{};
  };
  std::string on_bes_satir;
  for (int i = 0; i < 15; ++i) on_bes_satir += "başlık " + std::to_string(i) + "\n";
  {
    FaturaDurumlari depo;
    auto s = aktar(on_bes_satir + "Fatura No;Durum\nABC2025000000017;İptal\n", depo);
    EXPECT_FALSE(s.baslik_bulundu) << "16. satırdaki başlık aranmaz";
  }
  {
    // Fatura Notu holds "fatura no"; Ödeme Durumu is a second status column,
    // joined to the first before the mapping.
    FaturaDurumlari depo;
    auto s = aktar("Fatura Notu;Durum;Ödeme Durumu\nabc2025000000019;Beklemede;Reddedildi\n", depo);
    ASSERT_TRUE(s.baslik_bulundu);
    EXPECT_EQ(s.red, 1u);
    ASSERT_EQ(depo.kayitlar.size(), 1u);
    EXPECT_EQ(depo.kayitlar[0].neden, "Beklemede Reddedildi");
    EXPECT_EQ(depo.kayitlar[0].fatura_no, "abc2025000000019");
    EXPECT_EQ(depo.kayitlar[0].kaynak, "portal: disa_aktarim.csv");
  }
  {
    FaturaDurumlari depo;
    const std::string csv =
        "Belge No;Durum\n"
        "12345;İptal\n"                      // no invoice number: not counted
        "ABC2025000000017;  İptal  \n"       // note trimmed
        "kısa satır\n"                       // short row: columns past the end skipped
        "XABC2025000000017;İptal\n";         // not a whole word
    auto s = aktar(csv, depo);
    EXPECT_EQ(s.okunan, 1u);
    ASSERT_EQ(depo.kayitlar.size(), 1u);
    EXPECT_EQ(depo.kayitlar[0].neden, "İptal");
    EXPECT_EQ(depo.kayitlar[0].ettn, "");
    // The same export again, then one saying it was approved: one record
    // per invoice, and an approval leaves the stored status alone.
    (void)aktar(csv, depo);
    EXPECT_EQ(depo.kayitlar.size(), 1u);
    auto o = aktar("Fatura No;Durum\nABC2025000000017;Onaylandı\n", depo);
    EXPECT_EQ(o.onayli, 1u);
    ASSERT_EQ(depo.kayitlar.size(), 1u);
    EXPECT_EQ(depo.kayitlar[0].durum, "IPTAL");
  }
}

// The import marks through an index; the outcome must be that of one
// `durum_isaretle` per row, shared numbers and ETTNs included.
TEST(PortalAktarim, TopluIsaretlemeTekTekIleAyni) {
  GeciciKlasor k;
  const char* numaralar[] = {"ABC2025000000001", "ABC2025000000002", "ABC2025000000003", ""};
  const char* ettnler[] = {"", "11111111-2222-3333-4444-555555555555", "AAAAAAAA-2222-3333-4444-555555555555",
                           "aaaaaaaa-2222-3333-4444-555555555555"};
  const char* durumlar[] = {"İptal", "Reddedildi", "İtiraz", "Beklemede", "Onaylandı"};
  std::string csv = "Fatura No;ETTN;Durum\n";
  struct Isaret {
    std::string no, ettn, durum_metni;
  };
  std::vector<Isaret> sira;
  for (int i = 0; i < 60; ++i) {
    const char* no = numaralar[(i * 7) % 4];
    const char* ettn = ettnler[(i * 5 + 1) % 4];
    if (!*no && !*ettn) continue;
    const char* d = durumlar[(i * 3) % 5];
    csv += std::string(no) + ";" + ettn + ";" + d + "\n";
    sira.push_back({no, ettn, d});
  }
  FaturaDurumlari baslangic;
  baslangic.kayitlar.push_back({"ABC2025000000002", "", "RED", "elle", "", "01.01.2025 10:00"});
  baslangic.kayitlar.push_back({"", "", "DIGER", "elle", "", "01.01.2025 10:00"});
  baslangic.kayitlar.push_back({"X9", "aaaaaaaa-2222-3333-4444-555555555555", "ITIRAZ", "elle", "", "01.01.2025 10:00"});
  // A store written by hand may hold one invoice twice: both go when it is
  // marked, both stay when it is not.
  baslangic.kayitlar.push_back({"ABC2025000000003", "", "RED", "elle", "", "01.01.2025 10:00"});
  baslangic.kayitlar.push_back({"abc2025000000003", "", "IPTAL", "elle", "", "01.01.2025 10:00"});
  baslangic.kayitlar.push_back({"ZZZ2025000000009", "", "IPTAL", "elle", "", "01.01.2025 10:00"});
  baslangic.kayitlar.push_back({"ZZZ2025000000009", "", "RED", "elle", "", "01.01.2025 10:00"});

  FaturaDurumlari toplu = baslangic;
  auto s = portal_ice_aktar(toplu, k.yaz("d.csv", csv));
  ASSERT_TRUE(s.ok()) << s.hata();

  FaturaDurumlari tek = baslangic;
  for (const Isaret& is : sira) {
    const std::string w = portal_durum_kelimesi(is.durum_metni);
    if (!w.empty()) ASSERT_TRUE(durum_isaretle(tek, is.no, w, is.ettn, "portal: d.csv", is.durum_metni).ok());
  }
  ASSERT_EQ(toplu.kayitlar.size(), tek.kayitlar.size());
  EXPECT_EQ(std::count_if(toplu.kayitlar.begin(), toplu.kayitlar.end(),
                          [](const FaturaDurumu& d) { return d.fatura_no == "ZZZ2025000000009"; }),
            2);
  for (size_t i = 0; i < tek.kayitlar.size(); ++i) {
    EXPECT_EQ(toplu.kayitlar[i].fatura_no, tek.kayitlar[i].fatura_no) << i;
    EXPECT_EQ(toplu.kayitlar[i].ettn, tek.kayitlar[i].ettn) << i;
    EXPECT_EQ(toplu.kayitlar[i].durum, tek.kayitlar[i].durum) << i;
    EXPECT_EQ(toplu.kayitlar[i].neden, tek.kayitlar[i].neden) << i;
  }
}

TEST(PortalAktarim, KayitHatasiAktarimHatasidir) {
  GeciciKlasor k;
  // The company folder is gone: the marks cannot be saved, and the user must hear it.
  FaturaDurumlari depo = fatura_durumlari_yukle(k.yol() / "silinmis" / "fatura_durumlari.json");
  auto s = portal_ice_aktar(depo, kVeri / "portal.xlsx");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.hata().find("kaydedilemedi"), std::string::npos) << s.hata();
  // Nothing to store, nothing to save: no error.
  FaturaDurumlari depo2 = fatura_durumlari_yukle(k.yol() / "silinmis" / "fatura_durumlari.json");
  auto o = portal_ice_aktar(depo2, k.yaz("onay.csv", "Fatura No;Durum\nABC2025000000017;Onaylandı\n"));
  ASSERT_TRUE(o.ok()) << o.hata();
  EXPECT_EQ(o->onayli, 1u);
}

TEST(PortalAktarim, SonucJson) {
  // The file's warnings travel beside the counts, so the screen can show them.
  PortalAktarimSonucu s{3, 1, 1, 0, 0, 1, true, "m", {"u"}};
  EXPECT_EQ(portal_aktarim_json(s).dump(),
            R"({"baslik_bulundu":true,"diger":0,"iptal":1,"itiraz":0,"mesaj":"m","okunan":3,"onayli":1,"red":1,)"
            R"("uyarilar":["u"]})");
}

}  // namespace

namespace motor {
namespace {

// A hand mark as the mark command makes it: the store read, changed and
// saved under its lock.
void elle_isaretle(const fs::path& yol, const std::string& no) {
  auto kilit = DepoKilidi::al(yol);
  ASSERT_TRUE(kilit.ok()) << kilit.hata();
  FaturaDurumlari d = fatura_durumlari_yukle(yol);
  ASSERT_TRUE(durum_isaretle(d, no, "RED", "", "elle", "").ok());
}

}  // namespace

// Marks made by hand while an import reads its table (here at the last step
// before it merges) stay: the import puts its marks onto the store as it is
// then, not as it was when the import began.
TEST(PortalAktarim, AktarimSirasindakiElleIsaretlerKalir) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / "fatura_durumlari.json";
  elle_isaretle(yol, "ESK2025000000001");
  std::string csv = "Fatura No;Durum\n";
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    csv += "ABC2025" + std::string(9 - n.size(), '0') + n + ";İptal\n";
  }
  FaturaDurumlari depo = fatura_durumlari_yukle(yol);
  ic::portal_birlestirme_oncesi = [&] {
    for (int i = 1; i <= 5; ++i) elle_isaretle(yol, "ELL202500000000" + std::to_string(i));
  };
  auto s = portal_ice_aktar(depo, k.yaz("portal.csv", csv));
  ic::portal_birlestirme_oncesi = nullptr;
  ASSERT_TRUE(s.ok()) << s.hata();
  EXPECT_EQ(s->iptal, 2000u);
  FaturaDurumlari diskte = fatura_durumlari_yukle(yol);
  ASSERT_EQ(diskte.kayitlar.size(), 2006u);
  EXPECT_EQ(diskte.kayitlar[0].fatura_no, "ESK2025000000001");
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(diskte.kayitlar[i].fatura_no, "ELL202500000000" + std::to_string(i));
    EXPECT_EQ(diskte.kayitlar[i].kaynak, "elle");
  }
  EXPECT_EQ(diskte.kayitlar.back().kaynak, "portal: portal.csv");
  // The caller's store is the merged one.
  EXPECT_EQ(depo.kayitlar.size(), 2006u);
}

}  // namespace motor

namespace {

// The status store's limit lowered for one test.
struct DepoSiniri {
  explicit DepoSiniri(std::uint64_t s) : eski(ic::durum_deposu_siniri) { ic::durum_deposu_siniri = s; }
  ~DepoSiniri() { ic::durum_deposu_siniri = eski; }
  std::uint64_t eski;
};

// One month's portal export: `adet` invoices, none plainly approved.
std::string aylik_disa_aktarim(int ay, int adet) {
  std::string csv = "Fatura No;ETTN;Durum\n";
  char satir[128];
  for (int i = 0; i < adet; ++i) {
    std::snprintf(satir, sizeof satir, "ABC2025%02d%07d;%08x-2222-3333-4444-%012d;%s\n", ay, i, ay * 100000 + i, i,
                  i % 7 == 0 ? "İptal Edildi" : i % 5 == 0 ? "Reddedildi" : "Beklemede");
    csv += satir;
  }
  return csv;
}

}  // namespace

// Imports that would take the store past what its readers accept: each one
// is either kept whole or refused whole in Turkish with the store as it was;
// none is answered as saved and then lost to the backup.
TEST(PortalAktarim, SinirdakiDepoAktarimiButunReddedilir) {
  GeciciKlasor k;
  const fs::path yol = k.yol() / kFaturaDurumlariDosyasi;
  constexpr int kAdet = 400;
  DepoSiniri sinir(1ull << 30);
  for (int ay = 1; ay <= 3; ++ay) {
    FaturaDurumlari depo = fatura_durumlari_oku(k.yol());
    auto s = portal_ice_aktar(depo, k.yaz("ay" + std::to_string(ay) + ".csv", aylik_disa_aktarim(ay, kAdet)));
    ASSERT_TRUE(s.ok()) << s.hata();
  }
  const std::string uc_ay = oku(yol);
  // Room for half of one more month.
  ic::durum_deposu_siniri = uc_ay.size() + uc_ay.size() / 6;
  FaturaDurumlari depo = fatura_durumlari_oku(k.yol());
  auto s = portal_ice_aktar(depo, k.yaz("ay4.csv", aylik_disa_aktarim(4, kAdet)));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.hata().rfind("Fatura durumları kaydedilemedi: " + yol.string() + ": kaydedilemedi, kayıt ", 0), 0u)
      << s.hata();
  EXPECT_NE(s.hata().find("Dosya değiştirilmedi."), std::string::npos) << s.hata();
  EXPECT_EQ(oku(yol), uc_ay);

  // What the month's commands read is the three months, and a mark made
  // afterwards keeps them all.
  auto acik = fatura_durumlari_ac(yol);
  ASSERT_TRUE(acik.ok()) << acik.hata();
  EXPECT_EQ(acik->kayitlar.size(), 3u * kAdet);
  FaturaDurumlari sonra = fatura_durumlari_oku(k.yol());
  ASSERT_TRUE(durum_isaretle(sonra, "ABC2025990000001", "RED", "", "elle", "").ok());
  auto son = fatura_durumlari_ac(yol);
  ASSERT_TRUE(son.ok()) << son.hata();
  EXPECT_EQ(son->kayitlar.size(), 3u * kAdet + 1);
  EXPECT_NE(durum_bul(son->kayitlar, "ABC2025030000399", ""), nullptr);
}
