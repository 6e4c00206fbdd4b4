#!/usr/bin/env bash
# The program must stop promptly when its output cannot be written: status 1 on a write error
# (a full device, or a pipe whose reader has gone while SIGPIPE is ignored), or the default
# broken-pipe signal. Its input here never ends, so running on would never finish.
set -u
program=$1
failures=0

expect() {
    local what=$1 got=$2
    shift 2
    for want in "$@"; do
        [ "$got" = "$want" ] && { echo "ok: $what (status $got)"; return; }
    done
    echo "FAILED: $what: status $got, wanted one of: $*"
    failures=$((failures + 1))
}

timeout 20 bash -c 'yes 2 | "$0" > /dev/full' "$program"
expect "output on /dev/full" $? 1

timeout 20 bash -c 'yes 2 | "$0" | head -c 100 > /dev/null; exit ${PIPESTATUS[1]}' "$program"
expect "reader gone, default SIGPIPE" $? 141 1

timeout 20 bash -c 'trap "" PIPE; yes 2 | "$0" | head -c 100 > /dev/null; exit ${PIPESTATUS[1]}' "$program"
expect "reader gone, SIGPIPE ignored" $? 1

[ "$failures" -eq 0 ]
