# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` puts in
# place, with its library dependencies worked out by dpkg-shlibdeps from the built executable.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glimt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Glimt developers")
set(CPACK_PACKAGE_CONTACT "Glimt developers <glimt@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text editor that shows Latin and Cyrillic look-alike letters")
# Wrapped as the control file shows it, each line under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Glimt is a small editor for plain text in code page 1251, UTF-8 and UTF-16.
Many Latin and Cyrillic letters look the same, so a word typed with the wrong
keyboard layout cannot be told apart by eye. In mode Eng Glimt colours the
Latin look-alikes red, in mode Rus the Cyrillic ones blue.

glimt-check finds and fixes such words from the command line, over whole
folders, for scripts, editors and CI: compiler-style messages, JSON Lines,
SARIF for code scanning, and diffs that git apply and patch take.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GLIMT_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its own Russian texts for the standard dialogs in the first; glimt-check judges whole
# words with the spelling dictionaries (without them it reports only words of two alphabets).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, hunspell-en-us, hunspell-ru, hunspell-uk, hunspell-be, hunspell-bg, hunspell-sr, hunspell-kk")

include(CPack)
