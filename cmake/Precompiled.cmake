# Precompiled headers. Most of a compile here is the standard library being parsed again for
# every file (docs/performance.md, "Build"); each group of targets below parses it once. Only
# outside headers go in: an engine header in it would let a file reach across the layers (the
# layers.includes test) without including anything. nlohmann/json stays out: a header that size
# makes every file that loads it slower, and only files that read JSON include it.
option(BP_PCH "Precompile the standard library's and the test framework's headers" ON)
if(EMSCRIPTEN)
  set(BP_PCH OFF)  # the page's compiler is checked without them
endif()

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
