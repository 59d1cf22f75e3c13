# The browser build (scripts/web runs `emcmake cmake` with the library prefix on CMAKE_PREFIX_PATH).
# It gives the engine the same target names the desktop build finds on the system. Every library is
# linked by its file path: emcc turns some -l names (-lSDL2_mixer) into downloads of its own ports.

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED)
find_library(TAPALONG_WEB_SQLITE libsqlite3.a REQUIRED)
find_path(TAPALONG_WEB_SQLITE_INCLUDE sqlite3.h REQUIRED)

add_library(PkgConfig::SDL2_EXTRA INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_EXTRA INTERFACE SDL2_image::SDL2_image-static
                                                      SDL2_mixer::SDL2_mixer-static SDL2_ttf::SDL2_ttf-static)
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${TAPALONG_WEB_SQLITE}
                                                 INTERFACE_INCLUDE_DIRECTORIES ${TAPALONG_WEB_SQLITE_INCLUDE})
# HTTP goes through the browser's fetch and there is one thread: nothing to link for either.
add_library(CURL::libcurl INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# try/catch works in the browser only with exceptions on at compile and link time.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Browser-only sources of the engine. engine/web/Web<Name>.cpp stands in for the desktop's
# engine/platform/<Name>.cpp, which is left out; the others (WebPage.cpp) are the browser's own.
file(GLOB_RECURSE TAPALONG_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/engine/web/*.cpp)
set(desktop_names "")
foreach(source ${TAPALONG_WEB_SOURCES})
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE "^Web" "" name ${name})
  string(REPLACE "." "\\." name ${name})
  list(APPEND desktop_names ${name})
endforeach()
list(JOIN desktop_names "|" desktop_names)
set(TAPALONG_WEB_REPLACES "/src/engine/platform/(${desktop_names})$")

# Turns the executable into the page: emcc writes tapalong.js + .wasm + .data into a folder of its
# own, and web/package.mjs makes the served page from them (content-hashed names, index.html, the
# manifest and icons, the service worker, .br and .gz copies).
function(tapalong_web_page target)
  set(TAPALONG_WEB_OUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page is written")
  set(raw ${CMAKE_BINARY_DIR}/emcc-out)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${raw})
  # The browser's assets: the clips as Ogg Vorbis (web/stage-assets), everything else as it is.
  set(web_assets ${CMAKE_BINARY_DIR}/web-assets)
  set(web_stamp ${CMAKE_BINARY_DIR}/web-assets.stamp)
  # What every start loads (.data), and each language's voice, fetched when it is chosen (web/split-speech).
  set(web_core ${CMAKE_BINARY_DIR}/web-core)
  set(web_packs ${CMAKE_BINARY_DIR}/web-packs)
  add_custom_command(
    OUTPUT ${web_stamp}
    COMMAND ${CMAKE_SOURCE_DIR}/web/stage-assets ${TAPALONG_ASSETS_OUT} ${web_assets}
    COMMAND ${CMAKE_SOURCE_DIR}/web/split-speech ${web_assets} ${web_core} ${web_packs}
    COMMAND ${CMAKE_COMMAND} -E touch ${web_stamp}
    DEPENDS ${TAPALONG_ASSET_STAMP} ${TAPALONG_WORDS} ${CMAKE_SOURCE_DIR}/web/stage-assets
            ${CMAKE_SOURCE_DIR}/web/split-speech
    COMMENT "Encoding the clips for the browser")
  add_custom_target(tapalong_web_assets DEPENDS ${web_stamp})
  add_dependencies(${target} tapalong_web_assets)
  # SDL's audio needs these runtime helpers; a file keeps the '$' names away from the shell.
  set(funcs ${CMAKE_BINARY_DIR}/web-library-funcs.json)
  file(WRITE ${funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]")
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs}
    -sENVIRONMENT=web
    -sFETCH=1
    -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall,addRunDependency,removeRunDependency
    "SHELL:--preload-file ${web_core}@/assets")
  # Every library on this link line must be in the credits table (tools/credits).
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/credits check-web ${CMAKE_BINARY_DIR}
    COMMENT "Checking the credits against what the page bundles" VERBATIM)
  # The .data file packs the assets: relink when they change.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_stamp})
  file(GLOB page_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
       ${CMAKE_SOURCE_DIR}/web/*.mjs)
  set(page_stamp ${CMAKE_BINARY_DIR}/page.stamp)
  add_custom_command(
    OUTPUT ${page_stamp}
    COMMAND node ${CMAKE_SOURCE_DIR}/web/package.mjs --from ${raw} --web ${CMAKE_SOURCE_DIR}/web
            --art ${CMAKE_SOURCE_DIR}/assets/sprites --version ${PROJECT_VERSION} --out ${TAPALONG_WEB_OUT}
            --packs ${web_packs} --po ${CMAKE_SOURCE_DIR}/po
    COMMAND ${CMAKE_COMMAND} -E touch ${page_stamp}
    DEPENDS ${target} ${page_sources} ${TAPALONG_PO_FILES} ${CMAKE_SOURCE_DIR}/assets/sprites/mascot/happy.svg
            ${CMAKE_SOURCE_DIR}/assets/sprites/ui/star.svg ${CMAKE_SOURCE_DIR}/dist/icon.svg.in
    COMMENT "Making the page")
  add_custom_target(tapalong_page ALL DEPENDS ${page_stamp})
endfunction()

# libc++ 13 has coroutines only as <experimental/coroutine> (see engine/core/Coroutine.h), which this
# clang accepts with a deprecation warning for every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
