#!/usr/bin/env bash
# The program under an address-space limit too small for it: it either runs as it would without
# the limit (a create that finds no memory for its record says so, as commands do), or says on
# standard error in one line that the memory could not be had (status 1, what was written before
# kept), or is not started at all (the dynamic loader's own message, status 127). It never
# aborts. The limits walked are those around the smallest it runs in, in steps of 16 KiB, from
# where the loader cannot map the libraries up.
# Usage: memory_limit.sh PROGRAM
set -u
program=$1
command -v prlimit > /dev/null || { echo "no prlimit: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1\ncreate 1,1+3,2\ncreate 1,5+3,2\nmerge 1,1+1,3\n\n2\n3\n4\n' > "$work/session"
"$program" < "$work/session" > "$work/want" 2> "$work/want-err" || { echo "FAILED: the session without a limit"; exit 1; }

# run KIB: the session under a limit of KIB KiB; sets status, and the output in $work/out, err.
run() {
    prlimit --as=$(($1 * 1024)) "$program" < "$work/session" > "$work/out" 2> "$work/err"
    status=$?
}

# The smallest limit it runs in, to 16 KiB, between one it cannot and one it can.
low=1024 high=65536
run $high
[ "$status" -eq 0 ] || { echo "FAILED: status $status under $high KiB"; exit 1; }
while [ $((high - low)) -gt 16 ]; do
    middle=$(((low + high) / 2))
    run $middle
    if [ "$status" -eq 0 ]; then high=$middle; else low=$middle; fi
done

failures=0
seen_loader=0
for ((kib = high - 1024; kib <= high + 256; kib += 16)); do
    run $kib
    case $status in
        0) if ! cmp -s "$work/out" "$work/want" &&
              ! { grep -q -F 'Erro: Memória insuficiente para criar o retângulo.' "$work/out" &&
                  [ "$(tail -c 10 "$work/out")" = "Saindo..." ]; }; then
               echo "FAILED: $kib KiB: other output"; failures=$((failures + 1))
           fi ;;
        1) if [ "$(cat "$work/err")" != "retangulos: reserva de memória: Cannot allocate memory" ] ||
              ! cmp -s "$work/out" <(head -c "$(stat -c %s "$work/out")" "$work/want"); then
               echo "FAILED: $kib KiB: status 1, standard error: $(head -c 200 "$work/err")"
               failures=$((failures + 1))
           fi ;;
        127) grep -q -E '(error while loading shared libraries|cannot allocate TLS)' "$work/err" && [ ! -s "$work/out" ] ||
                 { echo "FAILED: $kib KiB: status 127: $(head -c 200 "$work/err")"; failures=$((failures + 1)); }
             seen_loader=1 ;;
        *) echo "FAILED: $kib KiB: status $status: $(head -c 200 "$work/err")"; failures=$((failures + 1)) ;;
    esac
done
if [ "$seen_loader" -eq 0 ]; then
    echo "note: the loader started the program under every limit walked"
fi
echo "walked $((high - 1024)) to $((high + 256)) KiB, the smallest to run in $high KiB: $failures failures"
[ "$failures" -eq 0 ]
