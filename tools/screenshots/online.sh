#!/usr/bin/env bash
# Takes the screenshots of the online screens, docs/screenshots/online-*.png: the real window (405 x 720, SDL's
# software renderer) on a private Xvfb, against a real local sos-server with a fresh data folder.
# Each shot is a fresh guest (its own data folder, so its own device identifier) driven by the
# drive files next to this script; the results (win, loss, draw) are played against a second,
# headless game as the opponent.
#
#   tools/screenshots/online.sh                 build (Release, build-release/) and take every shot
#   tools/screenshots/online.sh rooms leaderboard   only these shots
#
# SOS_BUILD_DIR names another build folder with bin/sos and bin/sos-server (nothing is built then);
# SOS_SHOTS_DIR another output folder. The work folder (server data, answers, logs) is kept when a
# shot fails, or always with SOS_SHOTS_KEEP=1, and its path printed.
set -euo pipefail
# A sanitizer build (SOS_BUILD_DIR of a Debug build) would fail every run on the display
# libraries' own leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$(dirname "$0")/../.."
root=$PWD
here=$root/tools/screenshots
drives=$here/drive
out=${SOS_SHOTS_DIR:-$root/docs/screenshots}

if [ -n "${SOS_BUILD_DIR:-}" ]; then
  build=$SOS_BUILD_DIR
else
  build=$root/build-release
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSOS_TESTS=OFF > /dev/null
  cmake --build "$build" -j6 --target sos sos-server > /dev/null
fi
sos=$build/bin/sos
server=$build/bin/sos-server
for program in "$sos" "$server"; do
  [ -x "$program" ] || { echo "online.sh: $program is missing" >&2; exit 2; }
done
command -v Xvfb > /dev/null || { echo "online.sh: Xvfb is missing (scripts/setup installs it)" >&2; exit 2; }
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid=""
server_pid=""
opponent_pid=""
failed=0

stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
  fi
  server_pid=""
}
cleanup() {
  [ -n "$opponent_pid" ] && kill "$opponent_pid" 2> /dev/null || true
  stop_server
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  if [ "$failed" = 0 ] && [ -z "${SOS_SHOTS_KEEP:-}" ]; then rm -rf "$work"; else echo "online.sh: the work folder is kept: $work" >&2; fi
}
trap cleanup EXIT

# ---------------------------------------------------------------- the display

Xvfb -displayfd 5 -screen 0 405x720x24 -nolisten tcp -noreset 5> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "online.sh: Xvfb did not start" >&2; failed=1; exit 1; }
display=":$(head -n1 "$work/display")"

# ---------------------------------------------------------------- the server

data=$work/server
# start_server CONFIG: a server on free ports with that config (its data folder is kept across restarts).
start_server() {
  : > "$work/server.out"
  "$server" --port 0 --admin-port 0 --data "$data" --config "$1" > "$work/server.out" 2>> "$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do grep -q '^admin on ' "$work/server.out" && break; sleep 0.1; done
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")
  [ -n "$port" ] || { echo "online.sh: sos-server did not start (see $work/server.log)" >&2; failed=1; exit 1; }
  url="http://127.0.0.1:$port/"
}
admin() { "$server" admin --data "$data" "$@" > /dev/null; }
# The id of the guest that signed in last (the server logs every sign-in).
last_user() { sed -n 's/.* sign-in: user \([0-9]*\) .*/\1/p' "$work/server.log" | tail -n1; }

# Lobby and robots: a robot takes the seat after 2 seconds and thinks briefly.
cat > "$work/robots.json" << 'EOF'
{"robotWaitSeconds": 2, "robotPauseSeconds": [0.6, 1.2], "newAccountsPerAddress": 1000}
EOF
# Two people: nobody waits for a robot; short turns so the time-outs come soon.
cat > "$work/people.json" << 'EOF'
{"robotWaitSeconds": 120, "turnSeconds": 10, "newAccountsPerAddress": 1000}
EOF
# Coming back: a dropped player's seat is kept a minute; turns long enough that nobody times out
# while a game starts again.
cat > "$work/rejoin.json" << 'EOF'
{"robotWaitSeconds": 120, "turnSeconds": 30, "rejoinSeconds": 60, "newAccountsPerAddress": 1000}
EOF
# The draw: turns long enough for a sweeper to come round the whole board to an empty cell.
cat > "$work/people-draw.json" << 'EOF'
{"robotWaitSeconds": 120, "turnSeconds": 40, "newAccountsPerAddress": 1000}
EOF

