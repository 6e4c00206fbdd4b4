#!/usr/bin/env bash
# Checks that an executable is hardened as Debian hardens its packages: a position-independent
# executable, full RELRO (a read-only relocation segment, bound at start), the stack protector in
# use, and the build's compile commands fortifying calls (_FORTIFY_SOURCE at level 2 or 3, either
# -D_FORTIFY_SOURCE=N or -Wp,-D_FORTIFY_SOURCE=N as a distribution's flags give it, with
# optimisation).
# Prints the readelf lines it judged by.
# Usage: hardened.sh EXECUTABLE COMPILE_COMMANDS_JSON
set -euo pipefail
program=$1
commands=$2
fail() { echo "not hardened: $program: $1"; exit 1; }
header=$(readelf -h "$program" | grep 'Type:')
dynamic=$(readelf -d "$program" | grep -E '\((FLAGS|FLAGS_1)\)' || true)
segments=$(readelf -l -W "$program" | grep GNU_RELRO || true)
imports=$(readelf --dyn-syms -W "$program" | awk '$7 == "UND" { print $8 }')
printf '%s\n' "$header" "$dynamic" "$segments"
grep -q 'DYN' <<< "$header" || fail "not a position-independent executable"
[ -n "$segments" ] || fail "no GNU_RELRO segment"
grep -q 'BIND_NOW' <<< "$dynamic" || fail "no BIND_NOW"
grep -Eq 'FLAGS_1.*NOW' <<< "$dynamic" || fail "no NOW among FLAGS_1"
grep -q '^__stack_chk_fail' <<< "$imports" || fail "the stack protector's __stack_chk_fail is not imported"
echo "imports: $(grep -E '^__stack_chk_fail|_chk@' <<< "$imports" | tr '\n' ' ')"
compiled=$(grep -c '"command":' "$commands")
fortified=$(grep '"command":' "$commands" | grep -E -- ' (-Wp,)?-D_FORTIFY_SOURCE=[23] ' |
    grep -c -- ' -O[23s]')
[ "$compiled" -gt 0 ] && [ "$fortified" -eq "$compiled" ] ||
    fail "$fortified of $compiled sources compiled with -D_FORTIFY_SOURCE=2 or 3 and optimisation"
echo "fortified: $fortified of $compiled sources compiled with -D_FORTIFY_SOURCE=2 or 3 and -O"
