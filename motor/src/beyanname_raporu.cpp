/*
 * Turns the result of a declaration check into an Excel workbook with four sheets, and supplies
 * the cell styles, header row and status colours for it. kontrol_raporu_yaz prepares the folder
 * and a timestamped name, has kontrol_kitabi_yaz fill a temporary file, and publishes that file
 * only once it has been saved. The sheet writers run one after another on the same open workbook,
 * sharing one set of styles and reading the result without changing it. Each step returns a
 * status, and the first failure is passed up and ends the run before anything is published.
 */
#include "beyanname_raporu.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/cikti_yayini.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "platform/takvim.hpp"
#include "platform/yerel_saat.hpp"
#include "utils.hpp"

namespace motor {

XlsxBicimi kenarlik_bicimi() {
  XlsxBicimi b;
  b.kenarlari_ciz(XlsxCizgi::Ince, 0xD9D9D9);
  return b;
}

XlsxBicimi baslik_bicimi() {
  XlsxBicimi b;
  b.boyut = 10;
  b.kalin = true;
  b.yazi_rengi = 0xFFFFFF;
  b.dolgu = 0x1F4E78;
  b.yatay = XlsxYatay::Orta;
  b.dikey = XlsxDikey::Orta;
  b.kaydir = true;
  return b;
}

// The whole word must match, case included, so "HATALI" is not taken for "HATA". An unknown word
// gives nullopt, which renkli stores as "no fill".
std::optional<XlsxRenk> durum_rengi(std::string_view durum_metni) {
  static constexpr std::pair<std::string_view, XlsxRenk> kRenkler[] = {
      {"\xE2\x80\x94", 0xF2F2F2},  // an em dash alone: nothing to check
      {"HATA", 0xFCE4D6},         {"UYGUN", 0xE2EFDA},     {"BILGI", 0xDDEBF7},      {"UYARI", 0xFFF2CC},
      {"HATALI", 0xFCE4D6},       {"DOSYA YOK", 0xFCE4D6}, {"GEREKMİYOR", 0xF2F2F2},
  };
  for (const auto& [kelime, renk] : kRenkler)
    if (kelime == durum_metni) return renk;
  return std::nullopt;
}

Durum baslik_satiri_yaz(XlsxSayfasi& sayfa, const std::vector<std::string>& basliklar,
                        const std::vector<double>& genislikler) {
  const XlsxBicimi bicim = baslik_bicimi();
  // The shorter list decides, so lists of unequal length lose the extra columns instead of being
  // read past their end.
  const size_t n = std::min(basliklar.size(), genislikler.size());
  for (size_t i = 0; i < n; ++i) {
    const auto sutun = static_cast<uint16_t>(i);
    if (auto d = sayfa.metin_yaz(0, sutun, basliklar[i], bicim); !d) return d;
    if (auto d = sayfa.sutun_genisligi(sutun, genislikler[i]); !d) return d;
  }
  return sayfa.satir_yuksekligi_piksel(0, 37);
}

// ---- The declaration check workbook ---------------------------------------

namespace {

namespace fs = std::filesystem;

// Excel shows the explanation in one cell; past this it is cut.
constexpr std::size_t kAciklamaSiniri = 1000;
constexpr const char* kTutarBicimi = "#,##0.00";

// The eleven cell styles of the workbook, each built once per workbook.
struct KitapBicimleri {
  // The helpers below take a style by value and return the changed copy, so they can be nested
  // freely and no style here affects another.
  XlsxBicimi kenarli = kenarlik_bicimi();
  XlsxBicimi kenarli_ust = ust_hizali(kenarlik_bicimi());
  XlsxBicimi kaydirmali = kaydirilmis(ust_hizali(kenarlik_bicimi()));
  XlsxBicimi tutar = sayi_bicimli(ust_hizali(kenarlik_bicimi()));
  XlsxBicimi para = sayi_bicimli(kenarlik_bicimi());
  XlsxBicimi toplam = toplam_bicimi();
  XlsxBicimi toplam_para = sayi_bicimli(toplam_bicimi());
  XlsxBicimi duz{};

