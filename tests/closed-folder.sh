#!/usr/bin/env bash
# The tests that run the game as another user, run from a copy of the build in a folder only its
# owner may enter (as a checkout in a home folder, or in a `mktemp -d` folder, is). They must give
# that user all it needs in their own temporary folder: as root they pass there, never skip.
#
#   closed-folder.sh SOURCE_DIR BUILD_DIR GAME TEST_BINARY...
set -euo pipefail
src=$1 build=$2 game=$3
shift 3

# The suites of every test file that starts a process as another user.
mapfile -t files < <(grep -rlE --include='*.cpp' 'setpriv|runuser|setuid|setresuid' "$src/tests")
[ ${#files[@]} -gt 0 ] || { echo "no test starts a process as another user"; exit 1; }
filter=$(sed -nE 's/^TEST(_F|_P)?\(([A-Za-z0-9_]+),.*/\2.*/p' "${files[@]}" | sort -u | paste -sd:)
echo "suites of ${files[*]#"$src/"}: $filter"

closed=$(mktemp -d)  # 0700
trap 'rm -rf "$closed"' EXIT
copy=$closed/build
mkdir -p "$copy"
cp -a "$build/assets" "$copy/"
cp -a "$game" "$copy/"
ran=0
for bin in "$@"; do
    [ -n "$("$bin" --gtest_list_tests --gtest_filter="$filter" | grep '^ ')" ] || continue
    rel=${bin#"$build/"}
    mkdir -p "$copy/$(dirname "$rel")"
    cp -a "$bin" "$copy/$rel"
    out=$closed/$(basename "$bin").log
    status=0
    "$copy/$rel" --gtest_filter="$filter" >"$out" 2>&1 || status=$?
    cat "$out"
    [ "$status" -eq 0 ] || exit "$status"
    if [ "$(id -u)" -eq 0 ] && grep -q '^\[  SKIPPED \]' "$out"; then
        echo "skipped as root from $closed (mode $(stat -c %a "$closed")): the test cannot reach what it needs"
        exit 1
    fi
    ran=$((ran + $(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$out")))
done
[ "$ran" -gt 0 ] || { echo "no test of $filter ran"; exit 1; }
echo "$ran tests passed from a copy of the build in $closed (mode $(stat -c %a "$closed"))"
