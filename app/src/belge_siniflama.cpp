// The classification of the intake: what a loose file is, as the refund
// run would read it, and what the preview says of it.
#include "belge_siniflama.hpp"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "belgeler.hpp"
#include "beyanname.hpp"
#include "edefter.hpp"
#include "fatura_okuyucu.hpp"
#include "pdf_metin.hpp"
#include "platform/dosya_oku.hpp"
#include "platform/metin.hpp"
#include "tahakkuk.hpp"
#include "ubl.hpp"
#include "ubl_ad_alanlari.hpp"
#include "utils.hpp"

namespace orvanta {

namespace fs = std::filesystem;
using nlohmann::json;

std::string yol_metni(const fs::path& p) { return motor::utf8_onar(p.native()); }

std::string dosyanin_basi(const fs::path& yol, std::size_t en_cok) {
  auto s = motor::dosya_basi_oku(yol, en_cok);
  return s ? std::move(*s) : std::string();
}

bool fatura_isareti(std::string_view bas) {
  return bas.find("<Invoice") != std::string_view::npos || bas.find(":Invoice") != std::string_view::npos;
}

bool defter_isareti(std::string_view bas) {
  return bas.find("entryHeader") != std::string_view::npos || bas.find("gl-cor") != std::string_view::npos ||
         bas.find("xbrli") != std::string_view::npos;
}

std::string vkn_kirpik(const Firma& f) { return std::string(motor::kirp(f.vkn)); }

std::string fatura_kimligi(std::string_view ettn, std::string_view no, std::string_view satici_vkn) {
  std::string e(motor::kirp(ettn));
  if (!e.empty()) {
    for (char& c : e)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return "E|" + e;
  }
  std::string n = motor::fatura_no_anahtari(no);
  if (n.empty()) return {};
  return "N|" + n + "|" + motor::vkn_rakamlari(satici_vkn);
}

namespace {

// A UBL document of another kind (a despatch advice, an application
// response): worth naming why it is not taken.
bool ubl_isareti(std::string_view bas) {
  return bas.find(motor::kUblOneki) != std::string_view::npos;
}

std::string iki_hane(int64_t n) {
  char b[32];
  std::snprintf(b, sizeof b, "%02lld", static_cast<long long>(n));
  return b;
}

std::string gorunum_metni(const json& g, const char* anahtar) {
  auto it = g.find(anahtar);
  return it != g.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "29.580,00 TL": the amount as the office reads money, the lira by its
// Turkish name; an amount that does not read is shown as written.
std::string para_metni(const std::string& tutar, const std::string& para) {
  const std::string birim = para.empty() || para == "TRY" ? "TL" : para;
  auto d = motor::Ondalik::oku(motor::kirp(tutar));
  return (d ? motor::tl_metni(*d) : tutar) + " " + birim;
}

// The number a document carries, when it reads and is not the company's;
// nothing to say when either is missing.
std::string baska_vkn_mi(const std::string& firma, std::string_view belgedeki) {
  const std::string v = motor::vkn_rakamlari(belgedeki);
  if (firma.empty() || v.empty() || v == firma) return {};
  return std::string(motor::kirp(belgedeki));
}

// Why a UBL file is no invoice to file: another document (a despatch advice,
// an application response) or an envelope without exactly one invoice.
std::string fatura_degil(const motor::FaturaKimligi& k) {
  if (k.zarf && k.tur.empty()) return "Zarfın içinde tek bir fatura yok";
  return "Fatura değil (" + k.tur + ")";
}

Siniflama xml_sinifla(const Firma& f, const fs::path& yol, const std::string& ad) {
  Siniflama s;
  std::string bas = motor::utf8_onar(dosyanin_basi(yol, 4096));
  if (fatura_isareti(bas) || ubl_isareti(bas)) {
    // The parties as the refund run reads them, also inside a sender envelope.
    auto k = motor::fatura_kimligi_oku(yol);
    if (!k) return s;
    if (!k->fatura) {
      s.ayrinti = fatura_degil(*k);
      return s;
    }
    if (!fatura_isareti(bas)) return s;
    json g = motor::fatura_oku(yol);
    if (!g.is_object() || g.contains("hata")) return s;
    const std::string vkn = vkn_kirpik(f);
    const bool satis = !vkn.empty() && vkn == k->satici_vkn;
    s.tur = satis ? "SATIS" : "ALIS";
    const std::string tarih = gorunum_metni(g, "tarih");
    s.ayrinti = gorunum_metni(g, "no") + " · " + motor::gib_tarihi(tarih) + " · " +
                json_ic_metin(g, satis ? "alici" : "satici", "ad") + " · " +
                para_metni(json_ic_metin(g, "toplam", "PayableAmount"), gorunum_metni(g, "para"));
    if (tarih.size() >= 7 && (tarih.size() == 7 || (static_cast<unsigned char>(tarih[7]) & 0xC0) != 0x80))
      s.donem = tarih.substr(0, 7);
    // The company is one of the two parties of its own invoices. Of one in
    // which it is neither, the buyer is the number shown: filed here it would
    // be a purchase, and the buyer is whose purchase it is.
    const std::string firma = motor::karsilastirilacak_vkn(f.vkn);
    if (!firma.empty() && motor::vkn_rakamlari(k->satici_vkn) != firma && motor::vkn_rakamlari(k->alici_vkn) != firma)
      s.baska_vkn = std::string(motor::kirp(motor::kirp(k->alici_vkn).empty() ? k->satici_vkn : k->alici_vkn));
    s.kimlik = fatura_kimligi(gorunum_metni(g, "ettn"), k->fatura_no, k->satici_vkn);
    return s;
  }
  if (defter_isareti(bas)) {
    s.tur = "EDEFTER";
    if (auto b = donem_belirteci(ad)) s.donem = donem_etiketi(*b);
    s.ayrinti = "e-Defter " + s.donem;
    s.baska_vkn = baska_vkn_mi(motor::karsilastirilacak_vkn(f.vkn), motor::yevmiye_vkn(yol.native()));
    return s;
  }
  return s;
}

constexpr const char* kArsivNotu = "Arşiv dosyası: içindekileri çıkarıp yeniden seçin.";

Siniflama yardimci_sinifla(const std::string& ad, const std::string& uz) {
  Siniflama s;
  // "KEBİRLER" as "kebirler": İ, I, ı and i are one letter here, as the
  // ledger's own packages write them either way.
  const std::string kucuk = motor::kucuk_harf(motor::i_katla(ad));
  auto b = donem_belirteci(kucuk);
  auto basliyor = [&](std::string_view on) { return kucuk.rfind(on, 0) == 0; };
  if (!b && uz != "xslt" && !basliyor("beratlar") && !basliyor("kebirler") && !basliyor("yevmiyeler")) {
    // Invoices come from the portal zipped; an archive is not opened here.
    if (uz == "zip") s.ayrinti = kArsivNotu;
    return s;
  }
  s.tur = "EDEFTER";
  s.ayrinti = "e-Defter yardımcı dosyası";
  if (b) s.donem = donem_etiketi(*b);
  return s;
}

// The taxpayer an e-ledger package names (VKN-202403-Y-000001.zip), by its
// leading digits as the journal's own file name tells it; the package is
// not opened.
std::string paket_vkn(std::string_view ad) {
  std::size_t n = 0;
  while (n < ad.size() && ad[n] >= '0' && ad[n] <= '9') ++n;
  return n == 10 || n == 11 ? std::string(ad.substr(0, n)) : std::string();
}

Siniflama pdf_sinifla(const Firma& f, const fs::path& yol, const std::string& ad) {
  Siniflama s;
  s.ayrinti = "KDV beyannamesi ya da tahakkuk fişi olarak tanınmayan PDF";
  // One page reading serves the declaration, the slip and their numbers.
  auto sayfalar = motor::pdf_sayfalari(yol.string());
  if (!sayfalar) return s;
  const std::string firma = motor::karsilastirilacak_vkn(f.vkn);
  if (auto b = motor::beyanname_ayristir(motor::utf8_onar(ad), *sayfalar)) {
    const bool kdv1 = b->tur == "KDV1";
    s.tur = kdv1 ? "KDV1" : "KDV2";
    s.ayrinti =
        std::string(kdv1 ? "KDV-1" : "KDV-2") + " beyannamesi " + std::to_string(b->yil) + "/" + iki_hane(b->ay);
    s.donem = std::to_string(b->yil) + "-" + iki_hane(b->ay);
    s.baska_vkn = baska_vkn_mi(firma, b->vkn);
    return s;
  }
  const std::string metin = motor::sayfalari_birlestir(*sayfalar);
  if (!motor::tahakkuk_fisi_mi(metin)) return s;
  s.tur = "KDV2";
  s.donem = motor::tahakkuk_donemi(metin, ad);
  s.ayrinti = "Tahakkuk fişi";
  if (!s.donem.empty()) s.ayrinti += " " + s.donem.substr(0, 4) + "/" + s.donem.substr(5);
  s.baska_vkn = baska_vkn_mi(firma, motor::mukellef_vkn_oku(metin));
  return s;
}

}  // namespace

Siniflama sinifla(const Firma& f, const fs::path& yol, const std::string& ad) {
  auto uz = uzanti(ad);
  if (!uz) return {};
  if (*uz == "xml") return xml_sinifla(f, yol, ad);
  if (*uz == "zip" || *uz == "xslt") {
    Siniflama s = yardimci_sinifla(ad, *uz);
    if (s.tur != kTaninmayan) s.baska_vkn = baska_vkn_mi(motor::karsilastirilacak_vkn(f.vkn), paket_vkn(ad));
    return s;
  }
  if (*uz == "pdf") return pdf_sinifla(f, yol, ad);
  Siniflama s;
  if (*uz == "rar" || *uz == "7z") s.ayrinti = kArsivNotu;
  return s;
}
}  // namespace orvanta
