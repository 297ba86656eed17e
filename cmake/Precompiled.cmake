# Precompiled headers. Most of a compile here is the standard library being parsed again for
# every file (docs/performance.md, "Build"); each group of targets below parses it once. Only
# outside headers go in: an engine header in it would let a file reach across the layers (the
# layers.includes test) without including anything. nlohmann/json stays out: a header that size
# makes every file that loads it slower, and only files that read JSON include it.
# Debug builds only (the debug, asan and tsan presets, which CI and scripts/test build): with
# them GCC 12 at -O2 and above warns of out-of-bounds copies inside std::string that are not
# there, and the page's compiler is checked without them.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT EMSCRIPTEN)
  set(BP_PCH_DEFAULT ON)
else()
  set(BP_PCH_DEFAULT OFF)
endif()
option(BP_PCH "Precompile the standard library's and the test framework's headers" ${BP_PCH_DEFAULT})

set(BP_PCH_HEADERS
  <algorithm> <array> <cstddef> <cstdint> <filesystem> <functional> <map> <memory> <optional>
  <set> <string> <string_view> <unordered_map> <utility> <vector>)

# bp_precompile(TARGET target [REUSE other] [HEADERS extra...]): target precompiles the common
# headers (and extra ones), or reuses the ones `other` made (same flags, so one file serves both).
function(bp_precompile target)
  if(NOT BP_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "REUSE" "HEADERS" ${ARGN})
  if(P_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE})
  else()
    target_precompile_headers(${target} PRIVATE ${BP_PCH_HEADERS} ${P_HEADERS})
  endif()
endfunction()
