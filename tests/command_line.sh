#!/usr/bin/env bash
# The program's arguments and failures as a command-line tool reports them: --help, -h and
# --version answer at once on standard output, --help in lines of at most 79 columns, --version
# with the copyright line and the licence of LICENSE; "--" ends the options; an unknown argument
# is named on standard error with a hint, status 2; a failed read or write is told on standard
# error in one line, status 1. The options are answered before anything is read: their standard
# input never ends here.
# Usage: command_line.sh PROGRAM VERSION LICENSE
set -u
program=$1
version=$2
licence=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check WHAT STATUS STDOUT STDERR -- COMMAND...: runs COMMAND (bounded in time and output) and
# compares its status, standard output and standard error with the wanted ones.
check() {
    local what=$1 want_status=$2 want_out=$3 want_err=$4
    shift 5
    timeout 20 bash -c 'ulimit -f 2048; "$@"' bash "$@" > "$work/out" 2> "$work/err"
    local status=$?
    local out err
    out=$(cat "$work/out"; echo .)
    err=$(cat "$work/err"; echo .)
    if [ "$status" != "$want_status" ] || [ "$out" != "$want_out." ] || [ "$err" != "$want_err." ]; then
        echo "FAILED: $what: status $status (wanted $want_status)"
        echo "  stdout: $(head -c 300 "$work/out" | od -c | head -5)"
        echo "  stderr: $(head -c 300 "$work/err")"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}

menu=$'\nMenu:\n1. Inserir comandos\n2. Ver o mundo dos retangulos\n3. Reset mundo dos retangulos\n4. Sair\nEscolha uma opcao: '
# Standard input that stays open and empty: a FIFO opened for reading and writing by the program
# itself, so that a read waits for ever.
mkfifo "$work/fifo"
forever() { "$@" 0<> "$work/fifo"; }
export -f forever
export work

usage=$(timeout 20 "$program" --help < /dev/null)
case "$usage" in
    "Uso: retangulos [-h | --help | --version] [--]"*"create x,y+l,h"*"mergePossivel x1,y1+x2,y2"*"  --  "*"man retangulos,"*"man -l man/retangulos.1")
        echo "ok: --help names the usage, the commands, -- and the manual, installed and in the sources" ;;
    *) echo "FAILED: --help printed: $usage"; failures=$((failures + 1)) ;;
esac
# Columns are characters: the text is UTF-8.
long=$(LC_ALL=C.UTF-8 bash -c 'while IFS= read -r line; do [ ${#line} -le 79 ] || echo "$line"; done' <<< "$usage")
if [ -z "$long" ]; then
    echo "ok: no line of --help is over 79 columns"
else
    echo "FAILED: lines of --help over 79 columns:"$'\n'"$long"; failures=$((failures + 1))
fi
check "--help" 0 "$usage"$'\n' "" -- forever "$program" --help
check "-h" 0 "$usage"$'\n' "" -- forever "$program" -h
check "--help, then --" 0 "$usage"$'\n' "" -- forever "$program" --help --
check "--version" 0 "retangulos $version"$'\n'"$(sed -n '/^Copyright/,$p' "$licence")"$'\n' "" \
    -- forever "$program" --version
check "-- ends the options, and the session runs" 0 "${menu}Saindo..."$'\n' "" \
    -- bash -c 'printf "4\n" | "$0" --' "$program"
check "an option after --" 2 "" \
    "retangulos: argumento desconhecido: '--help' (veja retangulos --help)"$'\n' \
    -- forever "$program" -- --help
check "an unknown option" 2 "" \
    "retangulos: argumento desconhecido: '--verbose' (veja retangulos --help)"$'\n' \
    -- forever "$program" --verbose
check "an argument that is not an option" 2 "" \
    "retangulos: argumento desconhecido: 'sessao.txt' (veja retangulos --help)"$'\n' \
    -- forever "$program" --help sessao.txt

check "standard input a directory" 1 "${menu}Saindo..."$'\n' \
    "retangulos: leitura da entrada padrão: Is a directory"$'\n' -- "$program" < /
check "a full device for the session" 1 "" \
    "retangulos: escrita na saída padrão: No space left on device"$'\n' \
    -- bash -c 'yes 2 | "$0" > /dev/full' "$program"
check "a full device for --help" 1 "" \
    "retangulos: escrita na saída padrão: No space left on device"$'\n' \
    -- bash -c '"$0" --help > /dev/full' "$program"
check "the reader gone, SIGPIPE ignored" 1 "" \
    "retangulos: escrita na saída padrão: Broken pipe"$'\n' \
    -- bash -c 'trap "" PIPE; yes 2 2> /dev/null | "$0" | head -c 100 > /dev/null; exit ${PIPESTATUS[1]}' "$program"
check "the reader gone, SIGPIPE as by default" 141 "" "" \
    -- bash -c 'yes 2 | "$0" | head -c 100 > /dev/null; exit ${PIPESTATUS[1]}' "$program"

[ "$failures" -eq 0 ]
