#include "defter_arama.hpp"

#include <ctime>
#include <map>

#include "edefter.hpp"
#include "platform/metin.hpp"
#include "platform/xml_akis.hpp"
#include "utils.hpp"

namespace motor {

namespace {

constexpr std::string_view kBulunamadi =
    "Bu fatura numarası e-Defter yevmiye kayıtlarında (hiçbir hesapta) bulunamadı.";

// An entry that could not be read, kept to be named in the summary.
struct OkunamayanMadde {
  std::string no, tarih, dosya, neden;
  std::set<std::string> belge_nolari;
};

struct DonemOkumasi {
  std::vector<YevmiyeMaddesi> maddeler;
  std::vector<OkunamayanMadde> okunamayanlar;
  std::vector<std::string> uyarilar;  // files passed over
};

struct MaddeOkumasi {
  YevmiyeMaddesi madde;
  std::optional<std::string> hata;  // first amount that could not be read
};

std::string eleman_metni(const XmlEleman& e) { return std::string(kirp(e.metin)); }

// Calls f on `kok` and every element inside it, in document order, with a
// stack of its own rather than the call stack.
template <class F>
void belge_sirasiyla_gez(const XmlEleman& kok, F&& f) {
  std::vector<const XmlEleman*> yigin{&kok};
  while (!yigin.empty()) {
    const XmlEleman* e = yigin.back();
    yigin.pop_back();
    f(*e);
    for (auto c = e->cocuklar.rbegin(); c != e->cocuklar.rend(); ++c) yigin.push_back(&*c);
  }
}

// The line values: the first element of each name, in document order, with text.
void satir_degerlerini_topla(const XmlEleman& satir, std::map<std::string_view, std::string>& degerler) {
  belge_sirasiyla_gez(satir, [&](const XmlEleman& e) {
    if (!e.karakter) return;
    std::string_view m = kirp(e.metin);
    if (!m.empty()) degerler.emplace(e.yerel_ad, std::string(m));
  });
}

MaddeOkumasi madde_oku(const XmlEleman& baslik, const std::string& yol) {
  MaddeOkumasi sonuc;
  YevmiyeMaddesi& m = sonuc.madde;
  std::map<std::string_view, std::string> giris;
  for (const XmlEleman& c : baslik.cocuklar) {
    if (c.yerel_ad == "entryDetail") continue;
    giris[c.yerel_ad] = eleman_metni(c);
  }
  m.no = giris["entryNumber"];
  m.kayit_tarihi = giris["enteredDate"];
  m.aciklama = giris["entryComment"];
  m.borc = *tutar_oku("");
  m.alacak = m.borc;
  for (const XmlEleman& c : baslik.cocuklar) {
    if (c.yerel_ad != "entryDetail") continue;
    std::map<std::string_view, std::string> d;
    satir_degerlerini_topla(c, d);
    YevmiyeSatiri s;
    s.ana_kod = d["accountMainID"];
    s.ana_ad = d["accountMainDescription"];
    s.alt_kod = d["accountSubID"];
    s.alt_ad = d["accountSubDescription"];
    auto bc = d.find("debitCreditCode");
    s.bc = bc == d.end() ? "D" : defter_tarafi(bc->second);
    s.belge_no = d["documentNumber"];
    s.belge_tipi = d["documentType"];
    s.belge_tarihi = d["documentDate"];
    s.aciklama = d["detailComment"];
    auto tutar_metni = d.find("amount");
    Sonuc<Ondalik> t = tutar_oku(tutar_metni == d.end() ? std::string_view("0") : std::string_view(tutar_metni->second));
    if (t) {
      s.tutar = *t;
    } else {
      if (!sonuc.hata) sonuc.hata = t.hata();
      s.tutar = *tutar_oku("");
    }
    if (!s.belge_no.empty()) m.belge_nolari.insert(fatura_no_anahtari(s.belge_no));
    if (s.bc == "D" || s.bc == "C") {
      Ondalik& hedef = s.bc == "D" ? m.borc : m.alacak;
      Sonuc<Ondalik> toplam = hedef.topla(s.tutar);
      if (toplam) hedef = *toplam;
      else if (!sonuc.hata) sonuc.hata = toplam.hata();
    }
    m.satirlar.push_back(std::move(s));
  }
  if (karakter_sayisi(m.kayit_tarihi) >= 10) {
    m.tarih = std::string(karakter_araligi(m.kayit_tarihi, 8, 2)) + "/" +
              std::string(karakter_araligi(m.kayit_tarihi, 5, 2)) + "/" +
              std::string(karakter_araligi(m.kayit_tarihi, 0, 4));
  } else {
    m.tarih = m.kayit_tarihi;
  }
  m.dosya = dosya_adi_metni(yol);
  return sonuc;
}

bool baslik_mi(std::string_view yerel, std::string_view ad_alani) {
  return yerel == "entryHeader" && !ad_alani.empty();
}

// Builds the subtree of each entry header while the journal streams past and
// reads it as soon as it closes, so that only one entry is in memory at a time.
class MaddeToplayici {
 public:
  MaddeToplayici(const std::string& yol, const std::string* anahtar, DonemOkumasi& hedef)
      : yol_(yol), anahtar_(anahtar), hedef_(hedef) {}

