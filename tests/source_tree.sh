#!/usr/bin/env bash
# Nothing a test runs writes beside the sources: lists the files and folders of the project's own
# folders (a build folder among them left out), or, given the list made when the build was
# configured, names every one that has appeared since and fails. The tree's top, where a
# distribution's build keeps its own files (debian/, obj-*/, rpm's lists), is not looked at.
# Usage: source_tree.sh SOURCE BUILD [CONFIGURED]
set -eu
source=$1
build=$2
configured=${3:-}

listing() {
    local folder
    for folder in src tests bench docs man scripts packaging fuzz; do
        [ -d "$source/$folder" ] || continue
        find "$source/$folder" -path "$build" -prune -o -print
    done | sort
}

if [ -z "$configured" ]; then
    listing
    exit 0
fi
appeared=$(listing | comm -13 "$configured" -)
if [ -n "$appeared" ]; then
    echo "FAILED: the tests left these in the source tree:"$'\n'"$appeared"
    exit 1
fi
echo "ok: the tests wrote nothing beside the sources"
