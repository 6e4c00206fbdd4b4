#!/usr/bin/env bash
# scripts/setup where there is no apt-get: on a PATH of this machine's commands less apt-get (and
# less one need at a time), `setup run` goes on where all it needs is there, and where one is
# missing names it with its package on Debian, Fedora, Arch and Homebrew, on standard error, and
# exits 1; never a shell's "command not found". `setup stage STAGE` names on one line the tools
# missing that a stage of scripts/test needs. With apt, through stubs of apt-get, dpkg-query and
# sudo: setup waits while another holds the lock of apt's package lists, saying so, gives up after
# SETUP_LOCK_WAIT seconds, and asks apt-get install to wait for the package lock.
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

# Each row: the commands taken away, the stage, then the status and the line setup stage prints.
while IFS='|' read -r taken name want_status want; do
    # shellcheck disable=SC2086
    out=$(PATH=$(path_without $taken) bash "$setup" stage "$name" 2> /dev/null)
    status=$?
    if [ "$status" -eq "$want_status" ] && [ "$out" = "$want" ]; then
        echo "ok: stage $name without $taken"
    else
        echo "FAILED: stage $name without $taken: status $status, printed:"$'\n'"$out"
        failures=$((failures + 1))
    fi
done <<'EOF_ROWS'
lintian blhc|debian|1|blhc (Debian blhc, Fedora -, Arch -, Homebrew -); lintian (Debian lintian, Fedora -, Arch -, Homebrew -)
gcovr|coverage|1|gcovr (Debian gcovr, Fedora gcovr, Arch gcovr, Homebrew gcovr)
lintian blhc|package|1|lintian (Debian lintian, Fedora -, Arch -, Homebrew -)
lintian blhc|no-such-stage|2|
EOF_ROWS
if command -v clang-format > /dev/null && command -v clang-tidy > /dev/null; then
    out=$(PATH=$(path_without lintian) bash "$setup" stage lint 2>&1)
    status=$?
    if [ "$status" -eq 0 ] && [ -z "$out" ]; then
        echo "ok: stage lint, its tools there"
    else
        echo "FAILED: stage lint, its tools there: status $status, printed: $out"
        failures=$((failures + 1))
    fi
fi

# With apt: stubs that say no package is installed, run the command given, and, for apt-get, log
# each call and fail update for want of the lists' lock as many times as the file locked says.
stubs="$work/stubs"
mkdir "$stubs"
printf '%s\n' '#!/bin/sh' 'exit 1' > "$stubs/dpkg-query"
printf '%s\n' '#!/bin/sh' 'exec "$@"' > "$stubs/sudo"
cat > "$stubs/apt-get" <<EOF_STUB
#!/bin/sh
echo "\$*" >> "$work/apt-get.log"
case "\$*" in
    *update*)
        locked=\$(cat "$work/locked")
        if [ "\$locked" -gt 0 ]; then
            echo \$((locked - 1)) > "$work/locked"
            echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
            exit 100
        fi ;;
esac
EOF_STUB
chmod +x "$stubs"/*
# Each row: how many times the lists are locked, SETUP_LOCK_WAIT, then the status, the calls of
# apt-get (one per line, ";" between them) and a line the output must hold.
while IFS='|' read -r locked wait want_status want_calls want; do
    echo "$locked" > "$work/locked"
    rm -f "$work/apt-get.log"
    out=$(PATH="$stubs:$PATH" SETUP_LOCK_WAIT=$wait bash "$setup" run 2>&1)
    status=$?
    calls=$(sed 's/ install -y .*/ install -y .../' "$work/apt-get.log" | paste -sd ';' -)
    if [ "$status" -eq "$want_status" ] && [ "$calls" = "$want_calls" ] && grep -qF "$want" <<< "$out"; then
        echo "ok: the lists locked $locked times, waiting up to $wait s"
    else
        echo "FAILED: the lists locked $locked times, waiting up to $wait s: status $status," \
            "apt-get calls: $calls, printed:"$'\n'"$out"
        failures=$((failures + 1))
    fi
done <<'EOF_ROWS'
0|60|0|-o DPkg::Lock::Timeout=60 update;-o DPkg::Lock::Timeout=60 install -y ...|apt-get install waits for the package lock too
1|60|0|-o DPkg::Lock::Timeout=60 update;-o DPkg::Lock::Timeout=60 update;-o DPkg::Lock::Timeout=60 install -y ...|waiting for another apt-get or dpkg to let go of the lock of apt's package lists
1|0|1|-o DPkg::Lock::Timeout=0 update|setup: apt-get update failed
EOF_ROWS
[ "$failures" -eq 0 ]
