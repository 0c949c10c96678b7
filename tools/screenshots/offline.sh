#!/usr/bin/env bash
# Takes the screenshots of the screens that need no server, docs/screenshots/{home,match,gameover,
# profile-edit,more-games}.png: the window at 720 x 1280 (SDL's software renderer) on a private Xvfb, each a
# fresh guest on its own data folder, driven by the drive files next to this script.
#
#   tools/screenshots/offline.sh                build (Release, build-release/) and take every shot
#   tools/screenshots/offline.sh home match     only these shots
#
# SOS_BUILD_DIR names another build folder with bin/sos (nothing is built then); SOS_SHOTS_DIR
# another output folder. The work folder (drive files, answers, logs) is kept when a shot fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
drives=$root/tools/screenshots/drive
out=${SOS_SHOTS_DIR:-$root/docs/screenshots}

if [ -n "${SOS_BUILD_DIR:-}" ]; then
  build=$SOS_BUILD_DIR
else
  build=$root/build-release
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSOS_TESTS=OFF > /dev/null
  cmake --build "$build" -j4 --target sos > /dev/null
fi
sos=$build/bin/sos
[ -x "$sos" ] || { echo "offline.sh: $sos is missing" >&2; exit 2; }
command -v Xvfb > /dev/null || { echo "offline.sh: Xvfb is missing (scripts/setup installs it)" >&2; exit 2; }
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid=""
failed=0
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  if [ "$failed" = 0 ]; then rm -rf "$work"; else echo "offline.sh: the work folder is kept: $work" >&2; fi
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 720x1280x24 -nolisten tcp -noreset 5> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "offline.sh: Xvfb did not start" >&2; failed=1; exit 1; }
display=":$(head -n1 "$work/display")"

# No server answers here (the discard port), so the game goes on offline after its no-internet notice.
nowhere=http://127.0.0.1:9/

# A whole match against the computer: an S into every cell, row by row, three times over, with
# time for the computer's answer after each; taps out of turn or on a taken cell change nothing.
: > "$work/sweep.drive"
for _ in 1 2 3; do
  for y in 0 1 2 3 4 5 6; do
    for x in 0 1 2 3 4 5 6; do
      printf 'tap SelectionBox/SButton\ntap Board/Cell[%s,%s]\nadvance 1.6\n' "$x" "$y" >> "$work/sweep.drive"
    done
  done
done
echo "wait GameOverCanvas/GameOverPanel 60" >> "$work/sweep.drive"

# shot NAME AFTER PART...: the window on the drive file made of those parts, saved as OUT/NAME.png
# AFTER more seconds of game time. A wait that ran out spoils the shot.
shot() {
  local name=$1 after=$2
  shift 2
  local parts=()
  for part in "$@"; do
    if [ -f "$work/$part.drive" ]; then parts+=("$work/$part.drive"); else parts+=("$drives/$part.drive"); fi
  done
  cat "${parts[@]}" > "$work/shot-$name.drive"
  if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    SDL_FRAMEBUFFER_ACCELERATION=0 \
    "$sos" --window 720x1280 --seed 3 --data-dir "$work/client-$name" --drive-file "$work/shot-$name.drive" --server "$nowhere" \
    --screenshot "$out/$name.png" --after "$after" > "$work/$name.answers" 2> "$work/$name.log"; then
    echo "offline.sh: $name: the window failed (see $work/$name.log)" >&2
    failed=1
  fi
  # Only waits count: the sweep's taps after the last move land on the result panel, by design.
  if paste -d' ' "$work/shot-$name.drive" "$work/$name.answers" | grep -q -e '^wait .*"ok":false'; then
    echo "offline.sh: $name: a wait ran out:" >&2
    paste -d' ' "$work/shot-$name.drive" "$work/$name.answers" | grep -e '^wait .*"ok":false' >&2
    failed=1
  fi
  echo "$out/$name.png"
}

wanted() { [ "${#selected[@]}" = 0 ] || [[ " ${selected[*]} " == *" $1 "* ]]; }
selected=("$@")

if wanted profile-edit; then shot profile-edit 0.5 profile-edit; fi
if wanted home; then shot home 0.5 profile-edit home; fi
if wanted match; then shot match 0.5 profile-edit home computer-start computer-match; fi
if wanted more-games; then shot more-games 0.3 profile-edit home more-games; fi
if wanted gameover; then shot gameover 0.5 profile-edit home computer-start sweep; fi

exit "$failed"
