# Scenarios of the rewarded video under other ad settings: each tests/scenarios/ads/*.scn starts
# with "# ads.json: {...}", written to its fresh data folder before the game starts.
file(GLOB AD_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/ads/*.scn)
include(${PROJECT_SOURCE_DIR}/cmake/ScenarioSizes.cmake)
foreach(scn ${AD_SCENARIOS})
  get_filename_component(base ${scn} NAME_WE)
  file(STRINGS ${scn} first LIMIT_COUNT 1)
  string(REGEX REPLACE "^# ads.json: *" "" settings "${first}")
  bp_scenario_sizes(${scn} sizes)
  foreach(size ${sizes})
    if(size STREQUAL "-")
      set(name ${base})
      set(window "")
    else()
      set(name ${base}@${size})
      set(window "--size ${size}")
    endif()
    set(data ${CMAKE_BINARY_DIR}/scenario-data/ads-${name})
    add_test(NAME scenario.ads.${name}
      COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && printf '%s' \"$4\" > \"$1/ads.json\" && exec \"$2\" --headless --seed 1 $5 --data-dir \"$1\" --script \"$3\"" sh ${data} $<TARGET_FILE:game> ${scn} ${settings} "${window}"
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(scenario.ads.${name} PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 120)
  endforeach()
endforeach()
