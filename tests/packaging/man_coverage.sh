#!/usr/bin/env bash
# man_coverage.sh RC VANK VANK-PAGE [VANK-TRAIN TRAIN-PAGE]: the man pages describe all
# there is. vank's page names every item of the main menu in RC (each popup's name and
# each item's label, without its mnemonic, and the key after its tab), and each page names
# exactly the options its program's --help lists. The items and options are read from
# their sources, so that a new one fails here until its page describes it.
set -euo pipefail
rc=$1 vank=$2 vank_page=$3
fail() { echo "FAILED: $*" >&2; exit 1; }

# A page as a reader sees it, on one line: every run of blanks and line ends one space.
rendered() { LC_ALL=C MANWIDTH=80 man -l "$1" 2>/dev/null | tr -s ' \n\t' '   '; }

# The labels of the menu resource: POPUP and MENUITEM strings from the first MENU
# statement to its closing END, one a line, as written ("&Load Map...\tCtrl+O").
menu_labels() {
    awk '
        /^[A-Za-z_0-9]+[ \t]+MENU([ \t]|$)/ { inside = 1; depth = 0; next }
        !inside { next }
        /^[ \t]*(BEGIN|\{)[ \t]*$/ { ++depth; next }
        /^[ \t]*(END|\})[ \t]*$/ { if (--depth == 0) exit; next }
        /^[ \t]*(POPUP|MENUITEM)[ \t]+"/ {
            line = $0
            sub(/^[^"]*"/, "", line)
            sub(/".*$/, "", line)
            print line
        }' "$1"
}

options_of() { grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u; }

page=$(rendered "$vank_page")
[ -n "$page" ] || fail "man -l $vank_page shows nothing"
count=0
while IFS= read -r label; do
    text=${label%%\\t*}
    text=${text//&/}
    grep -qF -- "$text" <<<"$page" || fail "$(basename "$vank_page") does not describe the menu item \"$text\""
    if [[ $label == *'\t'* ]]; then
        key=${label#*\\t}
        grep -qF -- "$key" <<<"$page" || fail "$(basename "$vank_page") does not name the key $key of \"$text\""
    fi
    count=$((count + 1))
done < <(menu_labels "$rc")
[ "$count" -gt 10 ] || fail "only $count menu labels found in $rc"
echo "$(basename "$vank_page"): all $count menu labels and their keys"

# Every option --help lists is on the page, and the page lists no other.
same_options() {
    local program=$1 page_file=$2 help
    help=$(env -u DISPLAY "$program" --help) || fail "$program --help failed"
    if ! diff <(options_of <<<"$help") <(rendered "$page_file" | options_of) >/dev/null; then
        fail "$(basename "$program") --help and $(basename "$page_file") differ in options" \
             "(< help, > page): $(diff <(options_of <<<"$help") <(rendered "$page_file" | options_of) | grep '^[<>]' | tr '\n' ' ')"
    fi
    echo "$(basename "$page_file"): the options of $(basename "$program") --help: $(options_of <<<"$help" | tr '\n' ' ')"
}
same_options "$vank" "$vank_page"
if [ $# -ge 5 ]; then same_options "$4" "$5"; fi
