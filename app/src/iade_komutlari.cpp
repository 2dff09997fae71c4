#include "iade_komutlari.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "calisma.hpp"
#include "cevap_onbellegi.hpp"
#include "donem_mutabakati.hpp"
#include "firma_depolari.hpp"
#include "guncelleme.hpp"
#include "komutlar.hpp"
#include "platform/json_metin.hpp"
#include "platform/metin.hpp"
#include "reconciler.hpp"
#include "satir_bicimi.hpp"
#include "ubl.hpp"
#include "utils.hpp"
#include "yok_say.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A text field of a record: present and a JSON string.
std::optional<std::string> metin_alani(const json* j) {
  if (!j || !j->is_string()) return std::nullopt;
  return j->get<std::string>();
}

// Digits only, at least one; the value or nullopt when it leaves uint64.
std::optional<uint64_t> rakamlar(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [son, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || son != s.data() + s.size()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  return v;
}

std::optional<uint64_t> ay_oku(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  auto v = rakamlar(s);
  if (!v || *v > 4294967295ULL) return std::nullopt;
  return v;
}

std::mutex& kilit_mutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& suren_donemler() {
  static std::set<std::string> s;
  return s;
}

}  // namespace

std::optional<int32_t> yil_sayisi_oku(std::string_view s) {
  bool eksi = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    eksi = s[0] == '-';
    s.remove_prefix(1);
  }
  auto v = rakamlar(s);
  if (!v) return std::nullopt;
  if (eksi ? *v > 2147483648ULL : *v > 2147483647ULL) return std::nullopt;
  return static_cast<int32_t>(eksi ? -static_cast<int64_t>(*v) : static_cast<int64_t>(*v));
}

std::optional<YilIstegi> yil_istegi_oku(const json& j) {
  auto u = komut::kayit_uyeleri(j, {"firma_id", "yil"});
  if (!u) return std::nullopt;
  auto f = metin_alani((*u)[0]);
  auto y = metin_alani((*u)[1]);
  if (!f || !y) return std::nullopt;
  return YilIstegi{std::move(*f), std::move(*y)};
}

std::optional<DonemIstegi> donem_istegi_oku(const json& j) {
  auto u = komut::kayit_uyeleri(j, {"firma_id", "yil", "ay"});
  if (!u) return std::nullopt;
  auto f = metin_alani((*u)[0]);
  auto y = metin_alani((*u)[1]);
  auto a = metin_alani((*u)[2]);
  if (!f || !y || !a) return std::nullopt;
  return DonemIstegi{std::move(*f), std::move(*y), std::move(*a)};
}

std::optional<KontrolIstegi> kontrol_istegi_oku(const json& j) {
  auto u = komut::kayit_uyeleri(j, {"firma_id", "yil", "hesap_tarihi"});
  if (!u) return std::nullopt;
  auto f = metin_alani((*u)[0]);
  auto y = metin_alani((*u)[1]);
  if (!f || !y) return std::nullopt;
  KontrolIstegi k{std::move(*f), std::move(*y), std::nullopt};
  const json* t = (*u)[2];
  if (t && !t->is_null()) {
    if (!t->is_string()) return std::nullopt;
    k.hesap_tarihi = t->get<std::string>();
  }
  return k;
}

motor::Sonuc<motor::Donem> donem_dogrula(std::string_view yil, std::string_view ay) {
  auto y = yil_sayisi_oku(yil);
  if (!y) return motor::hata("Geçersiz yıl");
  auto a = ay_oku(ay);
  if (!a) return motor::hata("Geçersiz ay");
  if (*y < 2000 || *y > 2100 || *a < 1 || *a > 12) return motor::hata("Dönem geçersiz.");
  motor::Donem d;
  d.yil_sayi = static_cast<int>(*y);
  d.ay_sayi = static_cast<int>(*a);
  d.yil = std::to_string(d.yil_sayi);
  d.ay = (d.ay_sayi < 10 ? "0" : "") + std::to_string(d.ay_sayi);
  return d;
}

