// The refund run and the reconciliation view through the real dispatcher, on
// the engine's test company copied into a temporary data folder.
#include "iade_komutlari.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "cevap_onbellegi.hpp"
#include "guncelleme.hpp"
#include "komut_yardimci.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFirma = fs::path(ORVANTA_KOK) / "motor" / "tests" / "veri" / "iade_firma";
const char* kId = "karacam-makine";

// The test company registered in the data folder with absolute folders.
struct FirmaOrtami {
  // The lambda runs while the environment is being built and puts its own event function in front
  // of the recording one. The body then writes the company into the data folder. A test's changes
  // go in last, just before the file is written, so they can override the folders set here.
  explicit FirmaOrtami(std::function<void(json&)> degistir = {}) : o([this](orvanta::Hizmetler& h) {
    auto kaydet = h.olay;
    h.olay = [this, kaydet](const std::string& ad, const nlohmann::json& yuk) {
      // The guard must be held while the pipeline reports.
      if (ad == "ilerleme" && yonetici->is_sayaci.load() != 1) koruma_disinda = true;
      kaydet(ad, yuk);
    };
  }) {
    // Registers the same object the tests hold, so that the counter and the setup flag they read
    // or set are the ones the commands use.
    o.u->durum_kaydet(yonetici);
    cikti = o.klasor.yol() / "Ciktilar";
    json f = json::parse(test::oku(kFirma / "firma.json"));
    // The company file is moved away from its folders, so its relative paths have to be made
    // absolute first.
    for (const char* k : {"alis_dir", "satis_dir", "edefter_dir", "pdf_dir", "kdv1_dir"})
      f[k] = (kFirma / f[k].get<std::string>()).string();
    f["cikti_dir"] = cikti.string();
    f["vkn"] = "4810273659";
    if (degistir) degistir(f);
    const fs::path k = o.veri() / "firmalar" / kId;
    fs::create_directories(k);
    test::yaz(k / "firma.json", f.dump(2));
    // The two stores are copied, so commands that change them leave the test data as it was.
    fs::copy_file(kFirma / "fatura_durumlari.json", k / "fatura_durumlari.json");
    fs::copy_file(kFirma / "yok_sayilanlar.json", k / "yok_sayilanlar.json");
  }
  std::vector<std::string> olaylar() {
    // The list is copied out under the lock, so the caller can compare it without holding
    // anything.
    std::lock_guard l(o.ana.kilit());
    return o.olaylar;
  }
  // This member and the flag below stand before the environment on purpose: members are built in
  // order and destroyed in reverse, so the event function set up in the environment can use both
  // for as long as it lives.
  std::shared_ptr<orvanta::Yonetici> yonetici = std::make_shared<orvanta::Yonetici>("0.1.7");
  std::atomic<bool> koruma_disinda{false};
  test::Ortam o;
  fs::path cikti;
};

json istek(const std::string& yil, const std::string& ay, const std::string& id = kId) {
  return json{{"istek", {{"firma_id", id}, {"yil", yil}, {"ay", ay}}}};
}

TEST(IadeCercevesi, DonemDenetimi) {
  // Two kinds of refusal are kept apart: text that is not a number in range for its type names the
  // year or the month, and a number outside the calendar gives the period message. The year is
  // read as signed 32 bits, so "-2147483648" is read and then refused as a period, while
  // "2147483648" is not read at all. The month is unsigned, so "-3" is not read, and "4294967295"
  // is the last value that is. The year is judged first: "abc" with month "13" complains of the
  // year.
  struct Durum {
    const char* yil;
    const char* ay;
    const char* sonuc;  // normal form "2025-03" or the message
  } const durumlar[] = {
      {"2025", "3", "2025-03"},      {"2025", "03", "2025-03"},  {"2025", "+3", "2025-03"},
      {"+2025", "0003", "2025-03"},  {"2000", "1", "2000-01"},   {"2100", "12", "2100-12"},
      {"2025", "-3", "Geçersiz ay"}, {"2025", "0", "Dönem geçersiz."}, {"2025", "13", "Dönem geçersiz."},
      {"-2025", "3", "Dönem geçersiz."}, {" 2025", "3", "Geçersiz yıl"}, {"2101", "1", "Dönem geçersiz."},
      {"abc", "13", "Geçersiz yıl"}, {"", "3", "Geçersiz yıl"},   {"+", "3", "Geçersiz yıl"},
      {"2025", "", "Geçersiz ay"},   {"2025", "3 ", "Geçersiz ay"}, {"2147483648", "1", "Geçersiz yıl"},
      {"-2147483648", "1", "Dönem geçersiz."}, {"2025", "4294967296", "Geçersiz ay"},
      {"2025", "4294967295", "Dönem geçersiz."}, {"2025", "++3", "Geçersiz ay"},
  };
  for (const auto& d : durumlar) {
    auto r = orvanta::donem_dogrula(d.yil, d.ay);
    // A good period is joined back into one text, so a single column can hold either the normal
    // form or the message.
    EXPECT_EQ(r ? r->yil + "-" + r->ay : r.hata(), d.sonuc) << "[" << d.yil << "] [" << d.ay << "]";
  }
}

TEST(IadeCercevesi, IstekKayitlari) {
  using orvanta::donem_istegi_oku;
  // A request may be an object, where unknown keys are ignored, or a list with the values in field
  // order.
  EXPECT_TRUE(donem_istegi_oku(json{{"firma_id", "a"}, {"yil", "2025"}, {"ay", "03"}, {"fazla", 1}}));
  EXPECT_TRUE(donem_istegi_oku(json::array({"a", "2025", "03"})));
  // A number is not turned into text, and neither a missing nor a null field passes for an empty
  // one.
  EXPECT_FALSE(donem_istegi_oku(json{{"firma_id", "a"}, {"yil", 2025}, {"ay", "03"}}));
  EXPECT_FALSE(donem_istegi_oku(json{{"firma_id", "a"}, {"yil", "2025"}}));
  EXPECT_FALSE(donem_istegi_oku(json{{"firma_id", "a"}, {"yil", "2025"}, {"ay", nullptr}}));
  EXPECT_FALSE(donem_istegi_oku(json::array({"a", "2025"})));
  EXPECT_FALSE(donem_istegi_oku(json("a")));
  EXPECT_TRUE(orvanta::yil_istegi_oku(json::array({"a", "2025"})));
  auto k = orvanta::kontrol_istegi_oku(json{{"firma_id", "a"}, {"yil", "2025"}});
  ASSERT_TRUE(k);
  // The date may be left out of an object, but a list must still hold its third place, if only
  // with null. A date that is there has to be text.
  EXPECT_FALSE(k->hesap_tarihi);
  EXPECT_FALSE(orvanta::kontrol_istegi_oku(json::array({"a", "2025"})));
  EXPECT_TRUE(orvanta::kontrol_istegi_oku(json::array({"a", "2025", nullptr})));
  EXPECT_FALSE(orvanta::kontrol_istegi_oku(json{{"firma_id", "a"}, {"yil", "2025"}, {"hesap_tarihi", 5}}));

  // Through the dispatcher: a number where a text belongs never reaches the body.
  test::Ortam o;
  auto c = o.calistir("iade_calistir", json{{"istek", {{"firma_id", "a"}, {"yil", 2025}, {"ay", "03"}}}});
  EXPECT_FALSE(c.basarili);
  EXPECT_NE(c.mesaj().find("istek"), std::string::npos) << c.mesaj();
}

