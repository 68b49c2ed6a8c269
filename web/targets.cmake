# The browser build's two programs: the headless command for node (build/web/node/commando.js, the
# native command's arguments, the real file system) and the site (build/web/site/).
set(COMMANDO_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(_common -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

set_target_properties(commando PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(commando PRIVATE ${_common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    "SHELL:--pre-js ${COMMANDO_WEB_DIR}/node_pre.js")
set_property(TARGET commando APPEND PROPERTY LINK_DEPENDS ${COMMANDO_WEB_DIR}/node_pre.js)

# The site: the desktop front end for WebGL2, the content and the font preloaded, the save in IndexedDB.
set(COMMANDO_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(COMMANDO_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
add_executable(commando_site ${COMMANDO_WEB_DIR}/site_main.cpp)
target_link_libraries(commando_site PRIVATE commando_apps)
set_target_properties(commando_site PROPERTIES OUTPUT_NAME commando SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY
                                                                                 ${COMMANDO_SITE_DIR})
target_link_options(
  commando_site PRIVATE ${_common} -sENVIRONMENT=web -lidbfs.js -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString]
  "SHELL:--pre-js ${COMMANDO_WEB_DIR}/site_pre.js" "SHELL:--js-library ${COMMANDO_WEB_DIR}/site_library.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--exclude-file *.cpp" "SHELL:--exclude-file *.h"
  "SHELL:--preload-file ${COMMANDO_FONT}@${COMMANDO_FONT}")
set_property(TARGET commando_site APPEND PROPERTY LINK_DEPENDS ${COMMANDO_WEB_DIR}/site_pre.js
                                                                ${COMMANDO_WEB_DIR}/site_library.js)
# The page and what a phone needs to keep it on its home screen, beside the program.
foreach(_page index.html site.js manifest.webmanifest icon.svg)
  configure_file(${COMMANDO_WEB_DIR}/site/${_page} ${COMMANDO_SITE_DIR}/${_page} COPYONLY)
endforeach()
