// The workbook of the refund request table, for the accountant to check: the
// corrected monthly KDV-1 chain with the claims, the withheld VAT of each
// month by code, the claims with their files and procedure, and the rules.
#include <algorithm>
#include <system_error>

#include "config.hpp"
#include "iade_talep_tablosu.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/xlsx.hpp"
#include "utils.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

// Returns the failing Durum from the enclosing function, so the first cell that cannot be written
// ends the whole chain up to iade_tablosu_yaz. The do/while makes it a single statement, which
// lets it stand as the body of a for without braces. The argument is evaluated once and must not
// itself use the name d_.
#define DENE(x)                        \
  do {                                 \
    if (auto d_ = (x); !d_) return d_; \
  } while (0)

XlsxBicimi baslik_bicimi_() {
  XlsxBicimi b;
  b.kalin = true;
  b.kaydir = true;
  b.dikey = XlsxDikey::Ust;
  b.dolgu = 0xDDEBF7;
  return b;
}

XlsxBicimi tutar_bicimi() {
  XlsxBicimi b;
  b.sayi_bicimi = "#,##0.00";
  return b;
}

const XlsxBicimi kDuz{};

// The heading is only a view, so it has to point at text that outlives the table; the tables below
// use string literals. The width goes to sutun_genisligi unchanged.
struct Sutun {
  std::string_view baslik;
  double genislik;
};

// Writes the headings into `satir` and sets each column's width.
template <std::size_t N>
Durum basliklari_yaz(XlsxSayfasi& s, uint32_t satir, const Sutun (&sutunlar)[N]) {
  // N is deduced from the array, so the table alone decides how many columns get a heading. An
  // entry's index is its column number: inserting or moving one shifts the headings but not the
  // fixed column numbers in the row writers, which must be changed with it.
  const XlsxBicimi b = baslik_bicimi_();
  for (std::size_t i = 0; i < N; ++i) {
    const auto c = static_cast<uint16_t>(i);
    DENE(s.metin_yaz(satir, c, sutunlar[i].baslik, b));
    DENE(s.sutun_genisligi(c, sutunlar[i].genislik));
  }
  return {};
}

std::string birlestir(const std::vector<std::string>& v, std::string_view ayrac) {
  std::string s;
  for (const std::string& p : v) {
    // The separator depends on the text so far, not on the position. With ", " the parts {"", "a"}
    // give "a", while {"a", "", "b"} give "a, , b".
    if (!s.empty()) s += ayrac;
    s += p;
  }
  return s;
}

// Column 0 is the period, 1 to 16 are the amounts in the order of the pointer array in
// aylik_sayfa, and 17 is the explanation.
constexpr Sutun kAylikSutunlar[] = {
    {"Dönem", 10},
    {"Hesaplanan KDV (toplam)", 19},
    {"Önceki dönemden devreden (beyan)", 19},
    {"Önceki dönemden devreden (düzeltilmiş)", 19},
    {"Yurtiçi alım KDV (beyan)", 19},
    {"Reddedilen/iptal KDV (çıkarılan)", 19},
    {"Satıştan iade KDV", 19},
    {"İndirimler toplamı (beyan)", 19},
    {"İndirimler toplamı (düzeltilmiş)", 19},
    {"Ödenecek KDV", 19},
    {"Devreden KDV (iade öncesi)", 19},
    {"Dönem tevkifat iadesi (hesap)", 19},
    {"İADE TALEBİ", 19},
    {"  Mahsuben", 19},
    {"  Nakden", 19},
    {"Devreden KDV (iade sonrası)", 19},
    {"İndirilecek KDV listesi toplamı", 19},
    {"Açıklama", 90},
};