# ---------------------------------------------------------------- the shots

# drive NAME PART...: the drive file of a shot, made of those parts. "pause SECONDS" in a part is a
# wait of that many real seconds (for something that never shows), which the headless clock
# would otherwise jump over; "hidden PATH" a get of PATH that must find it hidden (the first
# sign-in may offer sharing or rating at random, over the screen: the seed keeps it away); "over
# SECONDS" a pause that ends early once the match's result shows (it spoils nothing either).
kPause="GameOverCanvas/MoreGamePanel"
kOver="GameOverCanvas/MultiplayerGameOverPanel"
# The whole file goes to shot-NAME.drive, so a shot never stands in for a part of the same name
# (the rooms shot for the rooms part of a later shot, which would sign in twice).
drive() {
  local name=$1
  shift
  local parts=()
  for part in "$@"; do
    if [ -f "$work/$part.drive" ]; then parts+=("$work/$part.drive"); else parts+=("$drives/$part.drive"); fi
  done
  sed -e "s|^pause \(.*\)|wait $kPause \1|" -e "s|^over \(.*\)|wait $kOver \1|" -e "s|^hidden \(.*\)|get \1|" \
    "${parts[@]}" > "$work/shot-$name.drive"
}

# check NAME: every wait of a drive file (other than a pause) is for something the shot needs; a
# wait that ran out spoils it.
check() {
  local name=$1 spoiled
  spoiled=$(paste -d' ' "$work/shot-$name.drive" "$work/$name.answers" |
    grep -e '^wait .*"ok":false' -e '^get .*"activeInHierarchy":true' | grep -v -e "^wait $kPause " -e "^wait $kOver 0\.[0-9]* " || true)
  if [ -n "$spoiled" ]; then
    echo "online.sh: $name: a wait ran out or something covers the screen:" >&2
    echo "$spoiled" >&2
    failed=1
  fi
}

# window NAME AFTER [keep]: starts the window on the shot's drive file in the background; it saves
# OUT/NAME.png after AFTER more seconds of game time. window_done NAME waits for it. With "keep"
# the window starts on the installation client-NAME already holds (a game started again).
window() {
  local name=$1 after=$2
  : > "$work/$name.answers"
  # Every try is a new installation: a profile left by a spoiled try would skip the login.
  [ "${3:-}" = keep ] || rm -rf "$work/client-$name"
  DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    SDL_FRAMEBUFFER_ACCELERATION=0 \
    "$sos" --seed 3 --data-dir "$work/client-$name" --server "$url" --drive-file "$work/shot-$name.drive" \
    --screenshot "$out/online-$name.png" --after "$after" > "$work/$name.answers" 2> "$work/$name.log" &
  window_pid=$!
}
window_done() {
  local name=$1
  if ! wait "$window_pid"; then
    echo "online.sh: $name: the window failed (see $work/$name.log)" >&2
    failed=1
  fi
  check "$name"
  echo "$out/online-$name.png"
}
# shot NAME AFTER: window and window_done, once more when the first try was spoiled (a busy
# machine can make the game miss its own deadlines).
shot() {
  local before=$failed
  window "$1" "$2"
  window_done "$1"
  if [ "$failed" != "$before" ]; then
    echo "online.sh: $1: once more" >&2
    failed=$before
    window "$1" "$2"
    window_done "$1"
  fi
}

# answered NAME PATTERN: waits (at most a minute) until the game has answered the first line of its
# drive file that matches PATTERN.
answered() {
  local name=$1 line
  line=$(grep -n -m1 -- "$2" "$work/shot-$name.drive" | cut -d: -f1)
  for _ in $(seq 600); do
    [ "$(wc -l < "$work/$name.answers")" -ge "$line" ] && return 0
    sleep 0.1
  done
  echo "online.sh: $name: no answer to \"$2\"" >&2
  failed=1
}

