#!/usr/bin/env bash
# Peak resident size and time of the program on inputs far larger than anything it keeps: one
# line without a newline typed into a batch, the same line of digits as a menu answer, and many
# menu answers. Each input is measured at two sizes, the second four times the first, so that
# time linear in the input shows as a ratio near 4 and a bounded memory as equal peaks.
# Usage: bench/bounded.sh [PROGRAM]   (default: build/release/retangulos)
set -eu  # no pipefail: the generators end by a broken pipe
program=${1:-build/release/retangulos}
[ -x "$program" ] || { echo "no program at $program: build the release preset first" >&2; exit 1; }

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
