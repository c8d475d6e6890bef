#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with, and
# makes a decimal-comma locale available so the locale-independence tests run.
# MPFR and mpmath serve only the offline checks of the engine's math routines
# (tools/crmath), which no build or test runs; llvm's disassembler
# (llvm-objdump) the test command's machine-code check (scripts/check-fused.sh).
# Idempotent: does nothing when all are present; refreshes the lists only when one is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld llvm
  g++ clang
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libjson-c-dev libzip-dev libclang-rt-14-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri xvfb xauth libxtst-dev libx11-dev xfonts-base twm
  libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus tesseract-ocr-deu tesseract-ocr-tur tesseract-ocr-por
  tesseract-ocr-pol tesseract-ocr-spa tesseract-ocr-fra tesseract-ocr-jpn tesseract-ocr-kor tesseract-ocr-chi-sim
  libcurl4-openssl-dev
  libutf8proc-dev libpcre3-dev
  libvorbisidec-dev libvorbis-dev libmpg123-dev lame
  libbox2d-dev
  locales
  libmpfr-dev python3-mpmath
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

# German prints 1,5: the number parsing and printing tests switch to it.
LOCALE=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the $LOCALE locale"
  if grep -q "^# *$LOCALE UTF-8" /etc/locale.gen; then
    $SUDO sed -i "s/^# *$LOCALE UTF-8/$LOCALE UTF-8/" /etc/locale.gen
  elif ! grep -q "^$LOCALE UTF-8" /etc/locale.gen; then
    echo "$LOCALE UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