// Rows count from 0: the title is on row 0, the company line on row 1, row 2 stays empty, the
// headings are on row 3 and the months start on row 4.
Durum aylik_sayfa(XlsxSayfasi& s, int32_t yil, const std::vector<IadeTablosuSatiri>& satirlar,
                  const IadeGirdisi& girdi) {
  XlsxBicimi baslik;
  baslik.kalin = true;
  baslik.boyut = 13;
  DENE(s.metin_yaz(0, 0,
                   std::to_string(yil) +
                       " — KDV-1 BEYANNAMELERİ: İADE TALEPLİ DÜZENLEME (Ocak'tan itibaren, düzeltilmiş devir zinciri)",
                   baslik));
  DENE(s.metin_yaz(1, 0,
                   "Mükellef VKN: " + std::string(kirp(girdi.vkn)) +
                       " | Reddedilen/iptal faturalar indirimden çıkarılmış, asgari tutarın altındaki iadeler izleyen "
                       "dönem talebiyle birlikte değerlendirilecek şekilde işaretlenmiştir.",
                   kDuz));
  DENE(basliklari_yaz(s, 3, kAylikSutunlar));
  // Several headings are longer than their 19-wide column, "Önceki dönemden devreden
  // (düzeltilmiş)" having 38 characters, and wrap over lines, so the row is made taller.
  DENE(s.satir_yuksekligi_piksel(3, 64));
  const XlsxBicimi tutar = tutar_bicimi();
  uint32_t satir = 4;
  for (const IadeTablosuSatiri& r : satirlar) {
    DENE(s.metin_yaz(satir, 0, r.donem, kDuz));
    // A month without data keeps its row and explanation, but its sixteen amount cells stay empty,
    // so it cannot be mistaken for a month whose amounts are zero.
    if (r.veri) {
      // The order here is what ties an amount to its heading: index i goes to column 1 + i, so
      // r.talep at index 11 lands in column 12, "İADE TALEBİ". Nothing checks the match when
      // compiling.
      const Ondalik* tutarlar[] = {&r.hesaplanan,    &r.devreden_beyan, &r.devreden_yeni, &r.yurtici_beyan,
                                   &r.red,           &r.satis_iade,     &r.indirim_beyan, &r.indirim_yeni,
                                   &r.odenecek,      &r.out_oncesi,     &r.iade_hesap,    &r.talep,
                                   &r.mahsup,        &r.nakden,         &r.out_sonrasi,   &r.liste_toplam};
      for (std::size_t i = 0; i < std::size(tutarlar); ++i)
        DENE(s.sayi_yaz(satir, static_cast<uint16_t>(1 + i), tutarlar[i]->ondaliga(), tutar));
    }
    DENE(s.metin_yaz(satir, 17, birlestir(r.aciklama, " "), kDuz));
    ++satir;
  }
  return {};
}

constexpr Sutun kKodSutunlari[] = {
    {"Dönem", 10},
    {"İade Hakkı Doğuran İşlem Türü (beyanname kodu)", 40},
    {"e-Fatura tevkifat kodu", 22},
    {"Tevkif edilen KDV", 18},
    {"Fatura adedi", 12},
};

// One row per month and code. The map is ordered by month text, so "01" comes before "02", and a
// month whose refund run failed has no entry and therefore no rows.
Durum kod_sayfasi(XlsxSayfasi& s, int32_t yil, const AylikIadeSonuclari& sonuclar) {
  DENE(basliklari_yaz(s, 0, kKodSutunlari));
  const XlsxBicimi tutar = tutar_bicimi();
  uint32_t satir = 1;
  for (const auto& [ay, sonuc] : sonuclar) {
    // The results are const and also belong to the caller, so a copy is sorted. Codes compare as
    // text, and the stable sort leaves entries with equal codes in their original order.
    std::vector<KodTevkifati> kodlar = sonuc.kod_tevkifat;
    std::stable_sort(kodlar.begin(), kodlar.end(),
                     [](const KodTevkifati& a, const KodTevkifati& b) { return a.kod < b.kod; });
    for (const KodTevkifati& k : kodlar) {
      const std::string_view islem = islem_turu_kodu(k.kod);
      DENE(s.metin_yaz(satir, 0, std::to_string(yil) + "-" + ay, kDuz));
      // A code for which islem_turu_kodu gives no text still gets its row, marked "?", so its
      // withheld VAT stays visible in the sheet.
      DENE(s.metin_yaz(satir, 1, islem.empty() ? std::string_view("?") : islem, kDuz));
      DENE(s.metin_yaz(satir, 2, k.kod, kDuz));
      DENE(s.sayi_yaz(satir, 3, k.tutar.ondaliga(), tutar));
      // An invoice carrying two different codes counts in both rows, so this column can add up to
      // more than the month's invoices.
      DENE(s.sayi_yaz(satir, 4, static_cast<double>(koda_gore_fatura_say(sonuc.tevkifatli_satislar, k.kod)), kDuz));
      ++satir;
    }
  }
  return {};
}

