/*
 * Turns typed, printed or XML text into comparison keys, decimals and list columns, and turns
 * amounts, counts and dates into Turkish text. The amount readers trim with kirp, clean up the
 * separators where needed and leave the parsing and rounding to Ondalik, passing on failures as a
 * Sonuc. fatura_no_anahtari and virgullu_liste are thin shells around a function that fills the
 * caller's buffer or advances the caller's state. Keys and keywords go through tr_buyuk_harf,
 * where i becomes İ, while fatura_no_bol uses plain buyuk_harf. fatura_no_bol and gib_tarihi have
 * no error result: a shape they do not recognise comes back as text.
 */
#include "utils.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/metin.hpp"

namespace motor {
namespace {

bool ascii_rakam(char c) { return c >= '0' && c <= '9'; }

bool ascii_mi(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Every non-overlapping occurrence, left to right.
std::string hepsini_sil(std::string_view s, std::string_view parca) {
  // `parca` must not be empty: an empty one matches at every position and i would stop advancing.
  // Text joined by a removal is not scanned again, so taking "TL" out of "TTLL" leaves "TL".
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, parca.size(), parca) == 0) {
      i += parca.size();
    } else {
      r += s[i++];
    }
  }
  return r;
}

std::string karakteri_sil(std::string_view s, char c) {
  std::string r;
  r.reserve(s.size());
  for (char x : s)
    if (x != c) r += x;
  return r;
}

// The capital letters that may open an invoice series.
bool seri_harfi_mi(char32_t c) {
  return (c >= U'A' && c <= U'Z') || c == U'Ç' || c == U'Ğ' || c == U'İ' || c == U'Ö' || c == U'Ş' ||
         c == U'Ü';
}

bool ascii_buyuk_ya_da_rakam(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'); }

}  // namespace

// Folds just the i letters; every other character keeps its case, so a caller that wants a
// caseless comparison has to handle the rest itself.
std::string i_katla(std::string_view metin) {
  std::string r;
  r.reserve(metin.size());
  for (char32_t c : Karakterler(metin)) utf8_ekle(r, c == U'İ' || c == U'I' || c == U'ı' ? U'i' : c);
  return r;
}

std::string i_katlamali_desen(std::string_view metin) {
  std::string r;
  r.reserve(metin.size() + 16);
  for (char32_t c : Karakterler(metin)) {
    if (c == U'İ' || c == U'I' || c == U'ı' || c == U'i')
      r += "[iIıİ]";
    else
      utf8_ekle(r, c);
  }
  return r;
}

std::string tr_buyuk_harf(std::string_view metin) {
  if (metin.empty()) return {};
  std::string r;
  r.reserve(metin.size() + 4);
  // Only i needs the Turkish table before the root mapping: ı already maps to
  // I there, and ç ö ü ğ ş map to their usual capitals.
  for (char c : metin) {
    // Bytes are enough here: in UTF-8 each byte of a multi-byte character is 0x80 or above, so
    // none can be mistaken for an ASCII letter.
    if (c == 'i')
      r += "\xC4\xB0";  // İ
    else if (c >= 'a' && c <= 'z')
      r += static_cast<char>(c - 'a' + 'A');
    else
      r += c;
  }
  // ASCII input is already finished, so the Unicode mapping runs just for text with other letters.
  // The test looks at `metin`, not at r, which may hold the two-byte İ by now.
  if (ascii_mi(metin)) return r;
  return buyuk_harf(r);
}

void fatura_no_anahtari_yaz(std::string_view numara, std::string& anahtar) {
  // The buffer is cleared before the number is read, so `numara` must not be a view into
  // `anahtar`.
  anahtar.clear();
  if (numara.empty()) return;
  for (char c : kirp(numara))
    if (c != ' ' && c != '-') anahtar += c;
  // The key is only compared, never shown: dotted and dotless capitals are
  // one letter in it, so a ledger's "gib..." meets the invoice's "GIB...".
  if (ascii_mi(anahtar)) {  // most numbers: ASCII letters and digits only
    for (char& c : anahtar)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  } else {
    const std::string buyuk = tr_buyuk_harf(anahtar);
    anahtar.clear();
    for (std::size_t i = 0; i < buyuk.size(); ++i) {
      if (buyuk.compare(i, 2, "\xC4\xB0") == 0) {  // İ
        anahtar += 'I';
        ++i;
      } else {
        anahtar += buyuk[i];
      }
    }
  }
  if (anahtar.empty()) return;
  // One character that is not a digit ends the work and keeps the zeros: "GIB001" stays as it is,
  // while "000-123" has become "000123" and goes on to "123".
  for (char c : anahtar)
    if (!ascii_rakam(c)) return;
  std::size_t ilk = anahtar.find_first_not_of('0');
  if (ilk == std::string::npos) {
    anahtar = "0";
    return;
  }
  anahtar.erase(0, ilk);
}

