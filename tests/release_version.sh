#!/usr/bin/env bash
# The release says one version and one date everywhere: the CMake project's VERSION (given), what
# --version prints, the top entry of NEWS ("* VERSION, DAY MONTH YEAR"), the manual page's title
# line (its date and "retangulos VERSION") and the Debian changelog's top entry and its date.
# Usage: release_version.sh PROGRAM VERSION SOURCE
set -u
program=$1
version=$2
source=$3
failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

printed=$("$program" --version | head -n 1)
[ "$printed" = "retangulos $version" ] || fail "--version prints '$printed', not 'retangulos $version'"

months=(January February March April May June July August September October November December)
# iso_date DAY MONTH YEAR: the date as YYYY-MM-DD, MONTH a month's name or its first three
# letters; nothing for another word.
iso_date() {
    local number
    for number in "${!months[@]}"; do
        if [ "${months[$number]}" = "$2" ] || [ "${months[$number]:0:3}" = "$2" ]; then
            printf '%s-%02d-%02d' "$3" $((number + 1)) "$((10#$1))"
        fi
    done
}

entry=$(grep -m 1 '^\* ' "$source/NEWS")
news_date=
if [[ "$entry" =~ ^\*\ ([^,]+),\ ([0-9]{1,2})\ ([A-Za-z]+)\ ([0-9]{4})(:|$) ]]; then
    [ "${BASH_REMATCH[1]}" = "$version" ] ||
        fail "NEWS's top entry is ${BASH_REMATCH[1]}, not $version"
    news_date=$(iso_date "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}")
    [ -n "$news_date" ] || fail "NEWS's top entry names no month: $entry"
else
    fail "NEWS's top entry is not '* $version, DAY MONTH YEAR': $entry"
fi

title=$(grep -m 1 '^\.TH ' "$source/man/retangulos.1")
expected_title=".TH RETANGULOS 1 \"$news_date\" \"retangulos $version\" \"User Commands\""
[ "$title" = "$expected_title" ] ||
    fail "the manual page's title line is '$title', not '$expected_title'"

changes=$(head -n 1 "$source/packaging/changelog")
[[ "$changes" == "retangulos ($version) "* ]] ||
    fail "packaging/changelog's top entry is '$changes', not retangulos ($version)"
signed=$(grep -m 1 '^ -- ' "$source/packaging/changelog")
signed_date=
if [[ "$signed" =~ \>\ \ [A-Z][a-z]{2},\ ([0-9]{2})\ ([A-Z][a-z]{2})\ ([0-9]{4})\  ]]; then
    signed_date=$(iso_date "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}")
fi
[ "$signed_date" = "$news_date" ] ||
    fail "packaging/changelog's top entry is dated $signed_date, NEWS's $news_date"

[ "$failures" -eq 0 ] || exit 1
echo "ok: version $version of $news_date in --version, NEWS, the manual page and the changelog"
