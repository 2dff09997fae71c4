#pragma once
// Regular expressions on PCRE2, always in UTF-8 with Unicode classes (\d, \s, \b and
// (?i) follow Unicode), "\n" as the only line end, leftmost-first alternation.
// A search the engine gives up on (match, depth or heap limit) is no match: the
// readers treat an unreadable text like one without the pattern, never as a failure.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

// One match. Offsets are byte offsets into the searched text, which the match
// views: keep the text alive while the match is used.
class Eslesme {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Number of groups including group 0 (the whole match).
  std::size_t grup_sayisi() const { return araliklar_.size(); }
  // Whether group i took part in the match (false for i out of range).
  bool katildi(std::size_t i) const {
    return i < araliklar_.size() && araliklar_[i].first != npos;
  }
  // Start and end (one past) of group i; npos when it took no part.
  std::size_t baslangic(std::size_t i = 0) const { return katildi(i) ? araliklar_[i].first : npos; }
  std::size_t bitis(std::size_t i = 0) const { return katildi(i) ? araliklar_[i].second : npos; }
  // Text of group i; nothing when it took no part or does not exist.
  std::optional<std::string_view> grup(std::size_t i) const;
  // Text of group i, empty when it took no part.
  std::string_view grup_ya_da_bos(std::size_t i) const;
  // The whole match.
  std::string_view metin() const { return grup_ya_da_bos(0); }

 private:
  friend class Duzenli;
  std::string_view konu_;
  std::vector<std::pair<std::size_t, std::size_t>> araliklar_;
};

// A compiled pattern. Copies share the compiled code; matching is thread-safe.
class Duzenli {
 public:
  // Compiles; a bad pattern gives "düzenli ifade hatası '{desen}': {neden}".
  static Sonuc<Duzenli> derle(std::string_view desen);
  // For the program's own patterns: a pattern that does not compile is a
  // programming error, so the process logs the message and ends.
  static Duzenli yerlesik(std::string_view desen);
  // Like derle, but keeps compiled patterns per text for the life of the process.
  static Sonuc<Duzenli> onbellekten(std::string_view desen);

  const std::string& desen() const;
  // Capturing groups, without group 0.
  std::size_t yakalama_sayisi() const;
  // Number of a named group, when the pattern has one of that name.
  std::optional<std::size_t> grup_no(std::string_view ad) const;

  // Whether the pattern matches anywhere in the text.
  bool bulunur(std::string_view metin) const;
  // Leftmost match starting at or after byte offset `baslangic`. Look-behind may
  // still see the text before it.
  std::optional<Eslesme> ara(std::string_view metin, std::size_t baslangic = 0) const;
  // Every match from left to right without overlap; after an empty match the
  // search goes on one character later.
  std::vector<Eslesme> hepsi(std::string_view metin) const;
  // The same, one match at a time; stops when `islev` returns false.
  void her_eslesme(std::string_view metin, const std::function<bool(const Eslesme&)>& islev) const;

 private:
  struct Derlenmis;
  explicit Duzenli(std::shared_ptr<const Derlenmis> d) : d_(std::move(d)) {}
  // Raw match at `konum` with PCRE2 options; nothing on no match or engine error.
  std::optional<Eslesme> eslestir(std::string_view metin, std::size_t konum,
                                  unsigned secenekler) const;
  std::shared_ptr<const Derlenmis> d_;
};

}  // namespace motor
