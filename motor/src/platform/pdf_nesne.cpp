#include "platform/pdf_nesne.hpp"

// qpdf 11 asks users to pick the PointerHolder transition level; we use none of it.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/FileInputSource.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFSystemError.hh>

#include <time.h>

#include <cmath>
#include <exception>
#include <limits>

#include "platform/dosya_oku.hpp"
#include "platform/kutuphane_gunlugu.hpp"

namespace motor {
namespace {

// The file as qpdf reads it, with a budget of bytes read and of the thread's
// processor time: a damaged file sends qpdf scanning the whole of it for
// objects, again and again, and 200 MB of noise named ".pdf" would hold a
// preview for half a minute. Once the budget is spent every read fails,
// which qpdf reports as a damaged file. Processor time, not the clock's:
// a loaded machine does not make a good file fail.
class ButceliKaynak : public InputSource {
 public:
  explicit ButceliKaynak(const std::string& yol) { ic_.setFilename(yol.c_str()); }

  qpdf_offset_t findAndSkipNextEOL() override {
    const qpdf_offset_t once = ic_.tell();
    const qpdf_offset_t sonra = ic_.findAndSkipNextEOL();
    harca(sonra > once ? static_cast<uint64_t>(sonra - once) : 0);
    return sonra;
  }
  std::string const& getName() const override { return ic_.getName(); }
  qpdf_offset_t tell() override { return ic_.tell(); }
  void seek(qpdf_offset_t offset, int whence) override { ic_.seek(offset, whence); }
  void rewind() override { ic_.rewind(); }
  size_t read(char* tampon, size_t n) override {
    const size_t okunan = ic_.read(tampon, n);
    last_offset = ic_.getLastOffset();
    harca(okunan);
    return okunan;
  }
  void unreadCh(char c) override { ic_.unreadCh(c); }

 private:
  static uint64_t islemci_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
  }
  void harca(uint64_t n) {
    okunan_ += n;
    // The clock is asked once a mebibyte: qpdf reads in small pieces.
    if (okunan_ >= sonraki_olcum_) {
      sonraki_olcum_ = okunan_ + (uint64_t{1} << 20);
      if (islemci_ns() - baslangic_ > PdfBelgesi::kOkumaSureButcesiNs) asildi_ = true;
    }
    if (okunan_ > PdfBelgesi::kOkumaBaytButcesi) asildi_ = true;
    if (asildi_) throw QPDFExc(qpdf_e_damaged_pdf, ic_.getName(), "", ic_.tell(), "okuma bütçesi aşıldı");
  }

  FileInputSource ic_;
  uint64_t okunan_ = 0;
  uint64_t sonraki_olcum_ = uint64_t{1} << 20;
  uint64_t baslangic_ = islemci_ns();
  bool asildi_ = false;
};

// Where the "%PDF-" mark stands: in the first kilobyte, as every reader
// requires. Without it the file is no PDF and is not scanned at all.
constexpr size_t kBaslikAraligi = 1024;

// Collects decoded bytes and gives up past the cap, which qpdf reports as a
// failed decode.
class SinirliToplayici : public Pipeline {
 public:
  explicit SinirliToplayici(size_t sinir) : Pipeline("sinirli", nullptr), sinir_(sinir) {}
  void write(unsigned char const* veri, size_t n) override {
    if (asildi_) return;
    if (n > sinir_ - icerik_.size()) {
      asildi_ = true;
      throw std::length_error("akış boyutu sınırı aşıldı");
    }
    icerik_.append(reinterpret_cast<const char*>(veri), n);
  }
  void finish() override {}
  bool asildi() const { return asildi_; }
  std::string& icerik() { return icerik_; }

