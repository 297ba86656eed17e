# Run by the layers.includes test: builds each layer probe of engine/CMakeLists.txt and checks
# how it ends. Usage: cmake -DBUILD_DIR=<build tree> -P LayerCheck.cmake
function(build_probe target result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

# Downwards: ui may include core.
build_probe(layer_probe_ui_includes_core rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a ui source including a core header did not build:\n${out}")
endif()

# Across: core may not include ui, and no engine library sees the game.
foreach(pair "layer_probe_core_includes_ui|engine/ui/Image.h" "layer_probe_engine_includes_game|WindowLogic/Pass/UIPassBase.h")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 target)
  list(GET pair 1 header)
  build_probe(${target} rc out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target} built: the include of ${header} should have failed")
  endif()
  string(FIND "${out}" "${header}: No such file" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${target} failed, but not on the missing ${header}:\n${out}")
  endif()
endforeach()
message(STATUS "layers hold")
