#!/usr/bin/env bash
# Installs the Debian packages Glimt needs to build, run and test, and only those missing, so that
# a second run costs a few dpkg queries.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkgconf
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    libjpeg62-turbo-dev libicu-dev libhunspell-dev nlohmann-json3-dev
    hunspell-en-us hunspell-ru hunspell-uk hunspell-be hunspell-bg hunspell-sr hunspell-kk
    gettext python3-icu ripgrep
    fonts-dejavu-core
    xvfb xauth openbox xdotool imagemagick x11-utils x11-xkb-utils xkb-data python3 python3-xlib
    at-spi2-core python3-pyatspi dbus-daemon libglib2.0-bin xclip weston qt6-wayland
    desktop-file-utils appstream dpkg-dev file groff-base
    git patch lintian pre-commit python3-jsonschema vim
    libbenchmark-dev libxtst-dev libxdamage-dev libxfixes-dev
    neovim emacs-nox elpa-eglot
    clang-14 libclang-rt-14-dev clang-format
    strace
)

# npm brings the SARIF multitool that tests/sarif_check.sh runs; an npm the machine already has
# (from elsewhere than a Debian package) is used as it is.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