 private:
  size_t sinir_;
  std::string icerik_;
  bool asildi_ = false;
};

void hata_gunlukle(const char* ne, const std::exception& e) {
  kutuphane_iletisi(std::string("pdf: ") + ne + ": " + e.what());
}

// Whatever qpdf would print itself goes to the engine's log hook, a line at
// a time, instead of stdout or stderr.
class KancayaYazan : public Pipeline {
 public:
  KancayaYazan() : Pipeline("kancaya", nullptr) {}
  void write(unsigned char const* veri, size_t n) override {
    satir_.append(reinterpret_cast<const char*>(veri), n);
    size_t lf;
    while ((lf = satir_.find('\n')) != std::string::npos) {
      ilet(satir_.substr(0, lf));
      satir_.erase(0, lf + 1);
    }
  }
  void finish() override {
    if (!satir_.empty()) ilet(satir_);
    satir_.clear();
  }

 private:
  static void ilet(const std::string& s) {
    if (!s.empty()) kutuphane_iletisi("pdf: " + s);
  }
  std::string satir_;
};

std::shared_ptr<QPDFLogger> kancali_gunlukcu() {
  auto g = QPDFLogger::create();
  auto hat = std::make_shared<KancayaYazan>();
  g->setInfo(hat);
  g->setWarn(hat);
  g->setError(hat);
  return g;
}

}  // namespace

PdfNesne::PdfNesne() : h_(std::make_unique<QPDFObjectHandle>()), yok_(true) {}
PdfNesne::PdfNesne(const QPDFObjectHandle& h, bool anahtar_yok)
    : h_(std::make_unique<QPDFObjectHandle>(h)), yok_(anahtar_yok) {}
PdfNesne::~PdfNesne() = default;
PdfNesne::PdfNesne(const PdfNesne& o) : h_(std::make_unique<QPDFObjectHandle>(*o.h_)), yok_(o.yok_) {}
PdfNesne& PdfNesne::operator=(const PdfNesne& o) {
  if (this != &o) {
    *h_ = *o.h_;
    yok_ = o.yok_;
  }
  return *this;
}

PdfTuru PdfNesne::tur() const {
  if (yok_) return PdfTuru::Yok;
  try {
    QPDFObjectHandle& h = *h_;
    if (!h.isInitialized()) return PdfTuru::Yok;
    switch (h.getTypeCode()) {
      case ::ot_null:
      case ::ot_uninitialized:
        // A dangling reference reads as null; it is told apart so callers can
        // treat it as an entry of the wrong kind rather than an absent one.
        if (h.isIndirect()) return PdfTuru::CozulmeyenReferans;
        return PdfTuru::Yok;
      case ::ot_boolean: return PdfTuru::Mantiksal;
      case ::ot_integer: return PdfTuru::Tamsayi;
      case ::ot_real: return PdfTuru::Gercel;
      case ::ot_name: return PdfTuru::Ad;
      case ::ot_string: return PdfTuru::Metin;
      case ::ot_array: return PdfTuru::Dizi;
      case ::ot_dictionary: return PdfTuru::Sozluk;
      case ::ot_stream: return PdfTuru::Akis;
      default: return PdfTuru::Bos;
    }
  } catch (const std::exception& e) {
    hata_gunlukle("nesne türü", e);
    return PdfTuru::CozulmeyenReferans;
  }
}

bool PdfNesne::sayi_mi() const {
  PdfTuru t = tur();
  return t == PdfTuru::Tamsayi || t == PdfTuru::Gercel;
}

double PdfNesne::sayi() const {
  try {
    switch (tur()) {
      case PdfTuru::Tamsayi: return static_cast<double>(h_->getIntValue());
      case PdfTuru::Gercel: return h_->getNumericValue();
      default: return 0.0;
    }
  } catch (const std::exception& e) {
    hata_gunlukle("sayı", e);
    return 0.0;
  }
}

int64_t PdfNesne::tamsayi() const {
  try {
    switch (tur()) {
      case PdfTuru::Tamsayi: return h_->getIntValue();
      case PdfTuru::Gercel: {
        double d = h_->getNumericValue();
        if (std::isnan(d)) return 0;
        if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
      }
      default: return 0;
    }
  } catch (const std::exception& e) {
    hata_gunlukle("tamsayı", e);
    return 0;
  }
}

