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
#include <string>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

Sonuc<std::vector<std::string>> pdf_sayfalari(const std::string& yol);
Sonuc<std::string> pdf_metni(const std::string& yol);
// The page texts joined as pdf_metni joins them, for a reader that has the
// pages already.
std::string sayfalari_birlestir(const std::vector<std::string>& sayfalar);

}  // namespace motor
