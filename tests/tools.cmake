# The tools suite runs the built packer and soundgen, reads fonts back with HarfBuzz and the
# generated Ogg clips with libvorbisfile.
if(TARGET test_tools)
  add_dependencies(test_tools packer soundgen)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
  target_link_libraries(test_tools PRIVATE PkgConfig::HBSUBSET PkgConfig::VORBISFILE)
endif()
