#include "platform/xlsx_paketi.hpp"

#include <algorithm>
#include <cstring>

namespace motor::xlsx_paketi {

namespace {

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

bool ad_sonu(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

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

}  // namespace

Hata bozuk(const std::string& neden) { return hata(".xlsx dosyası bozuk: " + neden); }

std::string cok_hucre_metni(size_t n) {
  return "Çalışma kitabında çok fazla hücre var (en fazla " + std::to_string(n) + ")";
}
std::string cok_dize_metni(size_t n) {
  return "Çalışma kitabında çok fazla metin var (en fazla " + std::to_string(n) + ")";
}

size_t OgeSayaci::say(std::string_view s, size_t bas, size_t son) {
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

Hata ParcaAkisi::cok_buyuk() const {
  return hata(".xlsx dosyasının '" + ad_ + "' bölümü çok büyük (en fazla " + std::to_string(s_.parca_boyutu >> 20) +
              " MiB)");
}

Sonuc<ParcaAkisi> ParcaAkisi::ac(const Arsiv& a, const std::string& ad) {
  const zip_int64_t i = a.bul(ad);
  if (i < 0) return bozuk("'" + ad + "' bölümü yok");
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(a.z_.get(), i, 0, &st) != 0) return hata(zip_hatasi_metni(zip_error_code_zip(zip_get_error(a.z_.get()))));
  const uint64_t tahmin = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  if (tahmin > a.s_.parca_boyutu)
    return hata(".xlsx dosyasının '" + ad + "' bölümü çok büyük (en fazla " + std::to_string(a.s_.parca_boyutu >> 20) +
                " MiB)");
  zip_file_t* f = zip_fopen_index(a.z_.get(), i, 0);
  if (!f) return hata(zip_hatasi_metni(zip_error_code_zip(zip_get_error(a.z_.get()))));
  return ParcaAkisi(f, a.s_, ad, tahmin);
}

Sonuc<bool> ParcaAkisi::ekle(std::string& hedef) {
  constexpr size_t kParca = 256 << 10;
  while (!bitti_) {
    const size_t dolu = v_.size();
    v_.resize(dolu + kParca);
    const zip_int64_t n = zip_fread(f_.get(), v_.data() + dolu, kParca);
    if (n < 0) return hata(zip_hatasi_metni(zip_error_code_zip(zip_file_get_error(f_.get()))));
    v_.resize(dolu + static_cast<size_t>(n));
    bitti_ = n == 0;
    toplam_ += static_cast<uint64_t>(n);
    // A start tag's name is read whole: the last few bytes wait for the next piece.
    const size_t kadar = bitti_ ? v_.size() : v_.size() - std::min<size_t>(v_.size(), OgeSayaci::kAdPayi);
    if (kadar > taranan_) taranan_ = sayac_.say(v_, taranan_, kadar);
    if (sayac_.hucre > s_.hucre_sayisi) return hata(cok_hucre_metni(s_.hucre_sayisi));
    if (sayac_.dize > s_.hucre_sayisi) return hata(cok_dize_metni(s_.hucre_sayisi));
    if (sayac_.oge > oge_siniri_ || sayac_.nitelik > nitelik_siniri_)
      return hata("Çalışma kitabının '" + ad_ + "' bölümünde çok fazla XML öğesi var (en fazla " +
                  std::to_string(oge_siniri_) + ")");
    if (toplam_ > s_.parca_boyutu) return cok_buyuk();
    if (kadar == 0) continue;
    hedef.append(v_, 0, kadar);
    v_.erase(0, kadar);
    taranan_ -= std::min(taranan_, kadar);
    return true;
  }
  return false;
}

Sonuc<std::unique_ptr<Arsiv>> Arsiv::ac(std::string_view dosya, const XlsxSinirlari& sinir) {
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
  std::unique_ptr<Arsiv> a(new Arsiv(z, sinir));
  const zip_int64_t girdi = zip_get_num_entries(z, 0);
  if (girdi < 0 || static_cast<uint64_t>(girdi) > sinir.girdi_sayisi)
    return hata(".xlsx dosyasında çok fazla bölüm var (en fazla " + std::to_string(sinir.girdi_sayisi) + ")");
  return a;
}

Sonuc<std::string> Arsiv::oku(const std::string& ad) const {
  auto akis = ParcaAkisi::ac(*this, ad);
  if (!akis) return akis.hata_al();
  std::string v;
  // The claimed size is only a first guess, never more than a few MiB of it.
  v.reserve(static_cast<size_t>(std::min<uint64_t>(akis->boyut_tahmini(), 4 << 20)));
  for (;;) {
    auto e = akis->ekle(v);
    if (!e) return e.hata_al();
    if (!*e) return v;
  }
}

zip_int64_t Arsiv::bul(const std::string& ad) const {
  zip_int64_t i = zip_name_locate(z_.get(), ad.c_str(), 0);
  if (i < 0) i = zip_name_locate(z_.get(), ad.c_str(), ZIP_FL_NOCASE);
  return i;
}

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

}  // namespace motor::xlsx_paketi