constexpr Sutun kTalepSutunlari[] = {
    {"Talep", 28},
    {"Dönemler", 28},
    {"Toplam iade", 18},
    {"İndirilecek KDV listesi (adet / toplam)", 60},
    {"Tevkifatlı satış listesi (adet / tevkifat)", 40},
    {"Not", 60},
    {"Dosyalar", 60},
};

// Two blocks share the sheet and its headings: the claims first, then the procedure of each month
// that has one. The second block reuses columns 0, 2 and 3, which keeps its amount under "Toplam
// iade".
Durum talep_sayfasi(XlsxSayfasi& s, int32_t yil, const std::vector<IadeTablosuSatiri>& satirlar,
                    const std::vector<IadeTalebi>& talepler) {
  DENE(basliklari_yaz(s, 0, kTalepSutunlari));
  const std::string y = std::to_string(yil);
  uint32_t satir = 1;
  for (const IadeTalebi& t : talepler) {
    std::vector<std::string> aylar, adlar;
    for (const std::string& ay : t.aylar) aylar.push_back(y + "/" + ay);
    // Only file names are shown, one per line in the cell, without their folders. A claim missing
    // a list because it was too large simply shows fewer names; its note in column 5 tells why.
    for (const fs::path& p : t.dosyalar)
      if (p.has_filename()) adlar.push_back(yol_metni(p.filename()));
    DENE(s.metin_yaz(satir, 0, t.ad, kDuz));
    DENE(s.metin_yaz(satir, 1, birlestir(aylar, ", "), kDuz));
    DENE(s.sayi_yaz(satir, 2, t.toplam.ondaliga(), kDuz));
    DENE(s.metin_yaz(satir, 3, std::to_string(t.ind_adet) + " / " + tl_metni(t.ind_toplam), kDuz));
    DENE(s.metin_yaz(satir, 4, std::to_string(t.sat_adet) + " / " + tl_metni(t.tev_toplam), kDuz));
    DENE(s.metin_yaz(satir, 5, t.not_metni, kDuz));
    DENE(s.metin_yaz(satir, 6, birlestir(adlar, "\n"), kDuz));
    ++satir;
  }
  ++satir;  // one empty row between the claims and their procedures
  for (const IadeTablosuSatiri& r : satirlar) {
    if (!r.usul) continue;
    DENE(s.metin_yaz(satir, 0, r.donem + " beyannamesi ile talep", kDuz));
    DENE(s.sayi_yaz(satir, 2, r.talep.ondaliga(), kDuz));
    DENE(s.metin_yaz(satir, 3, "Mahsuben " + tl_metni(r.mahsup) + " / Nakden " + tl_metni(r.nakden), kDuz));
    ++satir;
    // Each group and each note takes a row of its own below the month's line, all in column 3. A
    // month with two groups and one note thus uses four rows.
    for (const UsulGrubu& g : r.usul->gruplar) {
      // g.grup is a single character and is turned into a string first; adding it directly to the
      // literal would be pointer arithmetic, not joining.
      DENE(s.metin_yaz(satir, 3, std::string(1, g.grup) + ": " + g.aciklama, kDuz));
      ++satir;
    }
    for (const std::string& n : r.usul->notlar) {
      DENE(s.metin_yaz(satir, 3, "! " + n, kDuz));
      ++satir;
    }
  }
  return {};
}

