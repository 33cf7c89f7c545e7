# Installation: the program lives in its own folder together with its command line's and its
# window's programs, its converter and its optional files (the pointers and the Samples folder), because it looks for them beside its
# executable. bin/ gets a relative symbolic link to it; the program follows the link back to
# its real folder.
# The desktop entry and the icons (every usual size and scalable) make it appear in the
# desktop's application menu; the AppStream file describes it to software centres.
#
#   cmake --install build                      (to CMAKE_INSTALL_PREFIX, /usr/local by default)
#   cmake --install build --prefix ~/.local    (for one user)
#   DESTDIR=/tmp/stage cmake --install build   (staging for a package)

install(TARGETS vitrello vitrello-console vitrello-window vitrello-convert RUNTIME DESTINATION ${VITRELLO_INSTALL_APPDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/appfiles/ DESTINATION ${VITRELLO_INSTALL_APPDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Samples DESTINATION ${VITRELLO_INSTALL_APPDIR})

install(CODE "
  set(appdir \"${VITRELLO_INSTALL_APPDIR}\")
  set(bindir \"${CMAKE_INSTALL_BINDIR}\")
  if(NOT IS_ABSOLUTE \"\${appdir}\")
    set(appdir \"\${CMAKE_INSTALL_PREFIX}/\${appdir}\")
  endif()
  if(NOT IS_ABSOLUTE \"\${bindir}\")
    set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
  endif()
  file(RELATIVE_PATH target \"\${bindir}\" \"\${appdir}/vitrello\")
  set(link \"\$ENV{DESTDIR}\${bindir}/vitrello\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${bindir}\")
  message(STATUS \"Installing: \${link} -> \${target}\")
  file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
")

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/vitrello.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/resources/metainfo/org.kestrova.Vitrello.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/vitrello
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
