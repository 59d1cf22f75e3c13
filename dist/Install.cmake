# The desktop install: `cmake --install` puts the binary in bin/, its assets in share/tapalong/,
# the desktop entry, the icon and the AppStream metadata where menus and software centres look.
# CPack makes a .deb of the same (scripts/package).
include(GNUInstallDirs)

set(TAPALONG_APP_ID com.example.tapalong)
set(TAPALONG_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tapalong)
# The binary finds its assets from where it is: the same relative path for any prefix.
file(RELATIVE_PATH TAPALONG_INSTALLED_ASSETS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tapalong/assets)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/engine/platform/CommandLine.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS TAPALONG_INSTALLED_ASSETS="${TAPALONG_INSTALLED_ASSETS}")

# The icon: the game's bear on its sunny tile (the web app's icons are made from the same tile).
file(READ ${CMAKE_SOURCE_DIR}/assets/sprites/mascot/happy.svg bear)
string(REGEX REPLACE "^[^<]*<svg[^>]*>" "" bear "${bear}")
string(REGEX REPLACE "</svg>[ \t\r\n]*$" "" TAPALONG_ICON_BEAR "${bear}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/icon.svg.in ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.svg @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${TAPALONG_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.metainfo.xml @ONLY)

install(TARGETS tapalong RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TAPALONG_ASSETS_OUT}/ DESTINATION ${TAPALONG_DATA_DIR}/assets)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TAPALONG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The .deb: its library dependencies found by dpkg-shlibdeps, plus libcurl, which is opened only
# when the first download starts, and SDL_mixer, opened as the game starts: neither is linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tapalong)
set(CPACK_PACKAGE_VENDOR "Example Studio")
set(CPACK_PACKAGE_CONTACT "Example Studio <support@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "early-learning game for young children")
set(CPACK_PACKAGE_DESCRIPTION
    "Spoken picture quizzes (colours, letters, numbers, shapes, sizes, the odd one out) answered by\n"
    "tapping big pictures, and a sticker book that grows from visit to visit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 | libcurl3-gnutls, libsdl2-mixer-2.0-0 (>= 2.6)")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.com/")
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