TEST(IadeCercevesi, GirdiVeMahsup) {
  orvanta::Firma f;
  f.vkn = " 1 ";
  f.mahsup_tutari = "5000";
  f.cikti_dir = "/x";
  f.iade_turu = "MAHSUBEN VE NAKDEN";
  auto g = orvanta::iade_girdisi_kur("2025", "3", f, "/c");
  // The offset is passed on only for this exact spelling of the refund kind. The lower-case form
  // and the two single kinds in the loop below leave it empty, although the company still has
  // "5000".
  EXPECT_EQ(g.mahsup_tutari, "5000");
  // The month goes through as given; bringing "3" to "03" is the work of donem_dogrula and is not
  // repeated here.
  EXPECT_EQ(g.ay, "3");
  // The output folder comes from the last argument and not from the company's own cikti_dir, which
  // is "/x" here.
  EXPECT_EQ(g.cikti_klasoru, fs::path("/c"));
  EXPECT_TRUE(g.sadece_secilen_donem);
  for (const char* tur : {"MAHSUBEN", "mahsuben ve nakden", "NAKDEN"}) {
    f.iade_turu = tur;
    EXPECT_EQ(orvanta::iade_girdisi_kur("2025", "3", f, "/c").mahsup_tutari, "") << tur;
  }
  EXPECT_FALSE(orvanta::klasor_secili("   "));
  EXPECT_FALSE(orvanta::klasor_secili("\xC2\xA0\t"));  // no-break space counts as blank
  EXPECT_TRUE(orvanta::klasor_secili(" /x "));
}

TEST(IadeCercevesi, DosyaListesi) {
  test::GeciciKlasor k;
  test::yaz(k.yol() / "1_LISTE.XLS", "12345");
  // The edge cases of a name: a leading dot is not an extension, a trailing dot gives an empty
  // one, and ".." has no file name at all. A file that does not exist stays in the list with size
  // 0, so the result has as many entries as the input.
  auto j = orvanta::dosya_listesi_json({k.yol() / "1_LISTE.XLS", k.yol() / ".gizli", k.yol() / "son.",
                                        k.yol() / "..", k.yol() / "yok.txt"});
  ASSERT_EQ(j.size(), 5u);
  EXPECT_EQ(j[0], (json{{"ad", "1_LISTE.XLS"},
                        {"yol", (k.yol() / "1_LISTE.XLS").string()},
                        {"uzanti", "xls"},
                        {"boyut", 5}}));
  EXPECT_EQ(j[1]["uzanti"], "");
  EXPECT_EQ(j[2]["uzanti"], "");
  EXPECT_EQ(j[3]["ad"], "");
  EXPECT_EQ(j[4]["boyut"], 0);
  EXPECT_EQ(j[4]["uzanti"], "txt");
  EXPECT_EQ(orvanta::dosya_listesi_json({}), json::array());
}

TEST(IadeCalistir, OrnekFirmaninAyi) {
  FirmaOrtami f;
  auto c = f.o.calistir("iade_calistir", istek("2025", "3"));
  ASSERT_TRUE(c.basarili) << c.json;
  json r = json::parse(c.json);

  // "3" names the same run folder as "03".
  EXPECT_EQ(r["klasor"], (f.cikti / "2025_03").string());
  ASSERT_EQ(r["dosyalar"].size(), 6u);
  // The extensions by position: the files are expected in the order of their number prefix, "1_"
  // to "6_".
  const char* uzantilar[] = {"xls", "xlsx", "xls", "rtf", "txt", "xlsx"};
  for (size_t i = 0; i < 6; ++i) {
    const json& d = r["dosyalar"][i];
    EXPECT_EQ(d["ad"].get<std::string>().substr(0, 2), std::to_string(i + 1) + "_");
    EXPECT_EQ(d["uzanti"], uzantilar[i]);
    EXPECT_GT(d["boyut"].get<uint64_t>(), 0u);
    EXPECT_TRUE(fs::exists(d["yol"].get<std::string>()));
  }

  // Every progress line went out as an event, in order, before the answer.
  std::vector<std::string> beklenen;
  // An event is recorded as its name, a space and its payload as JSON, so each log line is dumped
  // with its quotes to match.
  for (const auto& s : r["gunluk"]) beklenen.push_back("ilerleme " + s.dump());
  ASSERT_FALSE(beklenen.empty());
  EXPECT_EQ(f.olaylar(), beklenen);
  // Set by the event function in FirmaOrtami if a progress event arrives while the counter is not
  // exactly 1.
  EXPECT_FALSE(f.koruma_disinda);
  EXPECT_EQ(f.yonetici->is_sayaci.load(), 0);

  // The ignore list's one entry (a purchase not in the ledger) is counted.
  EXPECT_EQ(r["mutabakat"]["yok_sayilan"], 1);
  EXPECT_TRUE(r["ozet"]["iade"].is_string());
  EXPECT_TRUE(r["ozet"].contains("kdv2_toplam"));
  EXPECT_FALSE(r["ind_satirlar"].empty());
  EXPECT_FALSE(r["tevkifatli_satislar"].empty());
}

