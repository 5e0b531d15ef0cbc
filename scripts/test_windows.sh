#!/usr/bin/env bash
# Builds vank for Windows with MinGW-w64 into build-win/ and runs its tests under Wine: core,
# io, view, and win32 (the shell and the view on the real Win32). Then packs the zip, unpacks
# it into a fresh folder, starts vank.exe from there under Wine in a virtual X server, trains a
# map through the menu, checks the picture and the title, opens the Statistics window, shows
# the samples and opens the lattice window, and quits through the menu.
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

# --- Wine and the virtual display ---------------------------------------------------------
# Set up before the build, which runs its own tools (the icon, the example maps) under Wine.
# Everything Wine writes goes to a temporary prefix and home; the crash debugger, .NET,
# Gecko and the menu builder are switched off so that nothing waits for a user.
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$build_dir"
rm -rf "$logs"
mkdir -p "$logs"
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

# --- Build ------------------------------------------------------------------------------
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
targets=$(cmake --build "$build_dir" --target help 2>/dev/null | sed -n 's/^\([A-Za-z0-9_-]*\): phony$/\1/p')
has_target() { grep -qx "$1" <<<"$targets"; }

# The command-line trainer goes into the zip once it exists.
wanted=(vank)
has_target vank-train && wanted+=(vank-train)
wanted+=(vank_package_files vank_core_tests vank_view_tests vank_win32_tests)
# Pictures and the command-line trainer's tests.
wanted+=(vank_picture_tests vank_cli_tests)
# The safe save and the opening of files to read.
wanted+=(vank_io_tests)
# The presets trained in full, from their command lines.
wanted+=(vank_presets_unfold_tests)
built=()
for target in "${wanted[@]}"; do
  if ! has_target "$target"; then
    skip "build $target: the tree defines no target $target yet"
    continue
  fi
  if cmake --build "$build_dir" -j "$jobs" --target "$target" >"$logs/build-$target.log" 2>&1; then
    ok "build $target"
    built+=("$target")
  else
    fail "build $target (log: $logs/build-$target.log)"
    show_log "$logs/build-$target.log" 30
  fi
done
is_built() { printf '%s\n' "${built[@]}" | grep -qx "$1"; }

# --- Unit tests under Wine ----------------------------------------------------------------
# Run directly rather than through ctest: each is one console program. vank_win32_tests
# opens real windows and dialogs, so it needs the display.
for target in vank_core_tests vank_io_tests vank_view_tests vank_win32_tests vank_picture_tests \
              vank_cli_tests vank_presets_unfold_tests; do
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

