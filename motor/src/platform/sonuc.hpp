/*
 * Carries either a value or an error text, so a function reports failure through its return value.
 * The converting constructors let it return a plain value or the wrapper built by hata() directly.
 * The caller tests ok() before it reads either side, and hata_al() rewraps the message to pass a
 * failure on as a result of another type.
 */
#pragma once
// The one result type of the program: a value, or a Turkish message for the user.
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace motor {

struct Hata {
  std::string mesaj;
};

inline Hata hata(std::string mesaj) { return Hata{std::move(mesaj)}; }

template <class T>
class [[nodiscard]] Sonuc {
 public:
  Sonuc(T deger) : v_(std::in_place_index<0>, std::move(deger)) {}
  Sonuc(Hata h) : v_(std::in_place_index<1>, std::move(h)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Precondition: ok(). On a failed result std::get throws std::bad_variant_access.
  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }
  T&& operator*() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }

  // The message; only valid when !ok().
  const std::string& hata() const { return std::get<1>(v_).mesaj; }
  Hata hata_al() const { return std::get<1>(v_); }

 private:
  std::variant<T, Hata> v_;
};

// With no value to hold, a default-built result means success, and hata() is then an empty string.
template <>
class [[nodiscard]] Sonuc<void> {
 public:
  Sonuc() = default;
  Sonuc(Hata h) : hata_(std::move(h.mesaj)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& hata() const { return hata_; }
  Hata hata_al() const { return Hata{hata_}; }

 private:
  std::string hata_;
  bool ok_ = true;
};

using Durum = Sonuc<void>;

}  // namespace motor