// Asked for, the deductible list comes as rows of the named keys' values;
// the rest of the answer is the one without it, and a malformed key list is
// refused before anything runs.
TEST(IadeCalistir, SikistirilmisIndirilecekListesi) {
  FirmaOrtami f;
  auto t = f.o.calistir("iade_calistir", istek("2025", "03"));
  ASSERT_TRUE(t.basarili) << t.json;
  json tam = json::parse(t.json);
  ASSERT_FALSE(tam["ind_satirlar"].empty());
  EXPECT_FALSE(tam.contains("alanlar"));
  // The last key exists in no row. It keeps its place with a null, so the columns still line up
  // with the key list: fatura_no, m, k, null.
  const json alanlar = json::array({"fatura_no", "m", "k", "yok"});
  json arg = istek("2025", "03");
  // The key list stands beside "istek" among the command's arguments, not inside it.
  arg["alanlar"] = alanlar;
  auto c = f.o.calistir("iade_calistir", arg);
  ASSERT_TRUE(c.basarili) << c.json;
  json k = json::parse(c.json);
  EXPECT_EQ(k["alanlar"], alanlar);
  ASSERT_EQ(k["ind_satirlar"].size(), tam["ind_satirlar"].size());
  for (std::size_t i = 0; i < tam["ind_satirlar"].size(); ++i) {
    const json& r = tam["ind_satirlar"][i];
    EXPECT_EQ(k["ind_satirlar"][i], json::array({r["fatura_no"], r["m"], r["k"], nullptr}));
  }
  // The files of the second run, and the lines naming them, carry its own time.
  EXPECT_EQ(k["dosyalar"].size(), tam["dosyalar"].size());
  EXPECT_EQ(k["gunluk"].size(), tam["gunluk"].size());
  for (const char* uye : {"ind_satirlar", "alanlar", "dosyalar", "gunluk"}) k.erase(uye);
  for (const char* uye : {"ind_satirlar", "dosyalar", "gunluk"}) tam.erase(uye);
  EXPECT_EQ(k, tam);

  // A bare text, a list holding a number, and a list holding an object whose value is not a list
  // of keys.
  for (const json& bozuk : {json("fatura_no"), json::array({1}), json::array({json::object({{"a", 1}})})}) {
    json a = istek("2025", "03");
    a["alanlar"] = bozuk;
    // Counted before the call, since the two good runs above have already left their events. An
    // unchanged count shows that the pipeline reported nothing.
    const std::size_t olay = f.olaylar().size();
    auto h = f.o.calistir("iade_calistir", a);
    EXPECT_FALSE(h.basarili);
    EXPECT_EQ(h.mesaj(), "iade_calistir: 'alanlar' argümanı eksik veya geçersiz.");
    EXPECT_EQ(f.olaylar().size(), olay);
  }
}

// Each refusal must come before the run leaves a trace: the counter is back at zero, no progress
// was sent and the output folder was not created.
TEST(IadeCalistir, HatalarKorumaAlmaz) {
  struct Durum {
    std::function<void(json&)> degistir;
    json istek;
    const char* mesaj;
  };
  const Durum durumlar[] = {
      {[](json& f) { f["cikti_dir"] = "   "; }, istek("2025", "03"), orvanta::kCiktiKlasoruYok},
      {{}, istek("2025", "13"), "Dönem geçersiz."},
      {{}, istek("2025", "03", "yok-firma"), "Firma bulunamadı"},
      {{}, istek("2025", "03", "../x"), "Geçersiz firma kimliği"},
      // The offset is named with the text as written, spaces and all.
      {[](json& f) {
         f["iade_turu"] = "MAHSUBEN VE NAKDEN";
         f["mahsup_tutari"] = "iki bin";
       },
       istek("2025", "03"), "Mahsup tutarı geçersiz: 'iki bin'. Tutarı 2.500,00 biçiminde yazın."},
  };
  for (const auto& d : durumlar) {
    // A new company for each case, because the change has to be in the company file when it is
    // first written.
    FirmaOrtami f(d.degistir);
    auto c = f.o.calistir("iade_calistir", d.istek);
    EXPECT_FALSE(c.basarili);
    EXPECT_EQ(c.mesaj(), d.mesaj);
    EXPECT_EQ(f.yonetici->is_sayaci.load(), 0);
    EXPECT_TRUE(f.olaylar().empty());
    EXPECT_FALSE(fs::exists(f.cikti));
  }
}

TEST(IadeCalistir, EksikGirdiKlasorleriUyarilirGecerliMahsupCalisir) {
  const fs::path yok = fs::path("/yok") / "Orvanta" / "1_Alis_Faturalari";
  FirmaOrtami f([&](json& j) {
    j["alis_dir"] = yok.string();
    j["pdf_dir"] = "/yok/4_KDV2";
    j["kdv1_dir"] = "  ";  // not chosen: nothing to say about it
    j["iade_turu"] = "MAHSUBEN VE NAKDEN";
    j["mahsup_tutari"] = "2.500,00";
  });
  auto c = f.o.calistir("iade_calistir", istek("2025", "03"));
  ASSERT_TRUE(c.basarili) << c.json;
  json r = json::parse(c.json);
  // Warnings about missing folders come before all others, the purchase folder ahead of the
  // declaration folder. The loop then makes sure there is no third one, which is how the blank
  // kdv1_dir is shown to be passed over.
  ASSERT_GE(r["uyarilar"].size(), 2u);
  EXPECT_EQ(r["uyarilar"][0], "[KLASÖR BULUNAMADI] Alış faturaları: " + yok.string());
  EXPECT_EQ(r["uyarilar"][1], "[KLASÖR BULUNAMADI] KDV-2 beyanname ve tahakkuk: /yok/4_KDV2");
  for (size_t i = 2; i < r["uyarilar"].size(); ++i)
    EXPECT_EQ(r["uyarilar"][i].get<std::string>().rfind("[KLASÖR BULUNAMADI]", 0), std::string::npos);
  // The count in the summary covers every warning, those about folders too.
  EXPECT_EQ(r["ozet"]["uyari_adet"], r["uyarilar"].size());
  // With every chosen folder in place there is no such warning (the test
  // company keeps no KDV-1 declarations).
  FirmaOrtami tam([](json& j) { j["kdv1_dir"] = ""; });
  json t = json::parse(tam.o.calistir("iade_calistir", istek("2025", "03")).json);
  for (const auto& u : t["uyarilar"]) EXPECT_EQ(u.get<std::string>().find("KLASÖR BULUNAMADI"), std::string::npos);
}

