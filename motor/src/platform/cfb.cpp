/*
 * Builds and reads compound files, in which named streams are stored as chains of sectors. For
 * writing, boyutlandir settles how many table sectors one padded stream needs, and
 * tek_akisli_dosya then lays down header, stream, DIFAT, FAT and one directory sector in that
 * order. For reading, akis_oku and akis_adlari each put a Dosya over the caller's bytes; its ac()
 * has to succeed first, because it loads the FAT, the directory and the mini stream that the later
 * lookups rely on. Damage comes back as an error result.
 */
#include "platform/cfb.hpp"

#include <cstring>

#include "platform/biff.hpp"

namespace motor::cfb {

namespace {

// The writer's sector size only; the reader takes its own from the header.
constexpr uint32_t kSektor = 512;
constexpr uint32_t kGirdiSektorBasina = kSektor / 4;  // FAT entries per sector
constexpr uint32_t kBaslikDifat = 109;
constexpr char kImza[] = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1";

// Overwrites four bytes in place, low byte first, so `b` must already reach konum + 4. The cast to
// unsigned makes the shifts work on the bit pattern of negative markers.
void i32_koy(std::string& b, size_t konum, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[konum + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

std::string dizin_girdisi(std::string_view ad, uint8_t tur, int32_t cocuk,
                          int32_t baslangic, uint32_t boyut) {
  std::string g(128, '\0');
  const biff::KodluMetin m = biff::metin_kodla(ad);
  // The name is always UTF-16 here, whatever the BIFF encoding would pick.
  std::string birimler;
  // Narrow text has one byte per character, all at most U+00FF, so a zero high byte after each
  // gives the UTF-16LE unit.
  if (m.genis) {
    birimler = m.bayt;
  } else {
    for (char c : m.bayt) {
      birimler.push_back(c);
      birimler.push_back('\0');
    }
  }
  // The name field is 64 bytes: at most 31 units (62 bytes) plus a two-byte terminator, which the
  // zero-filled buffer already supplies.
  if (birimler.size() > 62) birimler.resize(62);
  std::memcpy(g.data(), birimler.data(), birimler.size());
  // The stored length is in bytes and counts the terminator: "Root Entry" gives 20 + 2 = 22. An
  // unused entry has length 0.
  const uint16_t ad_boyutu = ad.empty() ? 0 : static_cast<uint16_t>(birimler.size() + 2);
  g[64] = static_cast<char>(ad_boyutu & 0xFF);
  g[65] = static_cast<char>(ad_boyutu >> 8);
  g[66] = static_cast<char>(tur);
  g[67] = 1;  // black
  i32_koy(g, 68, kBos);
  i32_koy(g, 72, kBos);
  i32_koy(g, 76, cocuk);
  i32_koy(g, 116, baslangic);
  i32_koy(g, 120, static_cast<int32_t>(boyut));
  return g;
}

// The tables take up sectors that the FAT must list too, so the counts are raised until they cover
// themselves. `toplam` starts as the stream plus one directory sector. With b = 128 it is 129; one
// FAT sector makes 130, over its 128 entries, and a second makes 131, within 256.
Boyutlar boyutlandir(uint32_t b) {
  Boyutlar z;
  z.akis_sektoru = b;
  uint64_t toplam = uint64_t{b} + 1;
  uint64_t sinir = kBaslikDifat;
  for (;;) {
    ++z.fat_sektoru;
    ++toplam;
    // The header names the first 109 FAT sectors. The 110th needs a DIFAT sector, which names 127
    // more, its last entry being the link to the next one.
    if (z.fat_sektoru > sinir) {
      ++z.difat_sektoru;
      ++toplam;
      sinir += kGirdiSektorBasina - 1;
    }
    if (z.fat_sektoru <= sinir && toplam <= uint64_t{kGirdiSektorBasina} * z.fat_sektoru) break;
  }
  return z;
}

std::string tek_akisli_dosya(std::string_view ad, std::string akis) {
  // Padding is 1 to 4096 bytes, never 0: 5000 bytes grow by 3192 to 8192, and an empty stream
  // becomes 4096. The stream thus never falls below the 4096-byte limit written in the header, so
  // no mini stream is needed, and b is at least 8.
  const size_t dolgu = 4096 - akis.size() % 4096;
  const size_t akis_boyu = akis.size() + dolgu;
  const auto b = static_cast<uint32_t>(akis_boyu / kSektor);
  const Boyutlar z = boyutlandir(b);
  const uint32_t M = z.difat_sektoru, S = z.fat_sektoru;
  // Sector numbers follow the order of writing below: stream from 0, DIFAT from b, FAT from b + M,
  // then the directory. Changing one order means changing the other.
  const uint32_t ilk_fat = b + M;
  const uint32_t dizin = b + M + S;

  std::vector<int32_t> fat(size_t{S} * kGirdiSektorBasina, kBos);
  for (uint32_t i = 0; i + 1 < b; ++i) fat[i] = static_cast<int32_t>(i + 1);
  fat[b - 1] = kZincirSonu;
  for (uint32_t i = 0; i < M; ++i) fat[b + i] = kDifatSektoru;
  for (uint32_t i = 0; i < S; ++i) fat[ilk_fat + i] = kFatSektoru;
  fat[dizin] = kZincirSonu;

  std::vector<int32_t> difat(size_t{M} * kGirdiSektorBasina, kBos);
  if (M > 0) difat.back() = kZincirSonu;
  // The first 109 FAT sectors are named in the header, so the DIFAT goes on from there.
  uint32_t sonraki_fat = kBaslikDifat;
  for (size_t j = 0; j < difat.size() && sonraki_fat < S; ++j) {
    // Every 128th entry links to the next DIFAT sector; the last one keeps the chain end set
    // above.
    if ((j + 1) % kGirdiSektorBasina == 0) {
      const size_t sonraki_difat = (j + 1) / kGirdiSektorBasina;
      if (sonraki_difat < M) difat[j] = static_cast<int32_t>(b + sonraki_difat);
    } else {
      difat[j] = static_cast<int32_t>(ilk_fat + sonraki_fat++);
    }
  }

  std::string dosya;
  dosya.reserve(kSektor + akis_boyu + (size_t{M} + S + 1) * kSektor);
  // Header.
  dosya.append(kImza, 8);
  dosya.append(16, '\0');
  dosya.append(biff::onaltilik_coz("3e000300feff"));
  {
    biff::Yazici y(dosya);
    // These fields start at offset 30, where ac() looks for them: sector sizes are given as powers
    // of two, 2^9 = 512 and 2^6 = 64.
    y.u16(9);
    y.u16(6);
    dosya.append(10, '\0');
    y.u32(S);
    y.u32(dizin);
    y.u32(0);
    y.u32(4096);
    y.u32(static_cast<uint32_t>(kZincirSonu));
    y.u32(0);
    y.u32(M > 0 ? b : static_cast<uint32_t>(kZincirSonu));
    y.u32(M);
    // 109 entries of four bytes from offset 76 end the header at exactly 512 bytes.
    for (uint32_t i = 0; i < kBaslikDifat; ++i)
      y.u32(static_cast<uint32_t>(i < S ? static_cast<int32_t>(ilk_fat + i) : kBos));
  }
  // Stream and padding; the stream's buffer is reused when it is large.
  dosya.append(akis);
  // Swapping with an empty string gives the buffer back now, not at the end of the function.
  std::string().swap(akis);
  dosya.append(dolgu, '\0');
  {
    biff::Yazici y(dosya);
    for (int32_t v : difat) y.u32(static_cast<uint32_t>(v));
    for (int32_t v : fat) y.u32(static_cast<uint32_t>(v));
  }
  // Four entries of 128 bytes fill the single directory sector. The root's child 1 is the index of
  // the stream entry, which starts at sector 0. The size recorded there includes the padding, so a
  // reader gets the zero bytes as well.
  dosya.append(dizin_girdisi("Root Entry", kGirdiKok, 1, kZincirSonu, 0));
  dosya.append(dizin_girdisi(ad, kGirdiAkis, kBos, 0, static_cast<uint32_t>(akis_boyu)));
  dosya.append(dizin_girdisi("", kGirdiBos, kBos, kZincirSonu, 0));
  dosya.append(dizin_girdisi("", kGirdiBos, kBos, kZincirSonu, 0));
  return dosya;
}

// ---- Reading ----

namespace {

// One directory entry. sol, sag and cocuk are indexes into the directory; baslangic is a sector
// number in the FAT or in the mini FAT, depending on the size.
struct Girdi {
  std::string ad;
  uint8_t tur = 0;
  int32_t sol = kBos, sag = kBos, cocuk = kBos;
  uint32_t baslangic = 0;
  uint64_t boyut = 0;
};

Hata bozuk(const char* neden) {
  return hata(std::string("Bileşik dosya bozuk: ") + neden);
}

// Ignores case for ASCII letters only; other bytes, including those of UTF-8 letters, must match
// exactly.
bool ascii_esit(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Holds only a view of the file, so the caller's bytes must outlive it.
class Dosya {
 public:
  explicit Dosya(std::string_view d) : d_(d) {}

  Durum ac() {
    // Demanding 512 bytes here keeps all the fixed header offsets read below, the last ending at
    // 512, inside the file.
    if (d_.size() < 512 || std::memcmp(d_.data(), kImza, 8) != 0)
      return hata("Dosya bir bileşik belge (OLE) değil");
    const uint16_t kaydirma = biff::u16_oku(d_.data() + 30);
    if (kaydirma != 9 && kaydirma != 12) return bozuk("sektör boyu");
    sektor_ = 1u << kaydirma;
    mini_kaydirma_ = biff::u16_oku(d_.data() + 32);
    if (mini_kaydirma_ > 12) return bozuk("mini sektör boyu");
    const uint32_t fat_sayisi = biff::u32_oku(d_.data() + 44);
    const uint32_t dizin_bas = biff::u32_oku(d_.data() + 48);
    kesim_ = biff::u32_oku(d_.data() + 56);
    const uint32_t minifat_bas = biff::u32_oku(d_.data() + 60);
    uint32_t difat = biff::u32_oku(d_.data() + 68);
    const uint32_t difat_sayisi = biff::u32_oku(d_.data() + 72);
    // Counts the sectors after the header, a cut one as a whole: 1500 bytes with 512-byte sectors
    // give 1499 / 512 = 2.
    sektor_sayisi_ = (d_.size() - sektor_ + sektor_ - 1) / sektor_;
    if (fat_sayisi > sektor_sayisi_) return bozuk("FAT sayısı");

    std::vector<uint32_t> fat_sektorleri;
    for (uint32_t i = 0; i < 109 && fat_sektorleri.size() < fat_sayisi; ++i)
      fat_sektorleri.push_back(biff::u32_oku(d_.data() + 76 + 4 * i));
    const uint32_t birim = sektor_ / 4;
    for (uint32_t n = 0; fat_sektorleri.size() < fat_sayisi; ++n) {
      if (n >= difat_sayisi || n > sektor_sayisi_) return bozuk("DIFAT zinciri");
      // A sector cut short by the file's end is refused: every read stays
      // within the bytes present.
      auto s = sektor(difat);
      if (s.size() < sektor_) return bozuk("DIFAT sektörü");
      for (uint32_t i = 0; i + 1 < birim && fat_sektorleri.size() < fat_sayisi; ++i)
        fat_sektorleri.push_back(biff::u32_oku(s.data() + 4 * i));
      difat = biff::u32_oku(s.data() + 4 * (birim - 1));
    }
    fat_.reserve(size_t{fat_sayisi} * birim);
    for (uint32_t fs : fat_sektorleri) {
      auto s = sektor(fs);
      if (s.size() < sektor_) return bozuk("FAT sektörü");
      for (uint32_t i = 0; i < birim; ++i) fat_.push_back(biff::u32_oku(s.data() + 4 * i));
    }

    // The directory has no size to go by, so its chain is read up to the end marker. This needs
    // the complete FAT.
    auto dizin = zincir_oku(fat_, dizin_bas, sektor_, 0, false);
    if (!dizin) return dizin.hata_al();
    for (size_t k = 0; k + 128 <= dizin->size(); k += 128) {
      const char* g = dizin->data() + k;
      Girdi e;
      // The length is capped at the 64-byte field and then loses the terminator; lengths 0 and 1
      // give an empty name.
      const uint16_t ad_boyu = std::min<uint16_t>(biff::u16_oku(g + 64), 64);
      e.ad = biff::utf16le_utf8(std::string_view(g, ad_boyu >= 2 ? ad_boyu - 2 : 0));
      e.tur = static_cast<uint8_t>(g[66]);
      e.sol = static_cast<int32_t>(biff::u32_oku(g + 68));
      e.sag = static_cast<int32_t>(biff::u32_oku(g + 72));
      e.cocuk = static_cast<int32_t>(biff::u32_oku(g + 76));
      e.baslangic = biff::u32_oku(g + 116);
      e.boyut = biff::u32_oku(g + 120);
      // The upper half of the size counts only with 4096-byte sectors; otherwise those four bytes
      // are ignored.
      if (sektor_ == 4096) e.boyut |= uint64_t{biff::u32_oku(g + 124)} << 32;
      girdiler_.push_back(std::move(e));
    }
    if (girdiler_.empty() || girdiler_[0].tur != kGirdiKok) return bozuk("kök girdisi");

    // The root entry's own start and size describe the mini stream, from which akis() cuts the
    // small streams.
    if (girdiler_[0].boyut > 0) {
      auto mini = zincir_oku(fat_, girdiler_[0].baslangic, sektor_, girdiler_[0].boyut, true);
      if (!mini) return mini.hata_al();
      mini_akis_ = std::move(*mini);
      auto mf = zincir_oku(fat_, minifat_bas, sektor_, 0, false);
      if (!mf) return mf.hata_al();
      for (size_t k = 0; k + 4 <= mf->size(); k += 4) minifat_.push_back(biff::u32_oku(mf->data() + k));
    }
    return {};
  }

  // Streams directly under the root: the red-black tree of the root's child,
  // walked without recursion and with a visit limit against loops.
  std::vector<const Girdi*> kok_akislari() const {
    std::vector<const Girdi*> s;
    std::vector<int32_t> yigin{girdiler_[0].cocuk};
    size_t adim = 0;
    while (!yigin.empty() && adim++ <= girdiler_.size()) {
      const int32_t i = yigin.back();
      yigin.pop_back();
      if (i < 0 || static_cast<size_t>(i) >= girdiler_.size()) continue;
      const Girdi& e = girdiler_[i];
      // Only sibling links are followed, not an entry's cocuk, so streams inside a storage are not
      // listed. The pointers refer to girdiler_ and last as long as this object.
      if (e.tur == kGirdiAkis) s.push_back(&e);
      yigin.push_back(e.sol);
      yigin.push_back(e.sag);
    }
    return s;
  }

  Sonuc<std::string> akis(const Girdi& e) const {
    // Small streams lie in the mini stream: with 64-byte units, unit 3 starts at byte 192. A
    // 100-byte stream takes two units and is cut back from 128; size 0 returns empty without
    // looking at the chain.
    if (e.boyut < kesim_) {
      const uint32_t mini = 1u << mini_kaydirma_;
      std::string s;
      uint32_t k = e.baslangic;
      std::vector<bool> gorulen(minifat_.size());
      while (s.size() < e.boyut) {
        if (k >= minifat_.size() || gorulen[k]) return bozuk("mini akış zinciri");
        gorulen[k] = true;
        const size_t bas = size_t{k} * mini;
        if (bas + mini > mini_akis_.size()) return bozuk("mini sektör");
        s.append(mini_akis_, bas, mini);
        k = minifat_[k];
      }
      s.resize(e.boyut);
      return s;
    }
    return zincir_oku(fat_, e.baslangic, sektor_, e.boyut, true);
  }

 private:
  std::string_view sektor(uint32_t n) const {
    // The header takes the place of one sector, so sector 0 starts one sector into the file.
    const size_t bas = (size_t{n} + 1) * sektor_;
    if (n >= sektor_sayisi_ || bas >= d_.size()) return {};
    // The last sector of a file may be cut short; read what is there.
    return d_.substr(bas, std::min<size_t>(sektor_, d_.size() - bas));
  }

  Sonuc<std::string> zincir_oku(const std::vector<uint32_t>& fat, uint32_t bas, uint32_t boy,
                                uint64_t boyut, bool boyutlu) const {
    std::string s;
    // Every byte of a stream lies in the file once: a larger size is a lie,
    // and must not size a reservation.
    if (boyutlu && boyut > d_.size()) return bozuk("akış boyu");
    if (boyutlu) s.reserve(boyut);
    // A chain that visits a sector twice is a loop, not a longer stream.
    std::vector<bool> gorulen(fat.size());
    uint32_t k = bas;
    for (;;) {
      // Tested before the end marker, so a chain that ends just as the size is reached is
      // accepted. 5000 bytes need ten 512-byte sectors, and the 5120 bytes are trimmed below.
      if (boyutlu && s.size() >= boyut) break;
      if (k == static_cast<uint32_t>(kZincirSonu)) {
        if (boyutlu) return bozuk("akış beklenenden kısa");
        break;
      }
      if (k >= fat.size() || gorulen[k]) return bozuk("sektör zinciri");
      gorulen[k] = true;
      auto sek = sektor(k);
      if (sek.empty()) return bozuk("sektör dosyanın dışında");
      s.append(sek);
      // A cut last sector is filled with zeros, so the result grows by whole sectors.
      if (sek.size() < boy) s.append(boy - sek.size(), '\0');
      k = fat[k];
    }
    if (boyutlu) s.resize(boyut);
    return s;
  }

  std::string_view d_;
  uint32_t sektor_ = 512;
  uint32_t mini_kaydirma_ = 6;
  uint32_t kesim_ = 4096;
  size_t sektor_sayisi_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> minifat_;
  std::string mini_akis_;
  std::vector<Girdi> girdiler_;
};

}  // namespace

Sonuc<std::string> akis_oku(std::string_view dosya, std::string_view ad) {
  Dosya d(dosya);
  if (auto a = d.ac(); !a) return a.hata_al();
  // The first match in walk order wins.
  for (const Girdi* e : d.kok_akislari()) {
    if (ascii_esit(e->ad, ad)) return d.akis(*e);
  }
  return hata("Dosyada \"" + std::string(ad) + "\" akışı yok");
}

Sonuc<std::vector<std::string>> akis_adlari(std::string_view dosya) {
  Dosya d(dosya);
  if (auto a = d.ac(); !a) return a.hata_al();
  std::vector<std::string> adlar;
  // Names are copied because the entries go away with `d`. They come in walk order, the right
  // sibling's side before the left, not sorted.
  for (const Girdi* e : d.kok_akislari()) adlar.push_back(e->ad);
  return adlar;
}

}  // namespace motor::cfb
