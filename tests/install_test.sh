#!/usr/bin/env bash
# Installs the build into a scratch root (DESTDIR) and checks what lands there, in the folders the
# build was configured with (GNUInstallDirs): the program, which runs a session; the manual page in
# section 1, compressed or as it is as the build was configured (PAGE, its file name), which groff
# formats and mandoc's lint reads without warnings, with its sections; README.md, NEWS, LICENSE and
# the pages README.md links to in the doc folder, each link leading to an installed file; the
# licence left out when the component retangulos is installed alone, and installed alone by the
# component license (or licence); and none of the files only the Debian package holds. A tool the
# checks need that is missing is named, and the test skipped (status 77).
# Usage: install_test.sh BUILD SCRATCH BINDIR MANDIR DOCDIR PAGE (BINDIR, MANDIR and DOCDIR
# absolute)
set -eu
build=$1
root=$2
bindir=$3
mandir=$4
docdir=$5
page_name=$6
missing=()
for tool in gzip groff mandoc timeout; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "install: skipped: ${missing[*]} not found (groff is Debian's and Fedora's groff-base," \
        "Arch's and Homebrew's groff; mandoc is mandoc everywhere; gzip and timeout are gzip" \
        "and coreutils)"
    exit 77
fi
rm -rf "$root"
DESTDIR=$root cmake --install "$build" > /dev/null
program="$root$bindir/retangulos"
test -x "$program" || { echo "no $bindir/retangulos"; exit 1; }
page="$root$mandir/man1/$page_name"
test -f "$page" || { echo "no $mandir/man1/$page_name"; exit 1; }
other=$(cd "$root$mandir/man1" && find . -type f ! -name "$page_name")
[ -z "$other" ] || { echo "$mandir/man1 holds" $other "beside $page_name"; exit 1; }
# manual: the page's text.
manual() {
    case "$page_name" in
        *.gz) gzip -dc "$page" ;;
        *) cat "$page" ;;
    esac
}
for doc in README.md NEWS LICENSE CONTRIBUTING.md; do
    test -f "$root$docdir/$doc" || { echo "no $docdir/$doc"; exit 1; }
done
# Every link of an installed page to a file leads to one installed beside it.
for doc_page in $(cd "$root$docdir" && find . -name '*.md'); do
    for target in $(grep -o '](\([^)#]*\)' "$root$docdir/$doc_page" | sed 's/^](//; s/)$//'); do
        case "$target" in *://*) continue ;; esac
        test -e "$(dirname "$root$docdir/$doc_page")/$target" ||
            { echo "$docdir/${doc_page#./} links to $target, which is not installed"; exit 1; }
    done
done
# The component retangulos alone is all but the licence.
DESTDIR=$root-without-licence cmake --install "$build" --component retangulos > /dev/null
test -x "$root-without-licence$bindir/retangulos" || { echo "--component retangulos: no program"; exit 1; }
if [ -e "$root-without-licence$docdir/LICENSE" ]; then
    echo "--component retangulos installed LICENSE"
    exit 1
fi
rm -rf "$root-without-licence"
# The licence alone, by the component's name and by its first spelling.
for component in license licence; do
    DESTDIR=$root-$component cmake --install "$build" --component "$component" > /dev/null
    installed=$(cd "$root-$component" 2> /dev/null && find . -type f) || true
    [ "$installed" = "./${docdir#/}/LICENSE" ] ||
        { echo "--component $component installed ${installed:-nothing}, not $docdir/LICENSE alone"; exit 1; }
    rm -rf "$root-$component"
done
debian=$(cd "$root" && find . -path '*/lintian/*' -o -name copyright -o -name 'changelog*')
[ -z "$debian" ] || { echo "installed the Debian package's files:" $debian; exit 1; }
out=$(printf '4\n' | timeout 20 "$program" | head -c 65536)
case "$out" in *"Saindo..."*) ;; *) echo "the installed program did not answer: $out"; exit 1 ;; esac
warnings=$(manual | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || { echo "man page warnings: $warnings"; exit 1; }
warnings=$(manual | mandoc -Tlint -Wwarning 2>&1) ||
    { echo "mandoc -Tlint warnings: $warnings"; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS MENU COMMANDS PLANE "EXIT STATUS" EXAMPLES \
    "SEE ALSO"; do
    manual | grep -q "^\.SH $section\$" || { echo "man page has no $section"; exit 1; }
done
echo "installed: $bindir/retangulos, $mandir/man1/$page_name, $docdir/{README.md,NEWS,LICENSE," \
    "CONTRIBUTING.md,docs,bench}, every link of the pages to one of them; the licence alone left out by" \
    "--component retangulos, and alone by --component license"
