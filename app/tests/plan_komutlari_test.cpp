// The yearly plan and the refund request table through the real dispatcher,
// on the declaration check's test company copied into a temporary data
// folder, with a temporary folder of the system's own for each test.
#include "plan_komutlari.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "guncelleme.hpp"
#include "komut_yardimci.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFirma = fs::path(ORVANTA_KOK) / "motor" / "tests" / "veri" / "kontrol_firma";
const char* kId = "karacam";
constexpr auto kSure = std::chrono::seconds(300);

class GeciciOrtam {
 public:
  explicit GeciciOrtam(const fs::path& yol) {
    if (const char* e = std::getenv("TMPDIR")) eski_ = e;
    ::setenv("TMPDIR", yol.c_str(), 1);
  }
  ~GeciciOrtam() {
    if (eski_) ::setenv("TMPDIR", eski_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> eski_;
};

struct PlanOrtami {
  // The temporary folder does not exist: neither command needs one.
  explicit PlanOrtami(std::function<void(json&)> degistir = {}) : gecici_ortam(o.klasor.yol() / "yok" / "tmp") {
    o.u->durum_kaydet(yonetici);
    json f = json::parse(test::oku(kFirma / "firma.json"));
    for (const char* k : {"alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"})
      f[k] = (kFirma / f[k].get<std::string>()).string();
    if (degistir) degistir(f);
    f["id"] = kId;
    f["cikti_dir"] = cikti().string();
    const fs::path k = o.veri() / "firmalar" / kId;
    fs::create_directories(k);
    test::yaz(k / "firma.json", f.dump(2));
    fs::copy_file(kFirma / "fatura_durumlari.json", k / "fatura_durumlari.json");
  }
  fs::path cikti() const { return o.klasor.yol() / "Ciktilar"; }
  bool gecici_yapildi() const { return fs::exists(o.klasor.yol() / "yok"); }
  static json istek(const std::string& yil) { return json{{"istek", {{"firma_id", kId}, {"yil", yil}}}}; }
  std::vector<std::string> olaylar() {
    std::lock_guard l(o.ana.kilit());
    return o.olaylar;
  }

  test::Ortam o;
  GeciciOrtam gecici_ortam;
  std::shared_ptr<orvanta::Yonetici> yonetici = std::make_shared<orvanta::Yonetici>("0.1.7");
};

// Twelve months with their minimum claims, the groups, one progress line a
// month, the guard released and nothing made in the temporary folder.
TEST(IadePlani, OrnekFirmaninYili) {
  PlanOrtami k;
  auto c = k.o.calistir("iade_plani", PlanOrtami::istek("2025"), nullptr, kSure);
  ASSERT_TRUE(c.basarili) << c.json;
  const json r = json::parse(c.json);
  ASSERT_EQ(r["iadeler"].size(), 12u);
  // January's KDV-1 leaves VAT to pay: its 700.00 withheld can be claimed for nothing.
  EXPECT_EQ(r["iadeler"][0],
            json({{"ay", "01"}, {"tutar", "0.00"}, {"tevkifat", "700.00"}, {"kdv1", true}, {"asgari", "2000"}}));
  // March has no KDV-1: its run claims the withheld VAT uncapped, and the
  // plan says so instead of grouping a claim nobody can confirm.
  EXPECT_EQ(r["iadeler"][2],
            json({{"ay", "03"}, {"tutar", "9750.00"}, {"tevkifat", "9750.00"}, {"kdv1", false}, {"asgari", "2000"}}));
  EXPECT_EQ(r["iadeler"][3]["asgari"], "10000");  // from April 2025
  EXPECT_EQ(r["iadeler"][11]["ay"], "12");
  EXPECT_EQ(r["gruplar"], json::array());
  EXPECT_EQ(r["yil"], 2025);
  ASSERT_GT(r["metin"].size(), 4u);
  EXPECT_EQ(r["metin"][4], "  2025/03:         9.750,00 TL   KDV-1 yok: talep beyannameyle sınırlanamadı");
  const auto olaylar = k.olaylar();
  ASSERT_EQ(olaylar.size(), 12u);
  EXPECT_EQ(olaylar[0], "ilerleme \"Ocak 2025 hesaplandı (1/12)\"");
  EXPECT_EQ(olaylar[11], "ilerleme \"Aralık 2025 hesaplandı (12/12)\"");
  EXPECT_FALSE(k.gecici_yapildi());
  EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
  EXPECT_FALSE(fs::exists(k.cikti()));

  auto sayi = k.o.calistir("iade_plani", json{{"istek", {{"firma_id", kId}, {"yil", 2025}}}}, nullptr, kSure);
  EXPECT_FALSE(sayi.basarili);
  EXPECT_EQ(sayi.mesaj(), orvanta::komut::arguman_hatasi("iade_plani", "istek"));
}

// The table: rows, claims and files; a second table of the same company and
// year is refused while one runs (the lock held here stands for it), and one
// of another year is not.
TEST(IadeTalepTablosuKomutu, TabloVeKilit) {
  PlanOrtami k;
  {
    auto kilit = orvanta::DonemKilidi::al(std::string(kId) + "|2025 tablo");
    ASSERT_TRUE(kilit);
    auto c = k.o.calistir("iade_talep_tablosu_komutu", PlanOrtami::istek("2025"), nullptr, kSure);
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), orvanta::kDonemSuruyor);
    EXPECT_FALSE(fs::exists(k.cikti()));
    EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
    auto baska = k.o.calistir("iade_talep_tablosu_komutu", PlanOrtami::istek("2024"), nullptr, kSure);
    EXPECT_TRUE(baska.basarili) << baska.json;
  }
  auto c = k.o.calistir("iade_talep_tablosu_komutu", PlanOrtami::istek("2025"), nullptr, kSure);
  ASSERT_TRUE(c.basarili) << c.json;
  const json r = json::parse(c.json);
  EXPECT_EQ(r["klasor"], (k.cikti() / "iade_talepleri_2025").string());
  ASSERT_EQ(r["satirlar"].size(), 12u);
  // January pays VAT and March has no KDV-1: neither has a claim to group or list.
  EXPECT_TRUE(r["satirlar"][0]["grup"].is_null());
  EXPECT_EQ(r["satirlar"][0]["talep"], "0.00");
  EXPECT_TRUE(r["satirlar"][1]["grup"].is_null());
  EXPECT_EQ(r["satirlar"][2]["aciklama"][0], "KDV-1 bulunamadı/okunamadı; zincir bu dönemde kesildi.");
  EXPECT_EQ(r["satirlar"][4]["aciklama"].back(), "Zincir Mayıs ayından yeniden başlar; Nisan ayı için KDV-1 yok.");
  EXPECT_EQ(r["talepler"], json::array());
  ASSERT_EQ(r["dosyalar"].size(), 1u);
  EXPECT_EQ(r["dosyalar"][0]["uzanti"], "xlsx");
  EXPECT_GT(r["dosyalar"][0]["boyut"].get<uint64_t>(), 0u);
  EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
  EXPECT_FALSE(k.gecici_yapildi());
  EXPECT_EQ(r["eksik_klasorler"], json::array());
  EXPECT_EQ(r["satirlar"][0]["asgari"], "2000");
  EXPECT_EQ(r["satirlar"][3]["asgari"], "10000");
  const auto olaylar = k.olaylar();
  ASSERT_FALSE(olaylar.empty());
  EXPECT_EQ(olaylar.front(), "ilerleme \"[İADE TABLOSU] 2024/01 hesaplanıyor...\"");
}

