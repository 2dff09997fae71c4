// libFuzzer target for the PDF text path. The first byte picks the layer:
// a CMap, a content stream run on a loaded page, the same stream written
// into a file, or a whole file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/pdf_yardimci.hpp"
#include "ortak.hpp"
#include "pdf/cmap.hpp"
#include "pdf/yorumlayici.hpp"
#include "pdf_metin.hpp"

namespace {

std::string gecici_dosya(const std::string& veri) { return motor_fuzz::dosyaya_yaz(veri, "girdi.pdf").string(); }

// A page whose content is the input, with a Helvetica and an Identity-H font.
std::string sayfa(const std::string& icerik) {
  using namespace pdf_yardimci;
  return pdf_metni({duz("<< /Type /Catalog /Pages 2 0 R >>"), duz("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                    duz("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 << /Type /Font "
                        "/Subtype /Type1 /BaseFont /Helvetica >> /F2 << /Type /Font /Subtype /Type0 /Encoding "
                        "/Identity-H >> >> /XObject << /X 4 0 R >> >> >>"),
                    akis("", icerik)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  if (boyut == 0) return 0;
  motor_fuzz::GirdiTemizligi temizlik;
  std::string girdi(reinterpret_cast<const char*>(veri + 1), boyut - 1);
  switch (veri[0] % 4) {
    case 0: {
      motor::KodHaritasi h;
      std::vector<uint32_t> kodlar;
      motor::cmap_ayristir(girdi, h, kodlar);
      break;
    }
    case 1: {
      // The interpreter on one loaded page's resources: no file round trip.
      // Kept for the life of the process and never destroyed: qpdf's own
      // statics may be gone by the time exit handlers would run. The file
      // goes with this input; the open document keeps reading it.
      static motor::PdfBelgesi* belge = [] {
        static const std::string yol = gecici_dosya(sayfa("/X Do"));
        auto b = motor::PdfBelgesi::ac(yol);
        if (!b) std::abort();
        return b->release();
      }();
      static const motor::PdfNesne* kaynaklar = new motor::PdfNesne(belge->nesne(3, 0).anahtar("Resources"));
      auto m = motor::icerik_akisini_yorumla(*belge, *kaynaklar, girdi, 0);
      (void)m;
      break;
    }
    case 2: {
      auto m = motor::pdf_metni(gecici_dosya(sayfa(girdi)));
      (void)m;
      break;
    }
    default: {
      auto m = motor::pdf_metni(gecici_dosya(girdi));
      (void)m;
      break;
    }
  }
  return 0;
}
