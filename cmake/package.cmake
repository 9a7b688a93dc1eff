# Installing the runtime as a library: the static libraries, the public headers, a CMake package
# (spielkurs::runtime, spielkurs::frame) and a pkg-config file. The same target names work for a
# program that adds this project as a subdirectory or through FetchContent.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(spielkurs::runtime ALIAS spielkurs_runtime)
add_library(spielkurs::frame ALIAS spielkurs_frame)
set_target_properties(spielkurs_runtime PROPERTIES EXPORT_NAME runtime)
set_target_properties(spielkurs_frame PROPERTIES EXPORT_NAME frame)
foreach(floor IN LISTS SPIELKURS_FLOORS)
  if(NOT floor STREQUAL "spielkurs_runtime")
    string(REPLACE "spielkurs_" "" name ${floor})
    set_target_properties(${floor} PROPERTIES EXPORT_NAME ${name})
  endif()
endforeach()

# On by default also under add_subdirectory or FetchContent, so that a project installing a
# library of its own on top of spielkurs::runtime finds these targets in an export set.
option(SPIELKURS_INSTALL "Install the runtime and the frame with cmake --install" ON)
# The browser build links its programs with the page's own files; it is not installed.
if(EMSCRIPTEN OR NOT SPIELKURS_INSTALL)
  return()
endif()

set(SPIELKURS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/spielkurs)
set(SPIELKURS_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/spielkurs)

# The runtime's own sources stay behind: a program gets the three headers and the libraries.
install(TARGETS spielkurs_runtime EXPORT spielkursTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS spielkurs_frame EXPORT spielkursTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${SPIELKURS_HEADER_DIR})
# The floors below the operations, which the runtime's library links.
list(REMOVE_ITEM SPIELKURS_FLOORS spielkurs_runtime)
install(TARGETS ${SPIELKURS_FLOORS} EXPORT spielkursTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT spielkursTargets NAMESPACE spielkurs:: DESTINATION ${SPIELKURS_CMAKE_DIR})

# The libraries are static: a program links what they link (libpng), found again by the package
# the way this build found them. SDL2 is opened at run time, when the SDL backend is chosen.
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/spielkursConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/spielkursConfig.cmake INSTALL_DESTINATION ${SPIELKURS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/spielkursConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/spielkursConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/spielkursConfigVersion.cmake
        DESTINATION ${SPIELKURS_CMAKE_DIR})

# pkg-config: with static libraries only, Libs must carry the system libraries too, since a plain
# `pkg-config --libs` never reads Requires.private; --static adds what those need in turn.
set(SPIELKURS_PC_REQUIRES libpng)
set(SPIELKURS_PC_SYSTEM_LIBS ${PNG_LDFLAGS})
if(SPIELKURS_SDL AND CMAKE_DL_LIBS)
  list(APPEND SPIELKURS_PC_SYSTEM_LIBS -l${CMAKE_DL_LIBS})
endif()
# The floors' libraries, the top first, as the linker wants them.
set(SPIELKURS_PC_LIBS)
foreach(floor IN LISTS SPIELKURS_FLOORS)
  list(PREPEND SPIELKURS_PC_LIBS -l${floor})
endforeach()
list(JOIN SPIELKURS_PC_LIBS " " SPIELKURS_PC_LIBS)
list(JOIN SPIELKURS_PC_REQUIRES " " SPIELKURS_PC_REQUIRES)
list(REMOVE_DUPLICATES SPIELKURS_PC_SYSTEM_LIBS)
list(JOIN SPIELKURS_PC_SYSTEM_LIBS " " SPIELKURS_PC_SYSTEM_LIBS)
set(SPIELKURS_PC_CFLAGS "-I\${includedir} -I\${includedir}/spielkurs")
# The package's place is found from the .pc file's own, so the prefix can move.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(SPIELKURS_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _spielkurs_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" _spielkurs_up "${_spielkurs_up}")
  set(SPIELKURS_PC_PREFIX "\${pcfiledir}/${_spielkurs_up}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/spielkurs.pc.in ${CMAKE_CURRENT_BINARY_DIR}/spielkurs.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/spielkurs.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