# opponent NAME PART...: a headless game as the other player, on its own data folder, in the background.
opponent() {
  local name=$1
  shift
  drive "$name" "$@"
  "$sos" --headless --drive --seed 5 --data-dir "$work/client-$name" --server "$url" \
    < "$work/shot-$name.drive" > "$work/$name.answers" 2> "$work/$name.log" &
  opponent_pid=$!
}
opponent_done() {
  wait "$opponent_pid" 2> /dev/null || true
  opponent_pid=""
  check "$1"
}

# sweep NAME ROUNDS SECONDS [STEP]: a part that taps an S into every cell, row by row, ROUNDS
# times, a pause (STEP "pause", or "over") of SECONDS after each; taps out of turn or on a taken
# cell change nothing. Two players sweeping the board with S only fill it without a single S-O-S:
# a draw at 0 : 0.
sweep() {
  local name=$1 rounds=$2 seconds=$3 step=${4:-pause}
  : > "$work/$name.drive"
  for _ in $(seq "$rounds"); do
    for x in 0 1 2 3 4 5 6; do
      for y in 0 1 2 3 4 5 6; do
        printf 'tap SelectionBox/SButton\ntap Board/Cell[%s,%s]\n%s %s\n' "$x" "$y" "$step" "$seconds" >> "$work/$name.drive"
      done
    done
  done
}
sweep sweep-slow 1 0.7
# The same, over at once when the result shows (the rematch shots ask within its 15 seconds).
sweep sweep-win 1 0.7 over
# The draw: both sweep until the board is full, however many rounds that takes (two sweepers in
# the same order often pass each other's empty cells; three rounds ran out before the board was
# full and the idle one lost on time-outs). Once the result shows, the rest of the sweep goes by
# at once.
sweep sweep-draw 30 0.15 over

wanted() { [ "${#selected[@]}" = 0 ] || [[ " ${selected[*]} " == *" $1 "* ]]; }
selected=("$@")

start_server "$work/robots.json"

if wanted daily-bonus; then drive daily-bonus login daily-bonus; shot daily-bonus 0.3; fi
if wanted colour; then drive colour login signin colour; shot colour 0.5; fi
if wanted rooms; then drive rooms login signin rooms; shot rooms 0.5; fi
if wanted friend-bet; then drive friend-bet login signin rooms friend-bet; shot friend-bet 0.3; fi
if wanted friend-code; then drive friend-code login signin rooms friend-bet friend-code; shot friend-code 0.3; fi
# A code nobody opened: the refusal's sentence under the typed code.
if wanted enter-code; then drive enter-code login signin rooms enter-code; shot enter-code 0.3; fi
if wanted match-panel; then drive match-panel login signin rooms match-panel; shot match-panel 0.2; fi
if wanted match; then drive match login signin rooms match-panel online-match; shot match 0.2; fi
if wanted leaderboard; then drive leaderboard login signin leaderboard; shot leaderboard 0.3; fi
if wanted user-profile; then
  drive user-profile login signin rooms match-panel online-match user-profile
  shot user-profile 0.3
fi
if wanted reward; then
  drive reward login signin reward
  window reward 0.5
  answered reward "RewardVideo"
  # The video plays for 5 seconds; then the ad network's signed callback pays the view.
  sleep 5.5
  node "$root/tools/adsim/adsim.js" --user "$(last_user)" --data "$data" --url "$url" > "$work/adsim.out" 2>&1 ||
    { echo "online.sh: the ad network's callback failed (see $work/adsim.out)" >&2; failed=1; }
  window_done reward
fi
if wanted version; then
  # An update is advised (1.1 is out), not forced (1.0 still allowed).
  admin version 1.1 1.0
  drive version login signin version
  shot version 0.3
  admin version 1.0 1.0
fi
if wanted maintenance; then
  admin maintenance 0 600
  drive maintenance login maintenance
  shot maintenance 0.3
  admin maintenance cancel
fi
if wanted connection-lost; then
  drive connection-lost login signin connection-lost
  window connection-lost 0.3
  answered connection-lost "RateUsPanel"
  # Killed mid-session: no goodbye, the socket just drops.
  kill -KILL "$server_pid"
  wait "$server_pid" 2> /dev/null || true
  server_pid=""
  window_done connection-lost
  start_server "$work/robots.json"
fi

# After a robot match the result panel offers "Play again": the window plays a few letters, then
# loses on time-outs.
if wanted play-again; then
  drive play-again login signin rooms match-panel online-match result
  shot play-again 1
