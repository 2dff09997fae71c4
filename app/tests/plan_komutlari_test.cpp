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
  PlanOrtami() : gecici_ortam(o.klasor.yol() / "tmp") {
    fs::create_directories(o.klasor.yol() / "tmp");
    o.u->durum_kaydet(yonetici);
    json f = json::parse(test::oku(kFirma / "firma.json"));
    for (const char* k : {"alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"})
      f[k] = (kFirma / f[k].get<std::string>()).string();
    f["id"] = kId;
    f["cikti_dir"] = cikti().string();
    const fs::path k = o.veri() / "firmalar" / kId;
    fs::create_directories(k);
    test::yaz(k / "firma.json", f.dump(2));
    fs::copy_file(kFirma / "fatura_durumlari.json", k / "fatura_durumlari.json");
  }
  fs::path cikti() const { return o.klasor.yol() / "Ciktilar"; }
  std::vector<std::string> gecicide() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(o.klasor.yol() / "tmp")) r.push_back(e.path().filename().string());
    return r;
  }
  static json istek(const std::string& yil) { return json{{"istek", {{"firma_id", kId}, {"yil", yil}}}}; }
  std::vector<std::string> olaylar() {
    std::lock_guard l(o.ana.kilit());
    return o.olaylar;
  }

  test::Ortam o;
  GeciciOrtam gecici_ortam;
  std::shared_ptr<orvanta::Yonetici> yonetici = std::make_shared<orvanta::Yonetici>("0.1.7");
};

// Twelve months, the groups, no progress for a year whose runs all succeed,
// the guard released and no working folder left.
TEST(IadePlani, OrnekFirmaninYili) {
  PlanOrtami k;
  auto c = k.o.calistir("iade_plani", PlanOrtami::istek("2025"), nullptr, kSure);
  ASSERT_TRUE(c.basarili) << c.json;
  const json r = json::parse(c.json);
  ASSERT_EQ(r["iadeler"].size(), 12u);
  EXPECT_EQ(r["iadeler"][0], json({{"ay", "01"}, {"tutar", "700.00"}}));
  EXPECT_EQ(r["iadeler"][2], json({{"ay", "03"}, {"tutar", "9750.00"}}));
  EXPECT_EQ(r["iadeler"][11]["ay"], "12");
  ASSERT_EQ(r["gruplar"].size(), 1u);
  EXPECT_EQ(r["gruplar"][0]["aylar"], json({"01", "03"}));
  EXPECT_EQ(r["gruplar"][0]["toplam"], "10450.00");
  EXPECT_EQ(r["yil"], 2025);
  EXPECT_FALSE(r["metin"].empty());
  EXPECT_TRUE(k.olaylar().empty());
  EXPECT_TRUE(k.gecicide().empty());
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
  EXPECT_EQ(r["satirlar"][0]["grup"]["aylar"], json({"01", "03"}));
  EXPECT_TRUE(r["satirlar"][1]["grup"].is_null());
  EXPECT_EQ(r["satirlar"][2]["aciklama"][0], "KDV-1 bulunamadı/okunamadı; zincir bu dönemden sonra hesaplanamadı.");
  ASSERT_EQ(r["talepler"].size(), 2u);
  EXPECT_TRUE(r["talepler"][1]["ind_adet"].is_number_unsigned());
  ASSERT_EQ(r["dosyalar"].size(), 5u);
  EXPECT_EQ(r["dosyalar"][0]["uzanti"], "xlsx");
  EXPECT_GT(r["dosyalar"][0]["boyut"].get<uint64_t>(), 0u);
  EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
  EXPECT_TRUE(k.gecicide().empty());
  const auto olaylar = k.olaylar();
  ASSERT_FALSE(olaylar.empty());
  EXPECT_EQ(olaylar.front(), "ilerleme \"[İADE TABLOSU] 2024/01 hesaplanıyor...\"");
}

}  // namespace
