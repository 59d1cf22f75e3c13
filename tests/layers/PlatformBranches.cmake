# Fails when a file of the app, the scenes or main.cpp under ROOT asks which platform it is built
# for (#if/#ifdef on __EMSCRIPTEN__, __linux__, _WIN32, __APPLE__, __ANDROID__): what differs
# between platforms is the engine's, behind engine/platform and engine/web.
#   cmake -DROOT=<a src folder> -P PlatformBranches.cmake
cmake_minimum_required(VERSION 3.20)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT IS_DIRECTORY "${ROOT}/app")
  message(FATAL_ERROR "no app folder under ROOT='${ROOT}'")
endif()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp" "${ROOT}/scenes/*.h"
     "${ROOT}/scenes/*.cpp" "${ROOT}/main.cpp")
set(failures "")
set(platforms "__EMSCRIPTEN__|__linux__|_WIN32|__APPLE__|__ANDROID__")
foreach(file IN LISTS files)
  file(STRINGS "${ROOT}/${file}" branches REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[ \t].*(${platforms})")
  foreach(line IN LISTS branches)
    string(STRIP "${line}" line)
    string(APPEND failures "\n  ${file}: ${line}")
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Platform branches belong behind engine/platform and engine/web:${failures}")
endif()
