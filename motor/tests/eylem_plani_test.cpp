// The action-plan report: grouping of tagged warnings, the exact text and the
// written file.
#include <gtest/gtest.h>

#include "cikti_yardimci.hpp"
#include "eylem_plani.hpp"

namespace fs = std::filesystem;
using namespace motor;

namespace {

// The heading is spelled out in full, so a changed space or rule line fails the comparison. It
// ends with a blank line, so each expected body starts directly with its first group title. The
// date has to match the one `rapor` passes.
const std::string kBaslik =
    "===================================================================\n"
    "           ZAZEVA ÖN KONTROL VE ÇÖZÜM EYLEM PLANI RAPORU           \n"
    "                   Tarih: 15.12.2026 10:30                   \n"
    "===================================================================\n"
    "\n";

// A fixed time keeps the text the same on each run, which is what lets the tests compare the whole
// report.
std::string rapor(std::vector<std::string> u) { return eylem_plani_metni(u, "15.12.2026 10:30"); }

TEST(EylemPlani, TekUyariTamMetin) {
  EXPECT_EQ(rapor({"[GEK11 - MÜKERRER] ABC2025000000001 atlandı."}),
            kBaslik +
                "[GEK11] MÜKERRER KAYITLAR (XML KLASÖRÜNDE) (1 adet)\n"
                "  * [GEK11 - MÜKERRER] ABC2025000000001 atlandı.\n"
                "  -> AKSİYON: Aynı klasörde birden fazla var. Sadece biri işlendi.\n");
}

TEST(EylemPlani, GruplamaSirasiTekrarVeDigerleri) {
  // Groups come out in table order, not input order: the GEK03 line is second here but first in
  // the report. The repeated X line is printed once, so GEK11 counts 2 although three lines carry
  // its tag. The GEK03 line also holds "DEFTER UYUMU" yet is listed under GEK03 alone, so a
  // warning lands in one group.
  const std::string m = rapor({
      "[PDF HATASI] fis.pdf okunamadı",
      "[GEK03 - RİSKLİ VKN] 111: DEFTER UYUMU gerekmez",
      "[GEK11 - MÜKERRER] X atlandı.",
      "bir uyarı: tevkifat kodu yanlış",
      "[GEK11 - MÜKERRER] X atlandı.",
      "[DEFTER UYUMU] Y çıkarıldı",
      "[GEK11 - MÜKERRER] Z atlandı.",
  });
  EXPECT_EQ(m, kBaslik +
                   "[GEK03] RİSKLİ MÜKELLEF (KOD LİSTESİ) FATURALARI (1 adet)\n"
                   "  * [GEK03 - RİSKLİ VKN] 111: DEFTER UYUMU gerekmez\n"
                   "  -> AKSİYON: Riskli VKN listesindeki faturalar listeden çıkarıldı. 191 hesabınızda "
                   "kayıtlıysa tenzil (indirim iptali) işlemi yapın.\n"
                   "\n"
                   "[GEK11] MÜKERRER KAYITLAR (XML KLASÖRÜNDE) (2 adet)\n"
                   "  * [GEK11 - MÜKERRER] X atlandı.\n"
                   "  * [GEK11 - MÜKERRER] Z atlandı.\n"
                   "  -> AKSİYON: Aynı klasörde birden fazla var. Sadece biri işlendi.\n"
                   "\n"
                   "[E-DEFTER] DEFTER UYUMU (TUTAR GÜNCELLENDİ / ÇIKARILDI) (1 adet)\n"
                   "  * [DEFTER UYUMU] Y çıkarıldı\n"
                   "  -> AKSİYON: Resmi defterde olmayan faturalar iade listesinden çıkarıldı, "
                   "defterdeki tutar düşük olanlar defter tutarına eşitlendi.\n"
                   "\n"
                   "[2 NO'LU PDF] OKUMA HATALARI (1 adet)\n"
                   "  * [PDF HATASI] fis.pdf okunamadı\n"
                   "  -> AKSİYON: Tahakkuk fişi PDF'i okunamadı; fiş numarası ve ödenecek tutarı "
                   "kontrol edin.\n"
                   "\n"
                   "DİĞER UYARILAR (1 adet)\n"
                   "  * bir uyarı: tevkifat kodu yanlış\n"
                   "  -> AKSİYON: Kontrol ediniz.\n");
}

TEST(EylemPlani, HerGrubunAramaMetinleri) {
  // One warning per search text lands in its own group, in table order.
  const auto gruplar = eylem_gruplari();
  // An assertion rather than an expectation: the reads of indexes 9 and 10 below need a table this
  // long.
  ASSERT_EQ(gruplar.size(), 12u);
  for (const EylemGrubu& g : gruplar)
    for (const std::string& a : g.arama_metinleri) {
      // Words on both sides of the search text show that it is found inside a warning, not just at
      // its start.
      const std::string m = rapor({"önce " + a + " sonra"});
      EXPECT_NE(m.find(g.grup_basligi + " (1 adet)\n"), std::string::npos) << a;
      EXPECT_EQ(m.find("DİĞER UYARILAR"), std::string::npos) << a;
    }
  EXPECT_EQ(gruplar[9].grup_kodu, "KDV1");
  EXPECT_EQ(gruplar[10].grup_kodu, "TEV2");
}

TEST(EylemPlani, YalnizEslesmeyenler) {
  EXPECT_EQ(rapor({"a", "b"}), kBaslik +
                                   "DİĞER UYARILAR (2 adet)\n"
                                   "  * a\n"
                                   "  * b\n"
                                   "  -> AKSİYON: Kontrol ediniz.\n");
}

TEST(EylemPlani, DosyaCrLfBomsuzVeBosListe) {
  cikti::GeciciKlasor k;
  const fs::path bos = k.yol() / "yok" / "5_ZAZEVA_Cozum_Raporu.txt";
  // An empty list is a success that holds false: no report is written and the missing parent
  // folder is not created either.
  auto r0 = eylem_plani_raporu_yaz({}, bos);
  ASSERT_TRUE(r0.ok());
  EXPECT_FALSE(*r0);
  EXPECT_FALSE(fs::exists(bos.parent_path()));

  // The "run" folder does not exist yet, so writing the report has to create it.
  const fs::path yol = k.yol() / "run" / "5_ZAZEVA_Cozum_Raporu.txt";
  const std::vector<std::string> u{"[GEK08 - TARİH HATASI] x", "y"};
  auto r = eylem_plani_raporu_yaz(u, yol);
  ASSERT_TRUE(r.ok()) << r.hata();
  EXPECT_TRUE(*r);
  const std::string b = cikti::dosya_oku(yol);
  EXPECT_TRUE(b.starts_with("====")) << "BOM yok";
  EXPECT_FALSE(b.ends_with("\r\n\r\n"));
  EXPECT_TRUE(b.ends_with("  -> AKSİYON: Kontrol ediniz.\r\n"));
  // Each line feed must follow a carriage return; the `i > 0` test keeps `b[i - 1]` in range when
  // the file starts with one.
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i] == '\n') ASSERT_TRUE(i > 0 && b[i - 1] == '\r') << i;
  // The report must be alone in its folder, so a temporary file left by the writing would fail
  // here.
  EXPECT_EQ(cikti::klasor_icerigi(yol.parent_path()), std::vector<std::string>{yol.filename().string()});

  // A plain file stands where a folder is needed, so the path cannot be made and the call must
  // return the system's error text, not false.
  const fs::path engel = k.yol() / "dosya";
  cikti::dosya_yaz(engel, "x");
  auto h = eylem_plani_raporu_yaz(u, engel / "r.txt");
  ASSERT_FALSE(h.ok());
  EXPECT_NE(h.hata().find("os error"), std::string::npos) << h.hata();
}

}  // namespace
