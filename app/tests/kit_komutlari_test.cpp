// The counter-examination command through the real dispatcher, on the
// screen's test company (tests/e2e/veri/kit_firma) copied into a temporary
// data folder, with a temporary folder of the system's own for each test.
#include "kit_komutlari.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "guncelleme.hpp"
#include "komut_yardimci.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The test data is read from the source tree and stays unchanged; each environment writes its own
// copy of firma.json.
const fs::path kFirma = fs::path(ORVANTA_KOK) / "tests" / "e2e" / "veri" / "kit_firma";
const char* kId = "ornek-tekstil";
// The longest wait for an answer, not a pause: a run that finishes earlier goes on at once.
constexpr auto kSure = std::chrono::seconds(120);

// TMPDIR for the test's length, so that left-behind folders can be seen.
class GeciciOrtam {
 public:
  explicit GeciciOrtam(const fs::path& yol) {
    if (const char* e = std::getenv("TMPDIR")) eski_ = e;
    ::setenv("TMPDIR", yol.c_str(), 1);
  }
  // Puts back what was there before, so these objects can be nested as long as the inner one ends
  // first.
  ~GeciciOrtam() {
    if (eski_) ::setenv("TMPDIR", eski_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  // Empty when TMPDIR was not set, which is different from being set to an empty text. It is a
  // copy, since the pointer from getenv may not survive setenv.
  std::optional<std::string> eski_;
};

// One test company in a data folder of its own. The constructor lets the caller change the
// company's JSON before it is written, and hesapla then runs the command on it and waits for the
// answer.
struct KitOrtami {
  explicit KitOrtami(std::function<void(json&)> degistir = {}) : gecici_ortam(o.klasor.yol() / "tmp") {
    fs::create_directories(o.klasor.yol() / "tmp");
    // The same manager is registered with the application and kept here, so a test can read its
    // job counter or mark an install as running.
    o.u->durum_kaydet(yonetici);
    json f = json::parse(test::oku(kFirma / "firma.json"));
    // The purchases path in the test data is relative to its own folder and must be made absolute,
    // because firma.json is written elsewhere.
    f["alis_dir"] = (kFirma / f["alis_dir"].get<std::string>()).string();
    // Runs after the path is made absolute, so a test can replace that path too.
    if (degistir) degistir(f);
    fs::create_directories(firma_klasoru());
    test::yaz(firma_klasoru() / "firma.json", f.dump(2));
  }
  fs::path firma_klasoru() const { return o.veri() / "firmalar" / kId; }
  // Names in the temporary folder, to catch a working folder left behind.
  std::vector<std::string> gecicide() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(o.klasor.yol() / "tmp")) r.push_back(e.path().filename().string());
    return r;
  }
  test::Cevap hesapla(const std::string& ay, bool muaf_dahil = true) {
    return o.calistir("kit_hesapla_komutu", istek(ay, muaf_dahil), nullptr, kSure);
  }
  // Static, so tables of cases can be built before any environment exists. The exempt switch
  // stands beside 'istek', not inside it, and year and month are texts.
  static json istek(const std::string& ay, bool muaf_dahil = true) {
    return json{{"istek", {{"firma_id", kId}, {"yil", "2025"}, {"ay", ay}}}, {"muafYuzdeyeDahil", muaf_dahil}};
  }

  // Members are built in this order: gecici_ortam takes its path from o, so o must come first. On
  // the way out TMPDIR is restored before o is destroyed.
  test::Ortam o;
  GeciciOrtam gecici_ortam;
  std::shared_ptr<orvanta::Yonetici> yonetici = std::make_shared<orvanta::Yonetici>("0.1.7");
};

// Gives one "number class" text per supplier in answer order. A supplier without a tax number
// yields a text starting with a space, such as " ALTI".
std::vector<std::string> siniflar(const json& r) {
  std::vector<std::string> s;
  for (const json& f : r["firmalar"]) s.push_back(f["vkn"].get<std::string>() + " " + f["sinif"].get<std::string>());
  return s;
}