std::string fatura_no_anahtari(std::string_view numara) {
  std::string anahtar;
  anahtar.reserve(numara.size());
  fatura_no_anahtari_yaz(numara, anahtar);
  return anahtar;
}

Sonuc<Ondalik> ondalik_oku(std::string_view metin) {
  std::string_view s = kirp(metin);
  // The plain form is tried first, so its error is the one returned when the text holds no
  // exponent letter.
  auto duz = Ondalik::oku(s);
  if (duz.ok()) return duz;
  if (s.find_first_of("eE") != std::string_view::npos) return Ondalik::bilimsel_oku(s);
  return duz;
}

Sonuc<Ondalik> tutar_oku(std::string_view metin) {
  const std::string_view kirpik = kirp(metin);
  if (kirpik.empty()) return *Ondalik::parcalardan(0, 2, false);
  // Rounded once from the digits as written: a text longer than the decimal
  // type keeps must not be rounded to fit first and to two places after.
  auto d = Ondalik::yuvarlayarak_oku(kirpik, 2, Yuvarlama::YarimSifirdanUzak);
  // The exponent form is a second attempt with the same digits and the same rounding; the last
  // argument alone differs.
  if (!d.ok() && kirpik.find_first_of("eE") != std::string_view::npos)
    return Ondalik::yuvarlayarak_oku(kirpik, 2, Yuvarlama::YarimSifirdanUzak, true);
  return d;
}

std::string adet_metni(std::size_t n) {
  std::string t = std::to_string(n);
  // i counts from the left and moves down, so a dot already inserted lies to the right and shifts
  // nothing still to come: "1234567" becomes "1234.567", then "1.234.567".
  for (std::size_t i = t.size(); i > 3; i -= 3) t.insert(i - 3, 1, '.');
  return t;
}

std::string tl_metni(const Ondalik& tutar) {
  if (tutar.sifir_mi()) return "0,00";
  Ondalik r = tutar.yuvarla(2, Yuvarlama::YarimCift);
  // Tested again after rounding: -0.004 is not zero but rounds to it, and leaving here keeps a
  // minus sign off "0,00".
  if (r.sifir_mi()) return "0,00";
  char tampon[Ondalik::kEnUzunMetin];
  std::string_view s(tampon, r.yaz(tampon));
  bool negatif = !s.empty() && s[0] == '-';
  if (negatif) s.remove_prefix(1);
  std::size_t nokta = s.find('.');
  std::string_view tam = s.substr(0, nokta);
  std::string_view kesir = nokta == std::string_view::npos ? std::string_view("00") : s.substr(nokta + 1);

  char cikti[64];
  std::size_t n = 0;
  if (negatif) cikti[n++] = '-';
  for (std::size_t i = 0; i < tam.size(); ++i) {
    // A dot goes before a digit when the digits left, this one included, are a multiple of three.
    // With "1234567" that holds at i = 1 (6 left) and i = 4 (3 left), giving "1.234.567"; i > 0
    // prevents a leading dot.
    if (i > 0 && (tam.size() - i) % 3 == 0) cikti[n++] = '.';
    cikti[n++] = tam[i];
  }
  cikti[n++] = ',';
  for (char c : kesir) cikti[n++] = c;
  // At the very top of the range the scale cannot reach two; still show two decimals.
  for (std::size_t i = kesir.size(); i < 2; ++i) cikti[n++] = '0';
  return std::string(cikti, n);
}

std::string virgullu_metin(const Ondalik& deger) {
  std::string s = deger.metin();
  if (std::size_t nokta = s.find('.'); nokta != std::string::npos) s[nokta] = ',';
  return s;
}

