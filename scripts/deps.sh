#!/usr/bin/env bash
# Installs the Debian 12 packages Quillmark needs to build, run and test.
# Quiet and idempotent: when every package is present it does nothing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qtkeychain-qt6-dev
  # TIFF and other picture formats for QImage (pictures inside XPS packages)
  qt6-image-formats-plugins
  # codecs and fonts
  zlib1g-dev libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev libtiff-dev
  libopenjp2-7-dev libopenjp2-tools libleptonica-dev
  # files laid beside the program
  fonts-urw-base35 fonts-droid-fallback poppler-data
  # TrueType faces (regular, bold, italic) of the writer's text tests
  fonts-dejavu-core fonts-dejavu-extra
  # icon theme for the resource collection
  breeze-icon-theme
  # fixture makers and outside oracles for the tests
  qpdf poppler-utils ghostscript jbig2dec python3 xauth xvfb zip unzip libtiff-tools mupdf-tools
  # the Devanagari face of the text-span and unmapped-glyph fixtures
  fonts-lohit-deva
  # font subsets of the text-editing fixtures
  python3-fonttools
  # readers of the XPS, DOCX and HTML exports: xmllint, xpstopdf, python3-docx
  libxml2-utils libgxps-utils python3-docx
  # a locale with a decimal comma, compiled by the writer tests
  locales
  # the fuzz targets: clang with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
