#include "platform/xlsx_okuyucu.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/dosya_oku.hpp"
#include "platform/metin.hpp"
#include "platform/sistem_hatasi.hpp"

namespace motor {

namespace {

constexpr uint32_t kEnCokSatir = 1u << 20;  // 1,048,576 rows
constexpr uint32_t kEnCokSutun = 1u << 14;  // 16,384 columns (XFD)

Hata bozuk(const std::string& neden) { return hata(".xlsx dosyası bozuk: " + neden); }

std::string zip_hatasi_metni(int kod) {
  switch (kod) {
    case ZIP_ER_NOZIP:
      return "Dosya bir .xlsx çalışma kitabı değil (zip arşivi değil)";
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      return ".xlsx dosyası bozuk: zip arşivi tutarsız ya da eksik";
    case ZIP_ER_CRC:
      return ".xlsx dosyası bozuk: zip içeriği sağlama toplamını tutmuyor";
    case ZIP_ER_ZLIB:
      return ".xlsx dosyası bozuk: sıkıştırılmış veri açılamadı";
    case ZIP_ER_COMPNOTSUPP:
      return ".xlsx dosyası desteklenmeyen bir sıkıştırma yöntemi kullanıyor";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return "Dosya parolayla korunuyor; açılamıyor";
    case ZIP_ER_MEMORY:
      return ".xlsx dosyası için bellek yetmedi";
    default:
      return ".xlsx dosyası açılamadı (zip hatası " + std::to_string(kod) + ")";
  }
}

struct ZipKapat {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct DosyaKapat {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string cok_hucre_metni(size_t n) {
  return "Çalışma kitabında çok fazla hücre var (en fazla " + std::to_string(n) + ")";
}
std::string cok_dize_metni(size_t n) {
  return "Çalışma kitabında çok fazla metin var (en fazla " + std::to_string(n) + ")";
}

// Bytes after a "<" enough for any cell or string tag's name with a prefix.
constexpr size_t kAdPayi = 64;

// Counts what a part's tree would hold, on the raw bytes as they unpack:
// element starts, "=" signs (an upper bound of the attributes) and, by local
// name, cells (<c>) and shared strings (<si>).
struct OgeSayaci {
  size_t oge = 0, nitelik = 0, hucre = 0, dize = 0;

  // Counts in s[bas, son); gives where the next count starts.
  size_t say(std::string_view s, size_t bas, size_t son) {
    nitelik += static_cast<size_t>(std::count(s.data() + bas, s.data() + son, '='));
    size_t i = bas;
    while (i < son) {
      const void* p = std::memchr(s.data() + i, '<', son - i);
      if (!p) return son;
      i = static_cast<size_t>(static_cast<const char*>(p) - s.data());
      if (i + 1 >= s.size()) return son;  // a "<" at the very end: no element
      const char c = s[i + 1];
      ++i;
      if (c == '/' || c == '?' || c == '!') continue;
      ++oge;
      size_t yerel = i;
      const size_t sinir = std::min(s.size(), i + kAdPayi);
      while (i < sinir && !ad_sonu(s[i])) {
        if (s[i] == ':') yerel = i + 1;
        ++i;
      }
      if (i == sinir && sinir < s.size()) continue;  // a longer name is no cell's
      const std::string_view ad = s.substr(yerel, i - yerel);
      if (ad == "c") ++hucre;
      else if (ad == "si") ++dize;
    }
    return i;
  }

 private:
  static bool ad_sonu(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }
};

class Arsiv {
 public:
  Arsiv(zip_t* z, const XlsxSinirlari& s) : z_(z), s_(s) {}

  bool var(const std::string& ad) const { return bul(ad) >= 0; }

