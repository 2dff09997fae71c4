#include "beyanname.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "pdf_metin.hpp"
#include "tahakkuk.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNum = R"(\d{1,3}(?:\.\d{3})*,\d{2}|\d+,\d{2})";
constexpr std::string_view kBolum = R"(\[\(?(?:KDVGUT-\()?\s*[I1]/C\s*-\s*([\d.]+)\s*\)+\])";
constexpr std::string_view kAyAlt = "Ocak|Şubat|Mart|Nisan|Mayıs|Haziran|Temmuz|Ağustos|Eylül|Ekim|Kasım|Aralık";

constexpr std::string_view kDonemOkunamadi = "Dönem (yıl/ay) okunamadı.";

std::string hepsini_degistir(std::string metin, std::string_view aranan, std::string_view yerine) {
  std::string r;
  r.reserve(metin.size());
  std::size_t i = 0;
  for (std::size_t k; (k = metin.find(aranan, i)) != std::string::npos; i = k + aranan.size()) {
    r.append(metin, i, k - i);
    r += yerine;
  }
  r.append(metin, i);
  return r;
}

// ASCII digits only: "\d" also matches other scripts' digits, which the
// form never prints; such a group reads as no number.
int64_t tamsayi(std::string_view s) {
  int64_t n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return 0;
  return n;
}

// White-space runs become one blank, the ends trimmed.
std::string sadelestir(std::string_view s) { return metni_sadelestir(s, std::numeric_limits<std::size_t>::max()); }

// The dotted and dotless i are one letter here (i_katla), so "HAZİRAN" and
// "MAYIS" find their months.
int64_t ay_sayisi(std::string_view ad) {
  static constexpr std::pair<std::string_view, int64_t> kTablo[] = {
      {"ocak", 1},    {"şubat", 2},   {"subat", 2},   {"mart", 3},   {"nisan", 4},  {"mayis", 5},
      {"haziran", 6}, {"temmuz", 7},  {"ağustos", 8}, {"agustos", 8}, {"eylül", 9},  {"eylul", 9},
      {"ekim", 10},   {"kasim", 11},  {"aralik", 12},
  };
  const std::string k = kucuk_harf(i_katla(ad));
  for (const auto& [a, n] : kTablo)
    if (k == a) return n;
  return 0;
}

std::string grup(const Eslesme& e, std::size_t i) { return std::string(e.grup_ya_da_bos(i)); }

// The KDV-1 print-outs wrap long labels inside their table cells, so a blank
// of a label stands for any run of white space, line breaks included.
std::string bosluk_serbest(std::string_view sablon) {
  std::string r;
  r.reserve(sablon.size() + 32);
  for (char c : sablon) {
    if (c == ' ')
      r += R"(\s+)";
    else
      r += c;
  }
  return r;
}

Duzenli kdv1_deseni(std::string_view sablon) { return ifade_derle(bosluk_serbest(sablon)); }
std::optional<std::string> kdv1_ilk_grup(std::string_view sablon, std::string_view metin) {
  return ilk_grup(bosluk_serbest(sablon), metin);
}

// The last component of a path, or nothing when the path ends in a
// parent-directory step or is a bare root. Trailing "/" and "/." are not
// components of their own.
std::optional<std::string> dosya_adi_al(const std::string& yol) {
  std::string_view s = yol;
  for (;;) {
    if (s.size() > 1 && s.back() == '/') {
      s.remove_suffix(1);
    } else if (s.size() >= 2 && s.substr(s.size() - 2) == "/.") {
      s.remove_suffix(2);
    } else {
      break;
    }
  }
  std::size_t bolu = s.rfind('/');
  std::string_view ad = bolu == std::string_view::npos ? s : s.substr(bolu + 1);
  if (ad.empty() || ad == "." || ad == "..") return std::nullopt;
  return utf8_onar(ad);
}

std::string yoldaki_ad(const fs::path& yol) { return utf8_onar(yol.filename().native()); }