// The plan without the sales folder gives no twelve "İade yok" but the
// folder; an offset amount that does not read is refused once, before any
// month, by the plan and by the table.
TEST(IadePlani, KlasorVeMahsupRetleri) {
  const std::string yok = (fs::path(ORVANTA_KOK) / "yok_klasor").string();
  struct Durum {
    const char* ad;
    const char* komut;
    std::function<void(json&)> degistir;
    std::string mesaj;
  };
  auto abc = [](json& f) {
    f["iade_turu"] = "MAHSUBEN VE NAKDEN";
    f["mahsup_tutari"] = "abc";
  };
  const std::string mahsup = "Mahsup tutarı geçersiz: 'abc'. Tutarı 2.500,00 biçiminde yazın.";
  const Durum durumlar[] = {
      {"seçilmemiş", "iade_plani", [](json& f) { f["satis_dir"] = ""; },
       "[KLASÖR SEÇİLMEMİŞ] Satış faturaları. Firma ayarlarından klasörü seçin ya da oluşturun."},
      {"bulunamadı", "iade_plani", [&](json& f) { f["satis_dir"] = yok; },
       "[KLASÖR BULUNAMADI] Satış faturaları: " + yok + ". Firma ayarlarından klasörü seçin ya da oluşturun."},
      {"plan mahsup", "iade_plani", abc, mahsup},
      {"tablo mahsup", "iade_talep_tablosu_komutu", abc, mahsup},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    PlanOrtami k(d.degistir);
    auto c = k.o.calistir(d.komut, PlanOrtami::istek("2025"), nullptr, kSure);
    ASSERT_FALSE(c.basarili) << c.json;
    EXPECT_EQ(c.mesaj(), d.mesaj);
    EXPECT_TRUE(k.olaylar().empty());
    EXPECT_FALSE(fs::exists(k.cikti()));
    EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
  }
}

}  // namespace