  // A part's bytes, at most the size limit, whatever the directory claims.
  // Every part is XML, and a tree costs 64 bytes per node and 40 per
  // attribute: a part stops as soon as it holds more cells, strings,
  // elements or attributes than its limits, so a bomb of empty elements is
  // refused after a fraction of it is unpacked, before any tree is built.
  Sonuc<std::string> oku(const std::string& ad) const {
    const zip_int64_t i = bul(ad);
    if (i < 0) return bozuk("'" + ad + "' bölümü yok");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z_.get(), i, 0, &st) != 0) return hata(zip_hatasi_metni(zip_error_code_zip(zip_get_error(z_.get()))));
    if ((st.valid & ZIP_STAT_SIZE) && st.size > s_.parca_boyutu) return cok_buyuk(ad);
    std::unique_ptr<zip_file_t, DosyaKapat> f(zip_fopen_index(z_.get(), i, 0));
    if (!f) return hata(zip_hatasi_metni(zip_error_code_zip(zip_get_error(z_.get()))));
    // A kept cell takes two or three elements and as many attributes; the
    // rest is room for the formatting a real workbook carries.
    const size_t oge_siniri = 3 * s_.hucre_sayisi + 500'000;
    const size_t nitelik_siniri = 4 * s_.hucre_sayisi + 1'000'000;
    std::string v;
    // The claimed size is only a first guess, never more than a few MiB of it.
    v.resize((st.valid & ZIP_STAT_SIZE) ? std::min<size_t>(static_cast<size_t>(st.size), 4 << 20) : 0);
    size_t dolu = 0, taranan = 0;
    OgeSayaci sayac;
    for (bool bitti = false; !bitti;) {
      if (dolu == v.size()) {
        if (v.size() > s_.parca_boyutu) return cok_buyuk(ad);
        v.resize(std::max<size_t>(v.size() * 2, 1 << 16));
      }
      const zip_int64_t n = zip_fread(f.get(), v.data() + dolu, v.size() - dolu);
      if (n < 0) return hata(zip_hatasi_metni(zip_error_code_zip(zip_file_get_error(f.get()))));
      bitti = n == 0;
      dolu += static_cast<size_t>(n);
      // A start tag's name is read whole: the last few bytes wait for the next piece.
      const size_t kadar = bitti ? dolu : dolu - std::min<size_t>(dolu, kAdPayi);
      if (kadar > taranan) taranan = sayac.say(std::string_view(v.data(), dolu), taranan, kadar);
      if (sayac.hucre > s_.hucre_sayisi) return hata(cok_hucre_metni(s_.hucre_sayisi));
      if (sayac.dize > s_.hucre_sayisi) return hata(cok_dize_metni(s_.hucre_sayisi));
      if (sayac.oge > oge_siniri || sayac.nitelik > nitelik_siniri)
        return hata("Çalışma kitabının '" + ad + "' bölümünde çok fazla XML öğesi var (en fazla " +
                    std::to_string(oge_siniri) + ")");
    }
    if (dolu > s_.parca_boyutu) return cok_buyuk(ad);
    v.resize(dolu);
    return v;
  }

 private:
  zip_int64_t bul(const std::string& ad) const {
    zip_int64_t i = zip_name_locate(z_.get(), ad.c_str(), 0);
    if (i < 0) i = zip_name_locate(z_.get(), ad.c_str(), ZIP_FL_NOCASE);
    return i;
  }
  Hata cok_buyuk(const std::string& ad) const {
    return hata(".xlsx dosyasının '" + ad + "' bölümü çok büyük (en fazla " +
                std::to_string(s_.parca_boyutu >> 20) + " MiB)");
  }
  std::unique_ptr<zip_t, ZipKapat> z_;
  XlsxSinirlari s_;
};

// The XML of a part; a document type declaration is refused, since a workbook
// never needs one and it is the door to entity tricks.
Durum xml_yukle(pugi::xml_document& belge, std::string& veri, const std::string& ad) {
  const unsigned secenek = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single;
  auto r = belge.load_buffer_inplace(veri.data(), veri.size(), secenek, pugi::encoding_auto);
  if (!r) return bozuk("'" + ad + "' XML olarak okunamadı (konum " + std::to_string(r.offset) + ")");
  for (pugi::xml_node n = belge.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype) return bozuk("'" + ad + "' belge türü bildirimi içeriyor");
  return {};
}

std::string_view yerel_ad(const char* ad) {
  std::string_view s(ad);
  const size_t k = s.find(':');
  return k == std::string_view::npos ? s : s.substr(k + 1);
}

pugi::xml_node cocuk(pugi::xml_node n, std::string_view ad) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && yerel_ad(c.name()) == ad) return c;
  return {};
}