motor::IadeGirdisi iade_girdisi_kur(std::string_view yil, std::string_view ay, const Firma& f,
                                    const fs::path& cikti_klasoru) {
  motor::IadeGirdisi g;
  g.yil = std::string(yil);
  g.ay = std::string(ay);
  g.vkn = f.vkn;
  g.unvan = f.unvan;
  g.vergi_dairesi = f.vergi_dairesi;
  g.iade_turu = f.iade_turu;
  g.tevkifat_metni = f.tevkifat_metni;
  g.alis_dir = fs::path(f.alis_dir);
  g.satis_dir = fs::path(f.satis_dir);
  g.edefter_dir = fs::path(f.edefter_dir);
  g.pdf_dir = fs::path(f.pdf_dir);
  g.kdv1_dir = fs::path(f.kdv1_dir);
  g.cikti_klasoru = cikti_klasoru;
  g.red_kelimeler_str = f.red_kelimeler_str;
  g.riskli_vkn_str = f.riskli_vkn_str;
  // The offset only means something when the refund is split.
  if (f.iade_turu == "MAHSUBEN VE NAKDEN") g.mahsup_tutari = f.mahsup_tutari;
  g.sadece_secilen_donem = true;
  g.edefter_kurali = f.edefter_kurali;
  g.tam_tasdik = f.tam_tasdik;
  return g;
}

void ilerleme_gonder(const Uygulama& u, const std::string& satir) {
  u.olay_gonder("ilerleme", json(motor::utf8_onar(satir)));
}

motor::IlerlemeBildir ilerleme_geri_cagrisi(const Uygulama& u) {
  return [&u](const std::string& satir) { ilerleme_gonder(u, satir); };
}

json dosya_listesi_json(const std::vector<fs::path>& yollar) {
  json dizi = json::array();
  for (const fs::path& p : yollar) {
    std::string ad = motor::yol_metni(p.filename());
    if (ad == "..") ad.clear();
    std::string uzanti;
    auto nokta = ad.rfind('.');
    if (nokta != std::string::npos && nokta != 0 && nokta + 1 < ad.size())
      uzanti = motor::kucuk_harf(std::string_view(ad).substr(nokta + 1));
    std::error_code ec;
    auto boyut = fs::file_size(p, ec);
    json e = json::object();
    e["ad"] = ad;
    e["yol"] = motor::yol_metni(p);
    e["uzanti"] = uzanti;
    e["boyut"] = ec ? 0 : static_cast<uint64_t>(boyut);
    dizi.push_back(std::move(e));
  }
  return dizi;
}

motor::Sonuc<motor::YokSayListesi> yok_sayilanlari_oku(const Uygulama& u, std::string_view firma_id) {
  auto k = firma_veri_klasoru(u, firma_id);
  if (!k) return motor::hata(k.hata());
  return motor::yok_say_yukle(*k / motor::kYokSayDosyasi);
}

bool klasor_secili(std::string_view klasor) { return !motor::kirp(klasor).empty(); }

std::optional<DonemKilidi> DonemKilidi::al(std::string anahtar) {
  std::lock_guard l(kilit_mutex());
  if (!suren_donemler().insert(anahtar).second) return std::nullopt;
  return DonemKilidi(std::move(anahtar));
}

DonemKilidi::~DonemKilidi() {
  if (anahtar_.empty()) return;
  std::lock_guard l(kilit_mutex());
  suren_donemler().erase(anahtar_);
}

namespace {
constexpr std::string_view kBulunamadi = "[KLASÖR BULUNAMADI] ";
}  // namespace

std::vector<std::string> klasor_eksikleri(const Firma& f, std::initializer_list<GirdiKlasoru> klasorler) {
  std::vector<std::string> satirlar;
  for (GirdiKlasoru k : klasorler) {
    const auto [yol, baslik] = [&]() -> std::pair<const std::string*, const char*> {
      switch (k) {
        case GirdiKlasoru::Alis: return {&f.alis_dir, "Alış faturaları"};
        case GirdiKlasoru::Satis: return {&f.satis_dir, "Satış faturaları"};
        case GirdiKlasoru::Edefter: return {&f.edefter_dir, "e-Defter"};
        case GirdiKlasoru::Kdv2: return {&f.pdf_dir, "KDV-2 beyanname ve tahakkuk"};
        case GirdiKlasoru::Kdv1: break;
      }
      return {&f.kdv1_dir, "KDV-1 beyannameleri"};
    }();
    const std::string_view t = motor::kirp(*yol);
    if (t.empty()) {
      satirlar.push_back(std::string("[KLASÖR SEÇİLMEMİŞ] ") + baslik);
      continue;
    }
    std::error_code ec;
    if (!fs::is_directory(fs::path(std::string(t)), ec) || ec)
      satirlar.push_back(std::string(kBulunamadi) + baslik + ": " + std::string(t));
  }
  return satirlar;
}

