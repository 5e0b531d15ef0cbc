#!/usr/bin/env bash
# Builds vank for Windows with MinGW-w64 into build-win/ and runs its tests under Wine: core,
# io, view, and win32 (the shell and the view on the real Win32). Then starts vank.exe under Wine
# in a virtual X server, trains a map through the menu, checks the picture and the title, and
# quits through the menu.
#
# Prints one line per step ("windows: ok|FAIL|SKIP <step>") and exits non-zero when any step
# fails. Logs and the screenshot stay in build-win/wine-logs/.
#
# Usage: scripts/test_windows.sh            (from anywhere; installs what is missing)
# Environment: VANK_WIN_BUILD_DIR overrides build-win; VANK_WIN_BUILD_TYPE overrides Debug.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build_dir=${VANK_WIN_BUILD_DIR:-$root/build-win}
build_type=${VANK_WIN_BUILD_TYPE:-Debug}
logs=$build_dir/wine-logs
failures=0
skips=0

ok()   { echo "windows: ok   $*"; }
skip() { echo "windows: SKIP $*"; skips=$((skips + 1)); }
fail() { echo "windows: FAIL $*"; failures=$((failures + 1)); }
# The last lines of a log, indented, so a failure explains itself.
show_log() { [ -s "$1" ] && tail -n "${2:-25}" "$1" | sed 's/^/    | /'; }

# --- Packages ---------------------------------------------------------------------------
if ! scripts/deps.sh windows; then
  fail "packages: scripts/deps.sh windows could not install the cross compiler and Wine"
  exit 1
fi
ok "packages"

# --- Build ------------------------------------------------------------------------------
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$build_dir"
rm -rf "$logs"
mkdir -p "$logs"

# A build folder configured for another compiler keeps it whatever the toolchain file
# says: start such a folder afresh.
if [ -f "$build_dir/CMakeCache.txt" ]; then
  toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  if [ "$toolchain" != "$root/cmake/mingw-w64.cmake" ]; then
    rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
  fi
fi

# Sanitizers do not exist for MinGW; warnings are errors as in every CI build.
if ! cmake -S "$root" -B "$build_dir" -G Ninja \
     -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE="$build_type" \
     -DVANK_TESTS=ON -DVANK_SANITIZE=OFF -DVANK_WERROR=ON >"$logs/configure.log" 2>&1; then
  fail "configure: cmake with cmake/mingw-w64.cmake failed"
  show_log "$logs/configure.log"
  exit 1
fi
ok "configure ($build_dir, $build_type)"

# The targets this tree defines; a room that has not landed yet has no target.
targets=$(cmake --build "$build_dir" --target help 2>/dev/null | sed -n 's/^\([A-Za-z0-9_]*\): phony$/\1/p')
has_target() { grep -qx "$1" <<<"$targets"; }

built=()
for target in vank vank_core_tests vank_io_tests vank_view_tests vank_win32_tests; do
  if ! has_target "$target"; then
    skip "build $target: the tree defines no target $target yet"
    continue
  fi
  if cmake --build "$build_dir" -j "$jobs" --target "$target" >"$logs/build-$target.log" 2>&1; then
    ok "build $target.exe"
    built+=("$target")
  else
    fail "build $target.exe (log: $logs/build-$target.log)"
    show_log "$logs/build-$target.log" 30
  fi
done
is_built() { printf '%s\n' "${built[@]}" | grep -qx "$1"; }

# --- Wine and the virtual display ---------------------------------------------------------
# Everything Wine writes goes to a temporary prefix and home; the crash debugger, .NET,
# Gecko and the menu builder are switched off so that nothing waits for a user.
work=$(mktemp -d "${TMPDIR:-/tmp}/vank-wine.XXXXXX")
export WINEPREFIX=$work/prefix
export HOME=$work/home
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d"
export WINEARCH=win64
mkdir -p "$HOME"
unset DISPLAY
xvfb_pid=
vank_pid=

