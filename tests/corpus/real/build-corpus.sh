#!/usr/bin/env bash
# Builds a corpus of real text from Debian's packages, outside the repository: the message
# catalogues of the packages below in Russian, Ukrainian, Belarusian, Bulgarian, Serbian and
# Kazakh (turned back into .po by msgunfmt), their msgstr texts and English msgids one a line, the
# Russian man pages as text and the Russian fortunes. Nothing is installed: the packages are
# fetched with apt-get download and unpacked with dpkg -x.
# Usage: build-corpus.sh [FOLDER] (default: build/real-corpus); runs again only what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../../build/real-corpus}
mkdir -p "$out/debs" "$out/root"
out=$(cd "$out" && pwd)

# Packages of Debian 12 that carry message catalogues (programs of the base system, the desktop,
# the tool chain), the Russian man pages and fortunes. A name Debian does not have is skipped.
packages=(
    coreutils tar grep sed findutils diffutils gettext bash util-linux e2fsprogs dpkg apt wget
    gnupg make m4 binutils man-db psmisc passwd login adduser procps sudo cpio gzip xz-utils
    parted fdisk nano less mc-data vim-common vim-runtime git aptitude-common synaptic
    libglib2.0-data libgtk-3-common libgtk2.0-common gimp-data inkscape evince gedit-common
    nautilus-data thunar-data mousepad xfce4-panel xfce4-session xfce4-settings ristretto
    file-roller gnome-calculator gnome-terminal-data libgnome-desktop-3-20 transmission-common
    gparted baobab eog totem-common rhythmbox-data gnumeric-common pidgin-data hexchat-common
    filezilla-common audacious-plugins-data cups-common system-config-printer-common gucharmap
    libwnck-3-common network-manager network-manager-gnome pulseaudio pavucontrol alsa-utils
    openbox lxterminal lxappearance pcmanfm lxpanel lxsession-data geany-common claws-mail
    wesnoth-1.16-data supertux-data gnome-chess libexif12 avahi-daemon libpam-modules
    shared-mime-info iso-codes tzdata-legacy libxfce4ui-common exo-utils gnome-keyring
    seahorse simple-scan gcr gnome-control-center-data gnome-shell-common mutter-common
    gnome-software-common gnome-disk-utility gnome-system-monitor gnome-tweaks brasero-common
    sound-juicer cheese-common shotwell-common darktable gthumb-data xchat-gnome deja-dup
    grub-common os-prober tasksel debconf console-setup keyboard-configuration locales
    libc-l10n reportbug gpsd texinfo groff-base units bc dc ed screen tmux htop lynx-common
    mutt neomutt alpine gnuplot-data octave-common gnucash-common kmymoney-data
    libreoffice-l10n-ru manpages-ru fortunes-ru
)
languages=(ru uk be bg sr kk)

cd "$out/debs"
missing=()
for p in "${packages[@]}"; do
    compgen -G "${p}_*.deb" >/dev/null || missing+=("$p")
done
for p in "${missing[@]}"; do
    apt-get download "$p" >/dev/null 2>&1 || echo "build-corpus: no package $p" >&2
done
for d in *.deb; do
    stamp="$out/root/.${d%.deb}"
    [ -e "$stamp" ] && continue
    dpkg -x "$d" "$out/root" && touch "$stamp"
done

# Each catalogue back into .po, in UTF-8 (msgunfmt writes the charset the catalogue declares).
for lang in "${languages[@]}"; do
    mkdir -p "$out/po/$lang"
    find "$out/root" -path "*/locale/$lang/LC_MESSAGES/*.mo" -print0 |
        while IFS= read -r -d '' mo; do
            po="$out/po/$lang/$(basename "${mo%.mo}").po"
            [ -s "$po" ] || msgunfmt --no-wrap "$mo" -o "$po" 2>/dev/null || rm -f "$po"
        done
done

# Each msgstr, and each msgid of the Russian catalogues, one a line.
for lang in "${languages[@]}"; do
    python3 "$here/po_texts.py" msgstr "$out/po/$lang"/*.po >"$out/$lang-msgstr.txt"
done
python3 "$here/po_texts.py" msgid "$out/po/ru"/*.po >"$out/en-msgid.txt"

# The Russian man pages as a reader sees them, and the fortunes.
if [ ! -s "$out/ru-man.txt" ]; then
    find "$out/root/usr/share/man/ru" -type f -name '*.gz' | sort | while read -r page; do
        zcat "$page" | groff -Kutf8 -Tutf8 -mandoc -P-cbou 2>/dev/null || true
    done >"$out/ru-man.txt"
fi
find "$out/root/usr/share/games/fortunes/ru" -type f ! -name '*.dat' ! -name '*.u8' -print0 2>/dev/null |
    sort -z | xargs -0r cat >"$out/ru-fortunes.txt"
cat "$out/ru-man.txt" "$out/ru-fortunes.txt" >"$out/ru-prose.txt"

# The spelling dictionaries' own words, one a line (their .dic stems, flags cut off).
for dic in /usr/share/hunspell/en_US.dic /usr/share/hunspell/ru_RU.dic; do
    [ -r "$dic" ] && tail -n +2 "$dic" | sed 's,/.*,,' >"$out/words-$(basename "${dic%.dic}").txt"
done
wc -c "$out"/*.txt >&2
