#!/bin/sh
# Plays one scenario file with the native game and with the WebAssembly game under node, each
# from the same fresh data folder, and fails unless both print the same bytes (standard output
# and standard error) and exit with the same code.
#   compare-scenario.sh DATA NATIVE-GAME PACKAGES SCRIPT STORE-PASS NODE [NODE-ARGS...] GAME-JS
set -u
data="$1" native="$2" packages="$3" script="$4" pass="$5"
shift 5
prepare() {
  rm -rf "$data" && mkdir -p "$data"
  if [ -n "$pass" ]; then
    printf '{"version":1,"values":{"pass":{"type":"int","value":%s}}}' "$pass" > "$data/store.json"
  fi
}
out="$data.out"
mkdir -p "$out"
prepare
"$native" --headless --seed 1 --data-dir "$data" --packages-dir "$packages" --script "$script" >"$out/native.stdout" 2>"$out/native.stderr"
native_rc=$?
prepare
"$@" --headless --seed 1 --data-dir "$data" --packages-dir "$packages" --script "$script" >"$out/web.stdout" 2>"$out/web.stderr"
web_rc=$?
status=0
for stream in stdout stderr; do
  if ! cmp -s "$out/native.$stream" "$out/web.$stream"; then
    echo "the $stream of the two builds differs:"
    diff "$out/native.$stream" "$out/web.$stream" | head -40
    status=1
  fi
done
if [ "$native_rc" -ne "$web_rc" ]; then
  echo "exit codes differ: native $native_rc, web $web_rc"
  status=1
fi
[ $status -eq 0 ] && echo "same output ($(wc -c <"$out/web.stdout") bytes) and exit code $web_rc"
exit $status