std::string PdfNesne::ad() const {
  try {
    if (tur() == PdfTuru::Ad) return h_->getName();
  } catch (const std::exception& e) {
    hata_gunlukle("ad", e);
  }
  return {};
}

std::string PdfNesne::metin() const {
  try {
    if (tur() == PdfTuru::Metin) return h_->getStringValue();
  } catch (const std::exception& e) {
    hata_gunlukle("metin", e);
  }
  return {};
}

size_t PdfNesne::dizi_boyu() const {
  try {
    if (tur() == PdfTuru::Dizi) {
      int n = h_->getArrayNItems();
      return n > 0 ? static_cast<size_t>(n) : 0;
    }
  } catch (const std::exception& e) {
    hata_gunlukle("dizi", e);
  }
  return 0;
}

PdfNesne PdfNesne::dizi_ogesi(size_t i) const {
  try {
    if (tur() == PdfTuru::Dizi && i < static_cast<size_t>(std::numeric_limits<int>::max()) &&
        static_cast<int>(i) < h_->getArrayNItems())
      return PdfNesne(h_->getArrayItem(static_cast<int>(i)));
  } catch (const std::exception& e) {
    hata_gunlukle("dizi öğesi", e);
  }
  return PdfNesne();
}

PdfNesne PdfNesne::sozluk() const {
  try {
    PdfTuru t = tur();
    if (t == PdfTuru::Sozluk) return *this;
    if (t == PdfTuru::Akis) return PdfNesne(h_->getDict());
  } catch (const std::exception& e) {
    hata_gunlukle("sözlük", e);
  }
  return PdfNesne();
}

PdfNesne PdfNesne::anahtar(std::string_view ad) const {
  try {
    PdfTuru t = tur();
    if (t != PdfTuru::Sozluk && t != PdfTuru::Akis) return PdfNesne();
    QPDFObjectHandle s = t == PdfTuru::Akis ? h_->getDict() : *h_;
    std::string k = "/";
    k.append(ad);
    if (!s.hasKey(k)) {
      // qpdf hides keys whose value is null; a reference to a missing object
      // is still stored and answered by getKey as an indirect null.
      QPDFObjectHandle v = s.getKey(k);
      if (v.isIndirect()) return PdfNesne(v);
      return PdfNesne();
    }
    return PdfNesne(s.getKey(k));
  } catch (const std::exception& e) {
    hata_gunlukle("sözlük anahtarı", e);
  }
  return PdfNesne();
}

std::vector<std::string> PdfNesne::anahtarlar() const {
  std::vector<std::string> sonuc;
  try {
    PdfTuru t = tur();
    if (t != PdfTuru::Sozluk && t != PdfTuru::Akis) return sonuc;
    QPDFObjectHandle s = t == PdfTuru::Akis ? h_->getDict() : *h_;
    for (const std::string& k : s.getKeys()) sonuc.push_back(k.size() > 0 && k[0] == '/' ? k.substr(1) : k);
  } catch (const std::exception& e) {
    hata_gunlukle("sözlük anahtarları", e);
  }
  return sonuc;
}

std::optional<std::string> PdfNesne::cozulmus_veri() const {
  if (tur() != PdfTuru::Akis) return std::nullopt;
  try {
    SinirliToplayici t(PdfBelgesi::kAzamiCozulmusBoyut);
    bool denendi = false;
    bool tamam = h_->pipeStreamData(&t, &denendi, 0, qpdf_dl_specialized, true, true);
    if (!tamam || t.asildi()) return std::nullopt;
    // A filter qpdf does not know (for example an image codec) is passed
    // through undecoded; the caller cannot use those bytes as decoded data.
    if (!denendi && !h_->getDict().getKey("/Filter").isNull()) {
      QPDFObjectHandle f = h_->getDict().getKey("/Filter");
      if (!(f.isArray() && f.getArrayNItems() == 0)) return std::nullopt;
    }
    return std::move(t.icerik());
  } catch (const std::exception& e) {
    hata_gunlukle("akış çözme", e);
  }
  return std::nullopt;
}

