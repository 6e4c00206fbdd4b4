#!/usr/bin/env bash
# Builds the program as distributions do, the asserts kept (build type None) and the tests off,
# twice with each set of flags, in two folders of different names, one with a space: without
# debug information and the manual page left as it is (RETANGULOS_COMPRESS_MANUAL OFF), and with
# debug information (-g) and RETANGULOS_FILE_PREFIX_MAP, as a package is built. Each build must
# make only what it installs and the libraries the program is linked from, and install the manual
# page compressed or not as it was asked; no program may hold the name of either folder, and the
# two programs of each pair must be the same bytes.
# The builds take as many jobs as the builder asked for (CMAKE_BUILD_PARALLEL_LEVEL, or make's
# -j in MAKEFLAGS), and one where it asked for none, as each test is one of ctest's jobs.
# Usage: distribution_build.sh SOURCE SCRATCH CXX
set -u
source=$1
scratch=$2
compiler=$3

# jobs: the number of compiles at once the builder asked for, or 1. dh_auto_test and makepkg's
# check() pass theirs in MAKEFLAGS, where make writes -jN; -j alone asks for no limit.
jobs() {
    if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
        echo "$CMAKE_BUILD_PARALLEL_LEVEL"
        return
    fi
    local word previous='' count=1
    for word in ${MAKEFLAGS:-}; do
        case "$word" in
            -j | --jobs) count=$(getconf _NPROCESSORS_ONLN) ;;
            -j[0-9]* | --jobs=[0-9]*) count=${word#-j} count=${count#--jobs=} ;;
            [0-9]*) case "$previous" in -j | --jobs) count=$word ;; esac ;;
        esac
        previous=$word
    done
    echo "$count"
}
jobs=$(jobs)
echo "jobs for each build: $jobs"
# The flags a distribution exports for its own build (dh_auto_test, %ctest and makepkg's check()
# set them) are that build's, whose tests these are; CMake would take them into the builds here,
# whose flags are each row's own. Make's settings go with them: each build here runs a make of its
# own, with the jobs above.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS MAKEFLAGS MFLAGS MAKELEVEL
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
# What a build makes beside CMake's own files: the program and the libraries it is linked from,
# and the compressed manual where the row's manual is retangulos.1.gz.
made_program=$'libretangulos_console.a\nlibretangulos_core.a\nretangulos'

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
        cmake --build "$folder" --parallel "$jobs" >> "$folder.log" 2>&1 || {
        cat "$folder.log"
        return 1
    }
    files "$folder" | comm -13 "$folder.configured" -
}

while IFS='|' read -r name manual flags; do
    made_expected=$made_program
    [ "$manual" = retangulos.1 ] || made_expected+=$'\n'"$manual"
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
        installed=$(DESTDIR="$folder-installed" cmake --install "$folder" --component retangulos \
            > /dev/null && cd "$folder-installed" && find . -path '*/man1/*' | sed 's|.*/||')
        if [ "$installed" != "$manual" ]; then
            echo "FAILED: $name: the build in $folder installed the manual page as '$installed'," \
                "not $manual"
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
        echo "ok: $name: each build made only what it installs, installed the manual page as" \
            "$manual, and made the same program, which names neither folder"
    else
        failures=$((failures + 1))
    fi
done <<'EOF_ROWS'
plain|retangulos.1|-DRETANGULOS_COMPRESS_MANUAL=OFF
debug-information|retangulos.1.gz|-DCMAKE_CXX_FLAGS=-g -DRETANGULOS_FILE_PREFIX_MAP=ON
EOF_ROWS
[ "$failures" -eq 0 ]
