#!/usr/bin/env bash
# scripts/setup where there is no apt-get: on a PATH of this machine's commands less apt-get (and
# less one need at a time), `setup run` goes on where all it needs is there, and where one is
# missing names it with its package on Debian, Fedora, Arch and Homebrew, on standard error, and
# exits 1; never a shell's "command not found".
# Usage: setup_test.sh SETUP
set -u
unset CXX
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The commands on PATH, less apt-get, as links in one folder.
base="$work/path"
mkdir "$base"
IFS=: read -ra dirs <<< "$PATH"
for dir in "${dirs[@]}"; do
    for file in "$dir"/*; do
        [ -x "$file" ] && [ ! -e "$base/${file##*/}" ] && ln -s "$file" "$base/${file##*/}"
    done
done 2> /dev/null
rm -f "$base/apt-get"

# path_without NAME...: a copy of that folder less NAME...
path_without() {
    local folder="$work/path-$#-${1:-none}"
    cp -a "$base" "$folder"
    (cd "$folder" && rm -f "$@")
    echo "$folder"
}

out=$(PATH=$(path_without) bash "$setup" run 2>&1)
status=$?
if [ "$status" -eq 0 ] && [ -z "$out" ]; then
    echo "ok: everything there, setup run goes on"
else
    echo "FAILED: everything there: status $status, printed: $out"; failures=$((failures + 1))
fi

# Each row: the commands taken away, then a line the report must hold.
while IFS='|' read -r taken want; do
    # shellcheck disable=SC2086
    err=$(PATH=$(path_without $taken) bash "$setup" run 2>&1 > /dev/null)
    status=$?
    if [ "$status" -eq 1 ] && grep -qxF "  $want" <<< "$err" && ! grep -q "not found$" <<< "$err"; then
        echo "ok: without $taken"
    else
        echo "FAILED: without $taken: status $status, printed:"$'\n'"$err"
        failures=$((failures + 1))
    fi
done <<'EOF_ROWS'
cmake|cmake: Debian cmake, Fedora cmake, Arch cmake, Homebrew cmake
make|make: Debian make, Fedora make, Arch make, Homebrew make
c++ g++ clang++|a C++20 compiler: Debian g++, Fedora gcc-c++, Arch gcc, Homebrew llvm
EOF_ROWS
[ "$failures" -eq 0 ]