bool pdf_uzantili(std::string_view ad) {
  std::size_t nokta = ad.rfind('.');
  if (nokta == std::string_view::npos || nokta == 0) return false;
  std::string_view uzanti = ad.substr(nokta + 1);
  if (uzanti.size() != 3) return false;
  auto kucuk = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return kucuk(uzanti[0]) == 'p' && kucuk(uzanti[1]) == 'd' && kucuk(uzanti[2]) == 'f';
}

Beyanname taze(std::string tur, std::string dosya_adi, std::string_view metin, uint64_t sayfa_sayisi) {
  Beyanname b;
  b.tur = std::move(tur);
  b.dosya_yolu = std::move(dosya_adi);
  b.metin = std::string(metin);
  b.sayfa_sayisi = sayfa_sayisi;
  return b;
}

Beyanname kdv2_ayristir(std::string dosya_adi, std::string_view metin, uint64_t sayfa_sayisi) {
  Beyanname b = taze("KDV2", std::move(dosya_adi), metin, sayfa_sayisi);
  donem_onay_duzeltme_oku(b, metin);
  b.tevkifat_satirlari = tevkifat_satirlari_oku(metin, TevkifatSutunlari::KDV2);

  // A row opens with an amount at the start of a line, up to four more digits
  // may be glued to it, and the name never starts with a digit.
  ifade_derle(R"((?m)^({NUM})\d{0,4}([^\d\n][^\n]*?)\s+(\d{10,11})\s+({NUM}))")
      .her_eslesme(metin, [&](const Eslesme& e) {
        b.kesinti_satirlari.push_back(KesintiSatiri{sadelestir(e.grup_ya_da_bos(2)), grup(e, 3),
                                                    beyan_tutari(e.grup_ya_da_bos(1)),
                                                    beyan_tutari(e.grup_ya_da_bos(4))});
        return true;
      });

  if (auto e = ifade_derle(R"(Genel TOPLAM\s+({NUM})\s+({NUM}))").ara(metin)) {
    b.genel_toplam_ilk = beyan_tutari(e->grup_ya_da_bos(1));
    b.genel_toplam_ikinci = beyan_tutari(e->grup_ya_da_bos(2));
  }

  if (b.yil == 0 || b.ay == 0) b.uyarilar.emplace_back(kDonemOkunamadi);
  if (!b.kesinti_satirlari.empty() && b.genel_toplam_ikinci) {
    Ondalik toplam = *Ondalik::parcalardan(0, 2, false);
    for (const KesintiSatiri& k : b.kesinti_satirlari) toplam += k.ilk_tutar;
    if (toplam != *b.genel_toplam_ikinci)
      b.uyarilar.emplace_back(
          "Kesinti satırları toplamı genel toplamla uyuşmuyor (satır ayrıştırması eksik olabilir).");
  }
  return b;
}

}  // namespace

Duzenli ifade_derle(std::string_view sablon) {
  std::string d(sablon);
  d = hepsini_degistir(std::move(d), "{NUM}", kNum);
  d = hepsini_degistir(std::move(d), "{BOLUM}", kBolum);
  // Month names are printed in capitals too ("2025 HAZİRAN"): caseless, with
  // the dotted and dotless i as one letter; the rest of a pattern keeps its case.
  d = hepsini_degistir(std::move(d), "{AY_ALT}", "(?i:" + i_katlamali_desen(kAyAlt) + ")");
  return Duzenli::yerlesik(d);
}

std::optional<std::string> ilk_grup(std::string_view sablon, std::string_view metin) {
  auto e = ifade_derle("(?s)" + std::string(sablon)).ara(metin);
  if (!e) return std::nullopt;
  auto g = e->grup(1);
  if (!g) return std::nullopt;
  return std::string(*g);
}