cleanup() {
  if [ -n "$vank_pid" ] && kill -0 "$vank_pid" 2>/dev/null; then
    kill "$vank_pid" 2>/dev/null
  fi
  timeout 20 wineserver -k >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of its own; -displayfd picks a free number.
if command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$logs/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$work/display" ]; then
    export DISPLAY=":$(head -n1 "$work/display")"
  else
    xvfb_pid=
  fi
fi

# The prefix is booted once before anything runs: later runs then find a running server
# and start in milliseconds, and no background process of Wine's holds a test's output.
wineserver -p >/dev/null 2>&1
if timeout 180 wineboot -i >"$logs/wineboot.log" 2>&1; then
  # A crash must end the process, not wait in a debugger dialog.
  timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d false /f >>"$logs/wineboot.log" 2>&1
  timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Auto /t REG_SZ /d 1 /f >>"$logs/wineboot.log" 2>&1
  # Windows that no window manager manages: without one, Wine otherwise waits two seconds
  # for each window it hides or destroys (every closed dialog).
  timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /t REG_SZ /d N /f >>"$logs/wineboot.log" 2>&1
  ok "wine prefix ($(wine --version 2>/dev/null))"
else
  fail "wine prefix: wineboot did not finish"
  show_log "$logs/wineboot.log"
  exit 1
fi

# --- Unit tests under Wine ----------------------------------------------------------------
# Run directly rather than through ctest: each is one console program. vank_win32_tests
# opens real windows and dialogs, so it needs the display.
for target in vank_core_tests vank_io_tests vank_view_tests vank_win32_tests; do
  is_built "$target" || continue
  if [ "$target" = vank_win32_tests ] && [ -z "${DISPLAY:-}" ]; then
    fail "$target under Wine: Xvfb could not start (log: $logs/xvfb.log)"
    continue
  fi
  log=$logs/$target.log
  timeout 300 wine "$build_dir/bin/$target.exe" --gtest_color=no </dev/null >"$log" 2>&1
  rc=$?
  summary=$(grep -E '^\[  PASSED  \]' "$log" | tail -n1 | sed 's/^\[  PASSED  \] //')
  if [ "$rc" -eq 0 ] && [ -n "$summary" ]; then
    ok "$target under Wine: ${summary%.}"
  elif [ "$rc" -eq 124 ]; then
    fail "$target under Wine: no result within 300 s (log: $log)"
    show_log "$log"
  else
    fail "$target under Wine: exit code $rc (log: $log)"
    grep -E '^\[  FAILED  \]' "$log" | sed 's/^/    | /'
    show_log "$log" 15
  fi
done

# --- The program under Wine, driven through its menu ---------------------------------------
# Ends the GUI part with a failure; vank is killed by the cleanup.
gui_fail() { fail "$*"; show_log "$logs/vank.log" 10; exit 1; }

# The number in a title "vank <count>", or nothing when the title has none.
title_count() { sed -n 's/^vank *\([0-9][0-9]*\)$/\1/p' <<<"$1"; }

# Black pixels in the client area of a screenshot. The program asks for a 319 x 319 client
# area; with no window manager Wine draws the frame, caption and menu bar itself, so the X
# window is the whole window, and the client area sits at its bottom, framed by a border as
# wide as on the left and right. A margin of 3 pixels keeps the count off the border.
client=319
black_pixels() {
  local border=$(((win_w - client) / 2))
  local left=$((win_x + border)) top=$((win_y + win_h - border - client))
  convert "$1" -crop "$((client - 6))x$((client - 6))+$((left + 3))+$((top + 3))" +repage \
    -format %c histogram:info:- 2>/dev/null |
    awk '/#000000/ { sub(":", "", $1); n += $1 } END { print n + 0 }'
}

# Sends keys to the main window, focused first (there is no window manager to focus it).
keys() { xdotool windowfocus --sync "$wid" >/dev/null 2>&1; xdotool key --delay 150 "$@"; }

if ! is_built vank; then
  skip "vank.exe under Wine: the program was not built"
elif [ -z "${DISPLAY:-}" ]; then
  fail "vank.exe under Wine: Xvfb could not start (log: $logs/xvfb.log)"
else
  (cd "$work" && exec wine "$build_dir/bin/vank.exe") </dev/null >"$logs/vank.log" 2>&1 &
  vank_pid=$!

  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^vank' 2>/dev/null | head -n1)
  [ -n "$wid" ] || gui_fail "vank.exe start: no window titled vank within 30 s"
  title=$(xdotool getwindowname "$wid")
  [ "$title" = "vank" ] || gui_fail "vank.exe start: the title is \"$title\", expected \"vank\""
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
  ok "vank.exe start: window \"vank\" at $win_x,$win_y, ${win_w}x$win_h"

  # Before any map there is no net: nothing black in the client area.
  import -window root "$logs/vank-start.png"
  before=$(black_pixels "$logs/vank-start.png")
  [ "$before" -eq 0 ] || gui_fail "vank.exe start: $before black pixels in the client area before any map"

  # Actions > Start Training, by its mnemonics.
  keys alt+a s
  first=
  for _ in $(seq 100); do
    first=$(title_count "$(xdotool getwindowname "$wid" 2>/dev/null)")
    [ -n "$first" ] && [ "$first" -gt 0 ] && break
    sleep 0.1
  done
  [ -n "$first" ] && [ "$first" -gt 0 ] ||
    gui_fail "Start Training: the title shows no step count after 10 s ($(xdotool getwindowname "$wid"))"
  # The timer keeps training: the count grows.
  later=$first
  for _ in $(seq 50); do
    sleep 0.1
    later=$(title_count "$(xdotool getwindowname "$wid" 2>/dev/null)")
    [ -n "$later" ] && [ "$later" -gt "$first" ] && break
  done
  [ -n "$later" ] && [ "$later" -gt "$first" ] ||
    gui_fail "Start Training: the step count stays at $first"
  ok "Start Training (Alt+A, S): the title counts steps ($first, then $later)"

  # Let the map unfold a little, then look at it.
  sleep 1
  shot=$logs/vank-training.png
  import -window root "$shot"
  net=$(black_pixels "$shot")
  [ "$net" -ge 200 ] || gui_fail "net drawn: only $net black pixels in the client area (screenshot: $shot)"
  ok "net drawn: $net black pixels in the client area (screenshot: $shot)"

  # File > Quit, by its mnemonics, while training runs.
  keys alt+f q
  for _ in $(seq 200); do
    kill -0 "$vank_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$vank_pid" 2>/dev/null; then
    gui_fail "Quit (Alt+F, Q): vank.exe still runs after 20 s"
  fi
  wait "$vank_pid"
  rc=$?
  vank_pid=
  [ "$rc" -eq 0 ] || gui_fail "Quit (Alt+F, Q): exit code $rc, expected 0"
  ok "Quit (Alt+F, Q): vank.exe ended with exit code 0"
fi

if [ "$failures" -gt 0 ]; then
  echo "windows: $failures step(s) failed"
  exit 1
fi
if [ "$skips" -gt 0 ]; then
  echo "windows: passed, with $skips step(s) skipped (see SKIP above)"
else
  echo "windows: passed"
fi
exit 0
