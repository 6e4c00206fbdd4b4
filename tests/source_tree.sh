#!/usr/bin/env bash
# Nothing a test runs writes beside the sources: with --record, writes the list of the files and
# folders of the project's own folders (a build folder among them left out) to LIST, before the
# tests run; without, names every one that has appeared since LIST was written, and fails. The
# tree's top, where a distribution's build keeps its own files (debian/, obj-*/, rpm's lists), is
# not looked at.
# Usage: source_tree.sh SOURCE BUILD LIST [--record]
set -eu
source=$1
build=$2
list=$3
record=${4:-}

listing() {
    local folder
    for folder in src tests bench docs man scripts packaging fuzz; do
        [ -d "$source/$folder" ] || continue
        find "$source/$folder" -path "$build" -prune -o -print
    done | sort
}

if [ "$record" = --record ]; then
    listing > "$list"
    exit 0
fi
appeared=$(listing | comm -13 "$list" -)
if [ -n "$appeared" ]; then
    echo "FAILED: the tests left these in the source tree:"$'\n'"$appeared"
    exit 1
fi
echo "ok: the tests wrote nothing beside the sources"