Sonuc<std::optional<Ondalik>> tl_tutar_oku(std::string_view metin) {
  // The outer blanks go first, then each "TL", then the spaces inside, so "1 234,56 TL" becomes
  // "1234,56".
  std::string s = karakteri_sil(hepsini_sil(kirp(metin), "TL"), ' ');
  if (s.empty()) return std::optional<Ondalik>();
  // A comma settles the reading: it is the decimal mark, so the dots are grouping and must go
  // before the comma turns into a dot. "1.234,56" becomes "1234,56", then "1234.56".
  if (s.find(',') != std::string::npos) {
    s = karakteri_sil(s, '.');
    for (char& c : s)
      if (c == ',') c = '.';
  } else {
    std::size_t noktalar = 0;
    for (char c : s) noktalar += c == '.';
    // Several dots are thousands marks only when each sets off three digits:
    // "1.234.56" is a mistyped amount, never 123456.
    auto uclu_gruplar = [&] {
      for (std::size_t k = s.find('.'); k != std::string::npos; k = s.find('.', k + 1)) {
        std::size_t j = k + 1;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        // The run after each dot must be exactly three digits and end at the next dot or at the
        // end of the text. "1.234.567" passes; "1.234.56" fails at its second dot and keeps its
        // dots.
        if (j - k - 1 != 3 || (j < s.size() && s[j] != '.')) return false;
      }
      return true;
    };
    if (noktalar > 1) {
      if (uclu_gruplar()) s = karakteri_sil(s, '.');
    } else if (noktalar == 1 && s.size() - s.find('.') - 1 == 3) {
      s = karakteri_sil(s, '.');  // 1.234 is a thousands mark, not 1.234 lira
    }
  }
  auto d = ondalik_oku(s);
  if (!d.ok()) return hata("Geçersiz tutar: " + s);
  return std::optional<Ondalik>(*d);
}

std::string metni_sadelestir(std::string_view metin, std::size_t uzunluk) {
  std::string r;
  if (uzunluk == 0) return r;
  // A UTF-8 character takes at most four bytes, so this bounds the room by the cut length rather
  // than by a long input.
  r.reserve(metin.size() < uzunluk * 4 ? metin.size() : uzunluk * 4);
  std::size_t adet = 0;
  bool bosluk_bekliyor = false;
  for (char32_t c : Karakterler(metin)) {
    if (bosluk_mu(c)) {
      // A space is only noted here and written before the next visible character. Blanks at the
      // start are dropped because r is still empty, and blanks at the end because nothing follows
      // them.
      bosluk_bekliyor = !r.empty();
      continue;
    }
    if (bosluk_bekliyor) {
      r += ' ';
      bosluk_bekliyor = false;
      if (++adet == uzunluk) break;
    }
    utf8_ekle(r, c);
    if (++adet == uzunluk) break;
  }
  return r;
}

SeriSira fatura_no_bol(std::string_view numara, std::string_view belge_kodu) {
  const std::string s = buyuk_harf(kirp(numara));
  // These codes keep the whole number in the sequence column, cut to 16 characters.
  if (belge_kodu == "05" || belge_kodu == "08" || belge_kodu == "99")
    return {"", std::string(ilk_karakterler(s, 16))};

  // Positions are counted in characters, since Ç or Ş takes two bytes and byte offsets would split
  // the number in the wrong place.
  std::vector<char32_t> k;
  k.reserve(s.size());
  for (char32_t c : Karakterler(s)) k.push_back(c);
  const std::size_t n = k.size();
  if (n == 0) return {};

  if (n >= 16) {
    // Exactly 16 characters, three ASCII capitals or digits and then 13 digits, stay whole. Other
    // numbers this long are cut by position: three characters of series, then up to 16 of
    // sequence.
    bool e_fatura = n == 16;
    for (std::size_t i = 0; e_fatura && i < 16; ++i)
      e_fatura = i < 3 ? ascii_buyuk_ya_da_rakam(k[i]) : (k[i] >= U'0' && k[i] <= U'9');
    if (e_fatura) return {"", s};
    return {std::string(ilk_karakterler(s, 3)), std::string(karakter_araligi(s, 3, 16))};
  }

  std::size_t p = 0;
  while (p < n && seri_harfi_mi(k[p])) ++p;
  // Splitting needs at least one digit after the letters and nothing but digits to the end:
  // "ABC123" gives "ABC" and "123", while "ABC" and "A-12" stay whole in the sequence column.
  bool rakamlar = p < n;
  for (std::size_t i = p; rakamlar && i < n; ++i) rakamlar = k[i] >= U'0' && k[i] <= U'9';
  if (!rakamlar) return {"", s};
  // The series is capped at ten characters, but the sequence still starts after all p letters.
  return {std::string(ilk_karakterler(s, p < 10 ? p : 10)), std::string(karakter_araligi(s, p, n - p))};
}

