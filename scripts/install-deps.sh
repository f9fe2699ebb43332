#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing: those to build and run the programs, and with
#   --deb   also those to build the Debian package (make deb),
#   --test  also those the tests need (make test), the --deb ones among them,
#   --bench also those the benchmarks need (make bench), the --test ones among them.
set -euo pipefail

# Building and running: compiler, build tools, libraries, the fonts compiled into the programs,
# the icon renderer, the fonts lpt2pdf draws with, and msgfmt for the messages' catalogues.
build_packages=(
  cmake ninja-build g++ pkg-config gettext
  libsdl2-dev libpulse-dev libx11-dev libxext-dev libncurses-dev libpng-dev libcairo2-dev
  libcups2-dev
  console-setup-linux hershey-fonts-data fonts-dejavu-core librsvg2-bin
)
# make deb: dpkg-shlibdeps and the tools it calls; debhelper for dpkg-buildpackage.
deb_packages=(dpkg-dev file debhelper)
# make test: test libraries, a private X server and its tools (with the fonts SDL's message box
# needs where no zenity shows it), the checkers of the package, the man pages, the AppStream
# data and the PDFs, hledger that reads the export, a private CUPS server with a PDF printer,
# a private tmux server and sshd for the diary on a terminal, git (diarix-sync's tests run the
# real one), Syncthing for two diaries that share their folders, a private PulseAudio server
# that the speaker plays to, clang-format (make format-check), and the locale sources the tests
# build a German locale from.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  xvfb xauth xdotool x11-utils faketime man-db poppler-utils
  xfonts-base xfonts-75dpi
  lintian appstream hledger
  cups cups-client cups-bsd printer-driver-cups-pdf
  tmux openssh-server openssh-client git syncthing pulseaudio locales
)
# make bench: the peers diarix is measured against (xterm), the X extensions the probe uses, GNU
# time for peak memory (the sound server of the speaker's figures comes with --test), and a
# window manager for full screen on a large screen (bench/large_screen.sh).
bench_packages=(xterm libxdamage-dev libxtst-dev time openbox)

packages=("${build_packages[@]}")
for option in "$@"; do
  case "$option" in
    --deb) packages+=("${deb_packages[@]}") ;;
    --test) packages+=("${deb_packages[@]}" "${test_packages[@]}") ;;
    --bench) packages+=("${deb_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
    *) echo "usage: $0 [--deb] [--test] [--bench]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  # A package whose triggers are still pending (another apt run is busy) is installed all the same.
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -Eq "install ok (installed|triggers-)" ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Waits for another apt run on the machine instead of failing at once.
apt=($sudo apt-get -o DPkg::Lock::Timeout=300)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
