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

# Names typed into the real chooser a key at a time, as a user types them: nothing in the
# field may rewrite what was typed. The chooser opens in $work; its timer keeps running.
mkdir -p "$work/sub/deeper" "$work/home"
touch "$work/sub/deeper/there.som" "$work/home/mine.som" "$work/top.som"
export VANK_HOME=$work/home
expect "save: a full path" chooser "result=1|file=$work/sub/full\\.som|ticks=[1-9][0-9]*" \
  "type $work/sub/full" 'key Return'
expect "save: a path from the folder shown" chooser "result=1|file=$work/sub/deeper/rel\\.som" \
  'type sub/deeper/rel' 'key Return'
expect "save: a path up from the folder shown" chooser "result=1|file=$work/up\\.som" \
  'type sub/../up' 'key Return'
expect "save: a path from the home folder" chooser "result=1|file=$work/home/away\\.som" \
  'type ~/away' 'key Return'
expect "save: a folder's name opens it, then a bare name is taken from there" chooser \
  "result=1|file=$work/sub/deeper/inner\\.som" 'type sub' 'key Return' 'type deeper/' 'key Return' \
  'type inner' 'key Return'
expect "load: a full path" chooser-load "result=1|file=$work/sub/deeper/there\\.som" \
  "type $work/sub/deeper/there.som" 'key Return'
expect "load: a path from the folder shown, without the extension" chooser-load \
  "result=1|file=$work/sub/deeper/there\\.som" 'type sub/deeper/there' 'key Return'
expect "load: a path from the home folder" chooser-load "result=1|file=$work/home/mine\\.som" \
  'type ~/mine.som' 'key Return'
expect "load: a bare name" chooser-load "result=1|file=$work/top\\.som" 'type top.som' 'key Return'
# The list, by mouse: its lines are 13 pixels apart from y 91 ("../", "home/", "sub/", then
# the files: top.som), with the chooser at (20, 20) over its owner.
expect "a double click opens a folder" chooser "result=1|file=$work/sub/x\\.som" \
  'mousemove 60 117' 'click --repeat 2 --delay 80 1' 'key alt+n' 'type x' 'key Return'
expect "a double click chooses a file" chooser-load "result=1|file=$work/top\\.som" \
  'mousemove 60 130' 'click --repeat 2 --delay 80 1'
unset VANK_HOME
[ "$failures" -eq 0 ]
