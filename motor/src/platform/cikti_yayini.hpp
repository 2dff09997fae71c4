#pragma once
// Generated output files (the refund files of a run, the refund request
// table, the declaration check workbook) appear under their final names only
// whole. Each is written under a temporary name beside its final one and then
// published with link(2), which never replaces a file: a run that is cut short
// (a crash, a kill, a power cut, a closed window) leaves complete files or
// none under the final names, never an empty or half one, and never writes
// over a file of another run or of the user.
//
//   auto t = CiktiTakimi::ac([&](std::string_view ek) {
//     return std::vector<fs::path>{klasor / ("A_" + damga + std::string(ek) + ".xls"),
//                                  klasor / ("B_" + damga + std::string(ek) + ".rtf")};
//   });
//   if (!t) return t.hata_al();
//   if (auto d = a_yaz(t->gecici_yol(0)); !d) return d;   // the writer makes the temporary file
//   if (auto d = t->yayinla(0); !d) return d;
//   ...
//   t->yol(0);  // where file A is now
//
// Temporaries never published are removed when the set goes.
//
// A set of several files cannot appear in one step. While one is published a
// record of it (".orvanta-{pid}-{start}-{n}.yayin" beside the files: their
// names and inodes) stays in the folder; the set removes it when it goes. A
// run killed in between leaves the record, and the next set opened in that
// folder removes the files of the dead run's unfinished set and says which
// (`yarim_kalanlar`): a part of a set is never taken for a whole one.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sonuc.hpp"

namespace motor {

// Publishes the finished file `gecici` as `hedef` (same folder) and removes
// the temporary name. When `hedef` exists already nothing changes, `*ad_dolu`
// becomes true and the temporary file stays for the caller to try another
// name. Folders that keep no hard links (FAT, some network shares) get a
// rename that refuses to replace instead. Failures: "{hedef}: {system text}".
Durum yeni_ad_olarak_yayinla(const std::filesystem::path& gecici, const std::filesystem::path& hedef,
                             bool* ad_dolu = nullptr);

// The output files of one run, sharing one name suffix: "" first, then "_2",
// "_3", ... The suffix is chosen once, when every final name of the set is
// free. If another writer takes one of the names before its file is
// published, the files published so far move on to the next suffix whose
// names are all free, so the run's files always carry the same suffix.
class CiktiTakimi {
 public:
  // `adlar(ek)`: the final paths of the files for a suffix, in the caller's order.
  using Adlar = std::function<std::vector<std::filesystem::path>(std::string_view ek)>;

  // Chooses the suffix. Fails when no free suffix is found among many.
  static Sonuc<CiktiTakimi> ac(Adlar adlar);

  CiktiTakimi(CiktiTakimi&&) noexcept;
  CiktiTakimi& operator=(CiktiTakimi&&) noexcept;
  CiktiTakimi(const CiktiTakimi&) = delete;
  CiktiTakimi& operator=(const CiktiTakimi&) = delete;
  ~CiktiTakimi();

  std::size_t adet() const { return yollar_.size(); }
  // "" or "_2", "_3", ...: the suffix the files carry now.
  const std::string& ek() const { return ek_; }
  // The final name of file `i` under the current suffix.
  const std::filesystem::path& yol(std::size_t i) const { return yollar_[i]; }
  // Where the writer puts file `i`: a name of this process beside the final one.
  const std::filesystem::path& gecici_yol(std::size_t i) const { return geciciler_[i]; }
  bool yayinlandi(std::size_t i) const { return yayinlanan_[i]; }

  // Publishes the complete temporary file `i` under its final name.
  Durum yayinla(std::size_t i);

  // A writer's failure text as the user knows the file: the temporary path
  // of file `i` in it becomes the final one.
  std::string kullanici_metni(std::size_t i, std::string metin) const;

  // The files of unfinished sets of dead runs that opening this set removed
  // from its folder, by their final paths.
  const std::vector<std::filesystem::path>& yarim_kalanlar() const { return yarim_kalanlar_; }

 private:
  CiktiTakimi() = default;
  Durum sonraki_eke_tasi();
  Durum kaydi_yaz(const std::vector<std::filesystem::path>& ek_adlar);

  Adlar adlar_;
  int sira_ = 1;  // 1: no suffix
  std::string ek_;
  std::vector<std::filesystem::path> yollar_, geciciler_;
  std::vector<bool> yayinlanan_;
  std::filesystem::path kayit_;  // the record of the set while it is published
  std::vector<std::filesystem::path> yarim_kalanlar_;
};

// "[YARIM KALAN ÇIKTI] ..." for the progress of a run whose set removed
// files of an unfinished one; nothing when there were none.
std::optional<std::string> yarim_kalanlar_metni(const std::vector<std::filesystem::path>& silinen);

namespace ic {
// The test's hook: called with the number of files published so far before
// each file of a set of several is published, and with the set's size when
// it goes, before its record is removed.
extern void (*yayin_kancasi)(std::size_t yayinlanan);
}  // namespace ic

}  // namespace motor