TEST(IadeCalistir, AyniDonemIkinciKezBaslamaz) {
  FirmaOrtami f;
  {
    // Takes the lock a running refund would hold, under the company and the month in normal form,
    // and keeps it to the end of the block. "3" and "+3" run into it as well, so the month must be
    // brought to its normal form before the lock is asked for.
    auto suren = orvanta::DonemKilidi::al(std::string(kId) + "|2025-03");
    ASSERT_TRUE(suren);
    for (const char* ay : {"03", "3", "+3"}) {
      auto c = f.o.calistir("iade_calistir", istek("2025", ay));
      EXPECT_FALSE(c.basarili);
      EXPECT_EQ(c.mesaj(), orvanta::kDonemSuruyor) << ay;
    }
    // The refused calls created no output folder and left the counter at zero.
    EXPECT_FALSE(fs::exists(f.cikti));
    EXPECT_EQ(f.yonetici->is_sayaci.load(), 0);
    // Another month of the same company is free.
    EXPECT_EQ(f.o.calistir("iade_calistir", istek("2025", "04")).mesaj().find(orvanta::kDonemSuruyor),
              std::string::npos);
  }
  // Released with the first run: the month can run again.
  EXPECT_TRUE(f.o.calistir("iade_calistir", istek("2025", "03")).basarili);
}

TEST(MutabakatGetir, YokSaymaUygulanir) {
  FirmaOrtami f([](json& j) { j["cikti_dir"] = ""; });  // no output folder needed
  auto c = f.o.calistir("mutabakat_getir", istek("2025", "3"));
  ASSERT_TRUE(c.basarili) << c.json;
  json m = json::parse(c.json);
  // Asked for as "3" and answered in the two-digit form.
  EXPECT_EQ(m["ay"], "03");
  EXPECT_EQ(m["yok_sayilan_adet"], 1);
  ASSERT_FALSE(m["satirlar"].empty());
  int yok = 0;
  std::string sorunlu;  // a problem row not ignored yet
  for (const json& s : m["satirlar"]) {
    // An ignored row stays in the list with a flag and its reason. It is not taken out.
    if (s["yok_sayildi"].get<bool>()) {
      ++yok;
      EXPECT_EQ(s["fatura_no"], "KRT2025000000050");
      EXPECT_EQ(s["yok_neden"], "Ortağın şahsi gideri, deftere alınmayacak");
    } else if (s["durum"] != "TAM_ESLESTI" && sorunlu.empty()) {
      // The first row that does not match fully and is not ignored yet. It is needed below, where
      // ignoring it has to change a group's count.
      sorunlu = s["fatura_no"].get<std::string>();
    }
  }
  EXPECT_EQ(yok, 1);
  EXPECT_TRUE(f.olaylar().empty());  // the view sends no progress
  EXPECT_EQ(f.yonetici->is_sayaci.load(), 0);
  ASSERT_FALSE(sorunlu.empty());

  // Ignoring one more row moves it out of its group; the totals stay.
  auto e = f.o.calistir("yok_say_ekle", json{{"istek",
                                              {{"firma_id", kId},
                                               {"donem", "2025-03"},
                                               {"fatura_no", sorunlu},
                                               {"neden", ""},
                                               {"etiket", "x"}}}});
  ASSERT_TRUE(e.basarili) << e.json;
  json m2 = json::parse(f.o.calistir("mutabakat_getir", istek("2025", "03")).json);
  EXPECT_EQ(m2["yok_sayilan_adet"], 2);
  EXPECT_EQ(m2["toplam_xml_kdv"], m["toplam_xml_kdv"]);
  EXPECT_EQ(m2["toplam_defter_borc"], m["toplam_defter_borc"]);
  // The three problem groups are added up because the row chosen may belong to any of them.
  // Ignoring it must lower the sum by exactly one.
  auto grup = [](const json& j) {
    return j["tutar_farki_adet"].get<int>() + j["defterde_olmayan_adet"].get<int>() +
           j["xml_olmayan_adet"].get<int>();
  };
  EXPECT_EQ(grup(m2), grup(m) - 1);
}

// The month asked for again gets the kept answer only while the invoices,
// the journal and the two stores are as they were; after each change the
// answer is made anew, then kept in its turn.
TEST(MutabakatGetir, TekrarlananMutabakatDegisenDosyayiGorur) {
  // The cases below delete an invoice and rename a journal, so they work on copies of both
  // folders. The temporary folder is declared before the company and so outlives it.
  test::GeciciKlasor kopya;
  const fs::path alis = kopya.yol() / "alis", defter = kopya.yol() / "defter";
  fs::copy(kFirma / "1_Alis_Faturalari", alis);
  fs::copy(kFirma / "3_eDefter", defter);
  FirmaOrtami f([&](json& j) {
    j["cikti_dir"] = "";
    j["alis_dir"] = alis.string();
    j["edefter_dir"] = defter.string();
  });
  auto cagir = [&] {
    auto c = f.o.calistir("mutabakat_getir", istek("2025", "03"));
    EXPECT_TRUE(c.basarili) << c.json;
    return c.json;
  };
  // How many answers came from the kept ones so far. Comparing it before and after a call tells a
  // kept answer from a new one without measuring time.
  auto isabet = [&] { return orvanta::cevap_onbellegi(*f.o.u).isabet(); };
  // A failed ASSERT returns from the function it stands in, which has to be void. Inside this
  // lambda it ends only the lambda, and the test goes on.
  auto basarili = [](const test::Cevap& c) { ASSERT_TRUE(c.basarili) << c.json; };
  struct Durum {
    const char* ad;
    std::function<void()> degistir;
  } durumlar[] = {
      {"yok sayılan",
       [&] {
         basarili(f.o.calistir("yok_say_ekle", json{{"istek", {{"firma_id", kId}, {"donem", "2025-03"},
                                                               {"fatura_no", "GNY2025000000007"}, {"neden", ""},
                                                               {"etiket", "x"}}}}));
       }},
      {"fatura durumu",
       [&] {
         basarili(f.o.calistir("fatura_durum_isaretle", {{"istek", {{"firma_id", kId}, {"fatura_no", "TDR2025000000130"},
                                                                     {"ettn", ""}, {"durum", "IPTAL"}, {"neden", ""}}}}));
       }},
      {"silinen fatura", [&] { fs::remove(alis / "TDR2025000000101.xml"); }},
      {"taşınan yevmiye", [&] { fs::rename(defter / "4810273659-202503-Y-000001.xml", defter / "eski.txt"); }},
  };
  std::string once = cagir();
  // The first call had nothing kept to use. The second must return the same bytes and raise the
  // count by one.
  const std::size_t ilk = isabet();
  EXPECT_EQ(cagir(), once);
  EXPECT_EQ(isabet(), ilk + 1) << "aynı dosyalar yeniden okundu";
  // The changes pile up: each case starts from the state the one before it left, and its answer
  // becomes the one to compare with next. Moving a case changes what the later ones are compared
  // with.
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    d.degistir();
    // Read after the change, because the changing command itself must not blur the count. The next
    // call leaves it at n, so the answer was made anew, and the repeat brings it to n + 1.
    const std::size_t n = isabet();
    const std::string yeni = cagir();
    EXPECT_EQ(isabet(), n) << "eski cevap verildi";
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not two whole
    // answers.
    EXPECT_TRUE(yeni != once) << "cevap değişmedi";
    EXPECT_EQ(cagir(), yeni);
    EXPECT_EQ(isabet(), n + 1);
    once = yeni;
  }
}

