#pragma once
// The PDF object reader: a thin layer over libqpdf. It loads a document
// (decrypting with the empty user password when it can), lists the pages and
// hands out objects. Resolution in qpdf is lazy, so every access may meet a
// damaged object; each one catches the library's exceptions here and answers
// with the fallback of that access (missing, empty, failed), never throws.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sonuc.hpp"

class QPDF;
class QPDFObjectHandle;

namespace motor {

enum class PdfTuru {
  Yok,               // the key or item is absent (a null value counts as absent)
  Bos,               // null
  Mantiksal,
  Tamsayi,
  Gercel,
  Ad,
  Metin,
  Dizi,
  Sozluk,
  Akis,
  CozulmeyenReferans,  // an indirect reference whose object is not in the file
};

class PdfBelgesi;

// One object of a document; references are resolved on access. Copying is
// cheap. An object must not outlive its document.
class PdfNesne {
 public:
  PdfNesne();
  ~PdfNesne();
  PdfNesne(const PdfNesne&);
  PdfNesne& operator=(const PdfNesne&);

  PdfTuru tur() const;
  bool var_mi() const { return tur() != PdfTuru::Yok; }
  bool sayi_mi() const;
  bool sozluk_mu() const { return tur() == PdfTuru::Sozluk; }
  bool akis_mi() const { return tur() == PdfTuru::Akis; }

  // Number value (integers and reals); 0 for other kinds.
  double sayi() const;
  // Integer value; a real is truncated toward zero and saturates.
  int64_t tamsayi() const;
  // A name's bytes with its leading "/" (escapes decoded); empty for others.
  std::string ad() const;
  // A string's bytes; empty for others.
  std::string metin() const;

  size_t dizi_boyu() const;
  PdfNesne dizi_ogesi(size_t i) const;

  // Value of a dictionary key (without "/"); a stream answers for its dictionary.
  PdfNesne anahtar(std::string_view ad) const;
  // Keys (without "/") of a dictionary or a stream's dictionary.
  std::vector<std::string> anahtarlar() const;

  // A stream's dictionary; the object itself for a dictionary.
  PdfNesne sozluk() const;
  // A stream's bytes with its filters undone, or nothing when they cannot be
  // (unknown filter, damage, or more than the size cap).
  std::optional<std::string> cozulmus_veri() const;
  // A stream's stored bytes (empty when unreadable).
  std::string ham_veri() const;
  // Decoded bytes, else the stored bytes.
  std::string veri() const;

  // Identity of an indirect object (0 for direct objects).
  std::pair<int, int> kimlik() const;

 private:
  friend class PdfBelgesi;
  explicit PdfNesne(const QPDFObjectHandle& h, bool anahtar_yok = false);
  std::unique_ptr<QPDFObjectHandle> h_;
  bool yok_ = true;
};

class PdfBelgesi {
 public:
  // Decoded stream data above this size counts as undecodable: a few bytes
  // of Flate can claim gigabytes.
  static constexpr size_t kAzamiCozulmusBoyut = size_t{64} << 20;
  // What one document may cost the raw reading of its file: the bytes of
  // the declaration reader's budget, and seconds of processor time far above
  // a valid file of that size.
  static constexpr uint64_t kOkumaBaytButcesi = uint64_t{256} << 20;
  static constexpr uint64_t kOkumaSureButcesiNs = uint64_t{10} * 1'000'000'000u;

  // Loads the whole file. Failure text is the path and the reader's cause.
  static Sonuc<std::unique_ptr<PdfBelgesi>> ac(const std::string& yol);
  ~PdfBelgesi();

  // Page dictionaries in page order; empty when the page tree is unusable.
  std::vector<PdfNesne> sayfalar();
  PdfNesne nesne(int numara, int nesil);

 private:
  PdfBelgesi();
  std::unique_ptr<QPDF> q_;
};

}  // namespace motor
