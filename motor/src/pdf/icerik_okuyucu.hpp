#pragma once
// The content-stream tokenizer: operands (numbers, names, strings, arrays)
// and operator words, as the interpreter and the tests read them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace motor {

struct Islenen {
  enum class Tur { Sayi, Ad, Metin, Dizi, Bos };
  Tur tur = Tur::Bos;
  double sayi = 0.0;
  std::string metin;  // a name's text (UTF-8, with "/") or a string's bytes
  std::vector<Islenen> dizi;
};

struct IslecSozcugu {
  std::string sozcuk;
};
struct VeriSonu {};
using Oge = std::variant<Islenen, IslecSozcugu, VeriSonu>;

// Reads the next operand or operator word at `konum` and moves past it.
Oge sonraki_oge(std::string_view icerik, size_t& konum);

// The reader behind sonraki_oge, with a work budget: every token read lowers
// `butce` by one, and an array stops being read once it is spent.
struct IcerikOkuyucu {
  std::string_view s;
  uint64_t* butce = nullptr;  // counts tokens; may be null

  Oge oge(size_t& i);

 private:
  void say();
  void ic_dizi_atla(size_t& i);
  Oge tekil_oge(size_t& i);
};

}  // namespace motor
