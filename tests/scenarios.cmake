# Every tests/scenarios/*.scn plays the real game headless through its pointer input; each runs
# with a fresh data folder and a fixed seed. Files under tests/scenarios/errors/ must stop with
# the ERROR or FAIL line named in their first comment line ("# expect: ...").
file(GLOB SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/*.scn)
foreach(scn ${SCENARIOS})
  get_filename_component(name ${scn} NAME_WE)
  set(data ${CMAKE_BINARY_DIR}/scenario-data/${name})
  # A scenario that starts from stored progress says so in a line "# store: pass N".
  file(STRINGS ${scn} storeLine REGEX "^# store: pass [0-9]+$" LIMIT_COUNT 1)
  set(store "")
  if(storeLine)
    string(REGEX REPLACE "^# store: pass " "" storedPass "${storeLine}")
    set(store "{\"version\":1,\"values\":{\"pass\":{\"type\":\"int\",\"value\":${storedPass}}}}")
  endif()
  add_test(NAME scenario.${name}
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && { [ -z \"\${4:-}\" ] || printf '%s' \"$4\" > \"$1/store.json\"; } && exec \"$2\" --headless --seed 1 --data-dir \"$1\" --script \"$3\"" sh ${data} $<TARGET_FILE:game> ${scn} "${store}"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(scenario.${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 120)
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
  set_tests_properties(scenario.errors.${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 60)
endforeach()
