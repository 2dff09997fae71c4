/*
 * Builds the globals of the Workbook stream and joins the worksheet substream to them.
 * calisma_kitabi_akisi appends the records in a fixed order: fonts, number formats, cell formats,
 * sheet entry, shared strings, end mark, then the text from sayfa_akisi. The body builders return
 * bytes without a record header, while sayfa_kaydi and sst_yaz return framed records whose sizes
 * feed the sheet offset. A text that cannot be encoded ends the build with its error.
 */
#include "xls_kayitlari.hpp"

#include <algorithm>

#include "platform/biff.hpp"

namespace motor {

namespace {
using biff::Yazici;
namespace tur = biff::tur;
}  // namespace

Sonuc<std::string> font_kaydi(const XlsYaziTipi& f) {
  auto ad = biff::kisa_unicode_metin(f.yazi_tipi);
  if (!ad) return ad;
  std::string g;
  Yazici y(g);
  y.u16(f.yazi_yuksekligi);
  // Bold is bit 0 and italic bit 1, so a bold italic font gives 3. Underline is tested against
  // zero because its style goes out separately as a byte below.
  const uint16_t bayrak = static_cast<uint16_t>((f.kalin & 1) | ((f.italik & 1) << 1) |
                                                ((f.alti_cizili != 0) << 2) | ((f.ustu_cizili & 1) << 3) |
                                                ((f.dis_hatli & 1) << 4) | ((f.golgeli & 1) << 5));
  y.u16(bayrak);
  y.u16(f.yazi_rengi);
  y.u16(f.kalin ? 700 : 400);
  y.u16(f.yazi_konumu);
  y.u8(f.alti_cizili);
  y.u8(f.yazi_ailesi);
  y.u8(f.karakter_kumesi);
  y.u8(0);
  y.bayt(*ad);
  return g;
}

std::string xf_govdesi(uint16_t yazi_tipi, uint16_t sayi_bicimi, const HucreBicimi& b, bool stil_xf) {
  // Cuts a value to its field width, so an oversized one cannot spill into the neighbouring bits:
  // m(9, 3) gives 1.
  auto m = [](uint32_t v, int bit) { return v & ((1u << bit) - 1); };
  std::string g;
  Yazici y(g);
  y.u16(yazi_tipi);
  y.u16(sayi_bicimi);
  y.u16(stil_xf ? 0xFFF5 : static_cast<uint16_t>(m(b.kilitli, 1) | (m(b.formul_gizli, 1) << 1)));
  // A centred, wrapped header with horizontal 2, wrap 1 and vertical 1 packs to 2 + 8 + 16 = 26.
  y.u8(static_cast<uint8_t>(m(b.yatay_hizalama, 3) | (m(b.metni_kaydir, 1) << 3) |
                            (m(b.dikey_hizalama, 3) << 4)));
  y.u8(b.dondurme);
  y.u8(static_cast<uint8_t>(m(b.girinti, 4) | (m(b.sigdir, 1) << 4) | (m(b.birlesik, 1) << 5) |
                            (m(b.okuma_yonu, 2) << 6)));
  y.u8(stil_xf ? 0xF4 : 0xF8);
  uint32_t k1 = m(b.sol_kenarlik, 4) | (m(b.sag_kenarlik, 4) << 4) | (m(b.ust_kenarlik, 4) << 8) |
                (m(b.alt_kenarlik, 4) << 12);
  // A side without a line keeps zero colour bits. Thin lines all round with colour 64 and no
  // diagonals give k1 = 0x20401111.
  if (m(b.sol_kenarlik, 4)) k1 |= m(b.sol_kenarlik_rengi, 7) << 16;
  if (m(b.sag_kenarlik, 4)) k1 |= m(b.sag_kenarlik_rengi, 7) << 23;
  k1 |= m(b.capraz_asagi, 1) << 30;
  k1 |= m(b.capraz_yukari, 1) << 31;
  y.u32(k1);
  uint32_t k2 = 0;
  if (m(b.ust_kenarlik, 4)) k2 |= m(b.ust_kenarlik_rengi, 7);
  if (m(b.alt_kenarlik, 4)) k2 |= m(b.alt_kenarlik_rengi, 7) << 7;
  if (m(b.capraz_kenarlik, 4)) k2 |= m(b.capraz_kenarlik_rengi, 7) << 14;
  k2 |= m(b.capraz_kenarlik, 4) << 21;
  k2 |= m(b.dolgu_deseni, 6) << 26;
  y.u32(k2);
  y.u16(static_cast<uint16_t>(m(b.dolgu_on_rengi, 7) | (m(b.dolgu_arka_rengi, 7) << 7)));
  return g;
}

Sonuc<std::string> sayfa_kaydi(std::string_view sayfa_adi, uint32_t konum) {
  auto ad = biff::kisa_unicode_metin(sayfa_adi);
  if (!ad) return ad;
  std::string g;
  Yazici y(g);
  y.u32(konum);
  y.u8(0);  // visible
  y.u8(0);  // worksheet
  y.bayt(*ad);
  return biff::kayit_yaz(tur::BOUNDSHEET, g);
}

Sonuc<std::string> sst_yaz(const PaylasilanMetinler& p) {
  constexpr size_t L = biff::kEnBuyukGovde;
  std::string ilk_parca;
  bool ilk_kapandi = false;
  std::string devamlar;
  // Eight bytes are held back for the two counts, so the size limit of the first record already
  // includes them.
  std::string parca(8, '\0');
  auto devam_kaydi = [&] {
    // The first chunk is kept unframed because it belongs to the SST record itself; later chunks
    // are framed as CONTINUE.
    if (!ilk_kapandi) {
      ilk_parca = std::move(parca);
      ilk_kapandi = true;
    } else {
      Yazici y(devamlar);
      y.u16(tur::CONTINUE);
      y.u16(static_cast<uint16_t>(parca.size()));
      y.bayt(parca);
    }
    parca.clear();
  };
  for (const std::string& metin : p.metinler) {
    auto kodlu = biff::unicode_metin(metin);
    if (!kodlu) return kodlu;
    const std::string& s = *kodlu;
    // Byte 2 follows the 16-bit length and tells whether characters take two bytes.
    const bool genis = s[2] == 1;
    // The three header bytes and the first character stay in one record; an empty text has just
    // the header, hence the min.
    const size_t bas_boyu = std::min<size_t>(genis ? 5 : 4, s.size());
    if (L - parca.size() < bas_boyu) {
      devam_kaydi();
    }
    parca.append(s, 0, bas_boyu);
    size_t k = bas_boyu;
    while (k < s.size()) {
      const size_t yer = L - parca.size();
      const size_t kalan = s.size() - k;
      // A two-byte character must not be split between records: with 5 bytes free and 8 left, 4
      // are copied now and 4 after the break.
      const size_t dilim = std::min(genis ? (yer & ~size_t{1}) : yer, kalan);
      parca.append(s, k, dilim);
      k += dilim;
      if (yer < kalan) {
        devam_kaydi();
        // Text carried on in a CONTINUE record starts with its width flag again.
        parca.push_back(genis ? 1 : 0);
      }
    }
  }
  // Flushes the last chunk; for a short table this is also what fills ilk_parca.
  devam_kaydi();
  std::string sonuc;
  Yazici y(sonuc);
  y.u16(tur::SST);
  y.u16(static_cast<uint16_t>(ilk_parca.size()));
  y.u32(p.toplam);
  y.u32(static_cast<uint32_t>(p.metinler.size()));
  // Skips the eight reserved bytes, since the two counts just written take their place.
  y.bayt(std::string_view(ilk_parca).substr(8));
  y.bayt(devamlar);
  return sonuc;
}

Sonuc<std::string> calisma_kitabi_akisi(const XlsKitabi& k) {
  std::string a;
  auto kayit = [&](uint16_t t, std::string_view govde) { biff::kayit_ekle(a, t, govde); };
  auto sabit = [&](uint16_t t, std::string_view hex) { kayit(t, biff::onaltilik_coz(hex)); };
  sabit(tur::BOF, "00060500bb0dcc070000000006000000");
  sabit(tur::INTERFACEHDR, "b004");
  sabit(tur::MMS, "0000");
  kayit(tur::INTERFACEEND, "");
  kayit(tur::WRITEACCESS, "None" + std::string(108, ' '));
  sabit(tur::CODEPAGE, "b004");
  sabit(tur::DSF, "0000");
  sabit(tur::TABID, "0100");
  sabit(tur::FNGROUPCOUNT, "0e00");
  sabit(tur::WINDOWPROTECT, "0000");
  sabit(tur::PROTECT, "0000");
  sabit(tur::OBJPROTECT, "0000");
  sabit(tur::PASSWORD, "0000");
  sabit(tur::PROT4REV, "0000");
  sabit(tur::PROT4REVPASS, "0000");
  sabit(tur::BACKUP, "0000");
  sabit(tur::HIDEOBJ, "0000");
  sabit(tur::WINDOW1, "e0015a00cf3f4e2a38000000000001005802");
  sabit(tur::DATEMODE, "0000");
  sabit(tur::PRECISION, "0100");
  sabit(tur::REFRESHALL, "0000");
  sabit(tur::BOOKBOOL, "0000");
  for (const XlsYaziTipi& f : k.yazi_tipleri) {
    auto g = font_kaydi(f);
    if (!g) return g;
    kayit(tur::FONT, *g);
  }
  for (const OzelSayiBicimi& b : k.ozel_sayi_bicimleri) {
    auto metin = biff::unicode_metin(b.metin);
    if (!metin) return metin;
    std::string g;
    Yazici y(g);
    y.u16(b.dizin);
    y.bayt(*metin);
    kayit(tur::FORMAT, g);
  }
  // Needs at least one entry in xf_kayitlari, as front() on an empty vector is undefined.
  const XfKaydi& ilk = k.xf_kayitlari.front();
  const std::string stil_xf = xf_govdesi(ilk.yazi_tipi_dizini, ilk.sayi_bicimi_dizini, ilk.bicim, true);
  // These 16 style records come first and take indexes 0 to 15. The sheet writes each cell's xf
  // unchanged, so those numbers must already count them.
  for (int i = 0; i < 16; ++i) kayit(tur::XF, stil_xf);
  for (const XfKaydi& x : k.xf_kayitlari)
    kayit(tur::XF, xf_govdesi(x.yazi_tipi_dizini, x.sayi_bicimi_dizini, x.bicim, false));
  sabit(tur::STYLE, "008000ff");
  sabit(tur::USESELFS, "0100");

  auto sst = sst_yaz(k.paylasilan_metinler);
  if (!sst) return sst;
  // The sheet's BOF follows the globals' EOF; BOUNDSHEET's own length
  // depends only on the name, so measure it with a placeholder first.
  auto olcu = sayfa_kaydi(k.sayfa_adi, 0);
  if (!olcu) return olcu;
  // The 4 is the header of the empty EOF record. With 1000 bytes so far, a 30-byte entry and 500
  // bytes of strings, the sheet starts at 1534.
  const auto konum = static_cast<uint32_t>(a.size() + olcu->size() + sst->size() + 4);
  auto sayfa = sayfa_kaydi(k.sayfa_adi, konum);
  if (!sayfa) return sayfa;
  a += *sayfa;
  a += *sst;
  kayit(tur::EOF_, "");
  a += sayfa_akisi(k);
  return a;
}

}  // namespace motor