// The folder part of a part name: "xl/workbook.xml" -> "xl/".
std::string klasoru(const std::string& ad) {
  const size_t k = ad.rfind('/');
  return k == std::string::npos ? std::string() : ad.substr(0, k + 1);
}

// A relationship target against the folder of its source part; "/x" is from
// the package root. ".." and "." steps are resolved.
std::string hedef_coz(const std::string& klasor, std::string_view hedef) {
  std::string yol = !hedef.empty() && hedef[0] == '/' ? std::string(hedef.substr(1)) : klasor + std::string(hedef);
  std::vector<std::string> parca;
  size_t bas = 0;
  while (bas <= yol.size()) {
    size_t son = yol.find('/', bas);
    if (son == std::string::npos) son = yol.size();
    std::string p = yol.substr(bas, son - bas);
    if (p == "..") {
      if (!parca.empty()) parca.pop_back();
    } else if (!p.empty() && p != ".") {
      parca.push_back(std::move(p));
    }
    bas = son + 1;
  }
  std::string s;
  for (const auto& p : parca) s += (s.empty() ? "" : "/") + p;
  return s;
}

struct Iliski {
  std::string kimlik, tur, hedef;
};

// The relationships of a part; none when the .rels part is missing.
Sonuc<std::vector<Iliski>> iliskiler(const Arsiv& a, const std::string& parca) {
  const std::string k = klasoru(parca);
  const std::string rels = k + "_rels/" + parca.substr(k.size()) + ".rels";
  std::vector<Iliski> v;
  if (!a.var(rels)) return v;
  auto veri = a.oku(rels);
  if (!veri) return veri.hata_al();
  pugi::xml_document b;
  if (auto d = xml_yukle(b, *veri, rels); !d) return d.hata_al();
  pugi::xml_node kok = b.document_element();
  for (pugi::xml_node r = kok.first_child(); r; r = r.next_sibling()) {
    if (r.type() != pugi::node_element || yerel_ad(r.name()) != "Relationship") continue;
    if (std::string_view(r.attribute("TargetMode").value()) == "External") continue;
    v.push_back({r.attribute("Id").value(), r.attribute("Type").value(), hedef_coz(k, r.attribute("Target").value())});
  }
  return v;
}

bool tur_sonu(std::string_view tur, std::string_view son) {
  return tur.size() >= son.size() && tur.substr(tur.size() - son.size()) == son;
}

int onaltilik(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Excel writes characters XML cannot hold as "_xHHHH_" (a carriage return is
// "_x000D_") and a literal "_x" as "_x005F_x".
void metin_ekle(std::string& hedef, std::string_view s) {
  if (s.find("_x") == std::string_view::npos) {
    hedef.append(s);
    return;
  }
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      int d = 0;
      bool iyi = true;
      for (size_t j = 2; j < 6; ++j) {
        const int h = onaltilik(s[i + j]);
        if (h < 0) iyi = false;
        d = d * 16 + h;
      }
      if (iyi) {
        // A surrogate pair spelled as two escapes.
        if (d >= 0xD800 && d <= 0xDBFF && i + 13 < s.size() && s[i + 7] == '_' && s[i + 8] == 'x' && s[i + 13] == '_') {
          int e = 0;
          bool iyi2 = true;
          for (size_t j = 9; j < 13; ++j) {
            const int h = onaltilik(s[i + j]);
            if (h < 0) iyi2 = false;
            e = e * 16 + h;
          }
          if (iyi2 && e >= 0xDC00 && e <= 0xDFFF) {
            const uint32_t c = 0x10000 + ((d - 0xD800) << 10) + (e - 0xDC00);
            utf8_ekle(hedef, c);
            i += 14;
            continue;
          }
        }
        utf8_ekle(hedef, static_cast<char32_t>(d));  // a lone half of a pair: U+FFFD
        i += 7;
        continue;
      }
    }
    hedef += s[i++];
  }
}

