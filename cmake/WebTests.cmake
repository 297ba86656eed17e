# Every scenario file, played by the WebAssembly game under node (the cross-compiling emulator)
# and by the native game of BP_HOST_BUILD: both must print the same bytes and exit alike.
# node needs --no-experimental-fetch to load what Emscripten 3.1.6 writes.
find_program(BP_NODE node REQUIRED)
set(BP_HOST_GAME ${BP_HOST_BUILD}/game)
file(GLOB BP_WEB_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.scn ${CMAKE_SOURCE_DIR}/tests/scenarios/errors/*.scn)
foreach(scn ${BP_WEB_SCENARIOS})
  get_filename_component(name ${scn} NAME_WE)
  get_filename_component(folder ${scn} DIRECTORY)
  if(folder MATCHES "/errors$")
    set(name errors.${name})
  endif()
  set(pass "")
  file(STRINGS ${scn} first LIMIT_COUNT 1)
  if(first MATCHES "^# store pass ([0-9]+)$")
    set(pass ${CMAKE_MATCH_1})
  endif()
  add_test(NAME web.scenario.${name}
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/web/compare-scenario.sh ${CMAKE_BINARY_DIR}/scenario-data/${name}
            ${BP_HOST_GAME} ${CMAKE_BINARY_DIR} ${scn} "${pass}" ${BP_NODE} --no-experimental-fetch $<TARGET_FILE:game>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(web.scenario.${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 600 LABELS web)
endforeach()
