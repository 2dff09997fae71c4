#pragma once
// The update manager: its shared status (published as the event
// "guncelleme-durumu" and the file guncelleme_durumu.json), the slot of a
// verified package, the count of running long jobs with the busy guard that
// holds an install off, the periodic and manual check, and the install with
// its data backup.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>
#include <nlohmann/json.hpp>

#include "platform/sonuc.hpp"

namespace orvanta {

class Uygulama;
class Kabuk;

// Where the update is: idle, checking, downloading, a verified package
// waiting, installing, or stopped by a failure.
enum class GuncellemeAsamasi { bos, denetleniyor, indiriliyor, hazir, kuruluyor, hata };
// "bos", "denetleniyor", "indiriliyor", "hazir", "kuruluyor", "hata": the
// stage as the event, the answers and the file write it.
std::string_view asama_metni(GuncellemeAsamasi a);

struct GuncellemeDurumu {
  GuncellemeAsamasi asama = GuncellemeAsamasi::bos;
  std::string mevcut_surum;
  std::optional<std::string> hedef_surum;
  std::optional<std::string> notlar;
  bool zorunlu = false;
  bool engelle = false;
  std::optional<std::string> son_tarih;
  std::optional<std::string> hata;
  std::optional<std::string> son_denetim;
  bool kapanista_kur = false;
  bool ertelendi = false;
  std::optional<long long> kalan_saniye;
};

// Twelve keys in field order; compact for the event and the answers, pretty
// for the file.
nlohmann::ordered_json durum_json(const GuncellemeDurumu& d);

// A verified package waiting for its install.
struct IndirilenPaket {
  std::string surum;
  std::string imza;  // Base64 of the signature file, checked again at install
  std::string bayt;
};

using Bekleyici = std::function<asio::awaitable<void>(std::chrono::milliseconds)>;

// Settings of the build and the seams of the tests. Set once by the setup
// step, before the check loop starts; read-only afterwards.
struct GuncellemeAyarlari {
  std::string indirme_tabani;    // "https://server", no trailing "/"
  std::string acik_anahtar;      // Base64 of the minisign public-key file
  std::string arka_uc_adresi;    // backend base, no trailing "/"
  std::string arka_uc_anahtari;  // publishable key, header `apikey`
  bool yerel_http = false;       // loopback http; honoured only in test builds
  std::string kimlik;            // single-instance name to release before the restart
  std::filesystem::path program;  // empty: the running executable
  std::vector<std::string> baslatma_argumanlari;
  std::chrono::milliseconds politika_suresi{10000};
  // Deadlines of a download: the manifest whole; the package at least
  // `paket_suresi`, more when its size at `paket_hizi` bytes a second needs
  // it. Loopback tests shorten them.
  std::chrono::milliseconds bildirim_suresi{60000};
  std::chrono::milliseconds paket_suresi{600000};
  std::uint64_t paket_hizi = 20 * 1024;
  // Every wait of the check loop and the install; default a timer.
  Bekleyici bekle;
  // Ends the process after the new program was started; default exit(0).
  std::function<void(int)> cikis;
};

class Yonetici {
 public:
  explicit Yonetici(std::string surum, GuncellemeAyarlari ayar = {});

  GuncellemeDurumu durum() const {
    std::lock_guard k(kilit_);
    return durum_;
  }
  template <class F>
  GuncellemeDurumu durumu_degistir(F f) {
    std::lock_guard k(kilit_);
    f(durum_);
    return durum_;
  }
  const GuncellemeAyarlari& ayar() const { return ayar_; }
  void ayarla(GuncellemeAyarlari a) { ayar_ = std::move(a); }

  // The package slot; its lock is held only to take or put.
  std::optional<IndirilenPaket> paketi_al();
  void paketi_koy(std::optional<IndirilenPaket> p);
  bool paket_var() const;

  std::atomic<std::size_t> is_sayaci{0};
  std::atomic<bool> kurulum_suruyor{false};