// The text of a string item: its <t>, or its rich runs' <t> joined; phonetic
// guides (<rPh>) are not part of the text.
std::string dize_metni(pugi::xml_node si) {
  std::string s;
  for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view ad = yerel_ad(c.name());
    if (ad == "t") {
      metin_ekle(s, c.child_value());
    } else if (ad == "r") {
      if (pugi::xml_node t = cocuk(c, "t")) metin_ekle(s, t.child_value());
    }
  }
  return s;
}

Sonuc<std::vector<std::string>> paylasilan_dizeler(const Arsiv& a, const std::string& ad, size_t en_fazla) {
  std::vector<std::string> v;
  auto veri = a.oku(ad);
  if (!veri) return veri.hata_al();
  pugi::xml_document b;
  if (auto d = xml_yukle(b, *veri, ad); !d) return d.hata_al();
  for (pugi::xml_node si = b.document_element().first_child(); si; si = si.next_sibling())
    if (si.type() == pugi::node_element && yerel_ad(si.name()) == "si") {
      if (v.size() >= en_fazla) return hata(cok_dize_metni(en_fazla));
      v.push_back(dize_metni(si));
    }
  return v;
}

bool sayi_oku(std::string_view s, double& d) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Which cell formats (by index) show a date or time.
Sonuc<std::vector<bool>> tarih_bicimleri(const Arsiv& a, const std::string& ad) {
  auto veri = a.oku(ad);
  if (!veri) return veri.hata_al();
  pugi::xml_document b;
  if (auto d = xml_yukle(b, *veri, ad); !d) return d.hata_al();
  std::vector<std::pair<uint32_t, std::string>> ozel;
  for (pugi::xml_node n = cocuk(cocuk(b.document_element(), "numFmts"), "numFmt"); n; n = n.next_sibling())
    if (yerel_ad(n.name()) == "numFmt") ozel.emplace_back(n.attribute("numFmtId").as_uint(), n.attribute("formatCode").value());
  std::vector<bool> v;
  for (pugi::xml_node x = cocuk(cocuk(b.document_element(), "cellXfs"), "xf"); x; x = x.next_sibling()) {
    if (yerel_ad(x.name()) != "xf") continue;
    const uint32_t id = x.attribute("numFmtId").as_uint();
    std::string_view metin;
    for (const auto& [i, m] : ozel)
      if (i == id) metin = m;
    v.push_back(id <= 0xFFFF && tarih_bicimi_mi(static_cast<uint16_t>(id), metin));
  }
  return v;
}

struct KitapBilgisi {
  const std::vector<std::string>& dizeler;
  const std::vector<bool>& tarih_xf;
  bool tarih_1904;
};

