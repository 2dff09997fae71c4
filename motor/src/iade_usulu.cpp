/*
 * Splits a withholding refund into an offset and a cash part, decides what evidence the cash part
 * needs, and words the decision in Turkish. The calculation fixes the split first, spreads the
 * cash over the code groups in proportion to their withheld VAT, and gives each group a result
 * code. Only then can it add up the shares that may rest on a YMM report and hold them against
 * that report's limit. The text function runs this same calculation and formats its result, so
 * both agree on the figures. Nothing is kept between calls; the limits are looked up by period
 * end.
 */
#include "iade_usulu.hpp"

#include <algorithm>
#include <array>

#include "mevzuat.hpp"
#include "utils.hpp"

namespace motor {

namespace {

// Groups of the VAT communiqué's cash-refund rules: group A needs evidence
// whatever the amount, group B only above the cash limit.
constexpr std::array<std::string_view, 14> kGrupA{"602", "603", "604", "605", "606", "608", "609",
                                                  "610", "612", "613", "614", "615", "624", "625"};
// No code is in both lists, so the search order in kod_grubu does not matter. A code in neither,
// such as 607, gives '?'. Keep the array sizes equal to the number of codes: a spare entry would
// be an empty text and would match an empty code.
constexpr std::array<std::string_view, 12> kGrupB{"601", "611", "616", "617", "618", "619",
                                                  "620", "621", "622", "623", "626", "627"};


// Plain search that minds upper and lower case: "Nakden" does not contain "NAKDEN".
bool icerir(std::string_view metin, std::string_view parca) {
  return metin.find(parca) != std::string_view::npos;
}

std::string tl(uint64_t n) { return tl_metni(Ondalik::tam(static_cast<int64_t>(n))); }

}  // namespace

char kod_grubu(std::string_view kod) {
  if (std::find(kGrupA.begin(), kGrupA.end(), kod) != kGrupA.end()) return 'A';
  if (std::find(kGrupB.begin(), kGrupB.end(), kod) != kGrupB.end()) return 'B';
  return '?';
}

std::string mahsup_tutari_hatasi(std::string_view yazilan) {
  return "Mahsup tutarı geçersiz: '" + std::string(yazilan) + "'. Tutarı 2.500,00 biçiminde yazın.";
}

IadeUsulu iade_usulu_belirle(std::string_view donem_sonu, std::span<const KodTevkifati> kodlar,
                             const Ondalik& iade_tutari, std::string_view iade_turu, bool tam_tasdik,
                             const std::optional<Ondalik>& mahsup_tutari) {
  IadeUsulu u;
  u.donem_sonu = std::string(donem_sonu);
  u.tam_tasdik = tam_tasdik;
  u.mahsup_girildi = mahsup_tutari.has_value();
  // The total is rounded before the split. The offset is held to two decimals too, so the two
  // parts add up to this total exactly.
  u.toplam_iade = iade_tutari.yuvarla(2, Yuvarlama::YarimSifirdanUzak);
  u.nakden_siniri = nakden_belgesiz_sinir(donem_sonu);

  // The refund type may name either word, both or neither, and the two flags are tested together
  // below.
  const bool mahsuben = icerir(iade_turu, "MAHSUBEN");
  const bool nakden = icerir(iade_turu, "NAKDEN");
  if (mahsuben && !nakden) {
    // With offset alone the whole refund is offset, and an entered amount is not looked at.
    u.mahsup = u.toplam_iade;
  } else if (mahsuben && nakden) {
    if (mahsup_tutari) {
      Ondalik m = mahsup_tutari->yuvarla(2, Yuvarlama::YarimSifirdanUzak);
      // A negative entry counts as zero, without a note.
      if (m.negatif_mi()) m = sifir_tl();
      // The offset is capped at the total, which keeps the cash part from going below zero. With a
      // refund of 10.000 and an entry of 12.000, the offset becomes 10.000, the cash part 0, and a
      // note tells the user.
      if (m > u.toplam_iade) {
        u.notlar.push_back("Mahsup tutarı (" + tl_metni(m) + " TL) iade tutarını (" +
                           tl_metni(u.toplam_iade) + " TL) aşıyor; iade tutarına indirildi.");
        u.mahsup = u.toplam_iade;
      } else {
        u.mahsup = m;
      }
    } else {
      u.notlar.push_back(
          "Mahsup tutarı girilmediği için en kötü durum esas alındı: iadenin tamamı nakden istenmiş "
          "sayıldı.");
      u.mahsup = sifir_tl();
    }
  } else {
    // Reached for cash alone and also when neither word is found: the whole refund then counts as
    // cash.
    u.mahsup = sifir_tl();
  }
  u.nakden = u.toplam_iade - u.mahsup;

  Ondalik toplam = sifir_tl();
  for (const auto& k : kodlar) toplam += k.tutar;
  // Sorts a copy, as the caller's codes must stay as they are. Repeated codes are not merged; the
  // stable sort keeps them in input order.
  std::vector<KodTevkifati> sirali(kodlar.begin(), kodlar.end());
  std::stable_sort(sirali.begin(), sirali.end(),
                   [](const KodTevkifati& a, const KodTevkifati& b) { return a.kod < b.kod; });

  // A separate flag for group A, so that `u.tam_tasdik` still reports the contract as given. In
  // periods before the option existed only this flag is cleared.
  bool grup_a_sozlesme = tam_tasdik;
  if (tam_tasdik && !tam_tasdik_grup_a_ymm_var(donem_sonu)) {
    u.notlar.push_back(
        "Tam tasdik ile YMM raporu seçeneği 01.04.2023'te eklendi; bu dönemde Grup A için YMM raporu "
        "kullanılamaz.");
    grup_a_sozlesme = false;
  }

  const Ondalik sinir = Ondalik::tam(static_cast<int64_t>(u.nakden_siniri));
  // This order is also the order of the groups in the result and in the text. The three letters
  // are all that kod_grubu can return, so every code lands in one group.
  for (char grup : {'B', 'A', '?'}) {
    UsulGrubu g;
    g.grup = grup;
    for (const auto& k : sirali)
      if (kod_grubu(k.kod) == grup) g.kodlar.push_back(k);
    if (g.kodlar.empty()) continue;
    Ondalik grup_toplami = sifir_tl();
    for (const auto& k : g.kodlar) grup_toplami += k.tutar;
    // With 30.000 withheld under 601 and 10.000 under 602, group B gets 0,75 and group A 0,25; a
    // cash part of 8.000 then gives shares of 6.000 and 2.000. A total of zero gives a ratio of
    // zero and avoids the division.
    g.oran = toplam > sifir_tl() ? grup_toplami / toplam : sifir_tl();
    // Shares are not evened out afterwards: each is judged on its own rounding.
    g.nakden_payi = (u.nakden * g.oran).yuvarla(2, Yuvarlama::YarimSifirdanUzak);
    const std::string pay = tl_metni(g.nakden_payi);
    // This test must come first: the group A branches look at no amount and would ask for evidence
    // on a share of zero.
    if (!(g.nakden_payi > sifir_tl())) {
      g.sonuc_kodu = kNakdenYok;
      g.aciklama = "Bu grup için nakden iade talebi yok.";
    } else if (grup == 'A' && grup_a_sozlesme) {
      g.sonuc_kodu = kYmmTeminatVir;
      g.aciklama = "Nakden payı " + pay +
                   " TL: tutara bakılmaksızın belge gerekir. Tam tasdik sözleşmesi bulunduğundan YMM "
                   "raporu ile nakden iade istenebilir; alternatif olarak teminat ve/veya VİR (teminat "
                   "YMM raporu ile çözülebilir).";
    } else if (grup == 'A') {
      g.sonuc_kodu = kTeminatVir;
      g.aciklama = "Nakden payı " + pay +
                   " TL: tutara bakılmaksızın münhasıran teminat ve/veya VİR gerekir. Tam tasdik "
                   "sözleşmesi olmadığından YMM raporu KULLANILAMAZ.";
    } else if (grup == 'B' && g.nakden_payi < sinir) {
      // Strictly below the limit: at 50.000, a share of 49.999,99 needs no document, while
      // 50.000,00 falls to the next branch and also gets the remark on the exact limit.
      g.sonuc_kodu = kBelgesiz;
      g.aciklama = "Nakden payı " + pay + " TL, sınırın (" + tl_metni(sinir) +
                   " TL) altında: teminat/VİR/YMM raporu aranmadan iade; ek belge gerekmez.";
    } else if (grup == 'B') {
      g.sonuc_kodu = kVirYmm;
      g.aciklama = "Nakden payı " + pay + " TL, sınır (" + tl_metni(sinir) +
                   " TL) ve üzerinde: VİR veya YMM raporu gerekir (tam tasdik şartı aranmaz); sınırı "
                   "aşan kısım için teminat verilirse teminat VİR/YMM raporuna göre çözülür.";
      if (g.nakden_payi == sinir)
        g.aciklama +=
            " (Tam sınırda Tebliğ metni 'aşmayan' ve 've üzeri' ifadelerini birlikte kullanıyor; "
            "tereddütte rapor/teminat tercih edin.)";
    } else {
      // Only unclassified codes get here, whatever their amount.
      g.sonuc_kodu = kTeyit;
      g.aciklama = "Nakden payı " + pay + " TL: Tebliğ 2.1.5.2.2'de ayrıca sayılmıyor; vergi dairesiyle teyit edin.";
    }
    u.gruplar.push_back(std::move(g));
  }

  u.ymm_limiti = ymm_raporu_limiti(donem_sonu);
  // Sums only the shares whose result code allows a YMM report. Group A shares coded kTeminatVir
  // stay out, as that report cannot be used for them.
  u.belge_gerektiren = sifir_tl();
  for (const auto& g : u.gruplar)
    if (g.sonuc_kodu == kYmmTeminatVir || g.sonuc_kodu == kVirYmm) u.belge_gerektiren += g.nakden_payi;
  u.ymm_asan = sifir_tl();
  // The contract as given decides here: with one the YMM report has no limit.
  const Ondalik limit = Ondalik::tam(static_cast<int64_t>(u.ymm_limiti));
  // A limit of 0 means none is in force, so it must not be compared. With a limit of 500.000 and
  // 700.000 needing documents, the excess is 200.000.
  if (!tam_tasdik && u.ymm_limiti != 0 && u.belge_gerektiren > limit) {
    u.ymm_asan = u.belge_gerektiren - limit;
    u.notlar.push_back(
        "YMM raporu limiti aşılıyor: belge gerektiren iade " + tl_metni(u.belge_gerektiren) +
        " TL, tam tasdik sözleşmesi olmadığından YMM raporuyla en fazla " + tl_metni(limit) +
        " TL alınabilir; kalan " + tl_metni(u.ymm_asan) +
        " TL için YMM raporu KULLANILAMAZ: bu kısım MAHSUBEN (tutar sınırı ve YMM/VİR/teminat şartı "
        "yok) alınabilir veya nakden için vergi inceleme raporu (VİR) sonucuna göre (teminat verilirse "
        "teminat VİR ile çözülür) iade edilir.");
  }
  return u;
}

// An unclassified group with a cash share (kTeyit) counts as needing a document too; an empty list
// gives false.
bool belge_gerekir_mi(std::span<const UsulGrubu> gruplar) {
  for (const auto& g : gruplar)
    if (g.sonuc_kodu != kNakdenYok && g.sonuc_kodu != kBelgesiz) return true;
  return false;
}

std::vector<std::string> iade_usulu_metni(std::string_view donem_sonu,
                                          std::span<const KodTevkifati> kodlar,
                                          const Ondalik& iade_tutari, std::string_view iade_turu,
                                          bool tam_tasdik, const std::optional<Ondalik>& mahsup_tutari) {
  const IadeUsulu u =
      iade_usulu_belirle(donem_sonu, kodlar, iade_tutari, iade_turu, tam_tasdik, mahsup_tutari);
  std::vector<std::string> s;
  // gib_tarihi gives day.month.year for a year-month-day text and leaves anything else as it is.
  s.push_back("İADE USULÜ (KDV GUT I/C-2.1.5.2) — dönem sonu " + gib_tarihi(donem_sonu) +
              " | toplam iade: " + tl_metni(u.toplam_iade) +
              " TL | tam tasdik sözleşmesi: " + (u.tam_tasdik ? "VAR" : "YOK"));
  // This block and the cash block are tested separately, so a refund of both kinds shows both.
  if (icerir(iade_turu, "MAHSUBEN"))
    s.push_back("• MAHSUBEN iade (" + tl_metni(u.mahsup) +
                " TL): TL sınırı yoktur. İade belgeleri (standart dilekçe, indirilecek KDV listesi, "
                "satış listesi) tamamsa VİR, YMM raporu veya teminat aranmaz. İstisna: mükellef "
                "hakkında olumsuz rapor/tespit varsa (IV/A2) VİR sonucuna göre; VİR'e bağlı mahsupta "
                "iade, mahsup dilekçesinin verildiği tarihte doğar.");
  if (icerir(iade_turu, "NAKDEN")) {
    s.push_back("• NAKDEN iade (" + tl_metni(u.nakden) + " TL) — işlemin dönemindeki sınır: " +
                tl(u.nakden_siniri) +
                " TL (5.000 TL → 10.000 TL: 01.05.2022; 10.000 TL → 50.000 TL: RG 31.10.2024). "
                "Mahsup edilen kısım sınır hesabına katılmaz; toplam iade tevkifat tutarlarına "
                "orantılı dağıtılarak kod gruplarına göre değerlendirilmiştir.");
    for (const auto& g : u.gruplar) {
      std::string etiket = g.grup == 'A' ? "Grup A" : g.grup == 'B' ? "Grup B" : "Sınıflandırılamayan";
      std::string kod_metni;
      for (const auto& k : g.kodlar) {
        if (!kod_metni.empty()) kod_metni += ", ";
        kod_metni += k.kod + " (" + tl_metni(k.tutar) + " TL)";
      }
      // For display only, to one decimal with halves going to the even digit: a ratio of 0,0625
      // shows as 6,2. The shares were computed from the unrounded ratio.
      const Ondalik yuzde = (g.oran * Ondalik::tam(100)).yuvarla(1, Yuvarlama::YarimCift);
      s.push_back("   - " + etiket + " [" + kod_metni + "] pay %" + virgullu_metin(yuzde) + ": " + g.aciklama);
    }
    if (u.gruplar.empty()) s.push_back("   - Tevkifatlı satış kodu bulunamadığından grup belirlenemedi.");
    s.push_back(std::string("   => SONUÇ: ") +
                (belge_gerekir_mi(u.gruplar)
                     ? "nakden iade için teminat/VİR/YMM raporu da gerekebilir (yukarıya bakın)."
                     : "ek belge (VİR/YMM/teminat) gerekmez."));
  }
  if (u.ymm_limiti != 0) {
    std::string son;
    // The contract is checked first, because `ymm_asan` is also zero with a contract and would
    // read as "limit not exceeded".
    if (u.tam_tasdik)
      son = "Tam tasdik sözleşmesi VAR: limit aranmaz.";
    else if (!(u.ymm_asan > sifir_tl()))
      son = "Limit aşılmıyor.";
    else
      son = "Tam tasdik YOK: limit aşılıyor; aşan " + tl_metni(u.ymm_asan) +
            " TL mahsuben (belgesiz) veya nakden VİR (veya teminat→VİR) ile alınır, YMM raporu bu kısım "
            "için kullanılamaz.";
    s.push_back("• YMM RAPORU LİMİTİ: " + tl(u.ymm_limiti) +
                " TL (tevkifat iadesinde mal ihracı limitleri geçerli; 46 Sıra No.lu SMMM-YMM Tebliği). "
                "Belge gerektiren nakden iade: " +
                tl_metni(u.belge_gerektiren) + " TL. " + son);
  }
  // Notes keep the order in which the calculation added them.
  for (const auto& n : u.notlar) s.push_back("   ! " + n);
  s.push_back(
      "• Genel: iade her vergilendirme dönemi için ayrı talep edilir; en çok tevkif edilen KDV kadar "
      "iade istenebilir. Satıcı 1 No.lu, alıcı 2 No.lu beyannameyi vermiş ve alıcının 2 No.lu KDV "
      "tahakkuku ödenmiş olmalıdır (genel bütçe idareleri hariç).");
  return s;
}

}  // namespace motor
