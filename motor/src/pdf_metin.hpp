#pragma once
// Text of PDF files, page by page, in reading order, for the readers of
// declarations and slips. The work is done in pdf/: the compiled-in text
// tables, ToUnicode CMaps, font decoding, the content-stream tokenizer and
// the interpreter that places line breaks and blanks.
//
//   pdf_sayfalari(path) -> one text per page, in page order, or "{path}: {cause}"
//   pdf_metni(path)     -> the page texts joined with "\n"
// Lines end with "\n"; blanks between words are single spaces placed by the
// glyph widths. A damaged page gives an empty text, never an error; only a
// file that cannot be loaded at all fails.
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

Sonuc<std::vector<std::string>> pdf_sayfalari(const std::string& yol);
Sonuc<std::string> pdf_metni(const std::string& yol);
// The page texts joined as pdf_metni joins them, for a reader that has the
// pages already.
std::string sayfalari_birlestir(const std::vector<std::string>& sayfalar);

// Page texts kept for readers that ask for the same files again: the accrual
// slips and the KDV-2 declarations share one folder, and a year's months
// read it twelve times. A failure is kept like a text, and what reading a
// file threw is thrown again to whoever asks for it. Not locked.
class PdfSayfaDeposu {
 public:
  // The kept pages of `yol`, or read now and kept.
  const Sonuc<std::vector<std::string>>& sayfalar(const std::string& yol);
  // A reading made elsewhere (on a worker), kept as if made here.
  void koy(const std::string& yol, Sonuc<std::vector<std::string>> sayfalar);
  void koy(const std::string& yol, std::exception_ptr istisna);

 private:
  struct Kayit {
    Sonuc<std::vector<std::string>> sayfalar;
    std::exception_ptr istisna;
  };
  std::map<std::string, Kayit> kayitlar_;
};

// pdf_sayfalari and pdf_metni through a store, when one is given.
Sonuc<std::vector<std::string>> pdf_sayfalari(const std::string& yol, PdfSayfaDeposu* depo);
Sonuc<std::string> pdf_metni(const std::string& yol, PdfSayfaDeposu* depo);

}  // namespace motor
