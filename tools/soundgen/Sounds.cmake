# Where the generated clips land. Included by soundgen and by whoever packs the clips, so the
# location is written once whatever order the tool folders are added in.
set(BP_GENERATED_SOUNDS_DIR ${CMAKE_BINARY_DIR}/generated/Sounds CACHE INTERNAL "Folder of the generated sound clips")
set(BP_GENERATED_SOUND_NAMES bgm.ogg click.wav win.ogg CACHE INTERNAL "Generated sound clip file names")
set(BP_GENERATED_SOUNDS "")
foreach(name ${BP_GENERATED_SOUND_NAMES})
  list(APPEND BP_GENERATED_SOUNDS ${BP_GENERATED_SOUNDS_DIR}/${name})
endforeach()
set(BP_GENERATED_SOUNDS ${BP_GENERATED_SOUNDS} CACHE INTERNAL "Generated sound clip files")
set_property(GLOBAL PROPERTY BP_GENERATED_SOUNDS_DIR ${BP_GENERATED_SOUNDS_DIR})
