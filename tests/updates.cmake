# The update tests publish versions at test time with the publish tool's code.
if(TARGET test_game)
  target_link_libraries(test_game PRIVATE publishlib)
endif()
