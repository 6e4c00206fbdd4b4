#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the program in bin, which
# runs a session, and the manual page in section 1, which man formats without warnings.
set -eu
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
test -x "$prefix/bin/retangulos" || { echo "no bin/retangulos"; exit 1; }
page="$prefix/share/man/man1/retangulos.1"
test -f "$page" || { echo "no share/man/man1/retangulos.1"; exit 1; }
out=$(printf '4\n' | timeout 20 "$prefix/bin/retangulos" | head -c 65536)
case "$out" in *"Saindo..."*) ;; *) echo "the installed program did not answer: $out"; exit 1 ;; esac
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "man page warnings: $warnings"; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    grep -q "^\.SH $section\$" "$page" || { echo "man page has no $section"; exit 1; }
done
echo "installed: bin/retangulos, share/man/man1/retangulos.1"