  // "level" on the top-aligned cell, "status" on the plain bordered one:
  // bold, with the word's fill when it has one.
  XlsxBicimi seviye(std::string_view kelime) const { return renkli(kenarli_ust, kelime); }
  XlsxBicimi durum(std::string_view kelime) const { return renkli(kenarli, kelime); }

 private:
  static XlsxBicimi ust_hizali(XlsxBicimi b) {
    b.dikey = XlsxDikey::Ust;
    return b;
  }
  static XlsxBicimi kaydirilmis(XlsxBicimi b) {
    b.kaydir = true;
    return b;
  }
  static XlsxBicimi sayi_bicimli(XlsxBicimi b) {
    b.sayi_bicimi = kTutarBicimi;
    return b;
  }
  static XlsxBicimi toplam_bicimi() {
    XlsxBicimi b = kenarlik_bicimi();
    b.kalin = true;
    b.dolgu = 0xF2F2F2;
    return b;
  }
  static XlsxBicimi renkli(XlsxBicimi b, std::string_view kelime) {
    b.kalin = true;
    b.dolgu = durum_rengi(kelime);
    return b;
  }
};

// The first failing writer step ends the whole workbook with its message.
#define DENE(x)                        \
  do {                                 \
    if (auto d_ = (x); !d_) return d_; \
  } while (0)

// "2025-03" gives the third month's name and " 2025"; ay_adlari is indexed by month number,
// starting at 1. A month outside 1 to 12 leaves the name empty, so the text is just the year with
// a space before it. bulgu_donemi guards against that case.
std::string donem_etiketi(std::string_view donem) {
  const DonemParcalari p = donem_ayristir(donem);
  const std::string_view ay = p.ay >= 1 && p.ay <= 12 ? ay_adlari[p.ay] : std::string_view();
  return std::string(ay) + " " + std::string(donem.substr(0, 4));
}

// The period as the findings' screen names it; a text that is no period stays.
std::string bulgu_donemi(std::string_view donem) {
  // Checks the shape first: "2025-03" has seven characters with the dash at index 4, while
  // "2025/03" is returned untouched.
  if (donem.size() != 7 || donem[4] != '-') return std::string(donem);
  const DonemParcalari p = donem_ayristir(donem);
  return p.ay >= 1 && p.ay <= 12 ? donem_etiketi(donem) : std::string(donem);
}

// A level by the screen's word for it ("UYARI" asks the user to look: "İnceleyin").
std::string_view seviye_adi(std::string_view seviye) {
  // The comparison is with the internal codes. An unknown level comes back as the caller's own
  // view, so the text behind the argument must outlive the result.
  if (seviye == "UYGUN") return "Uygun";
  if (seviye == "BILGI") return "Bilgi";
  if (seviye == "UYARI") return "İnceleyin";
  if (seviye == "HATA") return "Hata";
  return seviye;
}

// The approval time without its seconds; empty when there is no declaration
// or its date or clock time is not a real one.
std::string onay_metni(const std::optional<Beyanname>& b) {
  if (!b || !b->onay_zamani) return {};
  const OnayZamani& z = *b->onay_zamani;
  auto t = tarih_saat_olustur(z[0], z[1], z[2], z[3], z[4], 0);
  return t ? zaman_yaz("%d.%m.%Y %H:%M", *t) : std::string();
}

std::string dosya_metni(const std::optional<Beyanname>& b) { return b ? b->dosya_yolu : std::string(); }

uint64_t seviye_sayisi(const DonemSonucu& d, std::string_view seviye) {
  return static_cast<uint64_t>(
      std::count_if(d.bulgular.begin(), d.bulgular.end(), [&](const Bulgu& b) { return b.seviye == seviye; }));
}

// A missing amount becomes a blank cell that keeps its style, so "not given" stays distinct from a
// real 0.00.
Durum tutar_yaz(XlsxSayfasi& s, uint32_t satir, uint16_t sutun, const std::optional<Ondalik>& t, const XlsxBicimi& b) {
  return t ? s.sayi_yaz(satir, sutun, t->ondaliga(), b) : s.bos_yaz(satir, sutun, b);
}

Durum donem_ozeti_yaz(XlsxKitabi& kitap, const KontrolSonucu& sonuc, const KitapBicimleri& b) {
  auto s = kitap.sayfa_ekle("Dönem Özeti");
  if (!s) return s.hata_al();
  DENE(baslik_satiri_yaz(*s,
                        {"Dönem", "KDV-1 Durumu", "KDV-1 Dosyası", "KDV-1 Onay", "KDV-2 Durumu", "KDV-2 Dosyası",
                         "KDV-2 Onay", "Hata", "Uyarı", "Uygun"},
                        {12, 14, 38, 17, 14, 38, 17, 8, 8, 8}));
  uint32_t r = 1;
  for (const auto& [donem, d] : sonuc.donemler) {
    // The same word is written to the cell and passed to durum() for its colour, so text and fill
    // cannot disagree.
    const std::string kdv1 = beyanname_durumu(d, "KDV1", d.kdv1.has_value());
    const std::string kdv2 = beyanname_durumu(d, "KDV2", d.kdv2.has_value());
    DENE(s->metin_yaz(r, 0, donem_etiketi(donem), b.kenarli));
    DENE(s->metin_yaz(r, 1, kdv1, b.durum(kdv1)));
    DENE(s->metin_veya_bos_yaz(r, 2, dosya_metni(d.kdv1), b.kenarli));
    DENE(s->metin_veya_bos_yaz(r, 3, onay_metni(d.kdv1), b.kenarli));
    DENE(s->metin_yaz(r, 4, kdv2, b.durum(kdv2)));
    DENE(s->metin_veya_bos_yaz(r, 5, dosya_metni(d.kdv2), b.kenarli));
    DENE(s->metin_veya_bos_yaz(r, 6, onay_metni(d.kdv2), b.kenarli));
    uint16_t sutun = 7;
    // The order must follow the headings Hata, Uyarı, Uygun, which start at column 7. Counting
    // uses the internal codes, not the words shown on screen.
    for (const char* seviye : {"HATA", "UYARI", "UYGUN"})
      DENE(s->sayi_yaz(r, sutun++, static_cast<double>(seviye_sayisi(d, seviye)), b.kenarli));
    ++r;
  }
  return {};
}

Durum bulgular_yaz(XlsxKitabi& kitap, const KontrolSonucu& sonuc, const KitapBicimleri& b) {
  auto s = kitap.sayfa_ekle("Bulgular");
  if (!s) return s.hata_al();
  DENE(baslik_satiri_yaz(*s,
                        {"Dönem", "Beyanname", "Seviye", "Bulgu", "Açıklama", "Beyan (TL)", "Hesap/XML (TL)",
                         "Fark (TL)", "Kanuni Dayanak"},
                        {14, 11, 10, 52, 80, 16, 16, 14, 60}));
  // Keeps the header row in view while the findings scroll.
  DENE(s->bolmeleri_dondur(1, 0));
  uint32_t r = 1;
  for (const auto& [donem, d] : sonuc.donemler) {
    for (const Bulgu& g : d.bulgular) {
      DENE(s->metin_veya_bos_yaz(r, 0, bulgu_donemi(g.donem), b.kenarli_ust));
      DENE(s->metin_veya_bos_yaz(r, 1, g.beyanname, b.kenarli_ust));
      // The cell shows the screen's word but takes its colour from the internal code: UYARI reads
      // "İnceleyin" with the UYARI fill. Passing the displayed word would find no colour.
      DENE(s->metin_veya_bos_yaz(r, 2, seviye_adi(g.seviye), b.seviye(g.seviye)));
      DENE(s->metin_veya_bos_yaz(r, 3, g.baslik, b.kaydirmali));
      DENE(s->metin_veya_bos_yaz(r, 4, metni_sadelestir(g.aciklama, kAciklamaSiniri), b.kaydirmali));
      DENE(tutar_yaz(*s, r, 5, g.beyan, b.tutar));
      DENE(tutar_yaz(*s, r, 6, g.hesap, b.tutar));
      DENE(tutar_yaz(*s, r, 7, g.fark, b.tutar));
      DENE(s->metin_veya_bos_yaz(r, 8, g.dayanak, b.kaydirmali));
      ++r;
    }
  }
  // Without a finding the filter still covers one empty row, as Excel makes it.
  return s->otomatik_suzgec(0, 0, std::max<uint32_t>(r - 1, 1), 8);
}

// Apart from GEC_VERILDI the label depends on position alone: the first scenario of a period is A,
// a later one is B. The order of d.ceza therefore matters.
std::string senaryo_etiketi(const CezaSenaryosu& c, std::size_t sira) {
  if (c.senaryo == "GEC_VERILDI") return "Geç verildi (tahmini)";
  return sira == 0 ? "A) Pişmanlıkla beyan" : "B) İdarece tarh";
}

std::string notlari_birlestir(const std::vector<std::string>& notlar) {
  std::string m;
  for (const std::string& n : notlar) {
    if (!m.empty()) m += " | ";
    m += n;
  }
  return m;
}

// For each scenario the item rows come first, then a highlighted total row that also carries the
// notes. The total is the scenario's own c.toplam and is not added up here. A period without
// scenarios takes no row.
Durum ceza_yaz(XlsxKitabi& kitap, const KontrolSonucu& sonuc, const KitapBicimleri& b) {
  auto s = kitap.sayfa_ekle("Ceza ve Vergi Hesabı");
  if (!s) return s.hata_al();
  DENE(baslik_satiri_yaz(*s, {"Dönem", "Senaryo", "Kalem", "Tutar (TL)", "Açıklama"}, {14, 40, 48, 16, 80}));
  uint32_t r = 1;
  for (const auto& [donem, d] : sonuc.donemler) {
    for (std::size_t i = 0; i < d.ceza.size(); ++i) {
      const CezaSenaryosu& c = d.ceza[i];
      const std::string etiket = senaryo_etiketi(c, i);
      for (const CezaKalemi& k : c.kalemler) {
        DENE(s->metin_veya_bos_yaz(r, 0, bulgu_donemi(donem), b.kenarli));
        DENE(s->metin_yaz(r, 1, etiket, b.kenarli));
        DENE(s->metin_veya_bos_yaz(r, 2, k.ad, b.kenarli));
        DENE(s->sayi_yaz(r, 3, k.tutar.ondaliga(), b.para));
        DENE(s->metin_veya_bos_yaz(r, 4, k.aciklama, b.kenarli));
        ++r;
      }
      DENE(s->metin_veya_bos_yaz(r, 0, bulgu_donemi(donem), b.toplam));
      DENE(s->metin_yaz(r, 1, etiket, b.toplam));
      DENE(s->metin_yaz(r, 2, "TOPLAM (tahmini)", b.toplam));
      DENE(s->sayi_yaz(r, 3, c.toplam.ondaliga(), b.toplam_para));
      DENE(s->metin_veya_bos_yaz(r, 4, notlari_birlestir(c.notlar), b.toplam));
      ++r;
    }
  }
  // r is the next free row, so r + 1 leaves one empty row above the note. One scenario with two
  // items fills rows 1 to 3, and the note lands in row 5.
  return s->metin_yaz(r + 1, 0, kontrol_kitabi_notu(sonuc), b.duz);
}

Durum eksikler_yaz(XlsxKitabi& kitap, const KontrolSonucu& sonuc, const KitapBicimleri& b) {
  auto s = kitap.sayfa_ekle("Eksik Dosyalar");
  if (!s) return s.hata_al();
  DENE(baslik_satiri_yaz(*s, {"#", "Kullanıcıdan istenen / eksik"}, {6, 140}));
  // An empty list still gets a numbered line, so the reader sees that nothing is missing instead
  // of a bare header.
  if (sonuc.eksik_dosyalar.empty()) {
    DENE(s->sayi_yaz(1, 0, 1, b.duz));
    return s->metin_yaz(1, 1, "Eksik dosya yok.", b.duz);
  }
  uint32_t r = 1;
  for (const std::string& e : sonuc.eksik_dosyalar) {
    // With the header in row 0, the row index doubles as the running number.
    DENE(s->sayi_yaz(r, 0, r, b.duz));
    DENE(s->metin_veya_bos_yaz(r, 1, e, b.duz));
    ++r;
  }
  return {};
}

#undef DENE

}  // namespace

// Values other than 1 and 2, zero included, fall into the last group.
std::string mukellef_sinifi_metni(uint64_t sinif) {
  if (sinif == 1) return "Birinci sınıf tüccar / serbest meslek erbabı";
  if (sinif == 2) return "İkinci sınıf tüccar / basit usul";
  return "Diğer mükellefler";
}

std::string kontrol_kitabi_notu(const KontrolSonucu& sonuc) {
  // An invalid calculation date becomes empty text; the rest of the note is still written.
  const std::string tarih = sonuc.hesap_tarihi.ok() ? tarih_yaz("%d.%m.%Y", sonuc.hesap_tarihi) : std::string();
  return "Not: Hesaplar tahminidir; kesin tutarı vergi dairesi belirler. Oranlar 13.11.2025 tarihli 10556 sayılı "
         "Karar'a kadar doğrulanmıştır; sonrasında değişiklik olduysa tabloyu güncelleyin. Mükellef sınıfı: " +
         mukellef_sinifi_metni(sonuc.mukellef_sinifi) + "; hesap tarihi " + tarih + ".";
}

Durum kontrol_kitabi_yaz(const KontrolSonucu& sonuc, const fs::path& yol) {
  auto kitap = XlsxKitabi::ac(yol);
  if (!kitap) return kitap.hata_al();
  const KitapBicimleri b;
  // The four writers have the same signature, which lets them sit in one list, and its order is
  // the order of the sheets. A failure returns before kaydet is reached.
  for (auto sayfa : {donem_ozeti_yaz, bulgular_yaz, ceza_yaz, eksikler_yaz})
    if (Durum d = sayfa(*kitap, sonuc, b); !d) return d;
  return kitap->kaydet();
}

Sonuc<fs::path> kontrol_raporu_yaz(const KontrolSonucu& sonuc, const fs::path& cikti_klasoru) {
  const std::string damga = simdi_metni("%Y%m%d_%H%M%S");
  {
    std::error_code ec;
    fs::create_directories(cikti_klasoru, ec);
    // is_directory can set ec itself, and the second !ec keeps that error from being overwritten.
    // not_a_directory is thus reported only when the query worked and the path is something else.
    if (!ec && !fs::is_directory(cikti_klasoru, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) return hata(yollu_sistem_hatasi_metni(cikti_klasoru, ec));
  }
  // For the year 2025 and a run on 14 March 2025 at 10:15:00 this gives
  // "Beyanname_Kontrol_2025_20250314_101500". The suffix ek is put between this stem and the
  // extension.
  const std::string kok = "Beyanname_Kontrol_" + std::to_string(sonuc.yil) + "_" + damga;
  auto takim = CiktiTakimi::ac([&](std::string_view ek) {
    return std::vector<fs::path>{cikti_klasoru / (kok + std::string(ek) + ".xlsx")};
  });
  if (!takim) return takim.hata_al();
  // The user knows the workbook by its own name, not by the temporary one.
  if (Durum d = kontrol_kitabi_yaz(sonuc, takim->gecici_yol(0)); !d) return hata(takim->kullanici_metni(0, d.hata()));
  // Must follow the successful save above. The set holds a single path, hence index 0 throughout,
  // and the caller gets the final path, not the temporary one.
  if (Durum d = takim->yayinla(0); !d) return d.hata_al();
  return takim->yol(0);
}

}  // namespace motor
