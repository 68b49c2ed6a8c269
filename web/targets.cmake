# The browser build's two programs: the headless command for node (build/web/node/commando.js, the
# native command's arguments, the real file system) and the site (build/web/site/).
set(COMMANDO_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(_common -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

set_target_properties(commando PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(commando PRIVATE ${_common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    "SHELL:--pre-js ${COMMANDO_WEB_DIR}/node_pre.js")
set_property(TARGET commando APPEND PROPERTY LINK_DEPENDS ${COMMANDO_WEB_DIR}/node_pre.js)