TEST(KitHesapla, OrnekFirmaninAyi) {
  KitOrtami k;
  auto c = k.hesapla("03");
  ASSERT_TRUE(c.basarili) << c.json;
  const json r = json::parse(c.json);
  EXPECT_EQ(r["belge_hadi"], "65000");
  EXPECT_EQ(r["aylik_hadi"], "195000");
  EXPECT_EQ(r["toplam_indirilen"], "83500.00");
  // The groups below add up to the total: 56000 + 8000 + 6000 + 13500 = 83500. Coverage counts all
  // but the last group, 70000 of 83500, or 83.83 %. The examination rate leaves out the exempt
  // 6000 as well: 64000 of 83500, or 76.65 %.
  EXPECT_EQ(r["kapsam_orani"], "83.83");
  EXPECT_EQ(r["inceleme_orani"], "76.65");
  EXPECT_EQ(r["ucte_bir_tutari"], "21500.00");
  EXPECT_EQ(r["ucte_bir_aktif"], false);
  EXPECT_EQ(r["notlar"], json::array());
  // Required and exempt suppliers alone reach 62000 of 83500, about 74.25 % and below 80, so one
  // further supplier of 8000 is proposed.
  EXPECT_EQ(r["ozet"], json::parse(R"({"zorunlu_adet": 2, "zorunlu_tutar": "56000.00", "onerilen_adet": 1,
    "onerilen_tutar": "8000.00", "muaf_adet": 1, "muaf_tutar": "6000.00", "alti_adet": 5, "alti_tutar": "13500.00"})"));
  // The order is part of the answer: required suppliers first, then the proposed one, the exempt
  // one and those below the limits. The indexes used further down rely on it.
  EXPECT_EQ(siniflar(r), (std::vector<std::string>{"5820147396 AYLIK", "6401928375 BELGE", "2947150368 YUZDE80",
                                                    "6048213597 MUAF", "7730461285 ALTI", "8093146572 ALTI",
                                                    "3650918274 ALTI", "1920384756 ALTI", " ALTI"}));
  const json& ormanli = r["firmalar"][0];
  // No single invoice passes the document limit, as the largest is 50000 against 65000. The four
  // together make 200000, above the monthly limit of 195000, hence the monthly class.
  EXPECT_EQ(ormanli["sinif_aciklama"], "ZORUNLU — aylık toplam hadi aşıldı");
  EXPECT_EQ(ormanli["yapilacak"], true);
  EXPECT_EQ(ormanli["matrah"], "200000.00");
  EXPECT_EQ(ormanli["en_buyuk"], "50000.00");
  ASSERT_EQ(ormanli["belgeler"].size(), 4u);
  EXPECT_EQ(ormanli["belgeler"][0], json::parse(R"({"fatura_no": "ORM2025000000011", "tarih": "05.03.2025",
    "matrah": "50000.00", "kdv": "10000.00", "indirilen": "10000.00"})"));
  EXPECT_EQ(r["firmalar"][3]["yapilacak"], false);
  // The name is answered as it stands in the invoice, markup characters included.
  EXPECT_EQ(r["firmalar"][8]["unvan"], "ESNAF LOKANTASI <b>HASAN USTA</b>");
  // Without a settings file no supplier carries a mark.
  for (const json& f : r["firmalar"]) EXPECT_EQ(f["elle"], "") << f["unvan"];

  {
    // The event list is read under the loop's lock, and the block releases it before the next
    // command is run.
    std::lock_guard l(k.o.ana.kilit());
    EXPECT_TRUE(k.o.olaylar.empty());  // no progress at all
  }
  // The job counter must be back at zero after every run; a count left behind would look like work
  // still going on.
  EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
  EXPECT_TRUE(k.gecicide().empty());
  // The company names only its purchases: the folders that change the list are said.
  EXPECT_EQ(r["eksik_klasorler"],
            json::array({"[KLASÖR SEÇİLMEMİŞ] e-Defter", "[KLASÖR SEÇİLMEMİŞ] KDV-2 beyanname ve tahakkuk"}));

  // Exempt purchases left out: the coverage drops, one more supplier is proposed, the note says so.
  const json haric = json::parse(k.hesapla("3", false).json);
  // Without the exempt 6000 the first proposal reaches only 64000 of 83500, 76.65 %, so a second
  // supplier is needed to pass 80. The month is given as "3" here and is accepted like "03".
  EXPECT_EQ(haric["ozet"]["onerilen_adet"], 2);
  EXPECT_EQ(haric["notlar"], json::array({"Muaf (kamu/kurum) alımlar %80 kapsama hesabına katılmadı."}));
}

