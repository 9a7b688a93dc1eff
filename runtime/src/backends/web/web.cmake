# Link settings every program needs in the browser: the page side of the backend, and Asyncify so
# that the programs' blocking calls can wait for the browser.

set(SPIELKURS_WEB_LIBRARY ${CMAKE_CURRENT_LIST_DIR}/web_library.js)
# The picture to the canvas and the flip's wait, which the page can hold (pause and step).
set(SPIELKURS_WEB_PRESENT ${CMAKE_CURRENT_LIST_DIR}/web_present.js)
set(SPIELKURS_WEB_ASYNC_IMPORTS sk_web_wait_frame sk_web_yield sk_web_show_message sk_web_wait_event)
list(JOIN SPIELKURS_WEB_ASYNC_IMPORTS "," SPIELKURS_WEB_ASYNC_LIST)
target_link_options(spielkurs_runtime INTERFACE
  "SHELL:--js-library ${SPIELKURS_WEB_LIBRARY}"
  "SHELL:--js-library ${SPIELKURS_WEB_PRESENT}"
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=[${SPIELKURS_WEB_ASYNC_LIST}]"
  # The default 4 KiB of saved stack is too small for a pass that yields inside PresentFrame.
  -sASYNCIFY_STACK_SIZE=262144
  # The program's end must reach the page: exit() and a return from main end the runtime.
  -sEXIT_RUNTIME=1
  -sMODULARIZE=1
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  # The page records a session into the program's file system and reads it back, and plays one
  # from there: the settings come in the program's environment.
  "-sEXPORTED_RUNTIME_METHODS=[FS,ENV]")
set_property(TARGET spielkurs_runtime APPEND PROPERTY INTERFACE_LINK_DEPENDS ${SPIELKURS_WEB_LIBRARY} ${SPIELKURS_WEB_PRESENT})
# The windows' picture conversion is a plain loop that wasm SIMD runs four pixels a time.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/web_platform.cpp PROPERTIES COMPILE_OPTIONS -msimd128)
# The kernels' vector paths in the browser: the SSE2 row loops compile to WebAssembly SIMD (the
# compiler maps the SSE2 intrinsics onto wasm's 128-bit vectors) and the dispatcher offers them as
# it does on x86. Every browser the page supports runs wasm SIMD; node runs the exactness tests.
target_compile_options(spielkurs_pixels PRIVATE -msimd128 -msse2 -mbulk-memory)
