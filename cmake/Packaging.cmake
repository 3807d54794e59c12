# The Debian package, made by CPack's DEB generator from the install rules:
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr ... && cmake --build build-deb
#   cd build-deb && cpack -G DEB
# (scripts/build-deb.sh does both). dpkg-shlibdeps (dpkg-dev) reads the
# libraries the programs link and writes Depends; what the programs load at
# run time without linking it is named here.
set(CPACK_PACKAGE_NAME pixoltx)
set(CPACK_PACKAGE_VENDOR "Quorna Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch image resizer and converter")
# string(CONCAT): a list would join the lines with ";", and removing those
# would take the text's own semicolon too.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quorna - Pixolt X resizes and converts many images in one run: JPEG, GIF, BMP,\n"
    "PNG, TIFF, ICO, WebP, AVIF, HEIF and JPEG XL in; JPEG, GIF, BMP, PNG, TIFF,\n"
    "ICO, WebP and AVIF out. It comes with a window (pixoltx) and a\n"
    "command-line converter (pixoltx-cli).")
set(CPACK_PACKAGE_CONTACT "Quorna Software <support@quorna.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quorna.com")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load at run time without linking it, which
# dpkg-shlibdeps cannot see:
# - Qt's platform plugins. On Debian 12 the xcb plugin comes with libqt6gui6
#   (found through libQt6Gui); qt6-qpa-plugins, only recommended by
#   libqt6gui6, holds the other platform and input plugins.
# - The SVG image plugin comes with libqt6svg6, which the window links.
# - Qt's own Russian texts (qtbase_ru.qm) for its dialogs and buttons.
# - DejaVu: Cyrillic letters for the texts, and fontconfig's stand-in for the
#   watermark's default font (Tahoma).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core")
# xdg-utils opens the help and the web addresses; without it those links do
# nothing, the rest works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
