#!/usr/bin/env bash
# The run command configures a build of its own without the tests, and the test
# command one with them: each is run here with cmake, ctest and dpkg-query replaced
# by stand-ins that only write down how they were called, so nothing is built,
# installed or changed.
set -euo pipefail
top="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$work" > "$work/bin/$tool"
done
printf '#!/bin/sh\necho "install ok installed"\n' > "$work/bin/dpkg-query"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"
unset VISTREL_BUILD_DIR VISTREL_RUN_BUILD_DIR

fail() { echo "FAIL: $*"; echo "calls:"; cat "$work/calls"; exit 1; }

# The stand-in builds no program, so the run command's last step cannot start it.
"$top/scripts/run.sh" picture.png >/dev/null 2>&1 || true
configure="$(grep -m1 -- '^cmake -S' "$work/calls")" || fail "run.sh did not configure"
[[ "$configure" == *"-DVISTREL_TESTS=OFF"* ]] || fail "run.sh configures the tests: $configure"
[[ "$configure" == *"-B $top/build-run "* ]] || fail "run.sh does not use a build folder of its own: $configure"
grep -q -- "^cmake --build $top/build-run " "$work/calls" || fail "run.sh builds another folder"

: > "$work/calls"
# It goes into its build folder to run ctest: that folder need not exist here.
"$top/scripts/test.sh" >/dev/null 2>&1 || true
configure="$(grep -m1 -- '^cmake -S' "$work/calls")" || fail "test.sh did not configure"
[[ "$configure" == *"-DVISTREL_TESTS=ON"* ]] || fail "test.sh builds no tests: $configure"
[[ "$configure" == *"-B $top/build "* ]] || fail "test.sh builds elsewhere: $configure"
grep -q -- "^cmake --build $top/build " "$work/calls" || fail "test.sh builds another folder"
echo "run.sh and test.sh use their own build folders, with and without the tests"
