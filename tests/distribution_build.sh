#!/usr/bin/env bash
# Builds the program as distributions do, the asserts kept (build type None) and the tests off,
# twice with each set of flags, in two folders of different names, one with a space: without
# debug information, and with it (-g) and RETANGULOS_FILE_PREFIX_MAP, as a package is built. Each
# build must make only what it installs and the libraries the program is linked from, no program
# may hold the name of either folder, and the two programs of each pair must be the same bytes.
# Usage: distribution_build.sh SOURCE SCRATCH CXX
set -u
source=$1
scratch=$2
compiler=$3
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
# What a build makes beside CMake's own files: the program, its manual and the libraries the
# program is linked from.
made_expected=$'libretangulos_console.a\nlibretangulos_core.a\nretangulos\nretangulos.1.gz'

# files FOLDER: the files in the build folder, CMake's own working folders left out.
files() {
    (cd "$1" && find . -path ./CMakeFiles -prune -o -type f -print | sed 's|^\./||' | sort)
}

# build FOLDER CMAKE-ARGUMENTS...: configures and builds in FOLDER; prints what the build made.
build() {
    local folder=$1
    shift
    cmake -S "$source" -B "$folder" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
        -DCMAKE_CXX_COMPILER="$compiler" "$@" > "$folder.log" 2>&1 &&
        files "$folder" > "$folder.configured" &&
        cmake --build "$folder" -j 4 >> "$folder.log" 2>&1 || {
        cat "$folder.log"
        return 1
    }
    files "$folder" | comm -13 "$folder.configured" -
}

while IFS='|' read -r name flags; do
    first="$scratch/$name-one"
    second="$scratch/$name two, with a space"
    ok=1
    for folder in "$first" "$second"; do
        # shellcheck disable=SC2086
        made=$(build "$folder" $flags) || { echo "FAILED: $name: the build in $folder failed"; ok=0; continue; }
        if [ "$made" != "$made_expected" ]; then
            echo "FAILED: $name: the build in $folder made:"$'\n'"$made"$'\n'"instead of:"$'\n'"$made_expected"
            ok=0
        fi
        for named in "$first" "$second" "$source"; do
            if grep -qaF "$named" "$folder/retangulos"; then
                echo "FAILED: $name: the program built in $folder holds the folder name $named"
                ok=0
            fi
        done
    done
    if [ "$ok" -eq 1 ] && ! cmp "$first/retangulos" "$second/retangulos"; then
        echo "FAILED: $name: the programs built in the two folders differ"
        ok=0
    fi
    if [ "$ok" -eq 1 ]; then
        echo "ok: $name: each build made only what it installs, and the same program, which" \
            "names neither folder"
    else
        failures=$((failures + 1))
    fi
done <<'EOF_ROWS'
plain|
debug-information|-DCMAKE_CXX_FLAGS=-g -DRETANGULOS_FILE_PREFIX_MAP=ON
EOF_ROWS
[ "$failures" -eq 0 ]
