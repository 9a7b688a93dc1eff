# libpng and zlib for the browser build: Debian's sources built with emscripten by
# tools/scripts/web_deps.sh (./kurs web runs it) into SPIELKURS_WEB_PNG_ROOT, which the web preset
# sets to build/web-deps/prefix. The browser runtime decodes PNG files with them as the desktop's
# does with the system's libpng.
set(SPIELKURS_WEB_PNG_ROOT "" CACHE PATH "libpng and zlib built for WebAssembly (lib/libpng16.a, lib/libz.a, include/)")
foreach(file include/png.h include/zlib.h lib/libpng16.a lib/libz.a)
  if(NOT EXISTS "${SPIELKURS_WEB_PNG_ROOT}/${file}")
    message(FATAL_ERROR "The browser build decodes PNG files with libpng built for WebAssembly, and "
      "${SPIELKURS_WEB_PNG_ROOT}/${file} is missing: ./kurs web builds it (or run "
      "tools/scripts/web_deps.sh <folder> and configure with -DSPIELKURS_WEB_PNG_ROOT=<folder>/prefix)")
  endif()
endforeach()
add_library(spielkurs_web_zlib STATIC IMPORTED)
set_target_properties(spielkurs_web_zlib PROPERTIES IMPORTED_LOCATION ${SPIELKURS_WEB_PNG_ROOT}/lib/libz.a)
add_library(spielkurs_web_png STATIC IMPORTED)
set_target_properties(spielkurs_web_png PROPERTIES
  IMPORTED_LOCATION ${SPIELKURS_WEB_PNG_ROOT}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${SPIELKURS_WEB_PNG_ROOT}/include
  INTERFACE_LINK_LIBRARIES spielkurs_web_zlib)
