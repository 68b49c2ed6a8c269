# Run by CPack on the staged install before it packs it. Debian keeps the commands of games in
# /usr/games (`cmake --install` keeps PREFIX/bin, which is on a user's PATH). The content stays in
# /usr/share/commando, which is ../share/commando from /usr/games as well, where the game looks.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/bin/commando")
  message(FATAL_ERROR "${usr}/bin/commando: not staged")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/commando" "${usr}/games/commando")
file(GLOB left "${usr}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/bin")
endif()
# The launcher names it by its full path: /usr/games is on a player's PATH, but not on every session's.
set(entry "${usr}/share/applications/commando.desktop")
file(READ "${entry}" text)
string(REGEX REPLACE "\nExec=commando" "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/commando" text "${text}")
string(REGEX REPLACE "\nTryExec=commando" "\nTryExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/commando" text "${text}")
file(WRITE "${entry}" "${text}")

# CPack strips the command; the compiler's notes go too, as Debian's own packaging tools take them off.
find_program(strip_tool strip REQUIRED)
execute_process(COMMAND ${strip_tool} --remove-section=.comment --remove-section=.note "${usr}/games/commando"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${usr}/games/commando: strip failed")
endif()
