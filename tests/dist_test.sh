#!/usr/bin/env bash
# The release tarball (the target dist) holds the files git tracks at the commit checked out,
# each under retangulos-VERSION/, and nothing else. Outside a git checkout, or without git, the
# test is skipped (status 77).
# Usage: dist_test.sh BUILD SOURCE VERSION
set -eu
build=$1
source=$2
version=$3
if ! command -v git > /dev/null || ! git -C "$source" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "dist: skipped: the sources are not a git checkout"
    exit 77
fi
tarball="$build/retangulos-$version.tar.gz"
rm -f "$tarball"
cmake --build "$build" --target dist > /dev/null
listed=$(tar -tzf "$tarball" | grep -v '/$')
outside=$(grep -v "^retangulos-$version/" <<< "$listed" || true)
[ -z "$outside" ] || { echo "the tarball holds files outside retangulos-$version/:"$'\n'"$outside"; exit 1; }
if ! difference=$(diff <(git -C "$source" ls-tree -r --name-only HEAD | sort) \
    <(sed "s|^retangulos-$version/||" <<< "$listed" | sort)); then
    echo "the tarball differs from the tracked files (< tracked, > in the tarball):"$'\n'"$difference"
    exit 1
fi
echo "dist: $(basename "$tarball") holds the $(wc -l <<< "$listed") tracked files, and no other"
