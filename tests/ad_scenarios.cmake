# Scenarios of the rewarded video under other ad settings: each tests/scenarios/ads/*.scn starts
# with "# ads.json: {...}", written to its fresh data folder before the game starts.
file(GLOB AD_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/ads/*.scn)
foreach(scn ${AD_SCENARIOS})
  get_filename_component(name ${scn} NAME_WE)
  file(STRINGS ${scn} first LIMIT_COUNT 1)
  string(REGEX REPLACE "^# ads.json: *" "" settings "${first}")
  set(data ${CMAKE_BINARY_DIR}/scenario-data/ads-${name})
  add_test(NAME scenario.ads.${name}
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && printf '%s' \"$4\" > \"$1/ads.json\" && exec \"$2\" --headless --seed 1 --data-dir \"$1\" --script \"$3\"" sh ${data} $<TARGET_FILE:game> ${scn} ${settings}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(scenario.ads.${name} PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 120)
endforeach()