// Fixed text, one entry per row of the notes sheet. The amounts and dates in it are not taken from
// the calculation, so a changed rule has to be edited here as well.
constexpr std::string_view kNotlar[] = {
    "İade tutarı = tevkifat uygulanan satışlarda tevkif edilen KDV toplamı; yüklenilen KDV sınırlamaz. İade, dönemin "
    "indirimle giderilemeyen (devreden) KDV'sini aşamaz.",
    "Asgari iade talep tutarı: 01.04.2025'ten itibaren 10.000 TL (öncesi 2.000 TL); altındaki dönemlerin iadesi kendi "
    "beyannamesinde gösterilir ve talep edilir; vergi dairesi bunu izleyen dönem(ler)in iade talebiyle birlikte "
    "değerlendirir. İade alacakları her dönem için ayrı talep edilir, kümülatif toplam olarak talep edilemez (GUT "
    "I/C-2.1.5.3).",
    "İndirilecek KDV listesi: tevkifatlı alışlarda K sütunu satıcıya ödenen, L sütunu 2 No'lu beyannamede ödenen "
    "(tevkif edilen) KDV'dir; L yalnızca o dönem KDV-2 verilmişse doldurulur.",
    "Resmî .xls şablonlar (GİB İNTVD KDV İade Listeleri Gönderme Kılavuzu, Ekim 2023) birebir yerleşimle üretilir; "
    "seri alanı e-belgelerde boş, 16 karakterlik numara sıra no alanındadır.",
    "Bu tablo hazırlık amaçlıdır: beyanname, iade dilekçesi ve listeler mali müşavir/YMM kontrolünden sonra GİB "
    "sistemi üzerinden gönderilmelidir.",
};

Durum not_sayfasi(XlsxSayfasi& s) {
  for (std::size_t i = 0; i < std::size(kNotlar); ++i) DENE(s.metin_yaz(static_cast<uint32_t>(i), 0, kNotlar[i], kDuz));
  return s.sutun_genisligi(0, 160);
}

}  // namespace

uint64_t koda_gore_fatura_say(std::span<const Fatura> faturalar, std::string_view kod) {
  uint64_t n = 0;
  for (const Fatura& f : faturalar) {
    // The search stops at the first match, so an invoice whose codes are {"624", "624"} counts
    // once for "624". A code stored as " 624" does not match.
    const std::vector<std::string> kodlar = tevkifat_kodlari(f);
    if (std::find(kodlar.begin(), kodlar.end(), kod) != kodlar.end()) ++n;
  }
  return n;
}

Durum iade_tablosu_yaz(int32_t yil, const std::vector<IadeTablosuSatiri>& satirlar,
                       const std::vector<IadeTalebi>& talepler, const AylikIadeSonuclari& sonuclar,
                       const fs::path& yol, const IadeGirdisi& girdi) {
  // A bare file name has an empty parent path, for which there is no folder to create. A folder
  // that already exists is not an error, and the error_code overload reports system failures
  // through `ec` instead of throwing.
  if (const fs::path ust = yol.parent_path(); !ust.empty()) {
    std::error_code ec;
    fs::create_directories(ust, ec);
    if (ec) return hata("Klasör oluşturulamadı: " + yollu_sistem_hatasi_metni(ust, ec));
  }
  auto kitap = XlsxKitabi::ac(yol);
  if (!kitap) return kitap.hata_al();
  auto aylik = kitap->sayfa_ekle("Aylık KDV-1 Tablosu");
  if (!aylik) return aylik.hata_al();
  DENE(aylik_sayfa(*aylik, yil, satirlar, girdi));
  auto kodlar = kitap->sayfa_ekle("Tevkifat Türü Dağılımı");
  if (!kodlar) return kodlar.hata_al();
  DENE(kod_sayfasi(*kodlar, yil, sonuclar));
  auto talep = kitap->sayfa_ekle("İade Talepleri");
  if (!talep) return talep.hata_al();
  DENE(talep_sayfasi(*talep, yil, satirlar, talepler));
  auto notlar = kitap->sayfa_ekle("Notlar");
  if (!notlar) return notlar.hata_al();
  DENE(not_sayfasi(*notlar));
  // Reached only after all four sheets were filled; every earlier failure returns before the
  // workbook is saved.
  return kitap->kaydet();
}

}  // namespace motor
