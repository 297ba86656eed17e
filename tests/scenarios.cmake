# Every tests/scenarios/*.scn plays the real game headless through its pointer input; each runs
# with a fresh data folder and a fixed seed. Files under tests/scenarios/errors/ must stop with
# the ERROR or FAIL line named in their first comment line ("# expect: ...").
include(${PROJECT_SOURCE_DIR}/cmake/ScenarioSizes.cmake)

file(GLOB SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/*.scn)
foreach(scn ${SCENARIOS})
  get_filename_component(base ${scn} NAME_WE)
  # A first line "# store pass N" starts the scenario with progress N stored (levels up to N + 1 open).
  file(STRINGS ${scn} first LIMIT_COUNT 1)
  set(stored "")
  if(first MATCHES "^# store pass ([0-9]+)$")
    set(stored ${CMAKE_MATCH_1})
  endif()
  bp_scenario_sizes(${scn} sizes)
  foreach(size ${sizes})
    if(size STREQUAL "-")
      set(name ${base})
      set(window "")
    else()
      set(name ${base}@${size})
      set(window "--size ${size}")
    endif()
    set(data ${CMAKE_BINARY_DIR}/scenario-data/${name})
    if(NOT stored STREQUAL "")
      add_test(NAME scenario.${name}
        COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && printf '{\"version\":1,\"values\":{\"pass\":{\"type\":\"int\",\"value\":%s}}}' \"$4\" > \"$1/store.json\" && exec \"$2\" --headless --seed 1 $5 --data-dir \"$1\" --script \"$3\"" sh ${data} $<TARGET_FILE:game> ${scn} ${stored} "${window}"
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    else()
      add_test(NAME scenario.${name}
        COMMAND sh -c "rm -rf \"$1\" && exec \"$2\" --headless --seed 1 $4 --data-dir \"$1\" --script \"$3\"" sh ${data} $<TARGET_FILE:game> ${scn} "${window}"
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    set_tests_properties(scenario.${name} PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 120)
  endforeach()
endforeach()

file(GLOB ERROR_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/errors/*.scn)
foreach(scn ${ERROR_SCENARIOS})
  get_filename_component(name ${scn} NAME_WE)
  file(STRINGS ${scn} first LIMIT_COUNT 1)
  string(REGEX REPLACE "^# expect: *" "" expected "${first}")
  set(data ${CMAKE_BINARY_DIR}/scenario-data/error-${name})
  # The runner must exit with the code given after the message ("... | exit 2").
  string(REGEX MATCH "exit ([0-9]+)$" _ "${expected}")
  set(code ${CMAKE_MATCH_1})
  string(REGEX REPLACE " *\\| *exit [0-9]+$" "" message "${expected}")
  add_test(NAME scenario.errors.${name}
    COMMAND sh -c "rm -rf \"$1\"; out=$(\"$2\" --headless --seed 1 --data-dir \"$1\" --script \"$3\" 2>&1); rc=$?; printf '%s\\n' \"$out\" | grep -F -- \"$4\" >/dev/null || { printf 'missing line: %s\\n%s\\n' \"$4\" \"$out\"; exit 1; }; [ $rc -eq $5 ] || { echo \"exit $rc, wanted $5\"; exit 1; }"
            sh ${data} $<TARGET_FILE:game> ${scn} ${message} ${code}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(scenario.errors.${name} PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 60)
endforeach()
