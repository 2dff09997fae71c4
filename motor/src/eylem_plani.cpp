/*
 * Turns a run's warnings into a grouped text report. A fixed table gives each group its heading,
 * action text and search strings; the text builder drops repeated warnings, gives a warning to the
 * first group with a search string it contains and gathers the leftovers at the end. The writer
 * calls the builder with the current time, converts the line ends and replaces the file. With no
 * warnings it stops before touching the disk.
 */
#include "eylem_plani.hpp"

#include <ctime>
#include <unordered_set>

#include "platform/dosya_yaz.hpp"
#include "platform/yerel_saat.hpp"

namespace motor {

namespace {

const std::vector<EylemGrubu>& grup_tablosu() {
  // Built once, on the first call, and shared by matching and printing. Order matters: a warning
  // holding both "GEK01" and "RİSKLİ VKN" lands under GEK01, because that row stands first. The
  // search strings are compared byte for byte, so they must be spelled just as the warnings spell
  // them, Turkish letters included.
  static const std::vector<EylemGrubu> t = {
      {"GEK01", "[GEK01] YABANCI / YANLIŞ YÖNLÜ FATURALAR",
       "-> AKSİYON: Bu faturalar şirket VKN'niz ile uyuşmuyor. Muhasebe programında kayıtlıysa "
       "iptal edin.",
       {"GEK01", "YANLIŞ KLASÖR"}},
      {"GEK03", "[GEK03] RİSKLİ MÜKELLEF (KOD LİSTESİ) FATURALARI",
       "-> AKSİYON: Riskli VKN listesindeki faturalar listeden çıkarıldı. 191 hesabınızda "
       "kayıtlıysa tenzil (indirim iptali) işlemi yapın.",
       {"GEK03", "RİSKLİ VKN"}},
      {"GEK08", "[GEK08] TARİH UYUMSUZLUĞU (ALIŞ > SATIŞ)",
       "-> AKSİYON: Satış tarihinden sonraki alışlar Yüklenilen KDV'ye alınmadı, sadece "
       "İndirilecek Listesinde bırakıldı.",
       {"GEK08", "TARİH HATASI"}},
      {"GEK11", "[GEK11] MÜKERRER KAYITLAR (XML KLASÖRÜNDE)",
       "-> AKSİYON: Aynı klasörde birden fazla var. Sadece biri işlendi.",
       {"GEK11"}},
      {"DEFTER_MUKERRER", "[E-DEFTER] MÜKERRER / TUTARSIZ DEFTER KAYITLARI",
       "-> AKSİYON: Aynı fatura defterde birden fazla kez kayıtlı veya defter KDV'si fatura "
       "KDV'sini aşıyor. Muhasebe kaydı düzeltilmeli; iadede fatura KDV'si esas alındı.",
       {"DEFTER MÜKERRER", "DEFTER > FATURA"}},
      {"DEFTER_KURALI", "[E-DEFTER] DEFTER UYUMU (TUTAR GÜNCELLENDİ / ÇIKARILDI)",
       "-> AKSİYON: Resmi defterde olmayan faturalar iade listesinden çıkarıldı, defterdeki "
       "tutar düşük olanlar defter tutarına eşitlendi.",
       {"DEFTER UYUMU"}},
      {"TEV_ORAN", "[TEVKİFAT] KOD / ORAN UYUŞMAZLIKLARI (FATURA TARİHİNE GÖRE)",
       "-> AKSİYON: Faturadaki tevkifat oranı, fatura tarihinde geçerli resmî orandan farklı. "
       "Satıcıyla düzeltme/iptal-iade yapılmalı; tutarlar XML'deki değerlerle işlendi.",
       {"TEVKİFAT ORANI UYUŞMAZ", "TEVKİFAT KODU", "TEVKİFAT ALT SINIRI"}},
      {"IPTAL", "[E-ARŞİV İPTAL] PORTAL DURUMUNA GÖRE İPTAL EDİLEN FATURALAR",
       "-> AKSİYON: Bu faturalar iptal olarak işaretli olduğundan liste ve karşılaştırmalara "
       "alınmadı. Durumu e-Arşiv Portal'daki 'İptal/İtiraz Durumu' ile teyit edin.",
       {"E-ARŞİV İPTAL", "E-FATURA REDDEDİLDİ"}},
      {"KKEG", "[KISMİ / HARİÇ YÜKLENİM] BİNEK OTO & GENEL GİDERLER",
       "-> AKSİYON: KKEG filtresine takıldı. Uygun kısımlar Yüklenilen KDV'ye alındı.",
       {"KISMİ/HARİÇ YÜKLENİM", "YÜKLENİLEN HARİÇ"}},
      {"KDV1", "[KDV-1] İADE TALEBİ VE DEVREDEN KDV",
       "-> AKSİYON: İade talebi, dönemin KDV-1 beyannamesinde sonraki döneme devreden KDV'yi aşamaz. "
       "KDV-1 PDF'ini KDV-1 klasörüne ekleyin; talep sınırlandıysa dilekçedeki tutarı beyannameyle "
       "karşılaştırın.",
       {"KDV-1 YOK", "İADE TALEBİ SINIRLANDI"}},
      {"TEV2", "[ÖNEMLİ] 2 NO'LU KDV İLE ÖDENECEK TEVKİFATLI ALIŞLAR",
       "-> AKSİYON: Bu tevkifatlar için 2 No'lu KDV tahakkuk PDF'ini klasöre atın ki Kod 08 "
       "olarak otomatik eklensin.",
       {"TEVKİFATLI ALIŞ - 2 NO'LU KDV"}},
      {"PDF", "[2 NO'LU PDF] OKUMA HATALARI",
       "-> AKSİYON: Tahakkuk fişi PDF'i okunamadı; fiş numarası ve ödenecek tutarı kontrol edin.",
       {"PDF HATASI", "PDF DÖNEM BELİRSİZ"}},
  };
  return t;
}

}  // namespace

std::span<const EylemGrubu> eylem_gruplari() { return grup_tablosu(); }

std::string eylem_plani_metni(std::span<const std::string> uyarilar, std::string_view zaman) {
  const auto& gruplar = grup_tablosu();
  // Runs parallel to the table: index g here belongs to group g there. The pointers refer to the
  // caller's strings, which stay in place for the whole call, so no warning is copied until its
  // line is made.
  std::vector<std::vector<const std::string*>> gruptakiler(gruplar.size());
  std::vector<const std::string*> digerleri;
  std::unordered_set<std::string_view> gorulen;
  for (const std::string& u : uyarilar) {
    // Only identical texts count as repeats. The first one keeps its place, and the counts in the
    // headings are therefore counts of distinct warnings.
    if (!gorulen.insert(u).second) continue;
    bool yerlesti = false;
    // The `break` below leaves only the search strings of one group; the flag in this condition
    // ends the walk over the groups, so a warning is never listed twice.
    for (size_t g = 0; g < gruplar.size() && !yerlesti; ++g)
      for (const std::string& a : gruplar[g].arama_metinleri)
        if (u.find(a) != std::string::npos) {
          gruptakiler[g].push_back(&u);
          yerlesti = true;
          break;
        }
    if (!yerlesti) digerleri.push_back(&u);
  }

  const std::string cizgi(67, '=');
  // One entry per output line, without its line break, which the join below adds. An entry that
  // ends in "\n" itself therefore leaves a blank line after it, or ends the text with a line break
  // when it is the last entry.
  std::vector<std::string> satirlar = {
      cizgi,
      std::string(11, ' ') + "ZAZEVA ÖN KONTROL VE ÇÖZÜM EYLEM PLANI RAPORU" + std::string(11, ' '),
      std::string(19, ' ') + "Tarih: " + std::string(zaman) + std::string(19, ' '),
      cizgi + "\n",
  };
  for (size_t g = 0; g < gruplar.size(); ++g) {
    if (gruptakiler[g].empty()) continue;
    satirlar.push_back(gruplar[g].grup_basligi + " (" + std::to_string(gruptakiler[g].size()) + " adet)");
    for (const std::string* u : gruptakiler[g]) satirlar.push_back("  * " + *u);
    satirlar.push_back("  " + gruplar[g].aksiyon_metni + "\n");
  }
  if (!digerleri.empty()) {
    satirlar.push_back("DİĞER UYARILAR (" + std::to_string(digerleri.size()) + " adet)");
    for (const std::string* u : digerleri) satirlar.push_back("  * " + *u);
    satirlar.push_back("  -> AKSİYON: Kontrol ediniz.\n");
  }
  std::string r;
  // The break goes before an entry, not after it, so the first line has none above it and the last
  // adds none of its own.
  for (size_t i = 0; i < satirlar.size(); ++i) {
    if (i) r += '\n';
    r += satirlar[i];
  }
  return r;
}

Sonuc<bool> eylem_plani_raporu_yaz(std::span<const std::string> uyarilar,
                                   const std::filesystem::path& yol) {
  // False means there was nothing to report, which is not an error. The test comes first so that
  // neither the folder nor the file is made.
  if (uyarilar.empty()) return false;
  const std::string metin = eylem_plani_metni(uyarilar, simdi_metni("%d.%m.%Y %H:%M"));
  std::string bayt;
  bayt.reserve(metin.size() + 64);
  for (char c : metin) {
    // A CR goes in front of each LF, so the three bytes "a\nb" become four. The 64 spare bytes
    // reserved above cover that many lines; a longer report only makes the string grow.
    if (c == '\n') bayt += '\r';
    bayt += c;
  }
  // The folder has to be there before the file can be put into it; a failure of either step goes
  // back to the caller as the error.
  if (auto d = ust_klasoru_olustur(yol); !d) return d.hata_al();
  if (auto d = dosyayi_degistir(yol, bayt); !d) return d.hata_al();
  return true;
}

}  // namespace motor