  void baslangic(std::string_view yerel, std::string_view ad_alani) {
    if (yol_yigini_.empty()) {
      if (!baslik_mi(yerel, ad_alani)) return;
      kok_ = XmlEleman{};
      kok_.yerel_ad.assign(yerel);
      kok_.ad_alani.assign(ad_alani);
      yol_yigini_.push_back({&kok_, false});
      return;
    }
    Acik& ust = yol_yigini_.back();
    ust.ilk_cocuk = true;
    XmlEleman& yeni = ust.e->cocuklar.emplace_back();
    yeni.yerel_ad.assign(yerel);
    yeni.ad_alani.assign(ad_alani);
    yol_yigini_.push_back({&yeni, false});
  }

  void metin(std::string_view parca) {
    if (yol_yigini_.empty() || yol_yigini_.back().ilk_cocuk) return;
    yol_yigini_.back().e->karakter = true;
    yol_yigini_.back().e->metin += parca;
  }

  void diger() {
    if (!yol_yigini_.empty()) yol_yigini_.back().ilk_cocuk = true;
  }

  void bitis() {
    if (yol_yigini_.empty()) return;
    yol_yigini_.pop_back();
    if (yol_yigini_.empty()) basliklari_oku(kok_);
  }

 private:
  struct Acik {
    XmlEleman* e;
    bool ilk_cocuk;
  };

  // Entry headers inside an entry header are entries of their own, in document order.
  void basliklari_oku(const XmlEleman& kok) {
    belge_sirasiyla_gez(kok, [&](const XmlEleman& e) {
      if (!baslik_mi(e.yerel_ad, e.ad_alani)) return;
      MaddeOkumasi o = madde_oku(e, yol_);
      if (anahtar_ && o.madde.belge_nolari.count(*anahtar_) == 0) return;
      if (o.hata) {
        hedef_.okunamayanlar.push_back(
            {o.madde.no, o.madde.tarih, o.madde.dosya, *o.hata, std::move(o.madde.belge_nolari)});
      } else {
        hedef_.maddeler.push_back(std::move(o.madde));
      }
    });
  }

