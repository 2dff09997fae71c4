#pragma once
// Small helpers the parts of the PDF text reader share: bytes and names as
// PDF writes them, turned into the UTF-8 the rest of the engine reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/metin.hpp"
#include "platform/pdf_nesne.hpp"

namespace motor::pdf {

inline std::string utf8(uint32_t cp) {
  std::string s;
  utf8_ekle(s, cp);
  return s;
}

// Code points of UTF-8 bytes; invalid sequences become U+FFFD.
inline std::u32string kod_noktalari(std::string_view s) {
  std::u32string r;
  r.reserve(s.size());
  for (char32_t c : Karakterler(s)) r.push_back(c);
  return r;
}

// "/" + s, built in place (g++ 12 warns falsely on operator+ here).
inline std::string egik_cizgili(const std::string& s) {
  std::string r;
  r.reserve(s.size() + 1);
  r.push_back('/');
  r.append(s);
  return r;
}

// A name read from a font dictionary, as text with its "/".
inline std::string ad_metni(const PdfNesne& n) {
  std::string ad = n.ad();
  std::string_view govde = ad;
  if (!govde.empty() && govde[0] == '/') govde.remove_prefix(1);
  return egik_cizgili(utf8_onar(govde));
}

inline bool pdf_boslugu(unsigned char c) {
  return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

inline bool onaltilik_mi(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline int onaltilik_deger(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The value of an entry that must be a dictionary; a stream answers with its
// dictionary.
inline std::optional<PdfNesne> sozluk_degeri(const PdfNesne& n) {
  PdfTuru t = n.tur();
  if (t == PdfTuru::Sozluk) return n;
  if (t == PdfTuru::Akis) return n.sozluk();
  return std::nullopt;
}

}  // namespace motor::pdf
