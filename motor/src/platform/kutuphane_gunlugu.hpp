#pragma once
// Messages of the libraries the engine wraps (qpdf, libxlsxwriter). They are
// English and meant for the log, never for the user's eyes nor a terminal:
// the platform wrappers hand them here, and the application points the hook
// at its log, where they are errors ("HATA"). Until a hook is set they are
// dropped.
#include <functional>
#include <string_view>

namespace motor {

using KutuphaneKancasi = std::function<void(std::string_view mesaj)>;

// Sets the hook for the whole process (any thread may call it later); an
// empty hook drops the messages again.
void kutuphane_kancasi_kur(KutuphaneKancasi kanca);

// A failed internal check of the engine (an impossible state, a table of the
// build that does not read): "iç denetim başarısız: {neden}" goes through the
// hook to the log and to stderr, then the process ends.
[[noreturn]] void ic_denetim_hatasi(std::string_view neden);

// One library message, for example "pdf: sayfa ağacı: a.pdf (object 4 0):
// Loop detected in /Pages structure". Never fails towards its caller.
void kutuphane_iletisi(std::string_view mesaj);

}  // namespace motor