std::string PdfNesne::ham_veri() const {
  if (tur() != PdfTuru::Akis) return {};
  try {
    SinirliToplayici t(PdfBelgesi::kAzamiCozulmusBoyut);
    h_->pipeStreamData(&t, nullptr, 0, qpdf_dl_none, true, false);
    if (t.asildi()) return {};
    return std::move(t.icerik());
  } catch (const std::exception& e) {
    hata_gunlukle("ham akış", e);
  }
  return {};
}

std::string PdfNesne::veri() const {
  if (auto c = cozulmus_veri()) return std::move(*c);
  return ham_veri();
}

std::pair<int, int> PdfNesne::kimlik() const {
  try {
    if (!yok_ && h_->isIndirect()) return {h_->getObjectID(), h_->getGeneration()};
  } catch (const std::exception& e) {
    hata_gunlukle("nesne kimliği", e);
  }
  return {0, 0};
}

PdfBelgesi::PdfBelgesi() : q_(std::make_unique<QPDF>()) {}
PdfBelgesi::~PdfBelgesi() = default;

Sonuc<std::unique_ptr<PdfBelgesi>> PdfBelgesi::ac(const std::string& yol) {
  std::unique_ptr<PdfBelgesi> b(new PdfBelgesi());
  try {
    b->q_->setLogger(kancali_gunlukcu());
    // Warnings only say that a damaged file was mended on reading; the text
    // is read from the mended file.
    b->q_->setSuppressWarnings(true);
    // Opened without blocking first: a FIFO named ".pdf" would hold the
    // reader for ever, and a file that is no PDF is given up at once.
    auto bas = dosya_basi_oku(yol, kBaslikAraligi);
    if (!bas) return hata(yol + ": dosya okunamadı (" + bas.hata() + ")");
    if (bas->find("%PDF-") == std::string::npos) return hata(yol + ": PDF bozuk (PDF başlığı yok)");
    b->q_->processInputSource(std::make_shared<ButceliKaynak>(yol));
    return b;
  } catch (const QPDFExc& e) {
    std::string neden;
    switch (e.getErrorCode()) {
      case qpdf_e_password: neden = "PDF parola korumalı"; break;
      case qpdf_e_system: neden = "dosya okunamadı"; break;
      case qpdf_e_damaged_pdf: neden = "PDF bozuk"; break;
      default: neden = "PDF okunamadı"; break;
    }
    hata_gunlukle("açma", e);
    return hata(yol + ": " + neden + " (" + e.getMessageDetail() + ")");
  } catch (const QPDFSystemError& e) {
    hata_gunlukle("açma", e);
    return hata(yol + ": dosya açılamadı (" + e.what() + ")");
  } catch (const std::exception& e) {
    hata_gunlukle("açma", e);
    return hata(yol + ": PDF okunamadı (" + e.what() + ")");
  }
}

std::vector<PdfNesne> PdfBelgesi::sayfalar() {
  std::vector<PdfNesne> sonuc;
  try {
    for (const QPDFObjectHandle& s : q_->getAllPages()) sonuc.push_back(PdfNesne(s));
  } catch (const std::exception& e) {
    hata_gunlukle("sayfa ağacı", e);
    sonuc.clear();
  }
  return sonuc;
}

PdfNesne PdfBelgesi::nesne(int numara, int nesil) {
  try {
    return PdfNesne(q_->getObjectByID(numara, nesil));
  } catch (const std::exception& e) {
    hata_gunlukle("nesne", e);
  }
  return PdfNesne();
}

}  // namespace motor
