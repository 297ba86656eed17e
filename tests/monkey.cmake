# A short monkey: a few thousand random pointer and key events over every window and level,
# through the real input, in every preset (under the sanitizers in asan). scripts/soak monkey N
# runs a long one. The game's standard error goes into its data folder and is shown on failure.
add_test(NAME monkey.short
  COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && out=$(\"$2\" --headless --seed 1 --data-dir \"$1\" --monkey 3000 2>\"$1/stderr.log\"); rc=$?; echo \"$out\"; if [ $rc -ne 0 ] || ! echo \"$out\" | grep -q 'every check held'; then tail -n 40 \"$1/stderr.log\"; exit 1; fi" sh
          ${CMAKE_BINARY_DIR}/scenario-data/monkey $<TARGET_FILE:game>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(monkey.short PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 300)
