# Run by CPack on the staged install before it packs it: Debian keeps the commands of games in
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