fi

# ---------------------------------------------------------------- two people: win, loss, draw, rematch

if wanted win || wanted loss || wanted draw || wanted rematch-waiting || wanted rematch-asked || wanted rematch-expired; then
  stop_server
  start_server "$work/people.json"
fi
# The window wins: the opponent writes a few letters, then moves no more and loses on time-outs
# (a match that ends before both players moved would be void, told as a draw).
if wanted win; then
  opponent win-opponent login signin rooms people-room few-moves result
  drive win login signin rooms people-room sweep-slow result
  shot win 1
  opponent_done win-opponent
fi
# The window loses: a few letters, then it moves no more.
if wanted loss; then
  opponent loss-opponent login signin rooms people-room sweep-slow result
  drive loss login signin rooms people-room few-moves result
  shot loss 1
  opponent_done loss-opponent
fi
# The rematch: the window wins (the other player writes a few letters, then times out twice) and
# asks for another match; the other player (staying on its result panel, so the offer stays open)
# has not asked yet.
if wanted rematch-waiting; then
  opponent rematch-waiting-opponent login signin rooms people-room few-moves result rematch-stay
  drive rematch-waiting login signin rooms people-room sweep-win result rematch-ask
  shot rematch-waiting 0.3
  opponent_done rematch-waiting-opponent
fi
# The other player asked first: the window is told its opponent is ready.
if wanted rematch-asked; then
  opponent rematch-asked-opponent login signin rooms people-room few-moves result rematch-ask rematch-stay
  drive rematch-asked login signin rooms people-room sweep-win result rematch-hear
  shot rematch-asked 0.3
  opponent_done rematch-asked-opponent
fi
# Nobody answered the window's ask in the 15 seconds: the button says so a moment, then goes.
if wanted rematch-expired; then
  opponent rematch-expired-opponent login signin rooms people-room few-moves result rematch-stay
  drive rematch-expired login signin rooms people-room sweep-win result rematch-ask rematch-expire
  shot rematch-expired 0.3
  opponent_done rematch-expired-opponent
fi
if wanted draw; then
  stop_server
  start_server "$work/people-draw.json"
  opponent draw-opponent login signin rooms people-room sweep-draw result
  drive draw login signin rooms people-room sweep-draw result
  shot draw 1
  opponent_done draw-opponent
fi

# ---------------------------------------------------------------- coming back to a running match

if wanted rejoin-away || wanted rejoin-back; then
  stop_server
  start_server "$work/rejoin.json"
fi
# kill_game PID: a game killed as a dying phone's would be: no goodbye, the socket just drops.
kill_game() {
  kill -KILL "$1" 2> /dev/null || true
  wait "$1" 2> /dev/null || true
}
# The window stays; the other player's game dies mid-match: its side says "reconnecting…".
if wanted rejoin-away; then
  opponent rejoin-away-opponent login signin rooms people-room rejoin-moves rejoin-stay
  drive rejoin-away login signin rooms people-room rejoin-moves rejoin-away
  window rejoin-away 0.3
  answered rejoin-away "BoardSizePanel"
  kill_game "$opponent_pid"
  opponent_pid=""
  window_done rejoin-away
fi
# The window comes back: the same installation first plays as a headless game that dies
# mid-match, then the window starts on its data folder and signs in as a returning guest.
if wanted rejoin-back; then
  opponent rejoin-back-opponent login signin rooms people-room rejoin-moves rejoin-stay
  drive rejoin-back-first login signin rooms people-room rejoin-moves rejoin-stay
  rm -rf "$work/client-rejoin-back"
  : > "$work/rejoin-back-first.answers"
  "$sos" --headless --drive --seed 7 --data-dir "$work/client-rejoin-back" --server "$url" \
    < "$work/shot-rejoin-back-first.drive" > "$work/rejoin-back-first.answers" 2> "$work/rejoin-back-first.log" &
  first_pid=$!
  answered rejoin-back-first "BoardSizePanel"
  kill_game "$first_pid"
  drive rejoin-back rejoin-back
  window rejoin-back 0.3 keep
  window_done rejoin-back
  kill_game "$opponent_pid"
  opponent_pid=""
fi

exit "$failed"
