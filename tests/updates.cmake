# The update tests publish versions at test time with the publish tool's code, and the kill
# trials stop a separate updater process at random moments.
add_executable(update_kill_probe ${CMAKE_CURRENT_SOURCE_DIR}/support/UpdateKillProbe.cpp)
target_link_libraries(update_kill_probe PRIVATE engine_assets)
set_target_properties(update_kill_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET test_game)
  target_link_libraries(test_game PRIVATE publishlib)
  add_dependencies(test_game update_kill_probe)
  # 20 kill trials run with the game suite; this longer run makes 200 (label "kill": the debug
  # suite runs it, the asan preset leaves it out, where it alone would take a minute on two cores).
  add_test(NAME updates.kill200 COMMAND test_game --gtest_filter=UpdateKill.*)
  set_tests_properties(updates.kill200 PROPERTIES LABELS kill ENVIRONMENT "BP_KILL_TRIALS=200;${BP_TEST_ENV}"
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 900)
endif()
if(TARGET test_tools)
  add_dependencies(test_tools publish)
endif()
# The update fault table's server with a certificate no client trusts: the tests alone use OpenSSL
# (the game checks signatures and hashes with libsodium).
if(TARGET test_game)
  find_package(OpenSSL REQUIRED COMPONENTS SSL)
  target_link_libraries(test_game PRIVATE OpenSSL::SSL)
endif()