std::string gib_tarihi(std::string_view tarih) {
  if (tarih.empty()) return {};
  const std::string_view kirpik = kirp(tarih);
  const std::string_view on = ilk_karakterler(kirpik, 10);

  std::string_view parca[3];
  std::size_t adet = 0, bas = 0;
  for (std::size_t i = 0; i <= on.size(); ++i) {
    // Reaching the end closes the last piece just as a dash does. The count is checked before
    // storing, so a fourth piece returns the text instead of running past parca.
    if (i == on.size() || on[i] == '-') {
      if (adet == 3) return std::string(kirpik);
      parca[adet++] = on.substr(bas, i - bas);
      bas = i + 1;
    }
  }
  auto rakamlar = [](std::string_view p, std::size_t en_az, std::size_t en_cok, int& deger) {
    // The length limit comes first and also keeps `deger` small: at most four digits reach the
    // sum.
    if (p.size() < en_az || p.size() > en_cok) return false;
    deger = 0;
    for (char c : p) {
      if (!ascii_rakam(c)) return false;
      deger = deger * 10 + (c - '0');
    }
    return true;
  };
  int yil, ay, gun;
  if (adet != 3 || !rakamlar(parca[0], 4, 4, yil) || !rakamlar(parca[1], 1, 2, ay) ||
      !rakamlar(parca[2], 1, 2, gun))
    return std::string(kirpik);
  static constexpr int kAyGunleri[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (ay < 1 || ay > 12) return std::string(kirpik);
  // Gregorian leap rule: 2000 and 2024 have a 29 February, 1900 does not.
  bool artik = (yil % 4 == 0 && yil % 100 != 0) || yil % 400 == 0;
  int son_gun = kAyGunleri[ay - 1] + (ay == 2 && artik ? 1 : 0);
  if (gun < 1 || gun > son_gun) return std::string(kirpik);

  // Day and month are padded to two digits, so "2024-3-5" gives "05.03.2024". The last four places
  // are filled from the year's own characters below.
  char cikti[10] = {static_cast<char>('0' + gun / 10), static_cast<char>('0' + gun % 10), '.',
                    static_cast<char>('0' + ay / 10),  static_cast<char>('0' + ay % 10),  '.'};
  for (int i = 0; i < 4; ++i) cikti[6 + i] = parca[0][static_cast<std::size_t>(i)];
  return std::string(cikti, 10);
}

std::optional<std::string> virgullu_liste_sonraki(VirgulluListeDurumu& d) {
  // Loops past empty pieces, so nullopt means the list is finished and not that one piece was
  // blank. `metin` is a view: its text must outlive the state.
  while (!d.bitti) {
    std::size_t virgul = d.metin.find(',', d.konum);
    std::string_view parca;
    if (virgul == std::string_view::npos) {
      // After a trailing comma `konum` equals the length and the last piece is empty; the min
      // keeps substr from throwing should `konum` lie beyond the end.
      parca = d.metin.substr(std::min(d.konum, d.metin.size()));
      d.bitti = true;
    } else {
      parca = d.metin.substr(d.konum, virgul - d.konum);
      d.konum = virgul + 1;
    }
    // Turkish upper case: the invoice reader compares the keywords with line
    // names upper-cased the same way, and "kira" must find "KİRA".
    std::string kelime = tr_buyuk_harf(kirp(parca));
    if (!kelime.empty()) return kelime;
  }
  return std::nullopt;
}

std::vector<std::string> virgullu_liste(std::string_view metin) {
  std::vector<std::string> v;
  VirgulluListeDurumu d{metin};
  while (auto k = virgullu_liste_sonraki(d)) v.push_back(std::move(*k));
  return v;
}

}  // namespace motor