  const std::string& yol_;
  const std::string* anahtar_;
  DonemOkumasi& hedef_;
  XmlEleman kok_;
  std::vector<Acik> yol_yigini_;
};

// Reads a period; with `anahtar`, keeps only the entries that carry it.
DonemOkumasi donem_oku(const std::string& klasor, const std::string& yil, const std::string& ay,
                       const std::string* anahtar) {
  DonemOkumasi sonuc;
  // A journal found twice, or a part downloaded twice, would list each of
  // its entries twice, as if booked twice: read once, as the account-191
  // reader reads them. The warnings here tell why an entry may be missing,
  // which a second copy does not make it.
  edefter_ic::OkunanYevmiyeler okunanlar;
  const std::vector<std::string> yollar = defter_dosyalari_bul(klasor, yil, ay, &sonuc.uyarilar);
  const std::map<std::string, std::string> parca_tekrarlari = edefter_ic::tekrarlanan_parcalar(yollar);
  for (const std::string& yol : yollar) {
    if (okunanlar.tekrari(yol) || parca_tekrarlari.count(yol)) continue;
    Sonuc<YevmiyeMetni> m = yevmiye_metni_oku(yol);
    if (!m) {
      sonuc.uyarilar.push_back(okunamayan_dosya_uyarisi(yol, m.hata()));
      continue;
    }
    if (okunanlar.tekrari(yol, m->metin)) continue;
    DonemOkumasi dosya;
    MaddeToplayici t(yol, anahtar, dosya);
    Durum d = xml_akis::oku(m->metin, t);
    if (!d) {
      // A file that is not well-formed is passed over whole, as the tree parser would.
      sonuc.uyarilar.push_back(okunamayan_dosya_uyarisi(yol, d.hata()));
      continue;
    }
    okunanlar.ekle(yol, m->metin.size());
    for (auto& x : dosya.maddeler) sonuc.maddeler.push_back(std::move(x));
    for (auto& x : dosya.okunamayanlar) sonuc.okunamayanlar.push_back(std::move(x));
  }
  return sonuc;
}

std::string iki_hane(unsigned ay) { return (ay < 10 ? "0" : "") + std::to_string(ay); }

// The year written in an invoice number ("ABC2025000000123" -> 2025): the
// leftmost "20" followed by two digits.
std::optional<int> numaradaki_yil(std::string_view no) {
  auto rakam = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i + 4 <= no.size(); ++i)
    if (no[i] == '2' && no[i + 1] == '0' && rakam(no[i + 2]) && rakam(no[i + 3]))
      return 2000 + (no[i + 2] - '0') * 10 + (no[i + 3] - '0');
  return std::nullopt;
}

int bu_yil() {
  std::time_t simdi = std::time(nullptr);
  std::tm yerel{};
  localtime_r(&simdi, &yerel);
  return yerel.tm_year + 1900;
}

std::string bulunamadi_ozeti(const std::vector<std::string>& uyarilar) {
  std::string ozet(kBulunamadi);
  // Without this the user would take "not found" for a fact.
  for (const std::string& u : uyarilar) ozet += "\n  " + u;
  return ozet;
}

}  // namespace

XmlEleman::~XmlEleman() {
  // Children are taken out level by level, so each one dies without children
  // of its own and no destructor recurses.
  std::vector<XmlEleman> bekleyen = std::move(cocuklar);
  while (!bekleyen.empty()) {
    XmlEleman e = std::move(bekleyen.back());
    bekleyen.pop_back();
    for (XmlEleman& c : e.cocuklar) bekleyen.push_back(std::move(c));
  }
}

std::vector<YevmiyeMaddesi> donem_maddelerini_oku(const std::string& klasor, const std::string& yil,
                                                  const std::string& ay) {
  return donem_oku(klasor, yil, ay, nullptr).maddeler;
}

Sonuc<YevmiyeMaddesi> defter_maddesi_oku(const XmlEleman& baslik, const std::string& yol) {
  MaddeOkumasi o = madde_oku(baslik, yol);
  if (o.hata) return hata(*o.hata);
  return std::move(o.madde);
}

std::vector<YevmiyeMaddesi> eslesen_maddeler(const std::vector<YevmiyeMaddesi>& maddeler,
                                             const std::string& anahtar) {
  std::vector<YevmiyeMaddesi> sonuc;
  for (const YevmiyeMaddesi& m : maddeler)
    if (m.belge_nolari.count(anahtar)) sonuc.push_back(m);
  return sonuc;
}

