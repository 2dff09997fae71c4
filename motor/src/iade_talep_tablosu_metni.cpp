// The text report of the refund request table: the monthly chain as a table
// of fixed-width columns, and how each claimed month can be requested.
#include "iade_talep_tablosu.hpp"
#include "platform/metin.hpp"
#include "utils.hpp"

namespace motor {

namespace {

// Pads with spaces to `genislik` characters; a longer text stays whole.
std::string sola_yasla(std::string_view s, std::size_t genislik) {
  std::string r(s);
  // Width is counted in characters and not bytes, because Turkish letters take more than one byte
  // in UTF-8 and would shift the columns.
  const std::size_t n = karakter_sayisi(s);
  if (n < genislik) r.append(genislik - n, ' ');
  return r;
}

// Pads on the left, so amounts line up at their last digit. A text longer than the column stays
// whole and pushes the rest of the line to the right.
std::string saga_yasla(std::string_view s, std::size_t genislik) {
  const std::size_t n = karakter_sayisi(s);
  std::string r = n < genislik ? std::string(genislik - n, ' ') : std::string();
  r += s;
  return r;
}

constexpr std::size_t kDonemGenisligi = 8;
// One width per value column, in the order of the headings. Nothing separates the columns, so a
// width must exceed its longest text: "Devreden sonrası" has 16 characters in a column of 19.
constexpr std::size_t kGenislikler[6] = {17, 18, 14, 18, 16, 19};

// Headings and values both go through here, which keeps them aligned.
std::string tablo_satiri(std::string_view donem, const std::string (&degerler)[6]) {
  std::string s = "  " + sola_yasla(donem, kDonemGenisligi);
  for (std::size_t i = 0; i < 6; ++i) s += saga_yasla(degerler[i], kGenislikler[i]);
  return s;
}

std::string sinir_metni(uint64_t tl) { return tl_metni(Ondalik::tam(static_cast<int64_t>(tl))); }

}  // namespace

// Gives the title, the headings and one line per row in input order; empty input still yields the
// first two lines.
std::vector<std::string> iade_tablosu_metni(const std::vector<IadeTablosuSatiri>& satirlar) {
  std::vector<std::string> s;
  s.push_back("İADE TALEPLİ AYLIK KDV-1 TABLOSU (düzeltilmiş devir zinciri):");
  const std::string basliklar[6] = {"Hesaplanan",  "İndirimler",  "Ödenecek",
                                    "Devreden öncesi", "İade talebi", "Devreden sonrası"};
  s.push_back(tablo_satiri("Dönem", basliklar));
  for (const IadeTablosuSatiri& r : satirlar) {
    // A row with neither kind of data gets a remark in place of amounts, so that missing data does
    // not read as zeros.
    if (!r.veri && !r.yalniz_kdv1) {
      s.push_back("  " + sola_yasla(r.donem, kDonemGenisligi) + "  (beyanname verisi yok)");
      continue;
    }
    // Cells meet their headings by position alone; change this order together with `basliklar`.
    const std::string degerler[6] = {tl_metni(r.hesaplanan), tl_metni(r.indirim_yeni), tl_metni(r.odenecek),
                                     tl_metni(r.out_oncesi), tl_metni(r.talep),        tl_metni(r.out_sonrasi)};
    s.push_back(tablo_satiri(r.donem, degerler));
  }
  return s;
}

std::vector<std::string> iade_yontemi_aciklamasi(const std::vector<IadeTablosuSatiri>& satirlar) {
  std::vector<std::string> s;
  const Ondalik sifir;
  for (const IadeTablosuSatiri& r : satirlar) {
    // Months without a method or without a positive request give no line, so the result can be
    // empty. The dereference below relies on this test.
    if (!r.usul || !(r.talep > sifir)) continue;
    const IadeUsulu& u = *r.usul;
    std::string satir = "  " + r.donem + ": " + tl_metni(r.talep) + " TL";
    if (u.mahsup > sifir) satir += " (mahsuben " + tl_metni(u.mahsup) + " + nakden " + tl_metni(u.nakden) + ")";
    if (!(u.nakden > sifir)) {
      satir += " → yalnızca mahsuben: tutar sınırı ve YMM/VİR/teminat şartı yok.";
    } else if (u.ymm_asan > sifir) {
      // iade_usulu_belirle leaves `ymm_asan` above zero only when there is no full-certification
      // contract, which is why the text can say so.
      satir += " → YMM limiti " + sinir_metni(u.ymm_limiti) + " TL AŞILIYOR (tam tasdik yok): " +
               sinir_metni(u.ymm_limiti) + " TL'ye kadar nakden VİR veya YMM raporu; aşan " + tl_metni(u.ymm_asan) +
               " TL mahsuben (belgesiz) veya nakden için yalnızca VİR.";
    } else if (u.nakden < Ondalik::tam(static_cast<int64_t>(u.nakden_siniri))) {
      // The comparison is strict: with a limit of 50.000, a cash part of exactly 50.000,00 goes to
      // the last branch, whose text says "≥".
      satir += " → nakden " + sinir_metni(u.nakden_siniri) + " TL altında: teminat/VİR/YMM aranmaz.";
    } else {
      // With a full-certification contract the YMM limit does not apply, so
      // a cash part above it is no "not exceeded".
      const bool tasdikli = u.tam_tasdik && u.ymm_limiti > 0 && u.nakden > Ondalik::tam(static_cast<int64_t>(u.ymm_limiti));
      satir += " → nakden " + tl_metni(u.nakden) + " TL ≥ " + sinir_metni(u.nakden_siniri) + " TL: VİR veya YMM raporu " +
               (tasdikli ? std::string("(tam tasdik sözleşmesi var: YMM limiti aranmaz).")
                         : "(YMM limiti " + sinir_metni(u.ymm_limiti) + " TL'yi aşmıyor).");
    }
    s.push_back(std::move(satir));
  }
  return s;
}

}  // namespace motor
