#pragma once
// JSON text in the program's own forms. nlohmann's dump prints numbers its own
// way (1e+16, 1234.0 only by chance), so numbers are written here: integers
// plainly, other numbers in the shortest form that reads back to the same
// double, as the stores have always been written.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace motor {

// Two-space indent, ": " after keys, no newline at the end. Free objects
// (nlohmann::json) come out in byte order of their keys; records built as
// ordered_json keep their declared order. Invalid UTF-8 in a string is
// written as U+FFFD, so this cannot fail.
std::string json_guzel_yaz(const nlohmann::json& deger);
std::string json_guzel_yaz(const nlohmann::ordered_json& deger);

// The same forms without any white space, for answers.
std::string json_kisa_yaz(const nlohmann::json& deger);
std::string json_kisa_yaz(const nlohmann::ordered_json& deger);

// One text as a JSON string in the forms above, appended to `hedef`: for
// writers that put many small values into one answer or store without
// building a tree.
void json_metni_ekle(std::string& hedef, std::string_view metin);

// A double in the shortest round-trip form ("1.5", "1234.0", "1e16", "0.00001",
// "1e-6"); non-finite values give "null", as JSON has no form for them.
std::string json_sayi_metni(double d);

}  // namespace motor