# --- The zip ---------------------------------------------------------------------------------
# cpack -G ZIP, unpacked into a fresh folder, as a user would get the program.
version=$(sed -n 's/^project(vank VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
zip_name=vank-$version-win64
program_dir=
if is_built vank && is_built vank_package_files && { ! has_target vank-train || is_built vank-train; }; then
  rm -f "$build_dir"/vank-*-win64.zip
  if (cd "$build_dir" && cpack -G ZIP) >"$logs/cpack.log" 2>&1 && [ -f "$build_dir/$zip_name.zip" ]; then
    unpacked=$work/unpacked
    mkdir -p "$unpacked"
    (cd "$unpacked" && cmake -E tar xf "$build_dir/$zip_name.zip")
    program_dir=$unpacked/$zip_name
    problems=()
    expected=(vank.exe README.txt)
    has_target vank-train && expected+=(vank-train.exe)
    for region in square triangle circle sphere parabola cubic cosine cube; do
      expected+=("examples/$region.som")
    done
    for data in ring clusters spiral swissroll iris; do
      expected+=("examples/data/$data.csv")
    done
    for file in "${expected[@]}"; do
      [ -s "$program_dir/$file" ] || problems+=("no $file")
    done
    if [ -s "$program_dir/README.txt" ]; then
      lines=$(wc -l <"$program_dir/README.txt")
      crlf=$(grep -c $'\r$' "$program_dir/README.txt")
      [ "$lines" -eq "$crlf" ] || problems+=("README.txt has $((lines - crlf)) of $lines lines without CR LF")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
      ok "$zip_name.zip: ${expected[*]} (README.txt with Windows line ends)"
    else
      fail "$zip_name.zip: ${problems[*]}"
      program_dir=
    fi
  else
    fail "cpack -G ZIP made no $zip_name.zip (log: $logs/cpack.log)"
    show_log "$logs/cpack.log"
  fi
fi

# --- vank-train.exe under Wine ------------------------------------------------------------
# The console program as a script runs it: its version, a run that writes a map file and a
# picture, and a bad option, which must end with exit code 2 and one line on stderr.
if is_built vank-train; then
  train=$build_dir/bin/vank-train.exe
  out=$work/train
  mkdir -p "$out"
  shown=$(cd "$out" && timeout 60 wine "$train" --version 2>/dev/null | tr -d '\r')
  if [ "$shown" = "vank-train $version" ]; then
    ok "vank-train.exe --version: $shown"
  else
    fail "vank-train.exe --version printed \"$shown\""
  fi
  (cd "$out" && timeout 120 wine "$train" --shape sphere --size 20x20 --steps 20000 --seed 7 \
     --out sphere.som --png sphere.png --view 200x150) </dev/null >"$logs/vank-train.log" 2>&1
  rc=$?
  header=$(head -n1 "$out/sphere.som" 2>/dev/null | tr -d '\r')
  size=$(identify -format '%wx%h' "$out/sphere.png" 2>/dev/null)
  if [ "$rc" -eq 0 ] && [ "$header" = "3 20 20" ] && [ "$size" = "200x150" ]; then
    ok "vank-train.exe trains and writes sphere.som and a 200x150 sphere.png"
  else
    fail "vank-train.exe run: exit code $rc, map header \"$header\", picture \"$size\" (log: $logs/vank-train.log)"
    show_log "$logs/vank-train.log"
  fi
  # A data set's preset finds its file beside the unpacked program, wherever it was unzipped.
  if [ -n "${program_dir:-}" ] && [ -x "$program_dir/vank-train.exe" ]; then
    (cd "$out" && timeout 120 wine "$program_dir/vank-train.exe" --preset iris --steps 500 \
       --seed 3 --out iris.som) </dev/null >"$logs/vank-train-iris.log" 2>&1
    rc=$?
    named=$(grep -a '^points ' "$out/iris.som" 2>/dev/null | tr -d '\r')
    header=$(head -n1 "$out/iris.som" 2>/dev/null | tr -d '\r')
    if [ "$rc" -eq 0 ] && [ "$header" = "7 12 6" ] && [[ "$named" == *'examples/data/iris.csv' ]]; then
      ok "vank-train.exe --preset iris trains on the zip's examples/data/iris.csv"
    else
      fail "vank-train.exe --preset iris: exit code $rc, header \"$header\", \"$named\" (log: $logs/vank-train-iris.log)"
      show_log "$logs/vank-train-iris.log"
    fi
  fi
  (cd "$out" && timeout 60 wine "$train" --steps ten --out never.som) </dev/null \
    >"$logs/vank-train-bad.log" 2>"$logs/vank-train-bad.err"
  rc=$?
  said=$(grep -c '^vank-train: ' "$logs/vank-train-bad.err")
  if [ "$rc" -eq 2 ] && [ "$said" -eq 1 ] && [ ! -e "$out/never.som" ]; then
    ok "vank-train.exe with a bad option: exit code 2, one line"
  else
    fail "vank-train.exe with a bad option: exit code $rc, $said line(s) from vank-train"
    show_log "$logs/vank-train-bad.err"
  fi
fi

# --- vank.exe's command line --------------------------------------------------------------
# A window program has no console of its own; with its output redirected it writes there,
# and a bad option ends it before any window, with exit code 2.
if is_built vank; then
  shown=$(cd "$work" && timeout 60 wine "$build_dir/bin/vank.exe" --version </dev/null 2>/dev/null | tr -d '\r')
  (cd "$work" && timeout 60 wine "$build_dir/bin/vank.exe" --seed 99999999999) </dev/null \
    >/dev/null 2>"$logs/vank-bad.err"
  rc=$?
  said=$(grep -c '^vank: --seed' "$logs/vank-bad.err")
  if [ "$shown" = "vank $version" ] &&
     [ "$rc" -eq 2 ] && [ "$said" -eq 1 ]; then
    ok "vank.exe --version ($shown); a bad --seed ends with exit code 2 and one line"
  else
    fail "vank.exe command line: --version printed \"$shown\", a bad --seed gave exit code $rc and $said line(s)"
    show_log "$logs/vank-bad.err"
  fi
fi

# --- The program under Wine, driven through its menu ---------------------------------------
# Started from the folder the zip unpacked into.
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

if [ -z "$program_dir" ]; then
  skip "vank.exe under Wine: there is no unpacked zip to start it from"
elif [ -z "${DISPLAY:-}" ]; then
  fail "vank.exe under Wine: Xvfb could not start (log: $logs/xvfb.log)"
else
  (cd "$program_dir" && exec wine ./vank.exe) </dev/null >"$logs/vank.log" 2>&1 &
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

  # Help > About VANK..., to look at: every line of the box in Wine's fonts. Enter closes it.
  keys alt+h a
  about=
  for _ in $(seq 50); do
    about=$(xdotool search --onlyvisible --name '^About VANK$' 2>/dev/null | head -n1)
    [ -n "$about" ] && break
    sleep 0.1
  done
  [ -n "$about" ] || gui_fail "About VANK (Alt+H, A): no box within 5 s"
  sleep 0.5
  import -window root "$logs/vank-about.png"
  xdotool windowfocus --sync "$about" >/dev/null 2>&1
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^About VANK$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  ok "About VANK (Alt+H, A): shown and closed (screenshot: $logs/vank-about.png)"

  # Help > Quick Guide by its key: the guide opens with its text, Page Down scrolls it, and
  # F1 in the guide closes it again.
  keys F1
  guide=
  for _ in $(seq 50); do
    guide=$(xdotool search --onlyvisible --name '^vank quick guide$' 2>/dev/null | head -n1)
    [ -n "$guide" ] && break
    sleep 0.1
  done
  [ -n "$guide" ] || gui_fail "Quick Guide (F1): no window \"vank quick guide\" within 5 s"
  sleep 0.5
  import -window "$guide" "$logs/vank-guide.png"
  dark=$(convert "$logs/vank-guide.png" -threshold 50% -negate -format '%[fx:round(w*h*mean)]' info:)
  [ "$dark" -gt 3000 ] || gui_fail "Quick Guide (F1): the guide shows no text (screenshot: $logs/vank-guide.png)"
  xdotool windowfocus --sync "$guide" >/dev/null 2>&1
  xdotool key Next
  sleep 0.5
  import -window "$guide" "$logs/vank-guide-down.png"
  moved=$(compare -metric AE "$logs/vank-guide.png" "$logs/vank-guide-down.png" null: 2>&1 | cut -d' ' -f1)
  [ "${moved%%.*}" -gt 1000 ] || gui_fail "Quick Guide: Page Down did not scroll it"
  xdotool key F1
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^vank quick guide$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  xdotool search --onlyvisible --name '^vank quick guide$' >/dev/null 2>&1 &&
    gui_fail "Quick Guide: F1 in the guide did not close it"
  ok "Quick Guide (F1): $dark dark pixels of text, Page Down scrolls, F1 closes (screenshot: $logs/vank-guide.png)"

  # Space, the key the menu shows for Stop Training: the count stands still, and Space
  # starts it again.
  keys space
  still=
  for _ in $(seq 50); do
    a=$(title_count "$(xdotool getwindowname "$wid" 2>/dev/null)")
    sleep 0.3
    b=$(title_count "$(xdotool getwindowname "$wid" 2>/dev/null)")
    [ -n "$a" ] && [ "$a" = "$b" ] && still=$a && break
  done
  [ -n "$still" ] || gui_fail "Stop Training (Space): the step count goes on"
  keys space
  again=$still
  for _ in $(seq 50); do
    sleep 0.1
    again=$(title_count "$(xdotool getwindowname "$wid" 2>/dev/null)")
    [ -n "$again" ] && [ "$again" -gt "$still" ] && break
  done
  [ -n "$again" ] && [ "$again" -gt "$still" ] ||
    gui_fail "Start Training (Space): the step count stays at $still"
  ok "Space stops training at $still steps and starts it again ($again)"

  # View > Statistics opens its window beside the map; Quit below ends the program with it.
  keys alt+v s
  stats_wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^vank statistics$' 2>/dev/null | head -n1)
  [ -n "$stats_wid" ] || gui_fail "View > Statistics (Alt+V, S): no window \"vank statistics\" within 20 s"
  sleep 1
  import -window root "$logs/vank-statistics.png"
  ok "View > Statistics (Alt+V, S): window \"vank statistics\" (screenshot: $logs/vank-statistics.png)"

  # View > Show Samples, then View > Lattice: its window beside them, with the samples'
  # dots in the main window.
  keys alt+v m
  keys alt+v l
  lattice_wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^vank lattice$' 2>/dev/null | head -n1)
  [ -n "$lattice_wid" ] || gui_fail "View > Lattice (Alt+V, L): no window \"vank lattice\" within 20 s"
  sleep 1
  import -window root "$logs/vank-lattice.png"
  import -window "$lattice_wid" "$logs/vank-lattice-window.png"
  grey_cells=$(convert "$logs/vank-lattice-window.png" -colorspace gray -fuzz 30% -fill white -opaque white \
    -fill black +opaque white -format '%[fx:round(w*h*(1-mean))]' info: 2>/dev/null || echo 0)
  [ "${grey_cells:-0}" -gt 20000 ] ||
    gui_fail "View > Lattice: only ${grey_cells:-0} drawn pixels in the lattice window"
  ok "View > Show Samples and View > Lattice (Alt+V, M and L): window \"vank lattice\", $grey_cells drawn pixels (screenshot: $logs/vank-lattice.png)"

  # File > Quit, by its mnemonics, while training runs and the statistics window is open.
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
  ok "Quit (Alt+F, Q) with the statistics and lattice windows open: vank.exe ended with exit code 0"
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