DefterAramaSonucu yevmiye_ara(const std::string& klasor, const std::string& fatura_no,
                              std::optional<std::chrono::year_month_day> tarih, int varsayilan_yil) {
  using namespace std::chrono;
  DefterAramaSonucu sonuc;
  sonuc.ozet = kBulunamadi;
  if (fatura_no.empty() || klasor.empty()) return sonuc;
  const std::string anahtar = fatura_no_anahtari(fatura_no);

  std::vector<year_month> donemler;
  if (tarih) {
    year_month ym{tarih->year(), tarih->month()};
    donemler = {ym, ym + months{1}, ym + months{2}, ym - months{1}};
  } else {
    int yil = numaradaki_yil(fatura_no).value_or(varsayilan_yil);
    for (unsigned ay = 1; ay <= 12; ++ay) donemler.push_back(year{yil} / month{ay});
  }

  std::set<std::pair<int, unsigned>> okunanlar;
  std::vector<std::string> uyarilar;
  for (const year_month& d : donemler) {
    int yil = static_cast<int>(d.year());
    unsigned ay = static_cast<unsigned>(d.month());
    if (!okunanlar.insert({yil, ay}).second) continue;
    DonemOkumasi o = donem_oku(klasor, std::to_string(yil), iki_hane(ay), &anahtar);
    if (o.maddeler.empty() && o.okunamayanlar.empty()) {
      for (auto& u : o.uyarilar) uyarilar.push_back(std::move(u));
      continue;
    }
    std::string ozet;
    if (!o.maddeler.empty()) {
      ozet = "e-Defter: " + std::to_string(o.maddeler.size()) + " yevmiye maddesi";
      for (const YevmiyeMaddesi& m : o.maddeler) {
        std::string parcalar;
        int adet = 0;
        for (const YevmiyeSatiri& s : m.satirlar) {
          if (adet == 4) break;
          if (fatura_no_anahtari(s.belge_no) != anahtar) continue;
          if (adet++) parcalar += "; ";
          parcalar += (s.alt_kod.empty() ? s.ana_kod : s.alt_kod) + " " + (s.bc == "D" ? "B" : "A") + " " +
                      tl_metni(s.tutar);
        }
        ozet += "\n  Yev. " + m.no + " (" + m.tarih + "): " + parcalar;
      }
    } else {
      ozet = "Bu fatura numarası e-Defter'de geçiyor, ancak yevmiye maddesi okunamadı:";
    }
    // An entry with an unreadable amount is left out, but the user must learn of it.
    for (const OkunamayanMadde& m : o.okunamayanlar)
      ozet += "\n  Yev. " + m.no + " (" + m.tarih + "): okunamadı, " + utf8_onar(m.dosya) + ": " + m.neden;
    sonuc.maddeler = std::move(o.maddeler);
    sonuc.ozet = std::move(ozet);
    return sonuc;
  }
  sonuc.ozet = bulunamadi_ozeti(uyarilar);
  return sonuc;
}

DefterAramaSonucu yevmiye_ara(const std::string& klasor, const std::string& fatura_no,
                              std::optional<std::chrono::year_month_day> tarih) {
  if (fatura_no.empty() || klasor.empty()) return yevmiye_ara(klasor, fatura_no, tarih, 0);
  return yevmiye_ara(klasor, fatura_no, tarih, bu_yil());
}

nlohmann::json defter_arama_json(const DefterAramaSonucu& sonuc) {
  using nlohmann::json;
  json maddeler = json::array();
  for (const YevmiyeMaddesi& m : sonuc.maddeler) {
    json satirlar = json::array();
    for (const YevmiyeSatiri& s : m.satirlar) {
      satirlar.push_back({{"ana_kod", s.ana_kod},
                          {"ana_ad", s.ana_ad},
                          {"alt_kod", s.alt_kod},
                          {"alt_ad", s.alt_ad},
                          {"bc", s.bc},
                          {"belge_no", s.belge_no},
                          {"belge_tipi", s.belge_tipi},
                          {"belge_tarihi", s.belge_tarihi},
                          {"aciklama", s.aciklama},
                          {"tutar", s.tutar.metin()}});
    }
    maddeler.push_back({{"no", m.no},
                        {"tarih", m.tarih},
                        {"aciklama", m.aciklama},
                        {"dosya", utf8_onar(m.dosya)},
                        {"borc", m.borc.metin()},
                        {"alacak", m.alacak.metin()},
                        {"satirlar", std::move(satirlar)}});
  }
  return json{{"maddeler", std::move(maddeler)}, {"ozet", sonuc.ozet}};
}

std::optional<std::chrono::year_month_day> arama_tarihi_oku(std::string_view tarih) {
  using namespace std::chrono;
  if (tarih.size() < 10) return std::nullopt;
  std::string_view t = tarih.substr(0, 10);
  auto rakam = [](char c) { return c >= '0' && c <= '9'; };
  size_t c1 = t.find('-');
  if (c1 != 4) return std::nullopt;
  size_t c2 = t.find('-', 5);
  if (c2 == std::string_view::npos) return std::nullopt;
  std::string_view y = t.substr(0, 4), a = t.substr(5, c2 - 5), g = t.substr(c2 + 1);
  for (std::string_view parca : {y, a, g}) {
    if (parca.empty() || parca.size() > 4) return std::nullopt;
    for (char c : parca)
      if (!rakam(c)) return std::nullopt;
  }
  if (a.size() > 2 || g.size() > 2) return std::nullopt;
  year_month_day ymd{year{std::stoi(std::string(y))}, month{static_cast<unsigned>(std::stoi(std::string(a)))},
                     day{static_cast<unsigned>(std::stoi(std::string(g)))}};
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

}  // namespace motor
