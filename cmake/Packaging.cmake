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
set(CPACK_PACKAGE_DESCRIPTION
    "Quorna - Pixolt X resizes and converts many images in one run: JPEG, PNG, GIF,\n"
    "BMP, TIFF, ICO, WebP, HEIC/HEIF, AVIF and JPEG XL in; JPEG, GIF, BMP, PNG, TIFF,\n"
    "Windows icons, WebP and AVIF out. It comes with a window (pixoltx) and a\n"
    "command-line converter (pixoltx-cli).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Quorna Software <support@quorna.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quorna.com")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs Qt's platform plugins (loaded, not linked).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# xdg-utils opens the help and the web addresses; a font for the texts and
# the watermark's stand-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
