# The browser build (the `web` preset, made by scripts/web): the libraries come as static
# WebAssembly builds from BP_WEB_DEPS (Debian's sources, built by scripts/web), the packages from
# a native build (BP_HOST_BUILD), whose packer cannot run here.

set(BP_WEB_DEPS "" CACHE PATH "Prefix holding the WebAssembly builds of SDL2 and the other libraries (scripts/web)")
set(BP_HOST_BUILD "${CMAKE_SOURCE_DIR}/build/debug" CACHE PATH "Native build whose packages (and game, for the checks) the web build uses")
if(NOT IS_DIRECTORY "${BP_WEB_DEPS}/lib")
  message(FATAL_ERROR "BP_WEB_DEPS (${BP_WEB_DEPS}) holds no libraries: run scripts/web, which builds them")
endif()
list(APPEND CMAKE_PREFIX_PATH ${BP_WEB_DEPS})
list(APPEND CMAKE_FIND_ROOT_PATH ${BP_WEB_DEPS})

# A page downloads its code before it can start: optimised for size, the libraries too
# (scripts/web). The game's own frame work is light; -O3's inlining mostly made it bigger.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")

# Exceptions are on in the native build; Emscripten needs them asked for when compiling and linking.
# WebAssembly's own exceptions (every browser since 2021, node 17+): the older JavaScript-based
# ones route each call that may throw through a JavaScript trampoline (about 6,000 call sites).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The static SDL2_ttf, SDL2_image and SDL2_mixer builds install no pkg-config files: the
# libraries are named here, under the target name the native build gets from pkg-config.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${BP_WEB_DEPS}/include/SDL2 ${BP_WEB_DEPS}/include)
target_link_libraries(PkgConfig::SDL2 INTERFACE
  ${BP_WEB_DEPS}/lib/libSDL2_ttf.a ${BP_WEB_DEPS}/lib/libfreetype.a ${BP_WEB_DEPS}/lib/libSDL2_image.a
  ${BP_WEB_DEPS}/lib/libSDL2_mixer.a ${BP_WEB_DEPS}/lib/libSDL2.a ${BP_WEB_DEPS}/lib/libz.a)
# A self-built SDL2 calls these JavaScript helpers, which only Emscripten's own port pulls in.
# The list goes through a response file: CMake and ninja mangle the '$' of their names.
file(WRITE ${CMAKE_BINARY_DIR}/sdl2-js-funcs.rsp "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")
target_link_options(PkgConfig::SDL2 INTERFACE "@${CMAKE_BINARY_DIR}/sdl2-js-funcs.rsp")
# The native build takes only SDL_mixer's, SDL_ttf's and SDL_image's headers (it opens the
# libraries by name); here they are linked in above.
add_library(SDL2_mixer::headers INTERFACE IMPORTED)
add_library(SDL2_pictures::headers INTERFACE IMPORTED)
add_library(PkgConfig::SDL2_PICTURES INTERFACE IMPORTED)

add_library(box2d::box2d STATIC IMPORTED)
set_target_properties(box2d::box2d PROPERTIES IMPORTED_LOCATION ${BP_WEB_DEPS}/lib/libbox2d.a
  INTERFACE_INCLUDE_DIRECTORIES ${BP_WEB_DEPS}/include)
# libsodium's minimal build: the update signature check and SHA-256.
add_library(PkgConfig::SODIUM STATIC IMPORTED)
set_target_properties(PkgConfig::SODIUM PROPERTIES IMPORTED_LOCATION ${BP_WEB_DEPS}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${BP_WEB_DEPS}/include)
# No threads in the page: the ad service runs its work on the main thread there.
add_library(Threads::Threads INTERFACE IMPORTED)
find_package(nlohmann_json 3 REQUIRED)

# The packages: copied from the native build, which must have made them.
foreach(pkg DefaultPackage Builtin)
  if(NOT EXISTS ${BP_HOST_BUILD}/${pkg}/manifest.json)
    message(FATAL_ERROR "${BP_HOST_BUILD}/${pkg} is missing: build the native packages first (scripts/web does)")
  endif()
endforeach()
# Copied afresh each time: a file the packages no longer hold must not stay in the page's data.
add_custom_target(default_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/DefaultPackage
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BP_HOST_BUILD}/DefaultPackage ${CMAKE_BINARY_DIR}/DefaultPackage)
add_custom_target(builtin
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/Builtin
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BP_HOST_BUILD}/Builtin ${CMAKE_BINARY_DIR}/Builtin)

# This libc++ has coroutines only as <experimental/coroutine> (engine/core/Routine.h), which
# clang 14 flags as going away; there is nothing newer to move to with this Emscripten.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# A page has no sockets and opens no library (engine::SharedLibrary fails there), so no libcurl:
# the downloader builds against curl's headers alone, for its types, and every download fails as
# offline. The headers come from the native package through a folder that holds only them.
file(GLOB BP_CURL_HEADERS /usr/include/curl/curl.h /usr/include/*/curl/curl.h)
if(BP_CURL_HEADERS)
  list(GET BP_CURL_HEADERS 0 BP_CURL_HEADER)
  get_filename_component(BP_CURL_HEADER_DIR ${BP_CURL_HEADER} DIRECTORY)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/curl-headers)
  file(CREATE_LINK ${BP_CURL_HEADER_DIR} ${CMAKE_BINARY_DIR}/curl-headers/curl SYMBOLIC)
  add_library(CURL::libcurl INTERFACE IMPORTED)
  target_include_directories(CURL::libcurl INTERFACE ${CMAKE_BINARY_DIR}/curl-headers)
endif()
