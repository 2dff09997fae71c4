#include "dilekce.hpp"

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "config.hpp"
#include "platform/dosya_yaz.hpp"
#include "platform/metin.hpp"
#include "platform/yerel_saat.hpp"
#include "utils.hpp"

namespace motor {

namespace {

void birim_ekle(std::string& h, uint32_t birim) {
  const int32_t n = birim >= 32768 ? static_cast<int32_t>(birim) - 65536 : static_cast<int32_t>(birim);
  h += "\\u";
  h += std::to_string(n);
  h += '?';
}

constexpr const char* kSatirTanimi =
    "\\trowd\\trgaph108\\trleft0"
    "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
    "\\cellx5500"
    "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
    "\\cellx9000";

void tablo_satiri(std::string& r, std::string_view etiket, std::string_view deger, bool kalin) {
  r += kSatirTanimi;
  r += "\n\\pard\\intbl ";
  if (kalin) r += "\\b ";
  r += rtf_kacis(etiket);
  r += "\\cell ";
  r += rtf_kacis(deger);
  if (kalin) r += "\\b0";
  r += "\\cell\\row\n";
}

Sonuc<std::string> talep_ifadesi(const DilekceBilgisi& b) {
  if (b.iade_turu == "MAHSUBEN") return std::string("vergi borçlarımıza / SGK prim borçlarımıza MAHSUBEN iadesini");
  if (b.iade_turu == "MAHSUBEN VE NAKDEN") {
    if (b.mahsup) {
      auto kalan = b.iade.cikar(*b.mahsup);
      if (!kalan) return kalan.hata_al();
      return tl_metni(*b.mahsup) + " TL'sinin vergi ve SGK prim borçlarımıza MAHSUBEN, kalan " +
             tl_metni(*kalan) + " TL'sinin ise şirketimizin banka hesabına NAKDEN iadesini";
    }
    return std::string(
        "vergi ve SGK prim borçlarımıza öncelikle MAHSUBEN, mahsup sonrası kalan tutarın ise "
        "şirketimizin banka hesabına NAKDEN iadesini");
  }
  return std::string("tarafımıza NAKDEN iadesini");
}

}  // namespace

std::string rtf_kacis(std::string_view metin) {
  std::string h;
  h.reserve(metin.size() + metin.size() / 4);
  for (char32_t c : Karakterler(metin)) {
    if (c == '\\' || c == '{' || c == '}') {
      h += '\\';
      h += static_cast<char>(c);
    } else if (c < 128) {
      h += static_cast<char>(c);
    } else if (c > 0xFFFF) {
      // An RTF Unicode escape holds one UTF-16 unit; word processors join
      // a surrogate pair back into the character.
      const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
      birim_ekle(h, 0xD800 + (v >> 10));
      birim_ekle(h, 0xDC00 + (v & 0x3FF));
    } else {
      birim_ekle(h, static_cast<uint32_t>(c));
    }
  }
  return h;
}

std::string tevkifat_islemleri_metni(std::string_view secim, std::span<const std::string> kodlar) {
  if (secili_tevkifat_kodu(secim) != "TÜMÜ") return std::string(secim);
  std::set<std::string> sirali;
  for (const std::string& k : kodlar)
    if (!k.empty() && k != "TÜMÜ") sirali.insert(k);
  std::vector<std::string> adlar;
  for (const std::string& k : sirali) {
    std::string_view ad;
    if (const TevkifatKodu* r = kismi_tevkifat_satiri(k)) ad = r->ad;
    for (const TevkifatKodu& r : tam_tevkifat_kodlari)
      if (r.kod == k) ad = r.ad;
    adlar.push_back(ad.empty() ? k : k + " - " + std::string(ad));
  }
  // No withheld sale to name: the petition still reads as a sentence.
  if (adlar.empty()) return "tevkifata tabi";
  std::string r = adlar.front();
  for (std::size_t i = 1; i < adlar.size(); ++i) r += (i + 1 == adlar.size() ? " ve " : ", ") + adlar[i];
  return r;
}

Sonuc<std::string> iade_dilekcesi_metni(const DilekceBilgisi& b, std::string_view tarih) {
  // Names are printed as the tax office writes them, in Turkish capitals
  // (Beşiktaş -> BEŞİKTAŞ, not BEŞIKTAŞ).
  const std::string daire = rtf_kacis(tr_buyuk_harf(b.vergi_dairesi));
  const std::string unvan = rtf_kacis(tr_buyuk_harf(b.unvan));
  const std::string vkn = rtf_kacis(b.vkn);
  const std::string donem = rtf_kacis(b.donem);
  const std::string tevkifat = rtf_kacis(b.tevkifat_metni);

  auto talep_sonucu = talep_ifadesi(b);
  if (!talep_sonucu) return talep_sonucu.hata_al();
  const std::string& talep = *talep_sonucu;
  const bool ek5 = b.iade_turu.find("NAKDEN") != std::string::npos && b.belge_gerekir;

  std::string r;
  r.reserve(6000);
  r += "{\\rtf1\\ansi\\ansicpg1254\\deff0\\nouicompat\\deflang1055\n";
  r += "{\\fonttbl{\\f0\\fnil\\fcharset162 Times New Roman;}}\n";
  // A4, as Turkish offices print; without it word processors take Letter.
  r += "\\paperw11906\\paperh16838\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\n";
  r += "\\pard\\qr ";
  r += tarih;
  r += "\\par\n";
  r += "\\pard\\qc\\b T.C.\\line " + daire + " " + rtf_kacis("VERGİ DAİRESİ MÜDÜRLÜĞÜNE") +
       "\\b0\\par\n\\par\n";
  // The blank after a control word only ends it: a second one is the visible
  // space between "Konu:" and the period.
  r += "\\pard\\qj\\b Konu:\\b0  " + donem + " " + rtf_kacis("Dönemi KDV Tevkifatı İade Talebi Hk.") +
       "\\par\\par\n";
  r += rtf_kacis("Dairenizin ") + "\\b " + vkn + "\\b0 " +
       rtf_kacis(" vergi kimlik numarasında kayıtlı mükellefiyiz. ") + "\\b " + donem + "\\b0 " +
       rtf_kacis(" vergilendirme döneminde, KDV Genel Uygulama Tebliği'nin (I/C-2.1.3) bölümü "
                 "kapsamında ") +
       "\\b " + tevkifat + "\\b0 " +
       rtf_kacis(" işlemlerimiz nedeniyle tarafımıza KDV tevkifatı uygulanmıştır.") + "\\par\n";
  r += rtf_kacis(
           "Söz konusu döneme ilişkin tevkifat uygulanan satış işlemlerimiz ve bu işlemlerin "
           "bünyesine giren yüklenilen KDV bilgilerimiz aşağıdaki tabloda özetlenmiştir:") +
       "\\par\n";

  tablo_satiri(r, "İade Hesaplama Kalemi", "Tutar / Adet", true);
  tablo_satiri(r, "Tevkifatlı Satış Faturası Adedi", std::to_string(b.satis_adet) + " Adet", false);
  tablo_satiri(r, "Alıcılar Tarafından Tevkif Edilen Toplam KDV", tl_metni(b.tevkifat) + " TL", false);
  tablo_satiri(r, "Yüklenilen KDV Listesi Belge Adedi", std::to_string(b.yuklenilen_adet) + " Adet",
               false);
  tablo_satiri(r, "İşlemin Bünyesine Giren Toplam Yüklenilen KDV", tl_metni(b.yuk_kdv) + " TL", false);
  tablo_satiri(r, "İadesi Talep Edilen Net KDV Tutarı", tl_metni(b.iade) + " TL", true);

  r += "\\pard\\par\n";
  r += rtf_kacis(
           "İlgili döneme ait İndirilecek KDV Listesi, Yüklenilen KDV Listesi ve Tevkifat "
           "Uygulanan Satış Faturaları Listesi elektronik ortamda gönderilmiştir.") +
       "\\par\n";
  r += rtf_kacis("Yukarıda belirtilen " + tl_metni(b.iade) +
                 " TL KDV iade alacağımızın, KDV Genel Uygulama Tebliği usul ve esasları "
                 "çerçevesinde " +
                 talep + " arz ve talep ederiz.") +
       "\\par\\par\n";
  r += "\\pard\\qr\\b " + rtf_kacis("Saygılarımızla,") + "\\line " + unvan + "\\line " +
       rtf_kacis("Kaşe / İmza") + "\\b0\\par\\par\n";
  r += "\\pard\\b " + rtf_kacis("EKLER:") + "\\b0\\line\n";
  r += rtf_kacis("1- İndirilecek KDV Listesi (Elektronik Ortamda Gönderildi)") + "\\line\n";
  r += rtf_kacis("2- Yüklenilen KDV Listesi (Elektronik Ortamda Gönderildi)") + "\\line\n";
  r += rtf_kacis("3- Tevkifat Uygulanan Satış Faturaları Listesi (Elektronik Ortamda Gönderildi)") +
       "\\line\n";
  r += rtf_kacis("4- Alıcıların 2 No'lu KDV Beyannamesi Tahakkuk ve Ödeme Belgeleri");
  std::string ek;
  if (ek5) {
    r += "\\line\n";
    ek = std::string("5- Nakden iade için ") + (b.tam_tasdik ? "Yeminli Mali Müşavir (YMM) Raporu, " : "") +
         "Vergi İnceleme Raporu ve/veya Teminat (KDV GUT I/C-2.1.5.2.2 uyarınca)";
  }
  r += rtf_kacis(ek) + "\\par}";
  return r;
}

Durum iade_dilekcesi_yaz(const DilekceBilgisi& b, const std::filesystem::path& yol) {
  if (auto d = ust_klasoru_olustur(yol); !d) return d;
  const auto metin = iade_dilekcesi_metni(b, simdi_metni("%d.%m.%Y"));
  if (!metin) return metin.hata_al();
  std::string bayt;
  bayt.reserve(metin->size() + metin->size() / 16);
  for (char c : *metin) {
    if (static_cast<unsigned char>(c) > 127) continue;
    if (c == '\n') bayt += '\r';
    bayt += c;
  }
  return dosyayi_degistir(yol, bayt);
}

}  // namespace motor
