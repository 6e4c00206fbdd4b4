#!/usr/bin/env bash
# Peak resident size and time of the program on inputs far larger than anything it keeps: one
# line without a newline typed into a batch, the same line of digits as a menu answer, and many
# menu answers. Each input is measured at two sizes, the second four times the first, so that
# time linear in the input shows as a ratio near 4 and a bounded memory as equal peaks.
# Usage: bench/bounded.sh [PROGRAM]
# Without PROGRAM it measures the clone's release build, or the one scripts/run builds, and builds
# that one (the program preset) when there is neither.
set -eu  # no pipefail: the generators end by a broken pipe
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
    program=$1
else
    for program in "$root/build/release/retangulos" "$root/build/program/retangulos" ""; do
        [ -x "$program" ] && break
    done
    if [ -z "$program" ]; then
        echo "no release build of the program: building the program preset" >&2
        (cd "$root" && cmake --preset program > /dev/null &&
            cmake --build --preset program --target retangulos > /dev/null)
        program=$root/build/program/retangulos
    fi
fi
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
echo "program: $program" >&2

measure() {  # measure NAME SIZE GENERATOR...
    local name=$1 size=$2
    shift 2
    local result
    result=$( { "$@" | /usr/bin/time -f '%e %M' "$program" > /dev/null; } 2>&1 | tail -n 1)
    printf '%-34s %12s  %8s s  %8s KiB\n' "$name" "$size" ${result}
}
line_in_batch() { printf '1\n'; head -c "$1" /dev/zero | tr '\0' 'a'; }
digits_at_menu() { head -c "$1" /dev/zero | tr '\0' '7'; }
answers() { yes 3 | head -n "$1"; }

printf '%-34s %12s  %10s  %12s\n' input size time "peak RSS"
for size in 268435456 1073741824; do
    measure "one line in a batch (bytes)" "$size" line_in_batch "$size"
done
for size in 268435456 1073741824; do
    measure "one number at the menu (bytes)" "$size" digits_at_menu "$size"
done
for count in 2500000 10000000; do
    measure "menu answers (count)" "$count" answers "$count"
done
