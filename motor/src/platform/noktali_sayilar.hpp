#pragma once
// Libraries that write and read numbers with printf and strtod follow
// LC_NUMERIC, and the window's toolkit sets the process's locale from the
// desktop: under Turkish, libxlsxwriter writes a column width of 8.43 as
// "8,43", which no reader of the workbook takes. Within the scope of a
// `NoktaliSayilar` this thread uses the point, whatever the process's locale;
// the other categories stay as they are.
#include <locale.h>

namespace motor {

class NoktaliSayilar {
 public:
  NoktaliSayilar();
  ~NoktaliSayilar();
  NoktaliSayilar(const NoktaliSayilar&) = delete;
  NoktaliSayilar& operator=(const NoktaliSayilar&) = delete;

 private:
  locale_t yerel_ = nullptr;
  locale_t onceki_ = nullptr;
};

}  // namespace motor