Durum sayfa_oku(const Arsiv& a, const std::string& ad, const KitapBilgisi& kb,
                const XlsxSinirlari& sinir, size_t& toplam_hucre, XlsOkunanSayfa& sayfa) {
  const std::vector<std::string>& dizeler = kb.dizeler;
  auto veri = a.oku(ad);
  if (!veri) return veri.hata_al();
  pugi::xml_document b;
  if (auto d = xml_yukle(b, *veri, ad); !d) return d.hata_al();
  pugi::xml_node veriler = cocuk(b.document_element(), "sheetData");
  int64_t satir = -1;
  for (pugi::xml_node row = veriler.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || yerel_ad(row.name()) != "row") continue;
    // Row and cell references are optional: without them the position counts on.
    if (pugi::xml_attribute r = row.attribute("r")) {
      uint32_t n = 0;
      auto s = std::string_view(r.value());
      auto p = std::from_chars(s.data(), s.data() + s.size(), n);
      if (p.ec != std::errc() || p.ptr != s.data() + s.size() || n == 0 || n > kEnCokSatir)
        return bozuk("geçersiz satır numarası '" + std::string(s) + "'");
      satir = static_cast<int64_t>(n) - 1;
    } else {
      ++satir;
    }
    if (satir >= kEnCokSatir) return bozuk("satır sayısı sınırı aşıldı");
    int64_t sutun = -1;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || yerel_ad(c.name()) != "c") continue;
      if (pugi::xml_attribute r = c.attribute("r")) {
        uint32_t rs = 0, rc = 0;
        if (!hucre_basvurusu_coz(r.value(), rs, rc))
          return bozuk("geçersiz hücre başvurusu '" + std::string(r.value()) + "'");
        sutun = rc;
      } else {
        ++sutun;
      }
      if (sutun >= kEnCokSutun) return bozuk("sütun sayısı sınırı aşıldı");
      if (++toplam_hucre > sinir.hucre_sayisi) return hata(cok_hucre_metni(sinir.hucre_sayisi));
      XlsOkunanHucre h;
      h.satir = static_cast<uint32_t>(satir);
      h.sutun = static_cast<uint32_t>(sutun);
      const std::string_view t = c.attribute("t").value();
      pugi::xml_node v = cocuk(c, "v");
      const char* vm = v.child_value();
      if (t == "inlineStr") {
        h.tur = XlsHucreTuru::Metin;
        if (pugi::xml_node is = cocuk(c, "is")) h.metin = dize_metni(is);
      } else if (!v || *vm == '\0') {
        // Script-made workbooks leave a formula's cached value empty.
        h.tur = XlsHucreTuru::Bos;
      } else if (t == "s") {
        double d = 0;
        if (!sayi_oku(vm, d) || d < 0 || d >= static_cast<double>(dizeler.size()) || d != static_cast<double>(static_cast<size_t>(d)))
          return bozuk("paylaşılan dize dizini geçersiz '" + std::string(vm) + "'");
        h.tur = XlsHucreTuru::Metin;
        h.metin = dizeler[static_cast<size_t>(d)];
      } else if (t == "str" || t == "d") {
        h.tur = XlsHucreTuru::Metin;
        metin_ekle(h.metin, vm);
      } else if (t == "b") {
        h.tur = XlsHucreTuru::Mantiksal;
        const std::string_view s(vm);
        h.mantik = s == "1" || s == "true";
      } else if (t == "e") {
        h.tur = XlsHucreTuru::Hata;
        h.metin = vm;
      } else {
        if (!sayi_oku(vm, h.sayi)) return bozuk("geçersiz sayı '" + std::string(vm) + "'");
        h.tur = XlsHucreTuru::Sayi;
        // Dates come back as serials of the 1900 system whatever the file
        // counts from, as the .xls reader gives them.
        const uint32_t xf = c.attribute("s").as_uint();
        if (xf < kb.tarih_xf.size() && kb.tarih_xf[xf]) {
          h.tur = XlsHucreTuru::Tarih;
          h.xf = static_cast<uint16_t>(std::min<uint32_t>(xf, 0xFFFF));
          if (kb.tarih_1904) h.sayi += 1462;
        }
      }
      sayfa.hucreler.push_back(std::move(h));
    }
  }
  // Cells in row-then-column order, as the .xls reader gives them.
  auto once = [](const XlsOkunanHucre& x, const XlsOkunanHucre& y) {
    return x.satir != y.satir ? x.satir < y.satir : x.sutun < y.sutun;
  };
  if (!std::is_sorted(sayfa.hucreler.begin(), sayfa.hucreler.end(), once))
    std::stable_sort(sayfa.hucreler.begin(), sayfa.hucreler.end(), once);
  for (const XlsOkunanHucre& h : sayfa.hucreler) {
    if (sayfa.bos) {
      sayfa.bos = false;
      sayfa.ilk_satir = sayfa.son_satir = h.satir;
      sayfa.ilk_sutun = sayfa.son_sutun = h.sutun;
    }
    sayfa.ilk_satir = std::min(sayfa.ilk_satir, h.satir);
    sayfa.son_satir = std::max(sayfa.son_satir, h.satir);
    sayfa.ilk_sutun = std::min(sayfa.ilk_sutun, h.sutun);
    sayfa.son_sutun = std::max(sayfa.son_sutun, h.sutun);
  }
  return {};
}

}  // namespace

