/*
 * Groups a month's deductible-VAT rows into suppliers, gives each a class with a written reason,
 * and stores the user lists that steer the choice. In karsit_inceleme_plani, manual marks, title
 * words and the two limits set the first class; the one-third step and then the 80 % step promote
 * suppliers still below the limits, and sorting comes last. The order matters, since each step
 * reads the classes left by the one before it. Titles are matched in the form unvan_sadelestir
 * gives, so the word tables are written in folded capitals. The settings functions meet the plan
 * only through KitAyarlari.
 */
#include "karsit_inceleme.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unordered_map>

#include "mevzuat.hpp"
#include "platform/json_dosya.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"
#include "utils.hpp"

namespace motor {

namespace {

constexpr std::string_view kR1 = "Özelleştirilen kamu kuruluşu (telefon/internet): karşıt inceleme yapılmaz";
constexpr std::string_view kR2 =
    "Özelleştirilen elektrik/doğalgaz dağıtım-perakende kuruluşu: karşıt inceleme yapılmaz";
constexpr std::string_view kR3 = "Banka/sigorta (düzenlemeye tabi finans kuruluşu): teyit edin";
constexpr std::string_view kR4 = "Kamu kuruluşu (PTT): karşıt inceleme yapılmaz";

// Class codes stored in KarsitSatici::sinif and compared there byte by byte. A new code that
// stands for an examined supplier must also be added to yapilacak_mi, or its VAT drops out of the
// coverage sums and the sort order.
constexpr std::string_view kBelge = "BELGE";
constexpr std::string_view kAylik = "AYLIK";
constexpr std::string_view kUcteBir = "UCTE_BIR";
constexpr std::string_view kYuzde80 = "YUZDE80";
constexpr std::string_view kMuaf = "MUAF";
constexpr std::string_view kAlti = "ALTI";

constexpr std::string_view kElleMuafNedeni = "Elle muaf işaretlendi (kamu/%51 kamu iştiraki vb.)";
constexpr std::string_view kMuafNotu = "Muaf (kamu/kurum) alımlar %80 kapsama hesabına katılmadı.";

}  // namespace

// Searched as substrings, so a word also matches inside a longer one: "BELEDIYE" finds
// "BELEDIYESI". The blank at the end of "TC " demands a following word, because a simplified title
// has no blank at its end. Dots are not folded, hence the separate "T.C." entry.
const std::array<std::string_view, 18> kamu_unvan_kelimeleri = {
    "BELEDIYE",     "IL OZEL IDARE",          "BAKANLIGI", "VALILIGI", "KAYMAKAMLIGI",  "MUDURLUGU",
    "BASKANLIGI",   "REKTORLUGU",             "UNIVERSITESI", "SOSYAL GUVENLIK KURUMU", "HAZINE",
    "T.C.",         "TC ",                    "KAMU",      "ORMAN ISLETME", "DEVLET SU ISLERI", "KARAYOLLARI",
    "TURKIYE CUMHURIYETI",
};

// The first matching row supplies the reason. The public words are tried before this table, so a
// title holding both "KAMU" and "BANKASI" gets the public-body reason and not kR3.
const std::array<OzelMuafUnvan, 23> ozel_muaf_unvanlar = {{
    {"TTNET", kR1},
    {"TURK TELEKOM", kR1},
    {"TURKTELEKOM", kR1},
    {"TURK TELEKOMUNIKASYON", kR1},
    {"AVEA ", kR1},
    {"ELEKTRIK DAGITIM", kR2},
    {"ELEKTRIK PERAKENDE", kR2},
    {"ELEKTRIK SATIS", kR2},
    {"ENERJISA", kR2},
    {"TEDAS", kR2},
    {"AYEDAS", kR2},
    {"BASKENT ELEKTRIK", kR2},
    {"EUAS", kR2},
    {"TEIAS", kR2},
    {"DOGALGAZ DAGITIM", kR2},
    {"DOGAL GAZ DAGITIM", kR2},
    {"GAZ DAGITIM", kR2},
    {"AKSA CUKUROVA", kR2},
    {"BOTAS", kR2},
    {"BANKASI", kR3},
    {"SIGORTA", kR3},
    {"POSTA VE TELGRAF", kR4},
    {"PTT", kR4},
}};

// These words only add a hint to the reason and leave the class alone. A title with "BUYUKSEHIR
// BELEDIYESI" is already exempt through "BELEDIYE" and gets no hint, unless the supplier is marked
// as mandatory.
const std::array<std::string_view, 6> ipucu_kelimeleri = {"IMAR SAN", "IMAR ANONIM", "BELTAS",
                                                          "BELPLAS",  "KENT YONETIM", "BUYUKSEHIR"};

namespace {

// Ç Ğ İ ı Ö Ş Ü to their ASCII letters; anything else unchanged.
char32_t katla(char32_t c) {
  // Only capitals and the dotless ı are folded; a small ö or ş would pass unchanged, so the text
  // must be upper-cased first.
  switch (c) {
    case U'Ç': return U'C';
    case U'Ğ': return U'G';
    case U'İ':
    case U'ı': return U'I';
    case U'Ö': return U'O';
    case U'Ş': return U'S';
    case U'Ü': return U'U';
    default: return c;
  }
}

bool listede(const std::vector<std::string>& liste, std::string_view deger) {
  return std::find(liste.begin(), liste.end(), deger) != liste.end();
}

// The user's extra words in comparison form, blank ones dropped; made once
// per plan instead of once per supplier.
std::vector<std::string> ek_kelimeler(const KitAyarlari& a) {
  std::vector<std::string> r;
  // A blank word has to go: it would simplify to an empty string, which is found in every title
  // and would exempt every supplier.
  for (const std::string& k : a.ek_muaf_kelime)
    if (!kirp(k).empty()) r.push_back(unvan_sadelestir(k));
  return r;
}

std::string kamu_nedeni(std::string_view kelime) {
  // Trimmed for display only, so that "TC " is quoted as 'TC'; the search itself used the
  // untrimmed word.
  return "Kamu idaresi/kuruluşu görünümlü unvan ('" + std::string(kirp(kelime)) + "'); teyit edin";
}

// `sade` is the title in comparison form, `ek` the prepared extra words.
std::optional<std::string> muafiyet_nedeni_sade(std::string_view vkn, std::string_view sade,
                                                const KitAyarlari& ayarlar, const std::vector<std::string>& ek) {
  // The manual mark comes first, so its reason wins over any title word. The test for an empty
  // number keeps a blank list entry from exempting all suppliers without a tax number.
  if (!vkn.empty() && listede(ayarlar.muaf_vkn, vkn)) return std::string(kElleMuafNedeni);
  for (std::string_view k : kamu_unvan_kelimeleri)
    if (sade.find(k) != std::string_view::npos) return kamu_nedeni(k);
  // These words went through the same simplification as the title, so a user may type them in
  // small letters or with Turkish characters.
  for (const std::string& k : ek)
    if (sade.find(k) != std::string_view::npos) return kamu_nedeni(k);
  for (const OzelMuafUnvan& o : ozel_muaf_unvanlar)
    if (sade.find(o.kelime) != std::string_view::npos) return std::string(o.neden);
  return std::nullopt;
}

std::optional<std::string> ipucu_sade(std::string_view sade) {
  // The first word found decides the text; further matches add nothing. The leading " | "
  // separates the hint from the reason it is appended to.
  for (std::string_view k : ipucu_kelimeleri)
    if (sade.find(k) != std::string_view::npos)
      return " | İPUCU: unvan belediye/kamu iştiraki olabilir ('" + std::string(k) +
             "'); sermayesinin %51'i kamuya aitse sağ tıkla muaf işaretleyin";
  return std::nullopt;
}


// "2025-03-01": the limits are those in force on the period's first day.
std::string ilk_gun(int32_t yil, uint32_t ay) {
  // The month needs two digits because rule dates are compared as text: "2024-3-01" would sort
  // after "2024-10-31" and pick a later rule.
  std::string a = std::to_string(ay);
  if (a.size() < 2) a.insert(a.begin(), '0');
  return yil_metni(yil) + "-" + a + "-01";
}

// The suppliers still below the limits, largest deducted VAT first; equals
// keep their list order.
std::vector<KarsitSatici*> alti_adaylari(std::vector<KarsitSatici>& firmalar) {
  // The pointers lead into `firmalar`, so the caller may change classes through them but must not
  // add, remove or reorder suppliers while using the list. Classes are read at the time of the
  // call; a supplier promoted later stays in a list made earlier.
  std::vector<KarsitSatici*> r;
  for (KarsitSatici& k : firmalar)
    if (k.sinif == kAlti) r.push_back(&k);
  std::stable_sort(r.begin(), r.end(),
                   [](const KarsitSatici* a, const KarsitSatici* b) { return a->indirilen > b->indirilen; });
  return r;
}

// Percent of `toplam`, multiplied before dividing, two places half to even.
Ondalik yuzde(const Ondalik& pay, const Ondalik& toplam) {
  // `toplam` must not be zero; the plan calls this only when the total is above zero. With 1 of
  // 800 the quotient is 0.125, which rounds to 0.12.
  return (pay * Ondalik::tam(100) / toplam).yuvarla(2, Yuvarlama::YarimCift);
}

}  // namespace

std::string unvan_sadelestir(std::string_view unvan) {
  // Upper-casing comes before folding because katla knows the capitals only. "  Öz   Gıda "
  // becomes "OZ GIDA".
  const std::string buyuk = tr_buyuk_harf(unvan);
  std::string r;
  r.reserve(buyuk.size());
  bool ara = false;
  for (char32_t c : Karakterler(buyuk)) {
    if (bosluk_mu(c)) {
      // A blank is only remembered here and written before the next visible character. Leading
      // blanks are dropped because `r` is still empty, and trailing ones because no character
      // follows to write them.
      ara = !r.empty();
      continue;
    }
    if (ara) r += ' ';
    ara = false;
    utf8_ekle(r, katla(c));
  }
  return r;
}

std::string elle_isareti(std::string_view vkn, const KitAyarlari& ayarlar) {
  // Without this, an empty entry in either list would mark every supplier that has no tax number.
  if (vkn.empty()) return {};
  if (listede(ayarlar.muaf_vkn, vkn)) return std::string(kMuaf);
  if (listede(ayarlar.zorunlu_vkn, vkn)) return "ZORUNLU";
  return {};
}

std::optional<std::string> muafiyet_nedeni(std::string_view vkn, std::string_view unvan, const KitAyarlari& ayarlar) {
  // Prepares the extra words anew on each call. A loop over many suppliers should prepare them
  // once and use muafiyet_nedeni_sade, as the plan does.
  return muafiyet_nedeni_sade(vkn, unvan_sadelestir(unvan), ayarlar, ek_kelimeler(ayarlar));
}

std::optional<std::string> unvan_ipucu(std::string_view unvan) { return ipucu_sade(unvan_sadelestir(unvan)); }

bool yapilacak_mi(std::string_view sinif) {
  // "MUAF" and "ALTI" are left out on purpose: exempt VAT is counted through a separate flag, and
  // below-limit suppliers are the pool the later steps draw from.
  return sinif == kBelge || sinif == kAylik || sinif == kUcteBir || sinif == kYuzde80;
}

Ondalik incelenen_kdv_toplami(std::span<const KarsitSatici> firmalar, bool muaf_dahil) {
  Ondalik t = sifir_tl();
  for (const KarsitSatici& k : firmalar)
    if (yapilacak_mi(k.sinif) || (muaf_dahil && k.sinif == kMuaf)) t += k.indirilen;
  return t;
}

Ondalik siniflara_gore_topla(std::span<const KarsitSatici> firmalar,
                             std::initializer_list<std::string_view> siniflar) {
  Ondalik t = sifir_tl();
  for (const KarsitSatici& k : firmalar)
    if (std::find(siniflar.begin(), siniflar.end(), k.sinif) != siniflar.end()) t += k.indirilen;
  return t;
}

bool satici_onceligi(const KarsitSatici& a, const KarsitSatici& b) {
  const bool ya = yapilacak_mi(a.sinif);
  const bool yb = yapilacak_mi(b.sinif);
  // Two suppliers of the same group with equal VAT compare false both ways, which the sort needs
  // for a valid ordering and which leaves their order untouched.
  if (ya != yb) return ya;
  return a.indirilen > b.indirilen;
}

void satici_sirala(std::vector<KarsitSatici>& firmalar) {
  std::stable_sort(firmalar.begin(), firmalar.end(), satici_onceligi);
}

KarsitIncelemeSonucu karsit_inceleme_plani(std::span<const IndirilecekSatir> satirlar, int32_t yil, uint32_t ay,
                                           const KitAyarlari& ayarlar, bool muaf_yuzdeye_dahil) {
  KarsitIncelemeSonucu r;
  // One date serves both limits, whatever the dates of the single documents. For December 2025
  // they are 65000 and 195000, for January 2026 150000 and 450000.
  const std::string gun = ilk_gun(yil, ay);
  r.belge_hadi = kural_tutari(MevzuatKurali::KarsitBelgeHadi, gun);
  r.aylik_hadi = kural_tutari(MevzuatKurali::KarsitAylikHadi, gun);

  // Suppliers by tax number, or by title when the rows carry none, found
  // through one hash map so that a month of many suppliers stays linear. A
  // first pass only assigns the rows, so that each supplier's documents are
  // stored once, in a list of the right size.
  constexpr uint32_t kAyrilan = UINT32_MAX;
  std::unordered_map<std::string, uint32_t> dizin;
  // A starting guess of about four rows per supplier: 400 rows reserve room for 116. The map still
  // grows when there are more.
  dizin.reserve(satirlar.size() / 4 + 16);
  // For each row, the index of its supplier in r.firmalar. Rows that keep kAyrilan belong to none
  // and are skipped in the second pass.
  std::vector<uint32_t> sahibi(satirlar.size(), kAyrilan);
  std::vector<uint32_t> belge_sayisi;
  Ondalik ayrilan = sifir_tl();
  for (std::size_t i = 0; i < satirlar.size(); ++i) {
    const IndirilecekSatir& s = satirlar[i];
    const std::string_view vkn = kirp(s.vkn);
    if (vkn == kTahakkukSatiriVkn || s.belge_kodu == kTahakkukSatiriBelgeKodu) {
      // The amount is kept apart but added to the overall total later, so it raises the base of
      // the one-third and 80 % rules without being examinable.
      ayrilan += s.m;
      continue;
    }
    // The value offered is the index the new supplier will get, so the push_back below must follow
    // at once for each new key. Rows without a number share a supplier when their simplified
    // titles agree: "Öz Gıda" and "ÖZ  GIDA" are one.
    auto [yer, yeni] = dizin.try_emplace(vkn.empty() ? unvan_sadelestir(s.unvan) : std::string(vkn),
                                         static_cast<uint32_t>(r.firmalar.size()));
    if (yeni) {
      KarsitSatici k;
      k.vkn = std::string(vkn);
      // Only the first row's title is kept, and the exemption words are later searched in it
      // alone, even if later rows with the same number spell it differently.
      k.unvan = s.unvan.empty() ? "(unvan yok)" : s.unvan;
      k.sinif = kAlti;
      // en_buyuk starts at zero, so rows with a negative matrah never become the largest document.
      k.matrah = k.kdv = k.indirilen = k.en_buyuk = sifir_tl();
      r.firmalar.push_back(std::move(k));
      belge_sayisi.push_back(0);
    }
    sahibi[i] = yer->second;
    ++belge_sayisi[yer->second];
  }
  for (std::size_t i = 0; i < r.firmalar.size(); ++i) r.firmalar[i].belgeler.reserve(belge_sayisi[i]);
  for (std::size_t i = 0; i < satirlar.size(); ++i) {
    if (sahibi[i] == kAyrilan) continue;
    const IndirilecekSatir& s = satirlar[i];
    KarsitSatici& k = r.firmalar[sahibi[i]];
    // Rows are visited in list order again, which keeps each supplier's documents in that order.
    k.belgeler.push_back({s.fatura_no, s.tarih, s.matrah, s.kdv, s.m});
    k.matrah += s.matrah;
    k.kdv += s.kdv;
    k.indirilen += s.m;
    if (s.matrah > k.en_buyuk) k.en_buyuk = s.matrah;
  }

  r.toplam_indirilen = sifir_tl();
  for (const KarsitSatici& k : r.firmalar) r.toplam_indirilen += k.indirilen;
  r.toplam_indirilen += ayrilan;
  if (!ayrilan.sifir_mi())
    r.notlar.push_back("2 No'lu KDV (kendi beyanımız) kaynaklı indirim " + tl_metni(ayrilan) +
                       " TL karşıt inceleme dışında bırakıldı.");

  const std::vector<std::string> ek = ek_kelimeler(ayarlar);
  // The first rule that applies decides. In a 2025 period one document of 70000 gives BELGE, four
  // of 60000 give AYLIK through their sum of 240000, and a single one of exactly 65000 stays ALTI,
  // since both limits must be exceeded.
  for (KarsitSatici& k : r.firmalar) {
    k.elle = elle_isareti(k.vkn, ayarlar);
    const std::string sade = unvan_sadelestir(k.unvan);
    std::optional<std::string> muaf;
    // Tested before the exemption words, so a manual "ZORUNLU" also overrides a title that looks
    // like a public body. A number in both lists does not get here, as elle_isareti returns "MUAF"
    // for it.
    if (k.elle == "ZORUNLU") {
      k.sinif = kBelge;
      k.neden = "Elle zorunlu işaretlendi";
    } else if ((muaf = muafiyet_nedeni_sade(k.vkn, sade, ayarlar, ek))) {
      k.sinif = kMuaf;
      k.neden = std::move(*muaf);
    } else if (k.en_buyuk > r.belge_hadi) {
      k.sinif = kBelge;
      k.neden = "En büyük belge " + tl_metni(k.en_buyuk) + " TL > " + tl_metni(r.belge_hadi) + " TL (KDV hariç)";
    } else if (k.matrah > r.aylik_hadi) {
      k.sinif = kAylik;
      k.neden = "Aylık alım toplamı " + tl_metni(k.matrah) + " TL > " + tl_metni(r.aylik_hadi) + " TL (KDV hariç)";
    } else {
      k.sinif = kAlti;
      k.neden = "Belge ve aylık toplam hadlerinin altında";
    }
    if (k.sinif != kMuaf)
      if (auto ipucu = ipucu_sade(sade)) k.neden += *ipucu;
  }

  // Taken before any promotion; afterwards part of this VAT would sit under UCTE_BIR or YUZDE80
  // and the sum would be too small.
  r.ucte_bir_tutari = siniflara_gore_topla(r.firmalar, {kAlti});
  r.kapsam_orani = r.inceleme_orani = sifir_tl();
  // Guards the divisions in yuzde and the one-third test, which 0 * 3 >= 0 would pass. With no
  // positive total both rates stay 0.00 and no supplier is promoted.
  if (r.toplam_indirilen > sifir_tl()) {
    // One third or more of the deducted VAT below the limits: half of it is examined too.
    if (r.ucte_bir_tutari * Ondalik::tam(3) >= r.toplam_indirilen) {
      // The test multiplies by three and so needs no rounded third. Exactly one third is enough:
      // 100 of 300 switches the rule on.
      r.ucte_bir_aktif = true;
      const Ondalik yari = r.ucte_bir_tutari / Ondalik::tam(2);
      const std::string neden = "Had altı alımların KDV'si (" + tl_metni(r.ucte_bir_tutari) +
                                " TL) toplamın 1/3'ünü aşıyor; yarısı (" + tl_metni(yari) + " TL) için inceleme";
      Ondalik alinan = sifir_tl();
      for (KarsitSatici* k : alti_adaylari(r.firmalar)) {
        // Checked before each supplier is taken, so the one that crosses the half is still
        // included. With 80, 70 and 50 the half is 100: the first two are taken (150) and the
        // third stays ALTI.
        if (alinan >= yari) break;
        k->sinif = kUcteBir;
        k->neden = neden;
        alinan += k->indirilen;
      }
    }
    // The examined VAT is completed to 80 % from the largest remaining
    // suppliers; a running total stands for adding up the list again.
    const Ondalik hedef = r.toplam_indirilen * *Ondalik::oku("0.8");
    Ondalik incelenen = incelenen_kdv_toplami(r.firmalar, muaf_yuzdeye_dahil);
    if (incelenen < hedef) {
      // A fresh list, without the suppliers the one-third step has just promoted. With a target of
      // 800, 500 examined and 200, 150 and 100 left, the first two are added (850) and the last
      // stays ALTI. If the list runs out first, the target stays unmet.
      for (KarsitSatici* k : alti_adaylari(r.firmalar)) {
        if (incelenen >= hedef) break;
        k->sinif = kYuzde80;
        k->neden = "İncelenen alımlar indirilecek KDV'nin %80'ine ulaşsın diye eklendi (en yüksek KDV'li firmalardan)";
        incelenen += k->indirilen;
      }
    }
    // Summed again from the final classes. The two rates differ only by the VAT of exempt
    // suppliers, and are equal when the flag is off.
    r.kapsam_orani = yuzde(incelenen_kdv_toplami(r.firmalar, muaf_yuzdeye_dahil), r.toplam_indirilen);
    r.inceleme_orani = yuzde(incelenen_kdv_toplami(r.firmalar, false), r.toplam_indirilen);
  }
  if (!muaf_yuzdeye_dahil) r.notlar.emplace_back(kMuafNotu);
  // Must stay last: sorting moves the suppliers, after which the indexes in `sahibi` and `dizin`
  // no longer point to the right ones.
  satici_sirala(r.firmalar);
  return r;
}

std::vector<std::string> json_metin_listesi(const nlohmann::json& deger, std::string_view anahtar) {
  std::vector<std::string> liste;
  if (!deger.is_object()) return liste;
  auto it = deger.find(std::string(anahtar));
  if (it == deger.end() || !it->is_array()) return liste;
  // Numbers are not turned into text: ["123", 456] gives only "123". The type test also keeps get
  // from throwing on a mixed list.
  for (const nlohmann::json& e : *it)
    if (e.is_string()) liste.push_back(e.get<std::string>());
  return liste;
}

std::string kit_ayarlari_metni(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                               const std::vector<std::string>& ek_muaf_kelime) {
  nlohmann::json j = nlohmann::json::object();
  // The three keys must match those kit_ayarlari_yukle looks up; a key it does not find loads as
  // an empty list. The default nlohmann object keeps its keys sorted, so the order of these
  // assignments does not shape the file.
  j["ek_muaf_kelime"] = ek_muaf_kelime;
  j["muaf_vkn"] = muaf_vkn;
  j["zorunlu_vkn"] = zorunlu_vkn;
  return json_guzel_yaz(j);
}

Durum kit_ayarlarini_yaz(const std::vector<std::string>& muaf_vkn, const std::vector<std::string>& zorunlu_vkn,
                         const std::vector<std::string>& ek_muaf_kelime, const std::filesystem::path& yol) {
  // A bare file name has an empty parent path, which would not pass as a directory; "." stands for
  // the current one.
  const std::filesystem::path klasor = yol.parent_path().empty() ? "." : yol.parent_path();
  std::error_code ec;
  // The error_code overload does not throw. A failed query counts as a missing folder and is
  // reported as ENOENT for the file's path.
  if (!std::filesystem::is_directory(klasor, ec)) return hata(yollu_sistem_hatasi_metni(yol, ENOENT));
  return json_yaz_atomik(yol, kit_ayarlari_metni(muaf_vkn, zorunlu_vkn, ek_muaf_kelime));
}

KitAyarlari kit_ayarlari_yukle(const std::filesystem::path& yol) {
  KitAyarlari a;
  // No fallback to a backup copy: the settings are small and the user sees
  // them in full before each save.
  auto j = json_dosyasi_oku(yol);
  // The caller cannot tell a failed read from empty settings; both give three empty lists, and the
  // plan then runs on the built-in tables alone.
  if (!j) return a;
  a.muaf_vkn = json_metin_listesi(*j, "muaf_vkn");
  a.zorunlu_vkn = json_metin_listesi(*j, "zorunlu_vkn");
  a.ek_muaf_kelime = json_metin_listesi(*j, "ek_muaf_kelime");
  return a;
}

}  // namespace motor
