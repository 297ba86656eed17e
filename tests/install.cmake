# The installed game runs from its prefix alone: install into a fresh folder away from the source
# tree and play headless to the home window.
add_test(NAME install.runs_from_its_prefix
  COMMAND sh -c "prefix=$(mktemp -d) || exit 1; trap 'rm -rf \"$prefix\"' EXIT; \
    ${CMAKE_COMMAND} --install \"$1\" --prefix \"$prefix\" >/dev/null || exit 1; \
    test -f \"$prefix/share/applications/brainpass.desktop\" || { echo 'no desktop entry'; exit 1; }; \
    test -f \"$prefix/share/icons/hicolor/scalable/apps/brainpass.svg\" || { echo 'no icon'; exit 1; }; \
    \"$prefix/bin/game\" --headless --data-dir \"$prefix/data\"" sh ${CMAKE_BINARY_DIR})
set_tests_properties(install.runs_from_its_prefix PROPERTIES ENVIRONMENT "${BP_TEST_ENV}" TIMEOUT 120)
