#!/usr/bin/env bash
# Real FLTK dialogs under Xvfb, played with xdotool: each case runs vank_dialog_show, presses
# keys and checks what the dialog procedure read. Usage: fltk_dialog_test.sh <vank_dialog_show>
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect <name> <mode> <expected lines (one regex each, separated by |)> <xdotool actions...>
expect() {
  local name=$1 mode=$2 wanted=$3
  shift 3
  local out
  out=$(cd "$work" && "$here/show_dialog.sh" "$program" "$mode" "$work/shot.png" "$@")
  local IFS='|' line
  for line in $wanted; do
    if ! grep -Eq "^$line\$" <<<"$out"; then
      echo "FAIL: $name: no line matching '$line' in:"; echo "$out" | sed 's/^/  /'
      failures=$((failures + 1))
      return
    fi
  done
  echo "ok: $name"
}

expect "Enter presses OK; the owner's timer ran meanwhile" dialog 'result=0|1046=100|ticks=[1-9][0-9]*' 'key Return'
expect "Esc cancels" dialog 'result=-1' 'key Escape'
expect "Alt+mnemonic focuses a field; typing drops non-digits" dialog 'result=0|1046=250' \
  'key alt+p' 'type 2x50' 'key Return'
expect "Tab order follows the template" dialog 'result=0|1042=7' 'key Tab' 'key Tab' 'type 7' 'key Return'
expect "Up steps the drop-down list" dialog 'result=0|1043=0' 'key alt+n' 'key Up' 'key Return'
expect "a button's mnemonic clicks it" dialog 'result=-1' 'key alt+c'
expect "Esc is left to the About box, which ignores it" about 'result=0' 'key Escape' 'key Return'
expect "the chooser appends the default extension" chooser "result=1|file=$work/mymap\\.som" \
  'type mymap' 'key Return'
expect "the chooser's Cancel" chooser 'result=0' 'key Escape'
[ "$failures" -eq 0 ]
