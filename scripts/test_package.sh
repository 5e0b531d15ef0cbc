#!/usr/bin/env bash
# Builds the .deb with scripts/package.sh and tests it as a user would get it: unpacked into
# a throwaway root, every Depends satisfied on this machine, the version the same everywhere
# (project() in CMakeLists.txt, the package, the man pages, the programs), the desktop
# entry valid, the man pages rendering, and the installed vank started under Xvfb, made to
# load an installed example map through File > Load Map..., and quit from the menu.
#
# Usage: scripts/test_package.sh   (run by ./test.sh; exits non-zero on the first failure)
# Screenshots land in build-pkg/test/.
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=$(pwd)

mkdir -p build-pkg
scripts/package.sh deb | tee build-pkg/package.log
deb=$(tail -n1 build-pkg/package.log)
OUT=$source_root/build-pkg/test
. tests/e2e/lib.sh
log() { echo "package: $*"; }

version=$(sed -n 's/^project(vank VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"

# --- The package ------------------------------------------------------------------------
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "vank_${version}_${arch}.deb" ] ||
    fail "the package is $(basename "$deb"), expected vank_${version}_${arch}.deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vank ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ -n "$(field Section)" ] || fail "no Section"
description=$(field Description)
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "the Description has no long text: $description"
log "$(basename "$deb"): version $version, section $(field Section)"

# Each Depends entry must be met by an installed package, one of its alternatives at least.
installed_version() {
    dpkg-query -W -f='${Status} ${Version}\n' "$1" 2>/dev/null |
        awk '$1 == "install" && $3 == "installed" { print $4; exit }'
}
alternative_met() {
    local name have
    name=$(sed 's/[ (].*//' <<<"$1")
    have=$(installed_version "$name")
    [ -n "$have" ] || return 1
    if [[ "$1" =~ \(([\<\>=]+)\ *([^\)]+)\) ]]; then
        local op=${BASH_REMATCH[1]} wanted=${BASH_REMATCH[2]}
        case "$op" in
            '>=') op=ge ;; '<=') op=le ;; '>>') op=gt ;; '<<') op=lt ;; '=') op=eq ;;
            *) return 1 ;;
        esac
        dpkg --compare-versions "$have" "$op" "$wanted"
    fi
}
depends=$(field Depends)
grep -q 'libfltk' <<<"$depends" || fail "Depends lacks the FLTK library: $depends"
grep -q 'fonts-dejavu-core' <<<"$depends" || fail "Depends lacks the font: $depends"
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
    met=
    IFS='|' read -ra alternatives <<<"$entry"
    for alternative in "${alternatives[@]}"; do
        alternative=$(sed 's/^ *//; s/ *$//' <<<"$alternative")
        if alternative_met "$alternative"; then met=1; break; fi
    done
    [ -n "$met" ] || fail "Depends entry \"$(sed 's/^ *//' <<<"$entry")\" is not met by the installed packages"
done
log "Depends met: $depends"

root=$WORK/root
dpkg -x "$deb" "$root"
usr=$root/usr
for file in bin/vank share/applications/vank.desktop share/man/man1/vank.1.gz share/doc/vank/README.md \
    share/doc/vank/copyright; do
    [ -f "$usr/$file" ] || fail "the package has no /usr/$file"
