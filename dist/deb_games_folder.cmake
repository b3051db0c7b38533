# Run by CPack between the staging install and the Debian package: Debian keeps the programs of the games
# section in /usr/games. The game and its video writer still find their files, share/floeward seen from there
# being the same place.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${staged}/games")
foreach(program floeward floeward-video)
  file(RENAME "${staged}/bin/${program}" "${staged}/games/${program}")
endforeach()
# Nothing else is the game's: a program left in bin/ is one the package was never meant to hold.
file(GLOB others "${staged}/bin/*")
if(others)
  message(FATAL_ERROR "the game's package would hold ${others}")
endif()
file(REMOVE_RECURSE "${staged}/bin")
