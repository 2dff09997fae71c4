/*
 * Answers questions about withholding codes by scanning small constant tables. A ratio lookup
 * first finds the code among the partial or full codes, then lets a dated history, where there is
 * one, override the ratio found there. Option texts are built from the same rows, and the
 * selection parser splits them back into codes. Nothing changes at run time, and returned views
 * and pointers refer to static data.
 */
#include "config.hpp"

#include "platform/metin.hpp"

namespace motor {
namespace {

struct IslemKodu {
  std::string_view kod, islem;
};

// Partial and full codes share this list, and the pairs follow no formula (601 gives 410, 602
// gives 416). Each key must have three characters, since islem_turu_kodu turns away other lengths
// first.
constexpr IslemKodu kIslemKodlari[] = {
    {"601", "410"},
    {"602", "416"},
    {"603", "414"},
    {"604", "415"},
    {"605", "432"},
    {"606", "421"},
    {"607", "413"},
    {"608", "420"},
    {"609", "423"},
    {"610", "431"},
    {"611", "433"},
    {"612", "411"},
    {"613", "412"},
    {"614", "434"},
    {"615", "435"},
    {"616", "436"},
    {"617", "430"},
    {"618", "418"},
    {"619", "419"},
    {"620", "409"},
    {"621", "437"},
    {"622", "428"},
    {"623", "438"},
    {"624", "445"},
    {"625", "446"},
    {"626", "447"},
    {"627", "448"},
    {"801", "902"},
    {"802", "908"},
    {"803", "906"},
    {"804", "907"},
    {"805", "917"},
    {"806", "912"},
    {"807", "905"},
    {"808", "911"},
    {"809", "913"},
    {"810", "916"},
    {"811", "918"},
    {"812", "903"},
    {"813", "904"},
    {"814", "919"},
    {"815", "920"},
    {"816", "915"},
    {"817", "909"},
    {"818", "910"},
    {"819", "901"},
    {"820", "921"},
    {"821", "914"},
    {"822", "922"},
    {"823", "923"},
    {"824", "924"},
    {"825", "925"},
};

// Rows must ascend, because the lookup keeps the last one that has started. The 1900-01-01 row is
// a floor that gives older invoices a ratio: 601 has 3/10 on 2021-02-28 and 4/10 a day later. The
// arrays need static storage because tevkifat_oran_gecmisi holds spans into them.
constexpr OranDonemi k601[] = {{"1900-01-01", "3/10"}, {"2021-03-01", "4/10"}};
constexpr OranDonemi k603[] = {{"1900-01-01", "5/10"}, {"2021-03-01", "7/10"}};
constexpr OranDonemi k609[] = {{"1900-01-01", "5/10"}, {"2021-03-01", "7/10"}};
constexpr OranDonemi k612[] = {{"1900-01-01", "7/10"}, {"2021-03-01", "9/10"}};
constexpr OranDonemi k613[] = {{"1900-01-01", "7/10"}, {"2021-03-01", "9/10"}};
constexpr OranDonemi k615[] = {{"1900-01-01", "5/10"}, {"2021-03-01", "7/10"}};
// 624-626 came in on 2021-03-01 and 627 on 2022-05-01: not in force before.
constexpr OranDonemi k624[] = {{"2021-03-01", "2/10"}};
constexpr OranDonemi k625[] = {{"2021-03-01", "3/10"}};
constexpr OranDonemi k626[] = {{"2021-03-01", "2/10"}};
// Without a floor row, a day before 2022-05-01 has no ratio; 2022-10-31 has 4/10 and 2022-11-01
// has 5/10.
constexpr OranDonemi k627[] = {{"2022-05-01", "4/10"}, {"2022-11-01", "5/10"}};

}  // namespace

// For a code with a history the dated ratio is returned instead of the one here, so a change must
// go into both: 627 has 5/10 here and in its last dated row. The size is fixed, so deleting a row
// without lowering 27 would leave an entry with an empty code at the end.
const std::array<TevkifatKodu, 27> kismi_tevkifat_kodlari = {{
    {"601", "Yapım İşleri ile Bu İşlerle Birlikte İfa Edilen Mühendislik-Mimarlık ve Etüt-Proje Hizmetleri", "4/10", "I/C-2.1.3.2.1"},
    {"602", "Etüt, Plan-Proje, Danışmanlık, Denetim ve Benzeri Hizmetler", "9/10", "I/C-2.1.3.2.2"},
    {"603", "Makine, Teçhizat, Demirbaş ve Taşıtlara Ait Tadil, Bakım ve Onarım Hizmetleri", "7/10", "I/C-2.1.3.2.3"},
    {"604", "Yemek Servis Hizmeti", "5/10", "I/C-2.1.3.2.4"},
    {"605", "Organizasyon Hizmeti", "5/10", "I/C-2.1.3.2.4"},
    {"606", "İşgücü Temin Hizmetleri", "9/10", "I/C-2.1.3.2.5"},
    {"607", "Özel Güvenlik Hizmeti", "9/10", ""},
    {"608", "Yapı Denetim Hizmetleri", "9/10", "I/C-2.1.3.2.6"},
    {"609", "Fason Olarak Yaptırılan Tekstil ve Konfeksiyon İşleri, Çanta ve Ayakkabı Dikim İşleri ve Bu İşlere Aracılık Hizmetleri", "7/10", "I/C-2.1.3.2.7"},
    {"610", "Turistik Mağazalara Verilen Müşteri Bulma / Götürme Hizmetleri", "9/10", "I/C-2.1.3.2.8"},
    {"611", "Spor Kulüplerinin Yayın, Reklâm ve İsim Hakkı Gelirlerine Konu İşlemleri", "9/10", "I/C-2.1.3.2.9"},
    {"612", "Temizlik Hizmeti", "9/10", "I/C-2.1.3.2.10"},
    {"613", "Çevre ve Bahçe Bakım Hizmetleri", "9/10", "I/C-2.1.3.2.10"},
    {"614", "Servis Taşımacılığı Hizmeti", "5/10", "I/C-2.1.3.2.11"},
    {"615", "Her Türlü Baskı ve Basım Hizmetleri", "7/10", "I/C-2.1.3.2.12"},
    {"616", "Diğer Hizmetler (Tebliğde Ayrıca Sayılmayan, Belirlenmiş Alıcılara Yapılan)", "5/10", "I/C-2.1.3.2.13"},
    {"617", "Hurda Metalden Elde Edilen Külçe Teslimleri", "7/10", "I/C-2.1.3.3.1"},
    {"618", "Hurda Metalden Elde Edilenler Dışındaki Bakır, Çinko, Demir-Çelik, Alüminyum ve Kurşun Külçe Teslimleri", "7/10", "I/C-2.1.3.3.1"},
    {"619", "Bakır, Çinko ve Alüminyum Ürünlerinin Teslimi", "7/10", "I/C-2.1.3.3.2"},
    {"620", "İstisnadan Vazgeçenlerin Hurda ve Atık Teslimi", "7/10", "I/C-2.1.3.3.3"},
    {"621", "Metal, Plastik, Lastik, Kauçuk, Kâğıt ve Cam Hurda ve Atıklardan Elde Edilen Hammadde Teslimi", "9/10", "I/C-2.1.3.3.4"},
    {"622", "Pamuk, Tiftik, Yün ve Yapağı ile Ham Post ve Deri Teslimleri", "9/10", "I/C-2.1.3.3.5"},
    {"623", "Ağaç ve Orman Ürünleri Teslimi", "5/10", "I/C-2.1.3.3.6"},
    {"624", "Yük Taşımacılığı Hizmeti", "2/10", "I/C-2.1.3.2.11"},
    {"625", "Ticari Reklam Hizmetleri", "3/10", "I/C-2.1.3.2.15"},
    {"626", "Diğer Teslimler", "2/10", "I/C-2.1.3.3.7"},
    {"627", "Demir-Çelik Ürünlerinin Teslimi", "5/10", "I/C-2.1.3.3.8"},
}};

// A full code is not simply the partial one plus 200: 816 carries the title of 617 and 825 that of
// 627. The ratio stays empty because the lookup gives kTamTevkifatOrani for these rows.
const std::array<TevkifatKodu, 25> tam_tevkifat_kodlari = {{
    {"801", "Yapım İşleri ile Bu İşlerle Birlikte İfa Edilen Mühendislik-Mimarlık ve Etüt-Proje Hizmetleri", "", ""},
    {"802", "Etüt, Plan-Proje, Danışmanlık, Denetim ve Benzeri Hizmetler", "", ""},
    {"803", "Makine, Teçhizat, Demirbaş ve Taşıtlara Ait Tadil, Bakım ve Onarım Hizmetleri", "", ""},
    {"804", "Yemek Servis Hizmeti", "", ""},
    {"805", "Organizasyon Hizmeti", "", ""},
    {"806", "İşgücü Temin Hizmetleri", "", ""},
    {"807", "Özel Güvenlik Hizmeti", "", ""},
    {"808", "Yapı Denetim Hizmetleri", "", ""},
    {"809", "Fason Olarak Yaptırılan Tekstil ve Konfeksiyon İşleri, Çanta ve Ayakkabı Dikim İşleri ve Bu İşlere Aracılık Hizmetleri", "", ""},
    {"810", "Turistik Mağazalara Verilen Müşteri Bulma / Götürme Hizmetleri", "", ""},
    {"811", "Spor Kulüplerinin Yayın, Reklâm ve İsim Hakkı Gelirlerine Konu İşlemleri", "", ""},
    {"812", "Temizlik Hizmeti", "", ""},
    {"813", "Çevre ve Bahçe Bakım Hizmetleri", "", ""},
    {"814", "Servis Taşımacılığı Hizmeti", "", ""},
    {"815", "Her Türlü Baskı ve Basım Hizmetleri", "", ""},
    {"816", "Hurda Metalden Elde Edilen Külçe Teslimleri", "", ""},
    {"817", "Hurda Metalden Elde Edilenler Dışındaki Bakır, Çinko, Demir-Çelik, Alüminyum ve Kurşun Külçe Teslimleri", "", ""},
    {"818", "Bakır, Çinko, Alüminyum ve Kurşun Ürünlerinin Teslimi", "", ""},
    {"819", "İstisnadan Vazgeçenlerin Hurda ve Atık Teslimi", "", ""},
    {"820", "Metal, Plastik, Lastik, Kauçuk, Kâğıt ve Cam Hurda ve Atıklardan Elde Edilen Hammadde Teslimi", "", ""},
    {"821", "Pamuk, Tiftik, Yün ve Yapağı ile Ham Post ve Deri Teslimleri", "", ""},
    {"822", "Ağaç ve Orman Ürünleri Teslimi", "", ""},
    {"823", "Yük Taşımacılığı Hizmeti", "", ""},
    {"824", "Ticari Reklam Hizmetleri", "", ""},
    {"825", "Demir-Çelik Ürünlerinin Teslimi", "", ""},
}};

// A code that is absent here, such as 602 or a full code, has the same ratio on every date.
const std::array<TevkifatOranGecmisi, 10> tevkifat_oran_gecmisi = {{
    {"601", k601}, {"603", k603}, {"609", k609}, {"612", k612}, {"613", k613},
    {"615", k615}, {"624", k624}, {"625", k625}, {"626", k626}, {"627", k627},
}};

// Cuts at the first separator, so later hyphens in a title do no harm. " 603 " gives 603 and blank
// text gives 601; the all-codes text gives "TÜMÜ", which is in no code table.
std::string secili_tevkifat_kodu(std::string_view secim) {
  std::string_view s = kirp(secim);
  std::size_t ayirici = s.find(" - ");
  if (ayirici != std::string_view::npos) return std::string(kirp(s.substr(0, ayirici)));
  if (!s.empty()) return std::string(s);
  return "601";
}

const TevkifatKodu* kismi_tevkifat_satiri(std::string_view kod) {
  for (const auto& k : kismi_tevkifat_kodlari)
    if (k.kod == kod) return &k;
  return nullptr;
}

std::string tevkifat_bolumu(std::string_view kod) {
  const TevkifatKodu* k = kismi_tevkifat_satiri(kod);
  if (k == nullptr) return {};
  std::string bolum;
  std::string_view d = k->dayanak;
  for (std::size_t i = 0; i < d.size();) {
    // compare clips the piece at the end of the text, so the last characters are tested without
    // reading past it. "I/C-2.1.3.2.4" becomes "2.1.3.2.4".
    if (d.compare(i, 4, "I/C-") == 0) {
      i += 4;
    } else {
      bolum += d[i++];
    }
  }
  return bolum;
}

BeklenenOran gecerli_tevkifat_orani(std::string_view kod, std::string_view tarih) {
  // Ratio for a code without a history; left empty, it shows that neither code table has the code.
  std::string_view yedek;
  if (const TevkifatKodu* k = kismi_tevkifat_satiri(kod)) {
    yedek = k->oran;
  } else {
    for (const auto& t : tam_tevkifat_kodlari)
      if (t.kod == kod) yedek = kTamTevkifatOrani;
    if (yedek.empty()) return {OranDurumu::Tanimsiz, {}};
  }
  for (const auto& g : tevkifat_oran_gecmisi) {
    if (g.kod != kod) continue;
    // An invoice without a date takes the latest ratio.
    std::string_view gun = tarih.empty() ? std::string_view("9999-12-31") : tarih;
    // The loop runs to the end so that the last started row wins. Comparing texts orders the dates
    // because year, month and day have fixed widths. If no row has started, secilen stays empty
    // and the code is not yet in force: 624 on 2021-02-28.
    std::string_view secilen;
    for (const auto& d : g.donemler)
      if (d.baslangic <= gun) secilen = d.oran;
    if (secilen.empty()) return {OranDurumu::YururlukteDegil, {}};
    return {OranDurumu::Gecerli, secilen};
  }
  return {OranDurumu::Gecerli, yedek};
}

std::string_view islem_turu_kodu(std::string_view kod) {
  std::string_view k = kirp(kod);
  // Tested after trimming, so " 620 " passes; a text of another length cannot match a key.
  if (k.size() != 3) return {};
  for (const auto& i : kIslemKodlari)
    if (i.kod == k) return i.islem;
  return {};
}

std::vector<std::string> tevkifat_secenekleri_olustur() {
  std::vector<std::string> s;
  s.reserve(1 + kismi_tevkifat_kodlari.size() + tam_tevkifat_kodlari.size());
  s.emplace_back(kTumTevkifatKodlariMetni);
  // Joins with the same " - " that secili_tevkifat_kodu splits on; changing only one of them would
  // stop an option from leading back to its code.
  auto ekle = [&](const TevkifatKodu& k) {
    std::string m;
    m.reserve(k.kod.size() + 3 + k.ad.size());
    m.append(k.kod).append(" - ").append(k.ad);
    s.push_back(std::move(m));
  };
  for (const auto& k : kismi_tevkifat_kodlari) ekle(k);
  for (const auto& k : tam_tevkifat_kodlari) ekle(k);
  return s;
}

}  // namespace motor