done
# Debian's policy: man pages compressed with gzip -9n, no uncompressed page beside them; a
# copyright file in the machine-readable format.
for page in "$usr"/share/man/man1/*; do
    case $page in
    *.1.gz) gzip -t "$page" || fail "$page is no gzip file" ;;
    *) fail "an uncompressed man page: $page" ;;
    esac
done
head -1 "$usr/share/doc/vank/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "share/doc/vank/copyright is not in the machine-readable format"
for size in 48 128 256; do
    icon=$usr/share/icons/hicolor/${size}x${size}/apps/vank.png
    [ -f "$icon" ] || fail "no ${size}-pixel icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
done
examples=$usr/share/doc/vank/examples
for region in square triangle circle sphere parabola cubic cosine cube; do
    [ -s "$examples/$region.som" ] || fail "no example map $region.som"
done
for data in ring clusters spiral swissroll iris; do
    [ -s "$usr/share/vank/data/$data.csv" ] || fail "no data set $data.csv"
done
log "files: the program, desktop entry, icons at 48, 128 and 256 px, man pages (gzip -9n), README, copyright, eight example maps, five data sets"

# --- The desktop entry and the man pages --------------------------------------------------
desktop=$usr/share/applications/vank.desktop
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate: $validation"
grep -qx 'Exec=vank' "$desktop" || fail "the desktop entry does not start vank"
grep -qx 'Icon=vank' "$desktop" || fail "the desktop entry does not name the icon"
log "desktop entry valid"

pages=("$usr/share/man/man1/vank.1.gz")
[ -x "$usr/bin/vank-train" ] && pages+=("$usr/share/man/man1/vank-train.1.gz")
for page in "${pages[@]}"; do
    name=$(basename "$page" .1.gz)
    LC_ALL=C MANWIDTH=80 man --warnings -l "$page" >"$WORK/$name.txt" 2>"$WORK/$name.err" ||
        fail "man -l $page failed: $(cat "$WORK/$name.err")"
    [ ! -s "$WORK/$name.err" ] || fail "man -l $page warns: $(cat "$WORK/$name.err")"
    grep -q "^NAME" "$WORK/$name.txt" || fail "$name.1 renders without a NAME section"
    grep -q "vank $version" "$WORK/$name.txt" || fail "$name.1 does not give the version $version"
done
log "man pages render without warnings and give version $version: ${pages[*]##*/}"

# --- The installed programs ---------------------------------------------------------------
# Every option the program lists must be in its man page, and the other way round.
options_of() { grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u; }
same_options() {
    local program=$1 page=$2 help
    help=$(env -u DISPLAY "$program" --help) || fail "$program --help failed"
    diff <(options_of <<<"$help") <(options_of <"$page") >"$WORK/options.diff" ||
        fail "$program --help and its man page differ in options (< help, > page): $(cat "$WORK/options.diff")"
}
if [ -x "$usr/bin/vank-train" ]; then
    # The command-line options have come with the trainer.
    for program in vank vank-train; do
        out=$(env -u DISPLAY "$usr/bin/$program" --version) || fail "$program --version failed"
        grep -qw -- "$version" <<<"$out" || fail "$program --version says \"$out\", expected $version"
        same_options "$usr/bin/$program" "$WORK/$program.txt"
    done
    log "vank and vank-train --version give $version; --help matches the man pages"
    # A data set's preset finds its file where the package put it, beside the program.
    env -u DISPLAY "$usr/bin/vank-train" --preset ring --steps 100 --quiet --out "$WORK/ring.som" ||
        fail "vank-train --preset ring did not find the installed data set"
    grep -q "^points .*/share/vank/data/ring.csv\$" "$WORK/ring.som" ||
        fail "the ring map does not name the installed ring.csv"
    log "vank-train --preset ring trains on the installed data set"
else
    out=$(env -u DISPLAY "$usr/bin/vank" 2>&1) && fail "the installed vank ran without a display"
    grep -q "cannot open an X display" <<<"$out" || fail "the installed vank without a display: $out"
    log "SKIP --version: this vank has no command-line options yet (it runs: without a display it says \"$out\")"
fi

VANK=$usr/bin/vank
start_x
start_vank installed "$examples"
[ "$(title)" = vank ] || fail "the installed vank's title is \"$(title)\""
wm_class=$(xprop -id "$WID" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ "$wm_class" = "$startup_class" ] ||
    fail "the window's class is \"$wm_class\", the desktop entry expects \"$startup_class\""
log "the installed vank runs: window \"vank\" of class $wm_class, as its desktop entry says"

# File > Load Map...: the chooser opens in the examples folder, where the program started.
keys alt+f l
open_window "Load Map..."
chooser_type sphere.som
keys Return
closed "Load Map..."
focus_main
loaded() { client_shot "$WORK/loaded.png"; [ "$(black_pixels "$WORK/loaded.png")" -gt 200 ]; }
wait_for 10 "the example map to be drawn" loaded
cp "$WORK/loaded.png" "$OUT/example-sphere.png"
[ "$(title)" = vank ] || fail "title \"$(title)\" after loading, expected \"vank\""
log "File > Load Map... drew the installed sphere.som ($OUT/example-sphere.png)"

keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "File > Quit ended the installed vank with exit code $VANK_EXIT"
log "File > Quit: exit code 0"
log "passed"