// The reconciliation answers the screen's kept number as the list does.
TEST(MutabakatGetir, OncekiSurumlaAyniAyKisaCevap) {
  FirmaOrtami f([](json& j) { j["cikti_dir"] = ""; });
  auto cagir = [&](const char* onceki) {
    json arg = istek("2025", "03");
    // Null leaves the argument out, and the answer comes plain. Once the argument is there, the
    // answer is wrapped together with its version number.
    if (onceki) arg["onceki_surum"] = onceki;
    return f.o.calistir("mutabakat_getir", arg);
  };
  const std::string duz = cagir(nullptr).json;
  const std::string ilk = cagir("").json;
  const std::string surum = json::parse(ilk)["surum"];
  // Compared as text: the wrapped answer must hold the plain one byte for byte, with nothing
  // written differently.
  EXPECT_EQ(ilk, "{\"cevap\":" + duz + ",\"surum\":\"" + surum + "\"}");
  // The same number sent back gets the short form, without the answer itself.
  EXPECT_EQ(cagir(surum.c_str()).json, "{\"ayni\":true,\"surum\":\"" + surum + "\"}");
  auto e = f.o.calistir("yok_say_ekle", json{{"istek", {{"firma_id", kId}, {"donem", "2025-03"},
                                                         {"fatura_no", "GNY2025000000007"}, {"neden", ""},
                                                         {"etiket", "x"}}}});
  ASSERT_TRUE(e.basarili) << e.json;
  // The ignored row changed the answer, so the old number no longer fits and the whole answer
  // comes again, equal to a plain one made now.
  const json sonra = json::parse(cagir(surum.c_str()).json);
  ASSERT_TRUE(sonra.contains("cevap"));
  EXPECT_EQ(sonra["cevap"], json::parse(cagir(nullptr).json));
  EXPECT_TRUE(sonra["cevap"] != json::parse(duz));
}

// The compact rows: each the row's values of the keys asked, a list of
// objects compacted by its own keys or whole; the totals stay as they are.
TEST(MutabakatGetir, SikistirilmisSatirlar) {
  FirmaOrtami f([](json& j) { j["cikti_dir"] = ""; });
  json tam = json::parse(f.o.calistir("mutabakat_getir", istek("2025", "03")).json);
  ASSERT_FALSE(tam["satirlar"].empty());
  json hepsi = json::array();
  // All the keys of the first row as plain names. This asks for the list of ledger details whole,
  // while the other key list names the fields wanted inside it.
  for (const auto& [k, v] : tam["satirlar"][0].items()) hepsi.push_back(k);
  // "yok" is an unknown key at both levels, so a null is expected once in the row and once in each
  // detail.
  const json detayli = json::array({"fatura_no", "yok_sayildi", "yok",
                                    json::object({{"defter_detaylari", json::array({"yevmiye_no", "tutar", "yok"})}})});
  for (const json& alanlar : {detayli, hepsi}) {
    SCOPED_TRACE(alanlar.dump());
    json arg = istek("2025", "03");
    arg["alanlar"] = alanlar;
    auto c = f.o.calistir("mutabakat_getir", arg);
    ASSERT_TRUE(c.basarili) << c.json;
    json k = json::parse(c.json);
    EXPECT_EQ(k["alanlar"], alanlar);
    ASSERT_EQ(k["satirlar"].size(), tam["satirlar"].size());
    bool detay_var = false;
    for (std::size_t i = 0; i < tam["satirlar"].size(); ++i) {
      const json& t = tam["satirlar"][i];
      json beklenen = json::array();
      for (const json& a : alanlar) {
        if (a.is_string()) {
          // A key the row does not have gives null, the same filler the command is expected to
          // use.
          beklenen.push_back(t.value(a.get<std::string>(), json(nullptr)));
          continue;
        }
        json detay = json::array();
        // Each detail object shrinks to its number, its amount and a null for the unknown key.
        for (const json& d : t["defter_detaylari"]) detay.push_back(json::array({d["yevmiye_no"], d["tutar"], nullptr}));
        detay_var = detay_var || !detay.empty();
        beklenen.push_back(detay);
      }
      EXPECT_EQ(k["satirlar"][i], beklenen);
    }
    // Without at least one detail the nested case would pass on empty lists and prove nothing. The
    // list of all keys does not go through that branch, so it is let off.
    EXPECT_TRUE(detay_var || alanlar == hepsi);
    // With the rows and the key list taken away, what remains must equal the full answer.
    json ust = tam;
    ust.erase("satirlar");
    k.erase("satirlar");
    k.erase("alanlar");
    EXPECT_EQ(k, ust);
  }
}

