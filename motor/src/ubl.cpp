/*
 * Turns the bytes of one UBL file into a `Fatura`, or into a `HaricFatura` with the reason it is
 * left out. Readers by path go through `dosyadan_oku` and the one for memory goes straight to
 * `baytlardan_oku`; from there the XML is indexed, `faturayi_bul` finds the invoice element and
 * `ayrisik_oku` builds the record. Unreadable files, other documents and failed party or currency
 * checks are ordinary results, while a malformed or overflowing amount is returned as an error.
 * `fatura_kimligi_oku` is a shorter path that shares the search and the header reading, but
 * returns an unreadable file as an error.
 */
#include "ubl.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dosya_oku.hpp"
#include "platform/metin.hpp"
#include "platform/okuma_payi.hpp"
#include "platform/xml.hpp"
#include "platform/xml_dizini.hpp"
#include "ubl_kalemler.hpp"
#include "ubl_kur.hpp"
#include "ubl_ogeleri.hpp"
#include "ubl_taraflar.hpp"
#include "ubl_tevkifat.hpp"
#include "ubl_vergiler.hpp"
#include "utils.hpp"

namespace motor {

using namespace ubl_ic;

namespace {

// The checked decimal steps throw on overflow; the caller turns that into
// the call's failure, as for a malformed amount.
#define DENE(degisken, ifade)                     \
  auto degisken##_s = (ifade);                    \
  if (!degisken##_s) return degisken##_s.hata_al(); \
  Ondalik degisken = *degisken##_s
// Both macros return from the function that uses them, so that function's result type must be able
// to hold the error. This one is a single statement and may stand alone under an `if`, as in
// `ayrisik_oku`; DENE expands to several and may not.
#define DENE_DURUM(ifade)                  \
  if (auto durum_ = (ifade); !durum_) return durum_.hata_al()

// The reader takes a file's path as its text (the listing's own, or a path
// object's): its name is what follows the last "/", as the path's filename().
std::string dosya_adi(std::string_view yol) {
  // "a/b.xml" gives "b.xml", and a text without "/" is taken whole.
  const std::size_t bolu = yol.rfind('/');
  return utf8_onar(bolu == std::string_view::npos ? yol : yol.substr(bolu + 1));
}

// `ozet` stays empty because nothing of the file could be parsed, and the file name stands in for
// the invoice number.
HaricFatura okunamadi(std::string_view yol, const std::string& neden) {
  HaricFatura h;
  h.dosya_yolu = utf8_onar(yol);
  h.fatura_no = dosya_adi(yol);
  h.uyari = "XML Okuma Hatası: " + h.fatura_no + " - " + neden;
  return h;
}

HaricFatura fatura_degil(std::string_view yol, const UblBelgesi& belge) {
  HaricFatura h;
  h.dosya_yolu = utf8_onar(yol);
  h.fatura_no = dosya_adi(yol);
  h.uyari = fatura_degil_nedeni(belge, h.fatura_no);
  return h;
}

// ---- the steps of reading one invoice

// The header values; the type only decides returns and withholding.
struct Baslik {
  std::string fatura_no, tarih_iso, tarih_gib, tip, ettn;
  bool iade = false;
};

Baslik basligi_oku(const Okuyucu& o) {
  Baslik h;
  if (const Dugum b = o.baslik) {
    h.fatura_no = metni(cocuk(b, kNsCbcId, "ID"), "");
    h.tarih_iso = metni(cocuk(b, kNsCbcId, "IssueDate"), "");
    // Upper-cased here because the later tests compare with "TEVKIFAT" and "IADE" in capitals.
    h.tip = buyuk_harf(metni(cocuk(b, kNsCbcId, "InvoiceTypeCode"), ""));
    h.ettn = metni(cocuk(b, kNsCbcId, "UUID"), "");
  }
  h.iade = iade_tipi_mi(h.tip);
  h.tarih_gib = gib_tarihi(h.tarih_iso);
  return h;
}

struct Toplamlar {
  Ondalik haric;  // TaxExclusiveAmount
  Ondalik dahil;  // TaxInclusiveAmount
};

Sonuc<Toplamlar> toplamlari_oku(const Okuyucu& o, const Kur& kur) {
  DENE(haric, tl_tutar(kur, ilk_toplam_alani(o, "TaxExclusiveAmount"), "0"));
  DENE(dahil, tl_tutar(kur, ilk_toplam_alani(o, "TaxInclusiveAmount"), "0"));
  return Toplamlar{haric, dahil};
}

// What the company may deduct of a purchase, and the one warning that
// explains the figures: the withholding, else rejected lines, else lines
// whose VAT misses the invoice's.
std::string indirimleri_hesapla(Fatura& f, const Baslik& h, const Ondalik& satir_kdvsi) {
  // A sale leaves before any warning is worked out, so the rejected-line and line-difference notes
  // below concern purchases only.
  if (f.satis_mi) {
    f.indirilen_kdv = sifir_tl();
    f.yuklenilen_kdv = sifir_tl();
    return {};
  }
  std::string uyari;
  // Either sign of withholding is enough: the invoice type, or a withheld amount above zero under
  // another type.
  if (h.tip != "TEVKIFAT" && !(f.tevkif_edilen_kdv > Ondalik())) {
    f.indirilen_kdv = f.toplam_kdv;
  } else {
    // With a VAT of 200 of which 180 is withheld, 20 is deductible now and the note names the
    // other 180.
    f.indirilen_kdv = f.toplam_kdv - f.tevkif_edilen_kdv;
    uyari = std::string(kTevkifatliAlisEtiketi) + f.fatura_no + ": Fatura satırına " + tl_metni(f.indirilen_kdv) +
            " TL yazıldı. Kalan " + tl_metni(f.tevkif_edilen_kdv) + " TL için 2 No'lu KDV ekleyin.";
  }
  Ondalik yuklenebilir = sifir_tl();
  std::vector<std::string> reddedilen;
  for (const FaturaKalemi& k : f.kalemler) {
    if (k.yuklenilebilir) yuklenebilir += k.net_kdv;
    else reddedilen.push_back(k.ad);
  }
  // Lines carry the full VAT, so their sum is capped at what is deductible: accepted lines of 200
  // against a deductible 20 give 20, while accepted lines of 15 give 15.
  f.yuklenilen_kdv = yuklenebilir > f.indirilen_kdv ? f.indirilen_kdv : yuklenebilir;
  // A withheld purchase already has its note and skips this one. Only the first two rejected names
  // are shown, to keep the line short.
  if (uyari.empty() && f.yuklenilen_kdv < f.indirilen_kdv && !reddedilen.empty()) {
    std::string adlar = reddedilen[0];
    if (reddedilen.size() > 1) adlar += ", " + reddedilen[1];
    uyari = "[KISMİ/HARİÇ YÜKLENİM] " + f.fatura_no + ": İndirilen " + tl_metni(f.indirilen_kdv) +
            " TL -> Yüklenilen " + tl_metni(f.yuklenilen_kdv) + " TL (Hariç: " + adlar + ")";
  }
  // The incurred VAT is summed from the lines: when they do not make the
  // invoice's VAT, the refund lists would understate it without a word.
  if (uyari.empty() && (satir_kdvsi - f.toplam_kdv).mutlak() > kKdvPayi)
    uyari = "[SATIR KDV FARKI] " + f.fatura_no + ": Satırların KDV toplamı " + tl_metni(satir_kdvsi) +
            " TL, fatura KDV'si " + tl_metni(f.toplam_kdv) + " TL; yüklenilen KDV'yi kontrol edin.";
  return uyari;
}

// The order of steps matters: header and totals come first because `birak` needs both, the checks
// that can leave the file out follow, and only then is the record filled.
Sonuc<OkunanFatura> ayrisik_oku(const Okuyucu& o, std::string_view dosya_yolu, bool satis_mi,
                                const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  std::string yol_str = utf8_onar(dosya_yolu);
  Baslik h = basligi_oku(o);
  const Kur kur = kuru_oku(o);
  // Totals are read before anything decides about the file: a malformed one
  // stops the folder, whosever invoice it is.
  auto toplamlar = toplamlari_oku(o, kur);
  if (!toplamlar) return toplamlar.hata_al();

  const std::vector<Dugum>& karsi_taraf = satis_mi ? o.alicilar : o.saticilar;
  // Works only before the header texts are moved into the record below. The VAT of the summary is
  // the difference of the two totals, so 1200 and 1000 give 200, since the tax totals have not
  // been read yet.
  auto birak = [&](std::string neden) -> Sonuc<OkunanFatura> {
    FaturaOzeti ozet{yol_str,         h.fatura_no, h.ettn, h.tarih_iso, h.tarih_gib, taraf_unvani(karsi_taraf, false),
                     toplamlar->haric, toplamlar->dahil - toplamlar->haric};
    return OkunanFatura(haric_birak(ozet, yol_str, h.fatura_no, std::move(neden)));
  };
  TarafDenetimi taraf = taraflari_denetle(o, h.fatura_no, h.iade, satis_mi, firma_vkn);
  // The party check comes before the currency checks, so an invoice that fails both is reported
  // for its parties.
  if (taraf.neden) return birak(std::move(*taraf.neden));
  if (kur.yon) {
    auto kod = [](const std::string& k) { return k.empty() ? std::string("(yok)") : k; };
    return birak("[DÖVİZ KURU YOK] " + h.fatura_no + ": " + kur.para + " cinsinden; faturadaki kur " +
                 kod(kur.yon->first) + "→" + kod(kur.yon->second) + " için, TL karşılığı bulunamadı.");
  }
  if (kur.yabanci() && !kur.oran)
    return birak("[DÖVİZ KURU YOK] " + h.fatura_no + ": " + kur.para +
                 " cinsinden; kur bulunamadığından listelere alınmadı.");
  // Notes on how the figures were read, before the warning on what they mean.
  std::vector<std::string> notlar;
  // Set only when a rate was used, so a lira invoice gets no such note.
  if (kur.oran)
    notlar.push_back("[DÖVİZLİ FATURA] " + h.fatura_no + ": " + kur.para + " tutarları fatura kuru " +
                     virgullu_metin(*kur.oran) + (kur.bolunur ? " ile bölünerek" : " ile") + " TL'ye çevrildi.");

  Fatura f;
  // The texts read above move into the record.
  f.dosya_yolu = std::move(yol_str);
  // From here on the number, dates and ETTN are read from `f`, because `h` has given them away;
  // `h.tip` is not moved and is still used below.
  f.fatura_no = std::move(h.fatura_no);
  f.ettn = std::move(h.ettn);
  f.tarih_iso = std::move(h.tarih_iso);
  f.tarih_gib = std::move(h.tarih_gib);
  {
    auto [seri, sira] = fatura_no_bol(f.fatura_no, "01");
    f.seri = std::move(seri);
    f.sira_no = std::move(sira);
  }
  f.karsi_vkn = std::move(taraf.karsi_vkn);
  // Unlike the summary in `birak`, the record's name may fall back to a person's name.
  f.karsi_unvan = taraf_unvani(karsi_taraf, true);
  f.satis_mi = satis_mi;
  f.doviz_kuru = kur.oran;
  f.doviz_kuru_bolunur = kur.bolunur;
  f.matrah = toplamlar->haric;

  auto kdv = fatura_kdvsini_oku(o, kur);
  if (!kdv) return kdv.hata_al();
  f.toplam_kdv = kdv->kdv;
  DENE(satir_toplami, tl_tutar(kur, ilk_toplam_alani(o, "LineExtensionAmount"), "0"));
  f.kalemler.reserve(o.satirlar.size());
  auto satirlar = satirlari_oku(o, kur, red_kelimeleri, f);
  if (!satirlar) return satirlar.hata_al();
  // The invoice's VAT is spread over the lines only when no line has VAT of its own.
  if (!satirlar->kdvli_satir_var) kdvyi_satirlara_dagit(f, tek_kdv_orani(o), *satirlar);
  satirlari_olcekle(f, satir_toplami, satirlar->oranlar);
  // Kept for `indirimleri_hesapla`, which compares this line sum with the invoice's VAT.
  const Ondalik satir_kdvsi = yuvarlama_farkini_ver(f);
  ozet_metinlerini_yaz(f);

  // Starting from zero lets the tests below read an amount above zero as withholding found.
  f.tevkif_edilen_kdv = sifir_tl();
  if (o.tevkifat) DENE_DURUM(tevkifat_blogunu_oku(o.tevkifat, kur, f));
  // The VAT totals are searched for withholding only when the withholding block gave neither a
  // subtotal nor an amount, so the same withholding is not taken twice.
  if (kdv->tevkifat_var && f.tevkifat_alt_toplamlari.empty() && !(f.tevkif_edilen_kdv > Ondalik()))
    DENE_DURUM(vergideki_tevkifati_oku(o, kur, f, notlar));
  if (satis_mi && h.tip == "TEVKIFAT" && !(f.tevkif_edilen_kdv > Ondalik()))
    notlar.push_back("[TEVKİFAT TUTARI YOK] " + f.fatura_no +
                     ": fatura tipi TEVKIFAT, ancak faturada tevkifat yazılmamış; tevkifatsız satış sayıldı.");

  // Must follow the withholding and line steps, since it subtracts `tevkif_edilen_kdv` and sums
  // `kalemler`.
  std::string uyari = indirimleri_hesapla(f, h, satir_kdvsi);
  for (std::string& n : notlar) f.uyari += (f.uyari.empty() ? "" : " ") + n;
  if (!uyari.empty()) f.uyari += (f.uyari.empty() ? "" : " ") + uyari;
  return OkunanFatura(std::move(f));
}

#undef DENE_DURUM
#undef DENE

}  // namespace

std::string yol_metni(const std::filesystem::path& yol) { return utf8_onar(yol.native()); }

// The length test comes first because `size() - 4` would wrap round on a shorter text and make
// `substr` throw. "TEVKIFATIADE" passes; "TEVKIFAT" ends in "IFAT" and does not.
bool iade_tipi_mi(std::string_view tip) { return tip.size() >= 4 && tip.substr(tip.size() - 4) == "IADE"; }

HaricFatura haric_birak(const FaturaOzeti& ozet, std::string dosya_yolu, std::string fatura_no,
                        std::string neden) {
  return HaricFatura{std::move(dosya_yolu), std::move(fatura_no), std::move(neden), ozet};
}

namespace {

// The invoice element of the file, or none.
bool faturayi_bul(Agac& agac, const XmlDizini& kaynak, Okuyucu& o, UblBelgesi& belge) {
  agac.kur(kaynak);
  belge = ubl_belgesi(kaynak.ogeler(), kaynak.ad_alanlari());
  // `belge` is filled before this return, so the caller can still word the reason from it.
  if (belge.fatura < 0) return false;
  o.kok = Dugum{&agac, belge.fatura};
  // `ubl_belgesi` accepts a root named Invoice in any namespace, but the header is tied to the
  // root only when the namespace matches too.
  if (eslesir(o.kok, kNsKokId, "Invoice")) o.baslik = o.kok;
  o.dizinle();
  return true;
}

}  // namespace

// Reads no invoice totals, so an invoice whose total is malformed can still be identified here
// although the full readers fail on it.
Sonuc<FaturaKimligi> fatura_kimligi_oku(const std::filesystem::path& yol) {
  const OkumaPayi pay(yol);
  auto bayt = duzenli_dosya_oku(yol);
  if (!bayt) return bayt.hata_al();
  FaturaKimligi k;
  auto tani = [&](const auto& kaynak) {
    Agac agac;
    Okuyucu o(agac);
    UblBelgesi belge;
    const bool var = faturayi_bul(agac, kaynak, o, belge);
    // Set before the outcome is known, so the envelope flag is right for invoices and other
    // documents alike.
    k.zarf = belge.zarf;
    if (!var) {
      k.tur = belge.tur;
      k.neden = fatura_degil_nedeni(belge, dosya_adi(yol.native()));
      return;
    }
    k.fatura = true;
    const Baslik h = basligi_oku(o);
    k.fatura_no = h.fatura_no;
    k.tarih_iso = h.tarih_iso;
    k.satici_vkn = taraf_vkn(o.saticilar);
    k.alici_vkn = taraf_vkn(o.alicilar);
  };
  auto dizin = XmlDizini::oku(*bayt);
  if (!dizin) return dizin.hata_al();
  tani(*dizin);
  return k;
}

namespace {

// `vergiler`, when given, gets the invoice's subtotals.
Sonuc<OkunanFatura> dizinden_oku(const XmlDizini& kaynak, std::string_view dosya_yolu, bool satis_mi,
                                 const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri,
                                 std::vector<FaturaVergisi>* vergiler) {
  // Reused by the thread: only its small namespace table has storage.
  static thread_local Agac agac;
  // The reader and its nodes point into the thread's shared tree, which the next call rebuilds, so
  // results must carry texts and never nodes.
  Okuyucu o(agac);
  UblBelgesi belge;
  if (!faturayi_bul(agac, kaynak, o, belge)) return OkunanFatura(fatura_degil(dosya_yolu, belge));
  // Taken before the checks in `ayrisik_oku`, so the subtotals are there even when the invoice
  // ends up left out. When no invoice is found the list is not touched.
  if (vergiler) *vergiler = belge_vergileri(o);
  try {
    // Only a decimal overflow is turned into an error here; any other exception passes through to
    // the caller.
    return ayrisik_oku(o, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri);
  } catch (const OndalikTasmasi& e) {
    return hata(e.mesaj);
  }
}

// The caller owns `bayt` and keeps it alive through the whole read. Bytes that are not XML become
// a `HaricFatura` here, not an error.
Sonuc<OkunanFatura> baytlardan_oku(std::string& bayt, std::string_view dosya_yolu, bool satis_mi,
                                   const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri,
                                   std::vector<FaturaVergisi>* vergiler = nullptr) {
  auto dizin = XmlDizini::oku(bayt);
  if (!dizin) return OkunanFatura(okunamadi(dosya_yolu, dizin.hata()));
  return dizinden_oku(*dizin, dosya_yolu, satis_mi, firma_vkn, red_kelimeleri, vergiler);
}

// A large file is read and parsed only with its share of the reading budget,
// held until its buffer has gone: the workers of an intake then hold one
// huge invoice at a time, not one each.
Sonuc<OkunanFatura> dosyadan_oku(const char* yol, bool satis_mi, const std::string& firma_vkn,
                                 const std::vector<std::string>& red_kelimeleri,
                                 std::vector<FaturaVergisi>* vergiler = nullptr) {
  auto dosya = duzenli_dosya_ac(yol);
  if (!dosya) return OkunanFatura(okunamadi(yol, dosya.hata()));
  // Declared before `bayt` on purpose: locals are destroyed in reverse order, so the buffer is
  // freed before its share of the budget is given back. The size comes from the opened file
  // itself.
  const OkumaPayi pay(static_cast<std::uint64_t>(dosya->st.st_size));
  std::string bayt;
  if (auto r = tamamini_icine_oku(*dosya, bayt); !r) return OkunanFatura(okunamadi(yol, r.hata()));
  return baytlardan_oku(bayt, yol, satis_mi, firma_vkn, red_kelimeleri, vergiler);
}

}  // namespace

Sonuc<OkunanFatura> ubl_fatura_oku_bellek(std::string_view icerik, const std::filesystem::path& dosya_yolu,
                                          bool satis_mi, const std::string& firma_vkn,
                                          const std::vector<std::string>& red_kelimeleri) {
  // Copied because `baytlardan_oku` needs a string it may modify, while `icerik` is a read-only
  // view.
  std::string bayt(icerik);
  return baytlardan_oku(bayt, dosya_yolu.native(), satis_mi, firma_vkn, red_kelimeleri);
}

Sonuc<OkunanFatura> ubl_fatura_oku(const std::filesystem::path& dosya_yolu, bool satis_mi,
                                   const std::string& firma_vkn, const std::vector<std::string>& red_kelimeleri) {
  return dosyadan_oku(dosya_yolu.c_str(), satis_mi, firma_vkn, red_kelimeleri);
}

Sonuc<OkunanFatura> ubl_fatura_oku_yoldan(const std::string& yol, bool satis_mi, const std::string& firma_vkn,
                                          const std::vector<std::string>& red_kelimeleri) {
  return dosyadan_oku(yol.c_str(), satis_mi, firma_vkn, red_kelimeleri);
}

Sonuc<VergiliOkuma> ubl_fatura_vergileriyle_oku(const std::string& yol, bool satis_mi, const std::string& firma_vkn,
                                                const std::vector<std::string>& red_kelimeleri) {
  std::vector<FaturaVergisi> vergiler;
  auto f = dosyadan_oku(yol.c_str(), satis_mi, firma_vkn, red_kelimeleri, &vergiler);
  if (!f) return f.hata_al();
  // `f` may hold either kind of result; only an amount error has returned above, and the subtotals
  // are dropped with it.
  return VergiliOkuma{std::move(*f), std::move(vergiler)};
}

}  // namespace motor