 private:
  mutable std::mutex kilit_;
  GuncellemeDurumu durum_;
  mutable std::mutex paket_kilidi_;
  std::optional<IndirilenPaket> paket_;
  GuncellemeAyarlari ayar_;
};

// ---- Busy guard -------------------------------------------------------------
//
// Long commands hold one for the length of their work:
//
//   auto k = is_korumasi_al(u);
//   if (!k) return motor::hata(k.hata());
//   ... work; the guard is released when `k` goes out of scope ...
//
// Refused ("Güncelleme kuruluyor; ...") once an install has begun.
class IsKorumasi {
 public:
  IsKorumasi(IsKorumasi&& o) noexcept : y_(std::move(o.y_)) {}
  IsKorumasi& operator=(IsKorumasi&&) = delete;
  IsKorumasi(const IsKorumasi&) = delete;
  ~IsKorumasi();

 private:
  friend motor::Sonuc<IsKorumasi> is_korumasi_al(Uygulama& u);
  explicit IsKorumasi(std::shared_ptr<Yonetici> y) : y_(std::move(y)) {}
  std::shared_ptr<Yonetici> y_;
};

motor::Sonuc<IsKorumasi> is_korumasi_al(Uygulama& u);
inline constexpr const char* kKurulumSuruyorMetni =
    "Güncelleme kuruluyor; yeni bir işlem başlatılamaz. Program birazdan yeniden açılacak.";

// Raise and lower the counter (the guard and is_basladi/is_bitti).
bool sayaci_artir(Yonetici& y);
void sayaci_azalt(Yonetici& y);

// ---- Publishing ---------------------------------------------------------------

// Changes the status under its lock, then sends the event and writes the
// file; those failures are ignored.
GuncellemeDurumu durumu_yayinla(Uygulama& u, Yonetici& y, const std::function<void(GuncellemeDurumu&)>& degistir);

// ---- Check --------------------------------------------------------------------

struct Politika {
  bool guncelleme = false;
  std::optional<std::string> hedef_surum;
  bool zorunlu = false;
  bool engelle = false;
  std::optional<std::string> son_tarih;
  std::optional<std::string> notlar;
};
// Strict: a key twice, a wrong type or trailing text make it unreadable.
std::optional<Politika> politika_coz(std::string_view govde);

// ORVANTA_DENETIM_SANIYE as read: the interval (14400 when unset or invalid).
std::uint64_t denetim_araligi(const std::optional<std::string>& deger);
std::uint64_t ilk_bekleme(std::uint64_t aralik, std::uint64_t tohum);
std::uint64_t sonraki_bekleme(std::uint64_t aralik, std::uint64_t tohum);
// FNV-1a 64 of "COMPUTERNAME|USERNAME", 16 lowercase hex digits.
std::string cihaz_izi(const std::optional<std::string>& bilgisayar, const std::optional<std::string>& kullanici);
// "503 Service Unavailable"
std::string durum_satiri(long kod);

asio::awaitable<motor::Sonuc<Politika>> politika_al(Uygulama& u, std::string mevcut);
asio::awaitable<void> guncelleme_denetimi(Uygulama& u, bool elle);
asio::awaitable<void> denetim_dongusu(Uygulama& u);

// ---- Install ------------------------------------------------------------------

asio::awaitable<motor::Durum> guncellemeyi_kur(Uygulama& u, bool zorla);
motor::Sonuc<std::uint64_t> klasoru_kopyala(const std::filesystem::path& kaynak, const std::filesystem::path& hedef);
std::vector<std::filesystem::path> yedek_klasorleri(const std::filesystem::path& yedekler);
// "20250314-091502_guncelleme_v0.1.7"
std::string yedek_adi(std::chrono::system_clock::time_point an, std::string_view surum);
// Whether a folder name is one yedek_adi gives: only those are pruned, never
// a folder the user put beside them.
bool yedek_adi_mi(std::string_view ad);
// A backup being copied is named with this in front of its final name.
inline constexpr const char* kYarimYedekOneki = "yarim_";
// What a killed install leaves: partial backups in veri/yedekler, and the
// new program's copies "{program}.yeni-PID" whose process is gone.
void kurulum_kalintilarini_temizle(const std::filesystem::path& veri, const std::filesystem::path& program);
void kurulumu_zamanla(Uygulama& u);
asio::awaitable<void> zamanli_kurulum(Uygulama& u);
// The close handler: true keeps the window open (an install on close began).
bool kapanis_olayi(Uygulama& u, const std::string& pencere);

// The setup step's part: settings from the configuration, the check loop
// and the close handler.
void guncellemeyi_baslat(Uygulama& u, Kabuk& kabuk);

}  // namespace orvanta