TEST(KitHesapla, ElleZorunluBirSonrakiHesaptaSayilir) {
  KitOrtami k;
  // The mark is saved through the settings command and not passed to the calculation, so this also
  // shows that the next run reads what was saved.
  auto y = k.o.calistir("kit_ayar_yaz", json{{"istek",
                                              {{"firma_id", kId},
                                               {"muaf_vkn", json::array()},
                                               {"zorunlu_vkn", {"1920384756"}},
                                               {"ek_muaf_kelime", json::array()}}}});
  ASSERT_TRUE(y.basarili) << y.json;
  const json r = json::parse(k.hesapla("03").json);
  // Points into r, which therefore has to stay alive and unchanged while it is used.
  const json* akyaka = nullptr;
  for (const json& f : r["firmalar"])
    if (f["vkn"] == "1920384756") akyaka = &f;
  ASSERT_TRUE(akyaka);
  // Unmarked, this supplier is in class ALTI. The mark moves it to the document class with its own
  // reason, and the required count rises from 2 to 3.
  EXPECT_EQ((*akyaka)["sinif"], "BELGE");
  EXPECT_EQ((*akyaka)["neden"], "Elle zorunlu işaretlendi");
  EXPECT_EQ((*akyaka)["elle"], "ZORUNLU");
  EXPECT_EQ(r["ozet"]["zorunlu_adet"], 3);
}

TEST(KitHesapla, Hatalar) {
  // Every case starts from a valid request and spoils one part, so the message can have only one
  // cause.
  struct Durum {
    const char* ad;
    json arg;
    std::string mesaj;
  };
  json sayi_yil = KitOrtami::istek("03");
  sayi_yil["istek"]["yil"] = 2025;
  json eksik = KitOrtami::istek("03");
  eksik.erase("muafYuzdeyeDahil");
  json metin_bayrak = KitOrtami::istek("03");
  metin_bayrak["muafYuzdeyeDahil"] = "true";
  json yok_firma = KitOrtami::istek("03");
  yok_firma["istek"]["firma_id"] = "yok-firma";
  // Built by the dispatcher's own helper, so these cases check which argument is blamed and not
  // the wording.
  const std::string arguman = orvanta::komut::arguman_hatasi("kit_hesapla_komutu", "muafYuzdeyeDahil");
  // A month that reads as a number but is out of range and one that does not read at all have
  // different messages. A year sent as a number spoils the whole 'istek' argument.
  const Durum durumlar[] = {
      {"ay 13", KitOrtami::istek("13"), "Dönem geçersiz."},
      {"ay x", KitOrtami::istek("x"), "Geçersiz ay"},
      {"bayrak yok", eksik, arguman},
      {"bayrak metin", metin_bayrak, arguman},
      {"yıl sayı", sayi_yil, orvanta::komut::arguman_hatasi("kit_hesapla_komutu", "istek")},
      {"firma yok", yok_firma, "Firma bulunamadı"},
  };
  // The cases share one environment, so a counter or folder left behind by one failure would show
  // at once. The install flag is set last because it makes the following run refuse.
  KitOrtami k;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    auto c = k.o.calistir("kit_hesapla_komutu", d.arg, nullptr, kSure);
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), d.mesaj);
    EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
    EXPECT_TRUE(k.gecicide().empty());
  }
  // An install under way refuses the work before any folder is made.
  k.yonetici->kurulum_suruyor = true;
  EXPECT_EQ(k.hesapla("03").mesaj(), orvanta::kKurulumSuruyorMetni);
  EXPECT_TRUE(k.gecicide().empty());
}

