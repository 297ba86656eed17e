# Run by CPack on the staged files (CPACK_PRE_BUILD_SCRIPTS). Debian keeps games in /usr/games,
# not /usr/bin: in the .deb the program moves there. The desktop entry starts it by name (a
# Debian user's PATH has /usr/games) and it still finds ../share/brainpass beside it.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT EXISTS "${staged}/bin/${CPACK_PACKAGE_NAME}")
    message(FATAL_ERROR "DebianGames: ${staged}/bin/${CPACK_PACKAGE_NAME} was not staged")
  endif()
  file(MAKE_DIRECTORY "${staged}/games")
  file(RENAME "${staged}/bin/${CPACK_PACKAGE_NAME}" "${staged}/games/${CPACK_PACKAGE_NAME}")
  file(GLOB left "${staged}/bin/*")
  if(NOT left)
    file(REMOVE_RECURSE "${staged}/bin")
  endif()
endif()
