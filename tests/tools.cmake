# The tools suite runs the built packer and soundgen, and reads fonts back with HarfBuzz.
if(TARGET test_tools)
  add_dependencies(test_tools packer soundgen)
  target_link_libraries(test_tools PRIVATE PkgConfig::HBSUBSET)
endif()