// The first rows, then the rest in pieces: joined they are the whole
// answer's rows, in its order, and with no rows at first the answer is the
// whole one's bytes with only the pieces to add. The header's figures come
// with the first rows, counted over all of them.
TEST(MutabakatGetir, IlkSatirlarVeParcalar) {
  FirmaOrtami f([](json& j) { j["cikti_dir"] = ""; });
  const json alanlar = json::array({"fatura_no", "durum", "xml_kdv", "fark", "yok_sayildi",
                                    json::object({{"defter_detaylari", json::array({"yevmiye_no", "tutar"})}})});
  // Without a value the argument is left out and the compact answer comes whole, which is what the
  // pieces are measured against.
  auto cagir = [&](std::optional<json> parcali) {
    json arg = istek("2025", "03");
    arg["alanlar"] = alanlar;
    if (parcali) arg["parcali"] = *parcali;
    return f.o.calistir("mutabakat_getir", arg);
  };
  // Made afresh once, and from the kept answer for the cases below.
  const auto taze = cagir(json{{"ilk", 1}, {"parca", 2}});
  ASSERT_TRUE(taze.basarili) << taze.json;
  const std::string tam_metin = cagir(std::nullopt).json;
  const json tam = json::parse(tam_metin);
  const std::size_t n = tam["satirlar"].size();
  // At least three rows, so that a window of one row and pieces of two leave something to fetch.
  ASSERT_GE(n, 3u);
  std::map<std::string, std::size_t> adet;
  std::size_t yok = 0;
  // Rows are compact here, so fields go by position: r[1] is the status and r[4] the ignored flag.
  // An ignored row is counted only as ignored and not under its status, as the header's figures
  // are expected to do.
  for (const json& r : tam["satirlar"]) (r[4] == true ? yok : adet[r[1].get<std::string>()])++;

  struct Durum {
    std::size_t ilk, parca;
  };
  // From no rows at first to more than there are. {2, 100} puts the rest in one piece larger than
  // needed, and the last two leave no pieces at all.
  for (const Durum d : {Durum{0, 1}, Durum{0, 2}, Durum{1, 2}, Durum{2, 100}, Durum{n, 1}, Durum{n + 5, 3}}) {
    SCOPED_TRACE(std::to_string(d.ilk) + "/" + std::to_string(d.parca));
    auto c = cagir(json{{"ilk", d.ilk}, {"parca", d.parca}});
    ASSERT_TRUE(c.basarili) << c.json;
    json ilk = json::parse(c.json);
    const json p = ilk["parcalar"];
    EXPECT_EQ(p["satir_adedi"], n);
    // Rounds up, so a short last piece is counted: with 7 rows, 1 at first and pieces of 2, (7 - 1
    // + 2 - 1) / 2 = 3. The comparison in front keeps the unsigned subtraction from wrapping when
    // the first rows already cover everything.
    const std::size_t beklenen_adet = n > d.ilk ? (n - d.ilk + d.parca - 1) / d.parca : 0;
    ASSERT_EQ(p["adet"], beklenen_adet);
    EXPECT_EQ(ilk["satirlar"].size(), std::min(n, d.ilk));
    EXPECT_EQ(p["ozet"]["tum"], n);
    EXPECT_EQ(p["ozet"]["yok"], yok);
    // The figures count every row, though only the first few came with this answer.
    for (const auto& [durum, a] : adet) EXPECT_EQ(p["ozet"]["adet"][durum], a) << durum;

    // The window the first, fresh call used. The handle differs from one request to the next, so
    // it is taken out of both before the rest is compared.
    if (d.ilk == 1 && d.parca == 2) {
      json t = json::parse(taze.json);
      t["parcalar"].erase("tutamac");
      json k = ilk;
      k["parcalar"].erase("tutamac");
      EXPECT_EQ(t, k);
    }
    json satirlar = ilk["satirlar"];
    std::string parcalar_metni;
    for (std::size_t no = 0; no < beklenen_adet; ++no) {
      auto pc = f.o.calistir("mutabakat_parcasi", json{{"tutamac", p["tutamac"]}, {"no", no}});
      ASSERT_TRUE(pc.basarili) << pc.json;
      const json parca = json::parse(pc.json);
      EXPECT_FALSE(parca.empty());
      EXPECT_LE(parca.size(), d.parca);
      for (const json& r : parca) satirlar.push_back(r);
      // Drops the piece's outer brackets and puts a comma between pieces, which builds the text
      // inside the whole answer's row list.
      parcalar_metni += (no ? "," : "") + pc.json.substr(1, pc.json.size() - 2);
    }
    EXPECT_EQ(satirlar, tam["satirlar"]);
    // Every piece fetched, none is kept.
    EXPECT_FALSE(f.o.calistir("mutabakat_parcasi", json{{"tutamac", p["tutamac"]}, {"no", 0}}).basarili);

    ilk.erase("parcalar");
    ilk.erase("satirlar");
    json ust = tam;
    ust.erase("satirlar");
    EXPECT_EQ(ilk, ust);
    if (d.ilk == 0) {
      // Cuts the text at the last "parcalar" member and closes the object again. This relies on
      // that member being the last one in the answer.
      std::string bas = c.json.substr(0, c.json.rfind(",\"parcalar\":")) + "}";
      const std::size_t yer = bas.find("\"satirlar\":[]");
      ASSERT_NE(yer, std::string::npos);
      // 13 is the length of the empty row member searched for above. The joined pieces take its
      // place, and the result must match the whole answer byte for byte.
      bas.replace(yer, 13, "\"satirlar\":[" + parcalar_metni + "]");
      EXPECT_EQ(bas, tam_metin);
    }
  }
}

// A newer request's pieces take the older ones' place; a handle or piece
// not kept, and a request the pieces cannot be made for, are refused.
TEST(MutabakatGetir, ParcalarYeniIstekteBirakilir) {
  FirmaOrtami f([](json& j) { j["cikti_dir"] = ""; });
  // With alanli false the key list is left out. Pieces are made only for compact rows, so the last
  // check of this test expects a refusal.
  auto cagir = [&](const json& parcali, bool alanli = true) {
    json arg = istek("2025", "03");
    if (alanli) arg["alanlar"] = json::array({"fatura_no"});
    arg["parcali"] = parcali;
    return f.o.calistir("mutabakat_getir", arg);
  };
  auto parca = [&](const json& tutamac, int no) {
    return f.o.calistir("mutabakat_parcasi", json{{"tutamac", tutamac}, {"no", no}});
  };
  const json pencere{{"ilk", 1}, {"parca", 1}};
  // The same window asked for twice. The second answer has its own handle, and from then on the
  // first handle gets nothing.
  const json eski = json::parse(cagir(pencere).json)["parcalar"];
  const json yeni = json::parse(cagir(pencere).json)["parcalar"];
  ASSERT_GE(yeni["adet"].get<int>(), 2);
  EXPECT_NE(eski["tutamac"], yeni["tutamac"]);
  EXPECT_FALSE(parca(eski["tutamac"], 0).basarili);
  // Pieces may be fetched in any order. Piece 0 is still waiting, so the set is kept and piece 1
  // can be taken again.
  EXPECT_TRUE(parca(yeni["tutamac"], 1).basarili);
  EXPECT_TRUE(parca(yeni["tutamac"], 1).basarili);  // fetched again while others wait
  // Numbers run from 0 to adet - 1, so adet itself is already out of range.
  EXPECT_FALSE(parca(yeni["tutamac"], yeni["adet"].get<int>()).basarili);
  EXPECT_FALSE(parca(yeni["tutamac"], -1).basarili);
  EXPECT_FALSE(parca("yok", 0).basarili);
  // The refused calls above did not cost the set anything: the piece still waiting can be fetched.
  EXPECT_TRUE(parca(yeni["tutamac"], 0).basarili);
  // A negative start, an empty piece, a missing size, a text in place of the object, a piece of
  // 20001 rows and a fraction.
  for (const json& kotu : {json{{"ilk", -1}, {"parca", 2}}, json{{"ilk", 1}, {"parca", 0}}, json{{"ilk", 1}},
                           json("1"), json{{"ilk", 1}, {"parca", 20001}}, json{{"ilk", 1.5}, {"parca", 2}}}) {
    auto c = cagir(kotu);
    EXPECT_FALSE(c.basarili) << kotu.dump();
  }
  EXPECT_FALSE(cagir(pencere, false).basarili);
}

