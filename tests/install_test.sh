#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the program in bin, which
# runs a session, the manual page in section 1, compressed, which groff formats and mandoc's lint
# reads without warnings, with its sections, and the copyright and changelog files.
set -eu
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
test -x "$prefix/bin/retangulos" || { echo "no bin/retangulos"; exit 1; }
page="$prefix/share/man/man1/retangulos.1.gz"
test -f "$page" || { echo "no share/man/man1/retangulos.1.gz"; exit 1; }
for doc in copyright changelog.gz; do
    test -f "$prefix/share/doc/retangulos/$doc" || { echo "no share/doc/retangulos/$doc"; exit 1; }
done
out=$(printf '4\n' | timeout 20 "$prefix/bin/retangulos" | head -c 65536)
case "$out" in *"Saindo..."*) ;; *) echo "the installed program did not answer: $out"; exit 1 ;; esac
warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || { echo "man page warnings: $warnings"; exit 1; }
if command -v mandoc > /dev/null; then
    warnings=$(gzip -dc "$page" | mandoc -Tlint -Wwarning 2>&1) ||
        { echo "mandoc -Tlint warnings: $warnings"; exit 1; }
else
    echo "mandoc is not installed: the manual page's lint is left out"
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS MENU COMMANDS PLANE "EXIT STATUS" EXAMPLES \
    "SEE ALSO"; do
    gzip -dc "$page" | grep -q "^\.SH $section\$" || { echo "man page has no $section"; exit 1; }
done
echo "installed: bin/retangulos, share/man/man1/retangulos.1.gz, share/doc/retangulos/"