bool hucre_basvurusu_coz(std::string_view r, uint32_t& satir, uint32_t& sutun) {
  size_t i = 0;
  uint64_t c = 0;
  if (i < r.size() && r[i] == '$') ++i;
  const size_t harf_bas = i;
  while (i < r.size() && ((r[i] >= 'A' && r[i] <= 'Z') || (r[i] >= 'a' && r[i] <= 'z'))) {
    c = c * 26 + static_cast<uint64_t>((r[i] | 0x20) - 'a' + 1);
    if (c > kEnCokSutun) return false;
    ++i;
  }
  if (i == harf_bas) return false;
  if (i < r.size() && r[i] == '$') ++i;
  uint64_t s = 0;
  const size_t rakam_bas = i;
  while (i < r.size() && r[i] >= '0' && r[i] <= '9') {
    s = s * 10 + static_cast<uint64_t>(r[i] - '0');
    if (s > kEnCokSatir) return false;
    ++i;
  }
  if (i == rakam_bas || i != r.size() || s == 0) return false;
  satir = static_cast<uint32_t>(s - 1);
  sutun = static_cast<uint32_t>(c - 1);
  return true;
}

Sonuc<XlsOkunanKitap> xlsx_oku(std::string_view dosya, size_t en_fazla_sayfa, const XlsxSinirlari& sinir) {
  if (dosya.empty()) return hata("Dosya boş; bir .xlsx çalışma kitabı değil");
  if (dosya.size() >= 8 && std::memcmp(dosya.data(), "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) == 0)
    return hata("Dosya parolayla korunuyor ya da eski .xls biçiminde; .xlsx olarak açılamıyor");
  zip_error_t hata_z;
  zip_error_init(&hata_z);
  zip_source_t* kaynak = zip_source_buffer_create(dosya.data(), dosya.size(), 0, &hata_z);
  if (!kaynak) {
    const int k = zip_error_code_zip(&hata_z);
    zip_error_fini(&hata_z);
    return hata(zip_hatasi_metni(k));
  }
  zip_t* z = zip_open_from_source(kaynak, ZIP_RDONLY, &hata_z);
  if (!z) {
    int k = zip_error_code_zip(&hata_z);
    // A zip cut short has lost its directory at the end, but still starts like one.
    if (k == ZIP_ER_NOZIP && dosya.size() >= 4 && std::memcmp(dosya.data(), "PK\x03\x04", 4) == 0) k = ZIP_ER_INCONS;
    zip_source_free(kaynak);
    zip_error_fini(&hata_z);
    return hata(zip_hatasi_metni(k));
  }
  zip_error_fini(&hata_z);
  Arsiv a(z, sinir);
  const zip_int64_t girdi = zip_get_num_entries(z, 0);
  if (girdi < 0 || static_cast<uint64_t>(girdi) > sinir.girdi_sayisi)
    return hata(".xlsx dosyasında çok fazla bölüm var (en fazla " + std::to_string(sinir.girdi_sayisi) + ")");

  // The main part is named by the package relationships; older writers are
  // trusted to use the usual name when those are missing.
  std::string kitap_adi = "xl/workbook.xml";
  auto kok_iliskileri = iliskiler(a, "");
  if (!kok_iliskileri) return kok_iliskileri.hata_al();
  for (const Iliski& i : *kok_iliskileri)
    if (tur_sonu(i.tur, "/officeDocument")) {
      kitap_adi = i.hedef;
      break;
    }
  if (!a.var(kitap_adi)) return hata("Dosya bir .xlsx çalışma kitabı değil (çalışma kitabı bölümü yok)");
  auto kitap_iliskileri = iliskiler(a, kitap_adi);
  if (!kitap_iliskileri) return kitap_iliskileri.hata_al();

  auto kitap_veri = a.oku(kitap_adi);
  if (!kitap_veri) return kitap_veri.hata_al();
  pugi::xml_document kitap;
  if (auto d = xml_yukle(kitap, *kitap_veri, kitap_adi); !d) return d.hata_al();

  struct SayfaYeri {
    std::string ad, parca;
  };
  std::vector<SayfaYeri> yerler;
  pugi::xml_node sayfalar = cocuk(kitap.document_element(), "sheets");
  for (pugi::xml_node s = sayfalar.first_child(); s; s = s.next_sibling()) {
    if (s.type() != pugi::node_element || yerel_ad(s.name()) != "sheet") continue;
    std::string kimlik;
    for (pugi::xml_attribute at = s.first_attribute(); at; at = at.next_attribute()) {
      const std::string_view n = at.name();
      if (n.size() > 3 && n.substr(n.size() - 3) == ":id") kimlik = at.value();
    }
    std::string parca;
    for (const Iliski& i : *kitap_iliskileri)
      if (i.kimlik == kimlik) parca = i.hedef;
    if (parca.empty()) return bozuk("'" + std::string(s.attribute("name").value()) + "' sayfasının bölümü bulunamadı");
    yerler.push_back({s.attribute("name").value(), parca});
  }

  std::vector<std::string> dizeler;
  for (const Iliski& i : *kitap_iliskileri)
    if (tur_sonu(i.tur, "/sharedStrings")) {
      auto d = paylasilan_dizeler(a, i.hedef, sinir.hucre_sayisi);
      if (!d) return d.hata_al();
      dizeler = std::move(*d);
      break;
    }

  std::vector<bool> tarih_xf;
  for (const Iliski& i : *kitap_iliskileri)
    if (tur_sonu(i.tur, "/styles") && a.var(i.hedef)) {
      auto t = tarih_bicimleri(a, i.hedef);
      if (!t) return t.hata_al();
      tarih_xf = std::move(*t);
      break;
    }

  XlsOkunanKitap sonuc;
  const std::string_view d1904 = cocuk(kitap.document_element(), "workbookPr").attribute("date1904").value();
  sonuc.tarih_1904 = d1904 == "1" || d1904 == "true";
  const KitapBilgisi kb{dizeler, tarih_xf, sonuc.tarih_1904};
  size_t toplam = 0;
  for (size_t i = 0; i < yerler.size(); ++i) {
    XlsOkunanSayfa sayfa;
    sayfa.ad = yerler[i].ad;
    if (i < en_fazla_sayfa)
      if (auto d = sayfa_oku(a, yerler[i].parca, kb, sinir, toplam, sayfa); !d) return d.hata_al();
    sonuc.sayfalar.push_back(std::move(sayfa));
  }
  return sonuc;
}

Sonuc<XlsOkunanKitap> xlsx_dosyasi_oku(const std::filesystem::path& yol, size_t en_fazla_sayfa,
                                       const XlsxSinirlari& sinir) {
  // A zip's own size is not bounded by its parts' limit, but a workbook this
  // big is no portal export.
  auto v = duzenli_dosya_oku(yol, sinir.parca_boyutu * 4);
  if (!v) return hata(yol.string() + ": " + v.hata());
  return xlsx_oku(*v, en_fazla_sayfa, sinir);
}

}  // namespace motor