std::string klasorsuz_hesap_hatasi(const std::vector<std::string>& eksikler) {
  std::string m;
  for (const std::string& e : eksikler) m += (m.empty() ? "" : " · ") + e;
  return m + ". Firma ayarlarından klasörü seçin ya da oluşturun.";
}

motor::Sonuc<IsHazirligi> is_hazirla(Uygulama& u, const IsIstegi& istek) {
  motor::Sonuc<motor::Donem> donem = motor::hata("");
  if (!istek.firma_once) {
    donem = istek.donem_oku(istek.yil, istek.ay);
    if (!donem) return donem.hata_al();
  }
  auto firma = firma_oku(u, istek.firma_id);
  if (!firma) return firma.hata_al();
  if (istek.firma_once) {
    donem = istek.donem_oku(istek.yil, istek.ay);
    if (!donem) return donem.hata_al();
  }
  if (istek.cikti_gerekli && !klasor_secili(firma->cikti_dir)) return motor::hata(kCiktiKlasoruYok);
  if (istek.firma_denetimi)
    if (auto d = istek.firma_denetimi(*firma); !d) return d.hata_al();
  auto durumlar = fatura_durumlari_oku(u, istek.firma_id);
  if (!durumlar) return durumlar.hata_al();
  motor::YokSayListesi yok;
  if (istek.yok_sayilanlar) {
    auto y = yok_sayilanlari_oku(u, istek.firma_id);
    if (!y) return y.hata_al();
    yok = std::move(*y);
  }
  if (istek.denetim)
    if (auto d = istek.denetim(*donem, *firma); !d) return d.hata_al();
  std::optional<DonemKilidi> kilit;
  if (istek.kilit) {
    auto k = DonemKilidi::al(firma->id + "|" + istek.kilit(*donem));
    if (!k) return motor::hata(kDonemSuruyor);
    kilit.emplace(std::move(*k));
  }
  auto koruma = is_korumasi_al(u);
  if (!koruma) return koruma.hata_al();
  return IsHazirligi{std::move(*donem), std::move(*firma), std::move(*durumlar), std::move(yok), std::move(kilit),
                     std::move(*koruma)};
}

namespace {

// "[KLASÖR BULUNAMADI] {caption}: {path}" for each input folder the company
// names that is not there: the run would read nothing from it and still end
// with lists. A folder not set is the company's choice here.
std::vector<std::string> eksik_girdi_klasorleri(const Firma& f) {
  std::vector<std::string> uyarilar;
  for (std::string& s : klasor_eksikleri(f, {GirdiKlasoru::Alis, GirdiKlasoru::Satis, GirdiKlasoru::Edefter,
                                             GirdiKlasoru::Kdv2, GirdiKlasoru::Kdv1}))
    if (s.rfind(kBulunamadi, 0) == 0) uyarilar.push_back(std::move(s));
  return uyarilar;
}

}  // namespace