// A month without purchases is a success with an empty list, not an error. Amounts keep their two
// decimals, and with a total of zero the coverage is answered as 0.00.
TEST(KitHesapla, BosAy) {
  KitOrtami k;
  auto c = k.hesapla("04");
  ASSERT_TRUE(c.basarili) << c.json;
  const json r = json::parse(c.json);
  EXPECT_EQ(r["firmalar"], json::array());
  EXPECT_EQ(r["ozet"], json::parse(R"({"zorunlu_adet": 0, "zorunlu_tutar": "0.00", "onerilen_adet": 0,
    "onerilen_tutar": "0.00", "muaf_adet": 0, "muaf_tutar": "0.00", "alti_adet": 0, "alti_tutar": "0.00"})"));
  EXPECT_EQ(r["toplam_indirilen"], "0.00");
  EXPECT_EQ(r["kapsam_orani"], "0.00");
  EXPECT_TRUE(k.gecicide().empty());
}

// A failed run answers the pipeline's message and leaves nothing behind; a
// temporary folder that cannot be made or does not exist does not matter,
// since only the figures are computed.
TEST(KitHesapla, GeciciKlasorGerekmez) {
  KitOrtami k;
  const fs::path bozuk = k.o.klasor.yol() / "bozuk_alis";
  fs::create_directories(bozuk);
  std::string xml = test::oku(kFirma / "1_Alis_Faturalari" / "DNZ2025000000021.xml");
  const std::string tutar = "<cbc:TaxExclusiveAmount currencyID=\"TRY\">";
  // Overwrites five characters right after the opening tag with text that is no number; the rest
  // of the invoice stays as it was. The tag has to be present, since the position found is used
  // unchecked.
  xml.replace(xml.find(tutar) + tutar.size(), 5, "12a.5");
  test::yaz(bozuk / "DNZ2025000000021.xml", xml);
  {
    // A second environment inside the first: at the end of the block it puts TMPDIR back to the
    // folder of k.
    KitOrtami b([&](json& f) { f["alis_dir"] = bozuk.string(); });
    auto c = b.hesapla("03");
    ASSERT_FALSE(c.basarili) << c.json;
    // The message has to name the invoice that could not be read, so the user can find it among
    // many.
    EXPECT_NE(c.mesaj().find("DNZ2025000000021.xml"), std::string::npos) << c.mesaj();
    EXPECT_TRUE(b.gecicide().empty());
    EXPECT_EQ(b.yonetici->is_sayaci.load(), 0u);
  }
  const fs::path dosya = k.o.klasor.yol() / "tmp_dosya";
  test::yaz(dosya, "x");
  // First a regular file where a folder is expected, then a path whose parent is missing as well.
  for (const fs::path& tmp : {dosya, k.o.klasor.yol() / "yok" / "tmp"}) {
    SCOPED_TRACE(tmp.string());
    GeciciOrtam ortam(tmp);
    auto c = k.hesapla("03");
    ASSERT_TRUE(c.basarili) << c.json;
    EXPECT_EQ(json::parse(c.json)["kapsam_orani"], "83.83");
    EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
  }
  // The run did not create the missing path on its own either.
  EXPECT_FALSE(fs::exists(k.o.klasor.yol() / "yok"));
}

// Without its purchases folder the month is not planned: no 0 % coverage as
// if checked, but which folder is missing. An offset amount that does not
// read is refused with the refund run's message. Neither takes the guard.
TEST(KitHesapla, KlasorVeMahsupRetleri) {
  const std::string yok = (fs::path(ORVANTA_KOK) / "yok_klasor").string();
  // The change is applied while the environment is built, so each row needs a fresh one.
  struct Durum {
    const char* ad;
    std::function<void(json&)> degistir;
    std::string mesaj;
  };
  // A path of blanks counts as not chosen, while a path that leads nowhere is named in the
  // message. For the offset case the refund type is set together with the unreadable amount.
  const Durum durumlar[] = {
      {"seçilmemiş", [](json& f) { f["alis_dir"] = "  "; },
       "[KLASÖR SEÇİLMEMİŞ] Alış faturaları. Firma ayarlarından klasörü seçin ya da oluşturun."},
      {"bulunamadı", [&](json& f) { f["alis_dir"] = yok; },
       "[KLASÖR BULUNAMADI] Alış faturaları: " + yok + ". Firma ayarlarından klasörü seçin ya da oluşturun."},
      {"mahsup", [](json& f) {
         f["iade_turu"] = "MAHSUBEN VE NAKDEN";
         f["mahsup_tutari"] = "abc";
       },
       "Mahsup tutarı geçersiz: 'abc'. Tutarı 2.500,00 biçiminde yazın."},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    KitOrtami k(d.degistir);
    auto c = k.hesapla("03");
    ASSERT_FALSE(c.basarili) << c.json;
    EXPECT_EQ(c.mesaj(), d.mesaj);
    EXPECT_EQ(k.yonetici->is_sayaci.load(), 0u);
  }
}