Ondalik beyan_tutari(std::string_view metin) {
  const Ondalik sifir = *Ondalik::parcalardan(0, 2, false);
  if (metin.empty()) return sifir;
  std::string s;
  s.reserve(metin.size());
  for (char c : metin) {
    if (c == '.') continue;
    s += c == ',' ? '.' : c;
  }
  auto t = tutar_oku(s);
  return t.ok() ? *t : sifir;
}

std::string mukellef_vkn_oku(std::string_view ilk_sayfa) {
  const auto e = Duzenli::yerlesik("(?i)(?:" + i_katlamali_desen("Vergi") + R"(\s+|T\.\s*C\.\s*))" +
                                   i_katlamali_desen("Kimlik"))
                     .ara(ilk_sayfa);
  if (!e) return {};
  std::string_view blok = ilk_sayfa.substr(e->bitis());
  if (const auto t = ifade_derle("{NUM}").ara(blok)) blok = blok.substr(0, t->baslangic());
  // Digits glued to a comma or a point belong to an amount or a date.
  const auto n = Duzenli::yerlesik(R"((?<![\d.,])\d{10,11}(?![\d,]|\.\d))").ara(blok);
  return n ? std::string(n->metin()) : std::string();
}

std::string vkn_rakamlari(std::string_view vkn) {
  std::string r;
  for (char c : vkn)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

std::string karsilastirilacak_vkn(std::string_view firma_vkn) {
  std::string r = vkn_rakamlari(firma_vkn);
  return r.size() == 10 || r.size() == 11 ? r : std::string();
}

void donem_onay_duzeltme_oku(Beyanname& b, std::string_view metin) {
  // Year and month may sit on two lines before the tax office label.
  std::string arama(metin);
  std::replace(arama.begin(), arama.end(), '\n', ' ');

  auto donem = ifade_derle(R"((\d{4})\s*({AY_ALT})\s*Vergi Dairesi)").ara(arama);
  if (!donem) donem = ifade_derle(R"(Yıl\s*Ay\s*(\d{4})\s*({AY_ALT}))").ara(arama);
  if (donem) {
    b.yil = tamsayi(donem->grup_ya_da_bos(1));
    b.ay = ay_sayisi(donem->grup_ya_da_bos(2));
  }

  // Day, month and hour may be printed without a leading zero ("3.07.2025 -
  // 9:05:00"); unread, a correction would lose to the filing it corrects.
  if (auto e = ifade_derle(R"(Onay Zamanı\s*:\s*(\d{1,2})\.(\d{1,2})\.(\d{4})\s*-\s*(\d{1,2}):(\d{2}):(\d{2}))")
                   .ara(metin)) {
    b.onay_zamani =
        OnayZamani{tamsayi(e->grup_ya_da_bos(3)), tamsayi(e->grup_ya_da_bos(2)), tamsayi(e->grup_ya_da_bos(1)),
                   tamsayi(e->grup_ya_da_bos(4)), tamsayi(e->grup_ya_da_bos(5)), tamsayi(e->grup_ya_da_bos(6))};
  }

  if (auto e = ifade_derle(R"(Düzeltme Nedeni\s*:\s*([^\n]*))").ara(metin)) {
    std::string neden(kirp(e->grup_ya_da_bos(1)));
    b.duzeltme_nedeni = neden.empty() ? "(belirtilmemiş)" : std::move(neden);
  }
}

std::vector<TevkifatSatiri> tevkifat_satirlari_oku(std::string_view metin, TevkifatSutunlari sira) {
  // The operation text runs across line breaks up to the nearest section
  // reference, hence "(?s)" and the lazy group.
  const bool kdv2 = sira == TevkifatSutunlari::KDV2;
  Duzenli d = ifade_derle(kdv2 ? R"((?s)({NUM})\s+(\d{1,2})\s+(\d+/\d+)\s+({NUM})\s*(.+?){BOLUM})"
                               : R"((?s)({NUM})\s+(\d+/\d+)\s+({NUM})(\d{1,2})\s*(.+?){BOLUM})");
  std::vector<TevkifatSatiri> satirlar;
  d.her_eslesme(metin, [&](const Eslesme& e) {
    TevkifatSatiri s;
    s.matrah = beyan_tutari(e.grup_ya_da_bos(1));
    if (kdv2) {
      s.oran = tamsayi(e.grup_ya_da_bos(2));
      s.tevkifat_orani = grup(e, 3);
      s.vergi = beyan_tutari(e.grup_ya_da_bos(4));
    } else {
      s.tevkifat_orani = grup(e, 2);
      s.vergi = beyan_tutari(e.grup_ya_da_bos(3));
      s.oran = tamsayi(e.grup_ya_da_bos(4));
    }
    s.islem = sadelestir(e.grup_ya_da_bos(5));
    s.bolum = grup(e, 6);
    satirlar.push_back(std::move(s));
    return true;
  });
  return satirlar;
}

Beyanname kdv1_ayristir(std::string dosya_adi, std::string_view metin, uint64_t sayfa_sayisi) {
  Beyanname b = taze("KDV1", std::move(dosya_adi), metin, sayfa_sayisi);
  donem_onay_duzeltme_oku(b, metin);

  if (auto g = kdv1_ilk_grup(R"(Matrah Toplamı\s+({NUM}))", metin)) b.matrah_toplami = beyan_tutari(*g);
  if (auto g = kdv1_ilk_grup(R"(Toplam Katma Değer Vergisi\s+({NUM}))", metin)) b.toplam_kdv = beyan_tutari(*g);
  if (auto e = kdv1_deseni(R"(Toplam Katma Değer Vergisi\s+({NUM})\s+({NUM})\s+({NUM}))").ara(metin)) {
    b.toplam_kdv_ikinci = beyan_tutari(e->grup_ya_da_bos(2));
    b.toplam_kdv_ucuncu = beyan_tutari(e->grup_ya_da_bos(3));
  }

  // Sales rows print the tax first, glued to the base or in a cell of its
  // own; a row is one line, so the gap between the amounts stays on it.
  if (auto bolum =
          kdv1_deseni(R"((?s)TEVKİFAT UYGULANMAYAN İŞLEMLER(.*?)(?:KISMİ TEVKİFAT|Hesaplanan Katma Değer Vergisi))")
              .ara(metin)) {
    std::string_view icerik = bolum->grup_ya_da_bos(1);
    ifade_derle(R"((?m)^\s*(\d{1,2})\s+({NUM})\h*({NUM})\s*$)").her_eslesme(icerik, [&](const Eslesme& e) {
      b.oran_satirlari.push_back(OranSatiri{beyan_tutari(e.grup_ya_da_bos(3)), tamsayi(e.grup_ya_da_bos(1)),
                                            beyan_tutari(e.grup_ya_da_bos(2))});
      return true;
    });
  }

  b.tevkifat_satirlari = tevkifat_satirlari_oku(metin, TevkifatSutunlari::KDV1);

  static constexpr std::pair<std::string_view, std::optional<Ondalik> Beyanname::*> kEtiketler[] = {
      {"Önceki Dönemden Devreden(?: İndirilecek KDV)?", &Beyanname::devreden},
      {"Yurtiçi Alımlara İlişkin KDV", &Beyanname::yurtici_alim_kdv},
      {"İndirimler Toplamı", &Beyanname::indirimler_toplami},
      {"Satıştan İade Edilen, İşlemi Gerçekleşmeyen veya İşleminden Vazgeçilen Mal ve Hizmetler",
       &Beyanname::satis_iade_kdv},
  };
  for (const auto& [etiket, alan] : kEtiketler)
    if (auto g = kdv1_ilk_grup(std::string(etiket) + R"(\s+({NUM}))", metin)) b.*alan = beyan_tutari(*g);

  // Purchase rows: base first, then the tax, apart. The heading may be
  // printed with "Mal" and "ve" glued.
  if (auto bolum = kdv1_deseni(R"((?s)Alınan Mal(?: ve|ve) Hizmete Ait Bedel(.*?)(?:Toplam\s+\d|Tecil Edilebilir))")
                       .ara(metin)) {
    std::string_view icerik = bolum->grup_ya_da_bos(1);
    ifade_derle(R"((?m)^\s*(\d{1,2})\s+({NUM})\s+({NUM})\s*$)").her_eslesme(icerik, [&](const Eslesme& e) {
      b.alis_satirlari.push_back(OranSatiri{beyan_tutari(e.grup_ya_da_bos(2)), tamsayi(e.grup_ya_da_bos(1)),
                                            beyan_tutari(e.grup_ya_da_bos(3))});
      return true;
    });
  }

  // The two amounts come glued or in cells apart.
  if (auto e = kdv1_deseni(R"(Alınan Malların İadesi,\s*Gerçekleşmeyen İşlemler\s+({NUM})\s*({NUM}))").ara(metin))
    b.iade_satirlari.emplace_back(beyan_tutari(e->grup_ya_da_bos(1)), beyan_tutari(e->grup_ya_da_bos(2)));

  if (auto bolum =
          kdv1_deseni(R"((?s)Tecil Edilecek Katma Değer Vergisi\s+(.*?)Bu Dönemde Ödenmesi Gereken)").ara(metin)) {
    std::string_view icerik = bolum->grup_ya_da_bos(1);
    ifade_derle("{NUM}").her_eslesme(icerik, [&](const Eslesme& e) {
      b.tecil_tutarlari.push_back(beyan_tutari(e.metin()));
      return true;
    });
  }

  // The annex is searched in a flat copy, so a line break inside a name does
  // not split its row. A document word wrapped in its cell after the hyphen
  // ("E-" / "Fatura") reads as one word. An e-invoice number (three
  // characters, thirteen digits) is printed as series and number:
  // "KRY 2025090000001".
  const std::string duz = sadelestir(metin);
  // The search starts at the leftmost 10- or 11-digit number, which may be
  // the taxpayer's own number in the form's header (or the number of an
  // earlier row that did not read): then the lazy name runs over everything
  // up to this row's date. The row's own number is the last one before it.
  const Duzenli vkn_deseni = Duzenli::yerlesik(R"((?<!\d)\d{10,11}(?!\d))");
  ifade_derle(
      R"((\d{10,11})\s*(.*?)\s*(\d{2}/\d{2}/\d{4})\s*(?:E(?:-\s*)?Arşiv\s+Fatura|E(?:-\s*)?Fatura|E(?:-\s*)?Arşiv|Fatura)?\s*([A-Z0-9]{3}\s\d{13}|[A-Z0-9]{3,}(?:\s\d{1,12}){0,3})\s+(?:[a-zçğıöşü]\s+)?(\d{3})\s+({NUM})\s+(\d{1,2})\s+({NUM})\s+(\d+/\d+)\s+({NUM}))")
      .her_eslesme(duz, [&](const Eslesme& e) {
        EkFaturaSatiri s;
        s.vkn = grup(e, 1);
        std::string_view unvan = e.grup_ya_da_bos(2);
        std::optional<Eslesme> son;
        vkn_deseni.her_eslesme(unvan, [&](const Eslesme& v) {
          son = v;
          return true;
        });
        if (son) {
          s.vkn = std::string(son->metin());
          unvan = unvan.substr(son->bitis());
        }
        s.unvan = std::string(kirp(unvan));
        s.tarih = grup(e, 3);
        std::string no;
        for (char32_t c : Karakterler(e.grup_ya_da_bos(4)))
          if (!bosluk_mu(c)) utf8_ekle(no, c);
        s.fatura_no = buyuk_harf(no);
        s.kod = grup(e, 5);
        s.matrah = beyan_tutari(e.grup_ya_da_bos(6));
        s.oran = tamsayi(e.grup_ya_da_bos(7));
        s.kdv = beyan_tutari(e.grup_ya_da_bos(8));
        s.tevkifat_orani = grup(e, 9);
        s.tevkifat = beyan_tutari(e.grup_ya_da_bos(10));
        b.ek_fatura_satirlari.push_back(std::move(s));
        return true;
      });

  if (b.yil == 0 || b.ay == 0) b.uyarilar.emplace_back(kDonemOkunamadi);
  return b;
}

std::optional<Beyanname> beyanname_ayristir(std::string dosya_adi, const std::vector<std::string>& sayfalar) {
  std::string metin;
  for (std::size_t i = 0; i < sayfalar.size(); ++i) {
    if (i) metin += '\n';
    metin += sayfalar[i];
  }
  const uint64_t sayfa_sayisi = sayfalar.size();
  const auto tur = beyanname_turu(metin);
  if (!tur) return std::nullopt;
  Beyanname b = *tur == "KDV2" ? kdv2_ayristir(std::move(dosya_adi), metin, sayfa_sayisi)
                               : kdv1_ayristir(std::move(dosya_adi), metin, sayfa_sayisi);
  if (!sayfalar.empty()) b.vkn = mukellef_vkn_oku(sayfalar.front());
  return b;
}

std::optional<std::string_view> beyanname_turu(std::string_view metin) {
  // The withholding declaration is tested first: its header may also carry
  // the words of the VAT declaration.
  if (metin.find("Vergi Sorumluları İçin") != std::string_view::npos || ifade_derle(R"(\b1015\s*B\b)").bulunur(metin))
    return "KDV2";
  if (metin.find("Gerçek Usulde") != std::string_view::npos || ifade_derle(R"(\b1015\s*A\b)").bulunur(metin))
    return "KDV1";
  return std::nullopt;
}

std::optional<Beyanname> beyanname_oku(const std::string& yol) {
  auto sayfalar = pdf_sayfalari(yol);
  if (!sayfalar) return std::nullopt;
  auto ad = dosya_adi_al(yol);
  if (!ad) return std::nullopt;
  return beyanname_ayristir(std::move(*ad), *sayfalar);
}

Beyanname beyanname_kopyala(const Beyanname& beyanname) { return beyanname; }

std::vector<TevkifatSatiri> tevkifat_satirlarini_kopyala(const std::vector<TevkifatSatiri>& satirlar) {
  return satirlar;
}

// ---- Folders ---------------------------------------------------------------

std::vector<std::string> pdf_dosyalari(const fs::path& klasor) {
  std::vector<std::string> yollar;
  auto girdiler = klasor_girdileri(klasor);
  if (!girdiler) return yollar;
  for (const KlasorGirdisi& g : *girdiler) {
    if (!pdf_uzantili(g.yol.filename().native()) || !duzenli_mi(g)) continue;  // links followed
    yollar.push_back(g.yol.native());
  }
  return yollar;
}

void yollari_sirala(std::vector<std::string>& yollar) {
  // std::string compares as unsigned bytes, a prefix first.
  std::stable_sort(yollar.begin(), yollar.end());
}

BeyannameOkumasi beyanname_klasorunu_oku(const std::string& klasor, std::optional<std::string_view> beklenen_tur,
                                         std::string_view firma_vkn, PdfSayfaDeposu* depo) {
  const std::string firma = karsilastirilacak_vkn(firma_vkn);
  BeyannameOkumasi sonuc;
  std::error_code ec;
  if (!fs::is_directory(klasor, ec)) return sonuc;
  std::vector<std::string> yollar = pdf_dosyalari(klasor);
  yollari_sirala(yollar);
  for (const std::string& yol : yollar) {
    const std::string ad = yoldaki_ad(yol);
    // One page reading serves both the recognition and the size test below.
    auto sayfalar = pdf_sayfalari(yol, depo);
    std::optional<Beyanname> b;
    if (sayfalar) b = beyanname_ayristir(ad, *sayfalar);
    if (!b) {
      // Long unrecognised PDFs are other documents kept beside the
      // declarations (ledgers, contracts); only short ones are worth a word.
      // The accrual slips belong in the KDV-2 folder: the refund run reads them.
      if (sayfalar && (sayfalar->size() >= 11 || tahakkuk_fisi_mi(sayfalari_birlestir(*sayfalar)))) continue;
      sonuc.uyarilar.push_back(ad + ": KDV-1/KDV-2 beyannamesi olarak tanınmadı.");
      continue;
    }
    if (beklenen_tur && b->tur != *beklenen_tur) {
      sonuc.uyarilar.push_back(ad + ": " + b->tur + " beyannamesi, '" + std::string(*beklenen_tur) +
                               "' klasöründe olmamalı.");
      continue;
    }
    if (const std::string vkn = vkn_rakamlari(b->vkn); !firma.empty() && !vkn.empty() && vkn != firma) {
      sonuc.uyarilar.push_back(ad + ": beyanname başka bir vergi kimlik numarasına (" + b->vkn +
                               ") ait; dönem eşleştirmesine alınmadı.");
      continue;
    }
    // Kept in the list, but the period map cannot place it: say so, or the
    // period looks as if nothing had been filed.
    if (b->yil == 0 || b->ay == 0)
      sonuc.uyarilar.push_back(ad + ": beyannamenin dönemi (yıl/ay) okunamadı; dönem eşleştirmesine alınmadı.");
    sonuc.beyannameler.push_back(std::move(*b));
  }
  return sonuc;
}

std::string donem_metni(int64_t yil, int64_t ay) {
  // Four year digits: the checks read the year back from a period's first
  // four characters.
  std::string y = std::to_string(yil < 0 ? -yil : yil);
  if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
  std::string a = std::to_string(ay);
  if (a.size() < 2) a.insert(0, 2 - a.size(), '0');
  return (yil < 0 ? "-" : "") + y + "-" + a;
}

void beyannameleri_sirala(std::vector<Beyanname>& beyannameler) {
  std::stable_sort(beyannameler.begin(), beyannameler.end(), [](const Beyanname& a, const Beyanname& b) {
    if (a.onay_zamani != b.onay_zamani) return a.onay_zamani < b.onay_zamani;  // nullopt first
    return a.dosya_yolu < b.dosya_yolu;
  });
}

DonemBeyannameleri donemlere_gore_tum_beyannameler(const std::vector<Beyanname>& beyannameler) {
  std::map<std::string, std::vector<Beyanname>> gruplar;
  for (const Beyanname& b : beyannameler) {
    if (b.yil == 0 || b.ay == 0) continue;
    gruplar[donem_metni(b.yil, b.ay)].push_back(beyanname_kopyala(b));
  }
  DonemBeyannameleri sonuc;
  for (auto& [donem, grup] : gruplar) {
    beyannameleri_sirala(grup);
    sonuc.secilenler.emplace(donem, std::move(grup.back()));
    grup.pop_back();
    sonuc.digerleri.emplace(donem, std::move(grup));
  }
  return sonuc;
}

std::map<std::string, Beyanname> donemlere_gore_beyannameler(const std::vector<Beyanname>& beyannameler) {
  return donemlere_gore_tum_beyannameler(beyannameler).secilenler;
}

BeyannameOkumasi kdv1_klasorunu_oku(const fs::path& klasor, std::string_view firma_vkn, PdfSayfaDeposu* depo) {
  if (kirp(klasor.native()).empty()) return {};
  return beyanname_klasorunu_oku(klasor.string(), std::string_view("KDV1"), kirp(firma_vkn), depo);
}

std::optional<Ondalik> sonraki_doneme_devreden(const Beyanname& kdv1, const Ondalik& geri_alinan) {
  if (!kdv1.indirimler_toplami || !kdv1.toplam_kdv) return std::nullopt;
  const Ondalik fark = (*kdv1.indirimler_toplami - geri_alinan) - *kdv1.toplam_kdv;
  return fark.negatif_mi() ? sifir_tl() : fark;
}

}  // namespace motor
