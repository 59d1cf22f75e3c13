# The desktop install: `cmake --install` puts the binary in bin/ (games/ for the Debian package:
# -DCMAKE_INSTALL_BINDIR=games), its assets in share/tapalong/, the desktop entry, the icons and
# the AppStream metadata where menus and software centres look. debian/ makes the .deb of it
# (scripts/package).
include(GNUInstallDirs)
# The package takes the font from fonts-sil-andika: a link to it instead of the build's copy.
option(TAPALONG_LINK_SYSTEM_FONT "Install a link to the system's Andika instead of a copy" OFF)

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

# The icon as PNG at the sizes menus ask for, drawn from the same SVG (rsvg-convert, librsvg2-bin).
set(TAPALONG_ICON_SIZES 16 22 24 32 48 64 128 256 512)
find_program(TAPALONG_RSVG rsvg-convert)
set(TAPALONG_ICON_PNGS)
if(TAPALONG_RSVG)
  foreach(size ${TAPALONG_ICON_SIZES})
    set(png ${CMAKE_BINARY_DIR}/dist/icons/${size}/${TAPALONG_APP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist/icons/${size}
      COMMAND ${TAPALONG_RSVG} -w ${size} -h ${size} -o ${png} ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.svg
      DEPENDS ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.svg
      COMMENT "Icon ${size}x${size}")
    list(APPEND TAPALONG_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(tapalong_icons ALL DEPENDS ${TAPALONG_ICON_PNGS})
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed (librsvg2-bin)")
endif()

# Every library the binary links or opens must be in the credits table (tools/credits): a new one
# fails the build until it is credited.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_custom_command(TARGET tapalong POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/credits check-desktop $<TARGET_FILE:tapalong>
    COMMENT "Checking the credits against what tapalong links" VERBATIM)
endif()

install(TARGETS tapalong RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TAPALONG_LINK_SYSTEM_FONT)
  install(DIRECTORY ${TAPALONG_ASSETS_OUT}/ DESTINATION ${TAPALONG_DATA_DIR}/assets
          PATTERN Andika-Regular.ttf EXCLUDE)
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_DATADIR}/tapalong/assets/fonts\")
    file(CREATE_LINK ${TAPALONG_FONT_SOURCE}
         \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_DATADIR}/tapalong/assets/fonts/Andika-Regular.ttf\" SYMBOLIC)")
else()
  install(DIRECTORY ${TAPALONG_ASSETS_OUT}/ DESTINATION ${TAPALONG_DATA_DIR}/assets)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TAPALONG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TAPALONG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
