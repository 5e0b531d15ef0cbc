#!/usr/bin/env bash
# docs.sh VERSION DESKTOP-FILE MAN-PAGE...: the desktop entry passes desktop-file-validate
# with nothing to say (no error, warning or hint) and has what a menu needs; each man page renders
# with man -l without warnings and gives VERSION.
set -euo pipefail
version=$1 desktop=$2
shift 2
fail() { echo "FAILED: $*" >&2; exit 1; }

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for key in Name Comment Exec Icon; do
    grep -q "^$key=." "$desktop" || fail "the desktop entry has no $key"
done
grep -qx 'Categories=Education;ArtificialIntelligence;' "$desktop" || fail "the desktop entry's categories"
echo "desktop entry: valid"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for page in "$@"; do
    LC_ALL=C MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" ||
        fail "man -l $page: $(cat "$work/page.err")"
    [ ! -s "$work/page.err" ] || fail "man -l $page warns: $(cat "$work/page.err")"
    grep -q '^NAME' "$work/page.txt" || fail "$page renders without a NAME section"
    grep -q '^SYNOPSIS' "$work/page.txt" || fail "$page renders without a SYNOPSIS"
    grep -q "vank $version" "$work/page.txt" || fail "$page does not give the version $version"
    echo "$page: renders, version $version"
done