// A fresh answer's pieces asked for at once, while its whole text is still
// being written after the first rows, are the whole answer's rows; the text
// the writer kept is what a fresh plain answer is, byte for byte. Newer
// requests in between drop the older pieces, whichever moment they come at.
TEST(MutabakatGetir, TazeCevabinParcalariYazilirkenAlinir) {
  FirmaOrtami f([](json& j) { j["cikti_dir"] = ""; });
  const json alanlar = json::array({"fatura_no", "durum", "fark"});
  const fs::path durumlar = f.o.veri() / "firmalar" / kId / "fatura_durumlari.json";
  // The statuses' file written anew: the next answer is made, not kept.
  auto tazele = [&] {
    const std::string s = test::oku(durumlar);
    fs::remove(durumlar);
    test::yaz(durumlar, s);
  };
  auto cagir = [&](std::optional<json> parcali) {
    json arg = istek("2025", "03");
    arg["alanlar"] = alanlar;
    if (parcali) arg["parcali"] = *parcali;
    auto c = f.o.calistir("mutabakat_getir", arg);
    EXPECT_TRUE(c.basarili) << c.json;
    return c.json;
  };
  auto parca = [&](const json& tutamac, std::size_t no) {
    return f.o.calistir("mutabakat_parcasi", json{{"tutamac", tutamac}, {"no", no}});
  };
  const std::string tam = cagir(std::nullopt);
  const json tam_satirlar = json::parse(tam)["satirlar"];
  ASSERT_GE(tam_satirlar.size(), 4u);
  auto isabet = [&] { return orvanta::cevap_onbellegi(*f.o.u).isabet(); };
  for (int tur = 0; tur < 20; ++tur) {
    SCOPED_TRACE(tur);
    tazele();
    // Older answers taken over at once or after some of their pieces.
    for (int eski = 0; eski < tur % 3; ++eski) {
      const json p = json::parse(cagir(json{{"ilk", 1}, {"parca", 1}}))["parcalar"];
      if (eski) EXPECT_TRUE(parca(p["tutamac"], 0).basarili);
    }
    // Asked for straight after the older requests and read at once, so the pieces must be right
    // whether or not the whole text has been written yet.
    const json ilk = json::parse(cagir(json{{"ilk", 1}, {"parca", 2}}));
    const json p = ilk["parcalar"];
    json satirlar = ilk["satirlar"];
    for (std::size_t no = 0; no < p["adet"].get<std::size_t>(); ++no) {
      auto pc = parca(p["tutamac"], no);
      ASSERT_TRUE(pc.basarili) << pc.json;
      for (const json& r : json::parse(pc.json)) satirlar.push_back(r);
    }
    EXPECT_EQ(satirlar, tam_satirlar);
    const std::size_t n = isabet();
    // A plain request after the pieces must give the first answer's bytes and raise the count by
    // one, so the text kept by the request for pieces serves a plain one too.
    EXPECT_EQ(cagir(std::nullopt), tam);
    EXPECT_EQ(isabet(), n + 1) << "yazılan metin saklanmadı";
  }
}

}  // namespace

namespace {

TEST(IadeCalistir, KurulumSurerkenBaslamaz) {
  FirmaOrtami f;
  // Set by hand, as if a setup were under way. Both commands must then refuse with the same
  // message, before counting themselves as running or creating the output folder.
  f.yonetici->kurulum_suruyor = true;
  for (const char* komut : {"iade_calistir", "mutabakat_getir"}) {
    auto c = f.o.calistir(komut, istek("2025", "03"));
    EXPECT_FALSE(c.basarili) << komut;
    EXPECT_EQ(c.mesaj(), orvanta::kKurulumSuruyorMetni) << komut;
  }
  EXPECT_EQ(f.yonetici->is_sayaci.load(), 0u);
  EXPECT_FALSE(fs::exists(f.cikti));
  // The month is free again once refused.
  f.yonetici->kurulum_suruyor = false;
  // Runs the very month that was refused, so a lock left behind by the refusal would show here.
  EXPECT_TRUE(f.o.calistir("iade_calistir", istek("2025", "03")).basarili);
}

}  // namespace

namespace {

TEST(IadeCalistir, BoruHattiHatasiYalnizIletisiniVerir) {
  // An output "folder" that is a file: the run folder cannot be made.
  FirmaOrtami f;
  // Creating a folder under a plain file fails, so the error comes from within the run and not
  // from the checks in front of it.
  test::yaz(f.cikti, "dosya");
  for (int i = 0; i < 2; ++i) {  // the second run is not taken for a running one
    auto c = f.o.calistir("iade_calistir", istek("2025", "03"));
    ASSERT_FALSE(c.basarili);
    // The second round would get this message if the failed first run had kept the month's lock.
    // The counter below must return to zero on this path as well.
    EXPECT_NE(c.mesaj(), orvanta::kDonemSuruyor);
    EXPECT_FALSE(c.mesaj().empty());
    EXPECT_EQ(f.yonetici->is_sayaci.load(), 0u);
  }
}

}  // namespace

