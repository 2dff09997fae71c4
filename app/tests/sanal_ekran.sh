# Sourced by the shell tests that run the real program in a virtual display:
# the tools check, a private HOME with a session bus of its own, and a wait
# that ends as soon as its state is there.

# araclar_gerek KOD ARAÇ...: ends the test with KOD (77 = skipped) when a tool
# is missing.
araclar_gerek() {
  local kod=$1 arac
  shift
  for arac in "$@"; do
    command -v "$arac" >/dev/null || { echo "atlandı: $arac yok"; exit "$kod"; }
  done
}

# sanal_ekranda SANİYE BETİK ARG...: BETİK run by bash in a display of its
# own, ended after SANİYE at the latest; its code is returned.
sanal_ekranda() {
  local sure=$1
  shift
  timeout "$sure" xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash "$@"
}

# Inside the display. oturum_kur KLASÖR [KOD]: HOME and the XDG folders in
# KLASÖR/home and a session bus (ends the test with KOD, 77 by default, when
# the bus does not start); the program's data folder is in $veri.
oturum_kur() {
  export HOME=$1/home XDG_DATA_HOME=$1/home/.local/share XDG_CACHE_HOME=$1/home/.cache XDG_CONFIG_HOME=$1/home/.config
  mkdir -p "$HOME"
  eval "$(dbus-launch --sh-syntax)" || { echo "atlandı: oturum veri yolu başlamadı"; exit "${2:-77}"; }
  veri=$XDG_DATA_HOME/com.orvanta.desktop
  gunluk=$veri/gunluk/orvanta.log
}

# bekle SANİYE KOMUT...: true as soon as KOMUT is, false after SANİYE.
bekle() {
  local s=$1
  shift
  for _ in $(seq $((s * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
