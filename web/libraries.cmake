# The browser build's libraries, under the names the native build finds them by: SDL2, Dear ImGui and
# SQLite built for wasm by scripts/web.sh into COMMANDO_WEB_DEPS, the header-only ones from the same
# Debian packages as the native build, and OpenGL ES 3 / WebGL2 from the compiler itself.
if(DEFINED ENV{COMMANDO_WEB_DEPS})
  set(COMMANDO_WEB_DEPS $ENV{COMMANDO_WEB_DEPS})
endif()
set(COMMANDO_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Where scripts/web.sh built the libraries")
if(NOT EXISTS ${COMMANDO_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "No wasm libraries in ${COMMANDO_WEB_DEPS}: run scripts/web.sh deps first")
endif()
set(_inc ${COMMANDO_WEB_DEPS}/include)
set(_lib ${COMMANDO_WEB_DEPS}/lib)

function(commando_web_library name)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE ${W_INCLUDES})
  target_link_libraries(${name} INTERFACE ${W_LIBS})
  target_compile_definitions(${name} INTERFACE ${W_DEFINES})
  target_link_options(${name} INTERFACE ${W_OPTIONS})
endfunction()

# No threads in a page without cross-origin isolation: the worker runs its jobs inline.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
commando_web_library(SQLite::SQLite3 INCLUDES ${_inc} LIBS ${_lib}/libsqlite3.a)
commando_web_library(fmt::fmt INCLUDES ${_inc} DEFINES FMT_HEADER_ONLY)
commando_web_library(PkgConfig::TOMLPP INCLUDES ${_inc} DEFINES TOML_HEADER_ONLY=1)
commando_web_library(CLI11::CLI11 INCLUDES ${_inc})
commando_web_library(PkgConfig::SDL2 INCLUDES ${_inc}/SDL2 LIBS ${_lib}/libSDL2.a)
# No WebGL extension is turned on at the start (the game draws with WebGL2 alone): asking for each is a
# round trip to the GPU process.
commando_web_library(OpenGL::GL OPTIONS -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
                                        -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0)
commando_web_library(PkgConfig::IMGUI INCLUDES ${_inc}/imgui LIBS ${_lib}/libimgui.a)
commando_web_library(PkgConfig::STB INCLUDES ${_inc}/stb LIBS ${_lib}/libstb.a)
# The synthetic X input of the window tests has no browser counterpart.
add_library(X11::X11 INTERFACE IMPORTED GLOBAL)
add_library(X11::Xtst INTERFACE IMPORTED GLOBAL)

# The game reports bad files and commands by exception: the compiler leaves catching them off unless asked.
target_compile_options(commando_warnings INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine)
target_link_options(commando_warnings INTERFACE -fexceptions)