// With `alanlar` the deductible list's rows (`ind_satirlar`, a month's tens
// of thousands) come in the compact form (satir_bicimi.hpp), the keys beside
// them as `alanlar`; the other members stay as they are.
motor::Sonuc<json> iade_calistir(Uygulama& u, DonemIstegi istek, std::optional<json> alanlar_json) {
  std::optional<SatirAlanlari> alanlar;
  if (alanlar_json) {
    alanlar = satir_alanlari_oku(*alanlar_json);
    if (!alanlar) return motor::hata(komut::arguman_hatasi("iade_calistir", "alanlar"));
  }
  std::optional<motor::IadeGirdisi> girdi;
  IsIstegi is{.firma_id = istek.firma_id, .yil = istek.yil, .ay = istek.ay};
  is.cikti_gerekli = true;
  is.yok_sayilanlar = true;
  is.denetim = [&girdi](const motor::Donem& d, const Firma& f) -> motor::Durum {
    girdi = iade_girdisi_kur(d.yil, d.ay, f, fs::path(f.cikti_dir));
    // Named here, with the text as the user wrote it, before any work is done.
    if (!motor::tl_tutar_oku(girdi->mahsup_tutari)) return motor::hata(motor::mahsup_tutari_hatasi(girdi->mahsup_tutari));
    return {};
  };
  // Two runs of one company's month would write the same run folder.
  is.kilit = [](const motor::Donem& d) { return d.yil + "-" + d.ay; };
  auto h = is_hazirla(u, is);
  if (!h) return h.hata_al();
  std::vector<std::string> eksik_klasorler = eksik_girdi_klasorleri(h->firma);

  u.gunluk("BILGI", "İade çalışması başladı: " + h->firma.id + " " + h->donem.yil + "-" + h->donem.ay);
  auto sonuc = motor::iade_pipeline_calistir(*girdi, &h->durumlar, &h->yok_sayilanlar, ilerleme_geri_cagrisi(u));
  if (!sonuc) {
    u.gunluk("UYARI", "İade çalışması bitmedi: " + sonuc.hata());
    return motor::hata(sonuc.hata());
  }
#ifdef ORVANTA_TEST_DERLEMESI
  // Window tests hold a written run here, its guard still taken, until the
  // file they name is there: a fast machine must not end the run before the
  // test has closed the window.
  if (const char* b = std::getenv("ORVANTA_DENEME_IADE_BEKLETME"); b && *b)
    for (int i = 0; i < 6000 && !fs::exists(b); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
#endif
  sonuc->uyarilar.insert(sonuc->uyarilar.begin(), eksik_klasorler.begin(), eksik_klasorler.end());
  sonuc->uyari_adet = sonuc->uyarilar.size();
  json j = motor::iade_sonucu_json(*sonuc);
  j["dosyalar"] = dosya_listesi_json(sonuc->dosyalar);
  if (alanlar) {
    satirlari_sikistir(j["ind_satirlar"], *alanlar);
    j["alanlar"] = std::move(*alanlar_json);
  }
  return j;
}

namespace {

struct ParcaIstegi {
  std::size_t ilk = 0;
  std::size_t parca = 1;
};

// A window past a few screens' worth, or pieces past a few thousand rows,
// would again be one answer too long for the page to read in one task.
std::optional<ParcaIstegi> parca_istegi_oku(const json& j) {
  constexpr int64_t kEnCok = 20000;
  if (!j.is_object()) return std::nullopt;
  auto sayi = [&](const char* ad, int64_t en_az) -> std::optional<std::size_t> {
    auto it = j.find(ad);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    const int64_t v = it->get<int64_t>();
    if (v < en_az || v > kEnCok) return std::nullopt;
    return static_cast<std::size_t>(v);
  };
  auto ilk = sayi("ilk", 0);
  auto parca = sayi("parca", 1);
  if (!ilk || !parca) return std::nullopt;
  return ParcaIstegi{*ilk, *parca};
}

// The header's figures, as the screen adds them up from every row: the
// count of each status and the amount its card shows, the ignored rows
// apart with their difference.
std::string baslik_ozeti(const std::vector<motor::MutabakatSatiri>& satirlar) {
  using motor::MutabakatDurumu;
  static constexpr MutabakatDurumu kDurumlar[] = {MutabakatDurumu::DefterdeYok, MutabakatDurumu::TutarFarki,
                                                  MutabakatDurumu::XmlYok, MutabakatDurumu::TamEslesti};
  // An invoice not in the ledger counts its VAT, a difference the
  // difference, a ledger line without an invoice its amount, a match its VAT.
  static constexpr motor::Ondalik motor::MutabakatSatiri::*kTutar[] = {
      &motor::MutabakatSatiri::xml_kdv, &motor::MutabakatSatiri::fark, &motor::MutabakatSatiri::defter_kdv,
      &motor::MutabakatSatiri::xml_kdv};
  std::size_t adet[4] = {}, yok = 0, sorunlu = 0;
  motor::Ondalik tutar[4] = {motor::sifir_tl(), motor::sifir_tl(), motor::sifir_tl(), motor::sifir_tl()};
  motor::Ondalik yok_fark = motor::sifir_tl();
  for (const motor::MutabakatSatiri& s : satirlar) {
    if (s.yok_sayildi) {
      ++yok;
      yok_fark += s.fark;
      continue;
    }
    if (s.durum != MutabakatDurumu::TamEslesti) ++sorunlu;
    for (int i = 0; i < 4; ++i)
      if (s.durum == kDurumlar[i]) {
        ++adet[i];
        tutar[i] += s.*kTutar[i];
      }
  }
  json o{{"tum", satirlar.size()}, {"yok", yok}, {"sorunlu", sorunlu}, {"yok_fark", yok_fark.metin()}};
  for (int i = 0; i < 4; ++i) {
    const std::string kod(motor::durum_kodu(kDurumlar[i]));
    o["adet"][kod] = adet[i];
    o["tutar"][kod] = tutar[i].metin();
  }
  return motor::json_kisa_yaz(o);
}

// What follows the first rows: where the rest are to be had.
std::string parcalar_eki(std::size_t adet, const std::string& ozet, std::size_t satir_adedi, const std::string& tutamac) {
  return ",\"parcalar\":{\"adet\":" + std::to_string(adet) + ",\"ozet\":" + ozet +
         ",\"satir_adedi\":" + std::to_string(satir_adedi) + ",\"tutamac\":\"" + tutamac + "\"}}";
}

// The answer with only its first rows, and where the rest are to be had.
std::string ilk_pencere_metni(Uygulama& u, std::shared_ptr<const std::string> tam,
                              std::shared_ptr<const SatirBolumleri> b, const ParcaIstegi& p) {
  const std::size_t n = b->adet();
  const std::size_t ilk = std::min(n, p.ilk);
  const std::string ozet = b->ozet;
  const std::string ilk_satirlar = b->dilim(*tam, 0, ilk);
  const std::size_t kapanis = b->baslar.back() - 1;
  std::string s;
  s.reserve(b->acilis + ilk_satirlar.size() + (tam->size() - kapanis) + ozet.size() + 96);
  s.append(*tam, 0, b->acilis).append(ilk_satirlar).append(*tam, kapanis + 1, tam->size() - kapanis - 2);
  auto [tutamac, adet] = bekleyen_parcalar(u).koy(std::move(tam), std::move(b), ilk, p.parca);
  return s + parcalar_eki(adet, ozet, n, tutamac);
}

// A compact answer's members but its rows, written with a mark (a control
// character, which no member's text can hold unescaped) where they go.
struct MutabakatKabugu {
  std::string metin;
  std::size_t yer = 0;  // the mark's place
};

// The answer's whole text: the rows written into the shell.
SatirliMetin tam_metin(const MutabakatKabugu& kabuk, const SatirAlanlari& alanlar,
                       const std::vector<motor::MutabakatSatiri>& satirlar, std::string ozet) {
  const MutabakatSatiriYazici yazici(alanlar);
  auto bolumler = std::make_shared<SatirBolumleri>();
  bolumler->baslar.reserve(satirlar.size() + 1);
  auto tam = std::make_shared<std::string>();
  std::string& metin = *tam;
  metin.reserve(kabuk.metin.size() + satirlar.size() * 16 * alanlar.size() + 2);
  metin.append(kabuk.metin, 0, kabuk.yer);
  bolumler->acilis = metin.size();
  metin.push_back('[');
  for (std::size_t i = 0; i < satirlar.size(); ++i) {
    if (i) metin.push_back(',');
    bolumler->baslar.push_back(metin.size());
    yazici.yaz(metin, satirlar[i]);
  }
  metin.push_back(']');
  bolumler->baslar.push_back(metin.size());
  metin.append(kabuk.metin, kabuk.yer + 1);
  bolumler->ozet = std::move(ozet);
  return {std::move(tam), std::move(bolumler)};
}

// The first rows answered with the header's figures while the whole text,
// which a busy month's pieces and the kept answer need, is written after
// the answer has gone: writing 50,000 rows and freeing the month's invoices
// took 200-400 ms of the first rows' 2.2 s on four loaded cores.
struct SonraYazilacak {
  motor::DonemMutabakati mutabakat;  // the rows' texts point into its ledger
  std::vector<motor::MutabakatSatiri> satirlar;
  MutabakatKabugu kabuk;
  SatirAlanlari alanlar;
  std::string ozet;
  std::optional<std::string> anahtar;  // kept under it when the company has a data folder
  KaynakIzi iz;
  std::uint64_t surum = 0;
};

std::string once_ilk_satirlar(Uygulama& u, std::shared_ptr<SonraYazilacak> is, const ParcaIstegi& p) {
  const std::vector<motor::MutabakatSatiri>& satirlar = is->satirlar;
  const std::size_t n = satirlar.size();
  const std::size_t ilk = std::min(n, p.ilk);
  const MutabakatSatiriYazici yazici(is->alanlar);
  const MutabakatKabugu& kabuk = is->kabuk;
  std::string s;
  s.reserve(kabuk.metin.size() + ilk * 16 * is->alanlar.size() + is->ozet.size() + 96);
  s.append(kabuk.metin, 0, kabuk.yer).push_back('[');
  for (std::size_t i = 0; i < ilk; ++i) {
    if (i) s.push_back(',');
    yazici.yaz(s, satirlar[i]);
  }
  s.push_back(']');
  s.append(kabuk.metin, kabuk.yer + 1, kabuk.metin.size() - kabuk.yer - 2);
  const std::string ozet = is->ozet;
  auto yazilan = std::make_shared<SonradanYazilan>([&u, is = std::move(is)]() mutable {
    SatirliMetin m = tam_metin(is->kabuk, is->alanlar, is->satirlar, is->ozet);
    if (is->anahtar)
      cevap_onbellegi(u).koy_surumlu(std::move(*is->anahtar), std::move(is->iz), m.metin, m.bolumler, is->surum);
    is.reset();
    return m;
  });
  auto [tutamac, adet] = bekleyen_parcalar(u).koy(yazilan, n, ilk, p.parca);
  asio::post(u.calisma().engelleyenler(), [&u, yazilan = std::move(yazilan)] {
    try {
      yazilan->al();
    } catch (const std::exception& e) {
      // A piece asked for writes it again, and says so if it fails too.
      u.gunluk("HATA", std::string("Mutabakat satırları yazılamadı: ") + e.what());
    }
  });
  return s + parcalar_eki(adet, ozet, n, tutamac);
}

}  // namespace

// With `alanlar` the rows come in the compact form (satir_bicimi.hpp).
motor::Sonuc<komut::HazirJson> mutabakat_getir(Uygulama& u, DonemIstegi istek, std::optional<json> alanlar_json,
                                               std::optional<json> onceki_surum, std::optional<json> parcali_json) {
  std::optional<SatirAlanlari> alanlar;
  if (alanlar_json) {
    alanlar = satir_alanlari_oku(*alanlar_json);
    if (!alanlar) return motor::hata(komut::arguman_hatasi("mutabakat_getir", "alanlar"));
  }
  if (onceki_surum && !onceki_surum->is_string())
    return motor::hata(komut::arguman_hatasi("mutabakat_getir", "onceki_surum"));
  std::optional<ParcaIstegi> parcali;
  if (parcali_json) {
    parcali = parca_istegi_oku(*parcali_json);
    if (!parcali || !alanlar) return motor::hata(komut::arguman_hatasi("mutabakat_getir", "parcali"));
  }
  IsIstegi is{.firma_id = istek.firma_id, .yil = istek.yil, .ay = istek.ay};
  is.yok_sayilanlar = true;
  // The stores' files as they are before they are read; a month asked for
  // again whose files are all as they were gets the answer kept from before.
  KaynakIzi iz;
  auto veri_klasoru = firma_veri_klasoru(u, istek.firma_id);
  if (veri_klasoru) {
    iz.dosya(*veri_klasoru / motor::kFaturaDurumlariDosyasi);
    iz.dosya(*veri_klasoru / motor::kYokSayDosyasi);
  }
  auto h = is_hazirla(u, is);
  if (!h) return h.hata_al();
  iz.klasor(h->firma.alis_dir);
  iz.defter(h->firma.edefter_dir, h->donem.yil, h->donem.ay);
  const std::string anahtar = json::array({"mutabakat_getir", firma_json(h->firma).dump(), h->donem.yil, h->donem.ay,
                                           alanlar_json ? json(alanlar_json->dump()) : json()})
                                  .dump();
  CevapOnbellegi& onbellek = cevap_onbellegi(u);
  if (veri_klasoru)
    if (auto c = onbellek.bul(anahtar, iz))
      return komut::HazirJson{kayitli_cevap_yaniti(onceki_surum, c->surum, [&] {
        return parcali && c->bolumler ? ilk_pencere_metni(u, c->cevap, c->bolumler, *parcali) : *c->cevap;
      })};
  const motor::IadeGirdisi girdi = iade_girdisi_kur(h->donem.yil, h->donem.ay, h->firma, fs::path());
  const std::vector<std::string> red = motor::virgullu_liste(girdi.red_kelimeler_str);
  auto m = motor::donem_mutabakati(h->firma.alis_dir, h->firma.edefter_dir, girdi.yil, girdi.ay,
                                   std::string(motor::kirp(girdi.vkn)), red, &h->durumlar);
  if (!m) return motor::hata(m.hata());
  // An empty comparison must say whether there was nothing to compare or
  // nowhere to look.
  json eksikler = klasor_eksikleri(h->firma, {GirdiKlasoru::Alis, GirdiKlasoru::Edefter});
  std::optional<std::uint64_t> surum;
  std::string metin;
  if (!alanlar) {
    json j = motor::yok_sayilmis_mutabakat_json(m->sonuc, h->yok_sayilanlar);
    j["eksik_klasorler"] = std::move(eksikler);
    auto tam = std::make_shared<const std::string>(motor::json_kisa_yaz(j));
    if (veri_klasoru) surum = onbellek.koy(anahtar, std::move(iz), tam);
    metin = *tam;
  } else {
    // The rows written straight from the records; the totals as the view has them.
    auto sonra = std::make_shared<SonraYazilacak>();
    sonra->mutabakat = std::move(*m);
    motor::MutabakatSonucu& s = sonra->mutabakat.sonuc;
    motor::yok_say_uygula(s, h->yok_sayilanlar.kayitlar);
    sonra->satirlar = std::move(s.satirlar);
    s.satirlar.clear();
    json j = motor::mutabakat_json(s);
    j.erase("satirlar");
    if (!h->yok_sayilanlar.uyari.empty()) j["uyarilar"] = json::array({h->yok_sayilanlar.uyari});
    j["eksik_klasorler"] = std::move(eksikler);
    j["alanlar"] = std::move(*alanlar_json);
    sonra->kabuk.metin = nesne_metni(j, {{"satirlar", std::string(1, '\x01')}});
    sonra->kabuk.yer = sonra->kabuk.metin.find('\x01');
    sonra->ozet = baslik_ozeti(sonra->satirlar);
    sonra->alanlar = std::move(*alanlar);
    if (veri_klasoru) {
      surum = onbellek.surum_al();
      sonra->anahtar = anahtar;
      sonra->iz = std::move(iz);
      sonra->surum = *surum;
    }
    if (parcali && sonra->satirlar.size() > parcali->ilk) {
      metin = once_ilk_satirlar(u, std::move(sonra), *parcali);
    } else {
      const SatirliMetin t = tam_metin(sonra->kabuk, sonra->alanlar, sonra->satirlar, std::move(sonra->ozet));
      if (sonra->anahtar) onbellek.koy_surumlu(anahtar, std::move(sonra->iz), t.metin, t.bolumler, *surum);
      metin = parcali ? ilk_pencere_metni(u, t.metin, t.bolumler, *parcali) : *t.metin;
    }
  }
  return komut::HazirJson{yeni_cevap_yaniti(onceki_surum, surum, std::move(metin))};
}

motor::Sonuc<komut::HazirJson> mutabakat_parcasi(Uygulama& u, std::string tutamac, int32_t no) {
  if (no < 0) return motor::hata(komut::arguman_hatasi("mutabakat_parcasi", "no"));
  auto p = bekleyen_parcalar(u).al(tutamac, static_cast<std::size_t>(no));
  if (!p) return motor::hata(std::string("Mutabakatın kalan satırları artık hazır değil; yeniden hesaplayın."));
  return komut::HazirJson{std::move(*p)};
}

namespace {

using komut::Bicim;
komut::kayit<DonemIstegi> donem_istegi() { return {"istek", "DonemIstegi", donem_istegi_oku}; }
const komut::Kayit k1{"iade_calistir", Bicim::B, iade_calistir, donem_istegi(), komut::json_ya_da_yok{"alanlar"}};
const komut::Kayit k2{"mutabakat_getir", Bicim::B, mutabakat_getir, donem_istegi(), komut::json_ya_da_yok{"alanlar"},
                      komut::json_ya_da_yok{"onceki_surum"}, komut::json_ya_da_yok{"parcali"}};
const komut::Kayit k3{"mutabakat_parcasi", Bicim::B, mutabakat_parcasi, komut::metin{"tutamac"}, komut::tamsayi{"no"}};

}  // namespace

}  // namespace orvanta
