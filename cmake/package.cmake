# The Debian package: from the build folder, `cpack -G DEB` makes vitrello_VERSION_ARCH.deb
# from the installation above. Its library dependencies are computed by dpkg-shlibdeps from
# the installed programs, so they follow whatever the build linked.

# Debian's documentation files: the copyright and the changelog, compressed as Debian wants
# them (gzip without a time stamp, so the package is the same on every build), and the manual
# page likewise.
set(VITRELLO_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
add_custom_command(
  OUTPUT ${VITRELLO_PACKAGE_DOCS}/changelog.gz ${VITRELLO_PACKAGE_DOCS}/vitrello.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VITRELLO_PACKAGE_DOCS}
  COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/resources/package/changelog > ${VITRELLO_PACKAGE_DOCS}/changelog.gz
  COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/resources/man/vitrello.1 > ${VITRELLO_PACKAGE_DOCS}/vitrello.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/package/changelog ${PROJECT_SOURCE_DIR}/resources/man/vitrello.1
  COMMENT "Compressing the changelog and the manual page"
  VERBATIM)
add_custom_target(vitrello_package_docs ALL
  DEPENDS ${VITRELLO_PACKAGE_DOCS}/changelog.gz ${VITRELLO_PACKAGE_DOCS}/vitrello.1.gz)
install(FILES ${VITRELLO_PACKAGE_DOCS}/vitrello.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright ${VITRELLO_PACKAGE_DOCS}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vitrello)

set(CPACK_PACKAGE_NAME vitrello)
set(CPACK_PACKAGE_VENDOR "Kestrova")
set(CPACK_PACKAGE_CONTACT "Vitrello developers <${VITRELLO_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make one colour transparent in many pictures at once")
set(CPACK_PACKAGE_DESCRIPTION "Vitrello makes a copy of each picture in a list in which one colour,\n\
and the colours near it, are transparent. It reads PNG, GIF (animations\n\
too), JPEG, BMP, TIFF, WebP and ICO files, works on every processor core,\n\
and never changes the originals. A command line converts without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrova.org/vitrello/")
# The converter reads pictures through ImageMagick's coders, which the library finds at run time;
# Qt's own translations give the standard buttons and dialogs the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "imagemagick-6-common, qt6-translations-l10n")
include(CPack)