// Two runs at once each write below a folder of their own and both finish.
TEST(KitHesapla, IkiCalismaAyniAnda) {
  KitOrtami k;
  // Both calls are sent before the loop is pumped, and only then does the test wait until two
  // answers are there. Which run finishes first is not assumed.
  k.o.cagir("kit_hesapla_komutu", KitOrtami::istek("03"));
  k.o.cagir("kit_hesapla_komutu", KitOrtami::istek("03", false));
  ASSERT_TRUE(k.o.ana.pompala([&] { return k.o.cevaplar.size() == 2; }, kSure));
  std::lock_guard l(k.o.ana.kilit());
  for (const auto& c : k.o.cevaplar) {
    EXPECT_TRUE(c.basarili) << c.json;
    // The exempt switch changes the proposals, not the list, so both answers hold all nine
    // suppliers.
    EXPECT_EQ(json::parse(c.json)["firmalar"].size(), 9u);
  }
  EXPECT_TRUE(k.gecicide().empty());
}

TEST(KitSonucuJson, KendiSinifiHicbirGrubaGirmez) {
  motor::KarsitIncelemeSonucu r;
  r.belge_hadi = motor::Ondalik::tam(65000);
  r.aylik_hadi = motor::Ondalik::tam(195000);
  motor::KarsitSatici kendi;
  kendi.vkn = "1111111111";
  kendi.unvan = "KDV-2";
  kendi.sinif = "KENDI";
  kendi.indirilen = *motor::Ondalik::oku("12.50");
  // Both suppliers carry the same 12.50, so counting KENDI with this group would show as 25.00 in
  // the summary.
  motor::KarsitSatici alti = kendi;
  alti.vkn = "2";
  alti.sinif = "ALTI";
  r.firmalar = {kendi, alti};
  const json j = orvanta::kit_sonucu_json(r);
  EXPECT_EQ(j["firmalar"][0]["sinif_aciklama"], "2 No'lu KDV (kendi beyanımız)");
  EXPECT_EQ(j["firmalar"][0]["yapilacak"], false);
  EXPECT_EQ(j["ozet"]["alti_adet"], 1);
  EXPECT_EQ(j["ozet"]["alti_tutar"], "12.50");
  // The three other counts are summed because none can be negative: a sum of zero means each is
  // zero.
  EXPECT_EQ(j["ozet"]["zorunlu_adet"].get<int>() + j["ozet"]["onerilen_adet"].get<int>() +
                j["ozet"]["muaf_adet"].get<int>(),
            0);
  // The limits are written without decimals, unlike the amounts.
  EXPECT_EQ(j["belge_hadi"], "65000");
  // Keys in byte order, as every object of the answers.
  std::vector<std::string> anahtarlar;
  for (const auto& [a, _] : j["firmalar"][0].items()) anahtarlar.push_back(a);
  EXPECT_TRUE(std::is_sorted(anahtarlar.begin(), anahtarlar.end()));
  // Each class a supplier can be grouped under needs its own explanation; KENDI was checked above.
  for (const char* s : {"BELGE", "AYLIK", "UCTE_BIR", "YUZDE80", "MUAF", "ALTI"})
    EXPECT_NE(std::string(orvanta::sinif_aciklamasi(s)), "") << s;
  // Class names are case-sensitive, and an unknown one gives an empty text instead of an error.
  EXPECT_EQ(std::string(orvanta::sinif_aciklamasi("belge")), "");
}

}  // namespace