namespace {

// Every name and content under a folder, to show that a refused command wrote nothing.
std::map<std::string, std::string> agac(const fs::path& kok) {
  std::map<std::string, std::string> a;
  // A folder that does not exist gives an empty map. The iterator would throw on it.
  if (!fs::exists(kok)) return a;
  for (const auto& e : fs::recursive_directory_iterator(kok))
    a[fs::relative(e.path(), kok).string()] = e.is_regular_file() ? test::oku(e.path()) : "<klasör>";
  return a;
}

TEST(BozukDurumDeposu, SonucVerenKomutlarReddeder) {
  FirmaOrtami f;
  const fs::path firma = f.o.veri() / "firmalar" / kId;
  const fs::path depo = firma / "fatura_durumlari.json";
  const std::string tam = test::oku(depo);
  // Half of a good file, so the JSON ends in the middle. The expected message names the size of
  // this cut text, not of the full one.
  const std::string kesik = tam.substr(0, tam.size() / 2);
  test::yaz(depo, kesik);
  const std::string beklenen = "Fatura durumları dosyası okunamıyor (" + depo.string() +
                               "): dosya yarıda kesilmiş (" + std::to_string(kesik.size()) +
                               " bayt). Dosyayı onarın; silerseniz iptal ve red durumlarını portaldan yeniden "
                               "içe aktarın. Durumlar okunmadan işlem yapılmaz.";
  // Taken after the store was cut, so the comparison further down also shows that no command
  // repaired or replaced the broken file.
  const auto once = agac(f.o.veri());
  const json fatura_istegi{{"istek", {{"firma_id", kId}, {"yil", "2025"}, {"ay", "03"}, {"yon", "SATIS"}}}};
  const json kontrol_istegi{{"istek", {{"firma_id", kId}, {"yil", "2025"}, {"hesap_tarihi", nullptr}}}};
  // Each command gets the argument shape it reads: most a wrapped request, one only the company's
  // id at the top level. A wrong shape would be refused with another message and hide the case
  // meant here.
  const std::pair<const char*, json> komutlar[] = {
      {"iade_calistir", istek("2025", "03")},
      {"mutabakat_getir", istek("2025", "03")},
      {"fatura_listesi", fatura_istegi},
      {"fatura_durum_kayitlari", json{{"firmaId", kId}}},
      {"kit_hesapla_komutu", json{{"istek", istek("2025", "03")["istek"]}, {"muafYuzdeyeDahil", true}}},
      {"beyanname_kontrol", kontrol_istegi},
      {"beyanname_raporu_yaz", kontrol_istegi},
  };
  for (const auto& [ad, arg] : komutlar) {
    auto c = f.o.calistir(ad, arg);
    EXPECT_FALSE(c.basarili) << ad << " " << c.json;
    EXPECT_EQ(c.mesaj(), beklenen) << ad;
  }
  EXPECT_EQ(agac(f.o.veri()), once);
  EXPECT_FALSE(fs::exists(f.cikti));
  EXPECT_EQ(f.yonetici->is_sayaci.load(), 0);

  // The statuses count: the same month without the store lists the
  // cancelled and rejected invoices again and claims more.
  test::yaz(depo, tam);
  // The store is whole again here and removed before the second run. A broken store stops the
  // work, but a missing one counts as having no statuses.
  auto ile = f.o.calistir("iade_calistir", istek("2025", "03"));
  ASSERT_TRUE(ile.basarili) << ile.json;
  fs::remove(depo);
  auto siz3 = f.o.calistir("iade_calistir", istek("2025", "03"));
  ASSERT_TRUE(siz3.basarili) << siz3.json;
  EXPECT_EQ(json::parse(ile.json)["ozet"]["iade"], "9750.00");
  // 560.00 more than with the statuses, the difference between 10310.00 and 9750.00.
  EXPECT_EQ(json::parse(siz3.json)["ozet"]["iade"], "10310.00");
  EXPECT_FALSE(fs::exists(depo)) << "a missing store stays missing when only read";
}

}  // namespace

namespace {

TEST(BozukYokSayListesi, HicbirSatirYokSayilmazVeSoylenir) {
  FirmaOrtami f;
  const fs::path liste = f.o.veri() / "firmalar" / kId / "yok_sayilanlar.json";
  // Cut off inside its first entry, whose key is complete and names the row the good list ignores.
  // That row must not be ignored on the strength of a half-read file.
  const std::string kesik = "{\"kayitlar\": [{\"anahtar\": \"2025-03|KRT2025000000050\"";
  test::yaz(liste, kesik);
  // Unlike a broken status store, a broken ignore list does not stop the commands. They finish,
  // ignore nothing and say so in this warning.
  const std::string uyari = "[YOK SAYILANLAR OKUNAMADI] Yok sayılanlar dosyası okunamıyor (" + liste.string() +
                            "): dosya yarıda kesilmiş (" + std::to_string(kesik.size()) +
                            " bayt); hiçbir satır yok sayılmadı.";

  auto m = f.o.calistir("mutabakat_getir", istek("2025", "03"));
  ASSERT_TRUE(m.basarili) << m.json;
  json g = json::parse(m.json);
  // The view carries this warning alone. The refund run below may have others, so there it is
  // searched for.
  EXPECT_EQ(g["uyarilar"], json::array({uyari}));
  EXPECT_EQ(g["yok_sayilan_adet"], 0);
  for (const json& s : g["satirlar"]) EXPECT_FALSE(s["yok_sayildi"].get<bool>()) << s["fatura_no"];

  auto r = f.o.calistir("iade_calistir", istek("2025", "03"));
  ASSERT_TRUE(r.basarili) << r.json;
  json j = json::parse(r.json);
  const auto& u = j["uyarilar"];
  EXPECT_NE(std::find(u.begin(), u.end(), json(uyari)), u.end()) << u.dump();
  // The run counts no ignored rows either, where the good list gives 1.
  EXPECT_EQ(j["mutabakat"]["yok_sayilan"], 0);
  EXPECT_EQ(j["ozet"]["iade"], "9750.00");  // the claim never depends on the list
  // The broken file is left as it was, not emptied or written anew by either command.
  EXPECT_EQ(test::oku(liste), kesik);

  // A readable list says nothing.
  fs::copy_file(kFirma / "yok_sayilanlar.json", liste, fs::copy_options::overwrite_existing);
  // Without warnings the member is missing from the answer altogether. It is not an empty list.
  EXPECT_FALSE(json::parse(f.o.calistir("mutabakat_getir", istek("2025", "03")).json).contains("uyarilar"));
}

}  // namespace
