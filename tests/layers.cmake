# The engine's layer rule as a build fact: probes that include across a layer must fail to
# compile on the missing header, and one that includes downwards must build.
add_test(NAME layers.includes
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/support/LayerCheck.cmake)
