# The installed game runs from its prefix alone: install into a fresh folder away from the source
# tree and play headless to the home window. It is installed as brainpass, and its desktop entry
# starts that program and names the window class the program sets.
add_test(NAME install.runs_from_its_prefix
  COMMAND sh -c "prefix=$(mktemp -d) || exit 1; trap 'rm -rf \"$prefix\"' EXIT; \
    ${CMAKE_COMMAND} --install \"$1\" --prefix \"$prefix\" >/dev/null || exit 1; \
    entry=\"$prefix/share/applications/brainpass.desktop\"; \
    test -f \"$entry\" || { echo 'no desktop entry'; exit 1; }; \
    test -f \"$prefix/share/icons/hicolor/scalable/apps/brainpass.svg\" || { echo 'no icon'; exit 1; }; \
    test ! -e \"$prefix/bin/game\" || { echo 'installed as game'; exit 1; }; \
    grep -qx \"Exec=$2\" \"$entry\" && test -x \"$prefix/bin/$2\" || { echo \"Exec is not bin/$2\"; exit 1; }; \
    grep -qx \"StartupWMClass=$3\" \"$entry\" || { echo 'StartupWMClass is not the window class'; exit 1; }; \
    out=$(desktop-file-validate \"$entry\" 2>&1) && test -z \"$out\" || { echo \"desktop-file-validate: $out\"; exit 1; }; \
    \"$prefix/bin/$2\" --headless --data-dir \"$prefix/data\"" sh ${CMAKE_BINARY_DIR} ${BP_PROGRAM} ${BP_WINDOW_CLASS})
# Both install tests write the build tree's install_manifest.txt: never at once.
set_tests_properties(install.runs_from_its_prefix PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 120
  RESOURCE_LOCK install_tree)

# What a terminal user sees: --version, a mistyped option in one line that points at --help,
# and a --help that lists the keys as well as the options.
add_test(NAME program.version_help_and_bad_option
  COMMAND sh -c "v=$(\"$1\" --version) || exit 1; test \"$v\" = \"$2 $3\" || { echo \"--version: $v\"; exit 1; }; \
    err=$(\"$1\" --no-such-option 2>&1 >/dev/null); rc=$?; test $rc -eq 2 || { echo \"exit $rc\"; exit 1; }; \
    test \"$(printf '%s\\n' \"$err\" | wc -l)\" -eq 1 || { echo \"more than one line: $err\"; exit 1; }; \
    test \"$err\" = \"$2: unknown option --no-such-option (try --help)\" || { echo \"said: $err\"; exit 1; }; \
    help=$(\"$1\" --help) || exit 1; \
    for key in --version Escape Enter F11 Alt+Enter 'K  '; do \
      printf '%s\\n' \"$help\" | grep -qF -- \"$key\" || { echo \"--help lacks $key\"; exit 1; }; \
    done" sh $<TARGET_FILE:game> ${BP_PROGRAM} ${PROJECT_VERSION})
set_tests_properties(program.version_help_and_bad_option PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 30)

# A warm start (the sprite cache of the run before) draws its pictures and texts from the cache:
# SDL_image and SDL_ttf, with the libraries they bring, are never loaded. The cold start before
# it loads both, which shows the loader's log names them.
add_test(NAME program.warm_start_loads_no_picture_or_font_library
  COMMAND sh -c "d=$(mktemp -d) || exit 1; trap 'rm -rf \"$d\"' EXIT; \
    libs='file=[^ ]*(SDL2_ttf|SDL2_image)'; \
    cold=$(LD_DEBUG=files \"$1\" --headless --draw --data-dir \"$d\" 2>&1 >/dev/null) || { echo 'cold start failed'; exit 1; }; \
    test \"$(printf '%s\\n' \"$cold\" | grep -cE \"$libs\")\" -ge 2 || { echo 'the cold start did not load both'; exit 1; }; \
    warm=$(LD_DEBUG=files \"$1\" --headless --draw --data-dir \"$d\" 2>&1 >/dev/null) || { echo 'warm start failed'; exit 1; }; \
    loaded=$(printf '%s\\n' \"$warm\" | grep -E \"$libs\"); test -z \"$loaded\" || { echo \"a warm start loaded: $loaded\"; exit 1; }" sh $<TARGET_FILE:game>)
set_tests_properties(program.warm_start_loads_no_picture_or_font_library PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 60)

# The Debian package passes lintian without errors: section games with the program in
# /usr/games, stripped, with a copyright file, a changelog and a long description. Made from the
# installed tree of this build into a folder of its own. (Not in the sanitizer build: lintian
# reads a sanitized program's extra libraries as faults of the package.)
if(NOT BP_SANITIZE AND NOT BP_TSAN)
  add_test(NAME install.debian_package_is_lintian_clean
    COMMAND sh -c "out=$(mktemp -d) || exit 1; trap 'rm -rf \"$out\"' EXIT; cd \"$1\" || exit 1; \
      cpack -G DEB -B \"$out\" >\"$out/cpack.log\" 2>&1 || { cat \"$out/cpack.log\"; exit 1; }; \
      deb=$(ls \"$out\"/*.deb) || exit 1; \
      lintian --fail-on error --tag-display-limit 0 \"$deb\" 2>/dev/null || { echo 'lintian reports errors'; exit 1; }; \
      mkdir \"$out/x\" && dpkg-deb -x \"$deb\" \"$out/x\" || exit 1; \
      test -x \"$out/x/usr/games/$2\" || { echo \"no usr/games/$2\"; exit 1; }; \
      ! readelf -S \"$out/x/usr/games/$2\" | grep -qE '[.](symtab|debug_info)' || { echo 'not stripped'; exit 1; }; \
      dpkg-deb -f \"$deb\" Section | grep -qx games || { echo 'section is not games'; exit 1; }; \
      deps=$(dpkg-deb -f \"$deb\" Depends); \
      for p in libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-2.0-0; do \
        printf '%s\\n' \"$deps\" | grep -q \"$p\" || { echo \"Depends lacks $p: $deps\"; exit 1; }; \
      done; \
      ! readelf -d \"$out/x/usr/games/$2\" | grep -qE 'NEEDED.*(SDL2_ttf|SDL2_image)' || { echo 'links SDL_ttf or SDL_image, loaded before main'; exit 1; }" sh ${CMAKE_BINARY_DIR} ${BP_PROGRAM})
  set_tests_properties(install.debian_package_is_lintian_clean PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 120
    RESOURCE_LOCK install_tree)
endif()
