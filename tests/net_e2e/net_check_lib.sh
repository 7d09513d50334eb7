# Shared steps of the network game checks, sourced after `dir` (the check's folder) and `quelm` are set:
# the arena container, each player's home, a headless run, the host's port and the failure report.

export QUELM_NET_LOOPBACK_ONLY=1

# make_arena BITMAKE MANIFEST: a fresh check folder (the working directory from here on) with arena.bit built.
make_arena() {
  rm -rf "$dir" && mkdir -p "$dir" || exit 1
  cd "$dir" || exit 1
  if ! "$1" --release --stamp 946684800 -o arena.bit "$2" >bitmake.txt 2>&1; then
    cat bitmake.txt
    exit 1
  fi
}

# setup NAME PERSON: a home with options.txt and the arena as its priority container, and a configuration folder.
setup() {
  mkdir -p "$dir/$1/home" "$dir/$1/config" || exit 1
  cp arena.bit "$dir/$1/home/!arena.bit" || exit 1
  printf 'testVersion 1\nshow_menu 0\nnet_connection 1\nnet_clientname %s\nnet_servername Arena\nnet_person %s\n' \
    "$1" "$2" >"$dir/$1/home/options.txt"
}

# play NAME FRAMES ARGS...: a headless run that keeps step with the others, bounded by 300 s (a safety net only:
# a sanitizer build on two busy processors takes a minute for a game of 400 frames). What one program does by
# frame must not depend on how far another has got: a host's frames count once its players are in
# (--net-players), a client's game ends when the host's does.
play() {
  name=$1
  frames=$2
  shift 2
  XDG_CONFIG_HOME="$dir/$name/config" timeout 300 "$quelm" --headless --step 33 --pace --frames "$frames" \
    --home "$dir/$name/home" --net-report "$dir/$name/report.txt" "$@" >"$dir/$name/out.txt" 2>&1
}

# host_port WHAT [NAME]: waits up to 20 s for the host's port (of the session NAME, Arena when not given) and lets
# the clients find it; fails naming WHAT.
host_port() {
  port=
  for i in $(seq 1 200); do
    port=$(sed -n "s/^net: hosting ${2:-Arena} on port \\([0-9]*\\)\$/\\1/p" "$dir/host/out.txt" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "$1 printed no port"
  export QUELM_NET_HOSTS="127.0.0.1:$port"
}

# fail MESSAGE: the message and the end of every program's output (minus the lines `fail_quiet` matches, and
# with the files in `fail_extra`), then exit 1.
fail_quiet='^$'
fail_extra=
fail() {
  echo "$1"
  for f in "$dir"/*/out.txt $fail_extra; do
    echo "== $f"
    grep -v "$fail_quiet" "$f" | tail -15
  done
  exit 1
}

# data_without_levels DEST: DEST becomes a data folder of the build's data (beside `quelm`) without its levels
# container, whose own level 0x50 would stand in for the test arena: a machine on it lacks the host's arena.
data_without_levels() {
  data=$(dirname "$quelm")
  mkdir -p "$1/bit" || exit 1
  for f in "$data"/*; do
    [ "$(basename "$f")" = bit ] || ln -s "$f" "$1/" || exit 1
  done
  for f in "$data"/bit/*; do
    [ "$(basename "$f")" = levels.bit ] || ln -s "$f" "$1/bit/" || exit 1
  done
}

# begin_check MANIFEST DIR QUELM BITMAKE [PEER] SOURCE_DIR: the arguments every network check takes (`peer` where
# the check has one) and a fresh check folder with the arena of SOURCE_DIR/MANIFEST.
begin_check() {
  manifest=$1
  dir=$2
  quelm=$3
  bitmake=$4
  if [ $# -ge 6 ]; then
    peer=$5
    src=$6
  else
    src=$5
  fi
  make_arena "$bitmake" "$src/$manifest"
}

# start_host FRAMES ARGS...: the host of Arena in the background (its pid in `hostpid`), then its port.
start_host() {
  frames_=$1
  shift
  play host "$frames_" --net-host Arena --net-port 0 "$@" &
  hostpid=$!
  host_port "the host"
}

# join_game NAME ARGS...: NAME joins Arena in the background (its pid in `NAMEpid`); its run ends with the game.
join_game() {
  name_=$1
  shift
  play "$name_" 20000 --net-join Arena "$@" &
  eval "${name_}pid=\$!"
}

# start_peer FILE NAME ARGS...: the check's peer program joins Arena as NAME in the background (its pid in
# `peerpid`), writing to FILE in the check folder.
start_peer() {
  file_=$1
  name_=$2
  shift 2
  timeout 300 "$peer" --join Arena --name "$name_" "$@" >"$dir/$file_" 2>&1 &
  peerpid=$!
}

# ends_well PID WHO: waits for the program; fails when it ended with anything but 0.
ends_well() {
  wait "$1" || fail "$2 ended with $?"
}

# reports_written NAME...: fails unless each of them wrote its network report.
reports_written() {
  for who_ in "$@"; do
    [ -s "$dir/$who_/report.txt" ] || fail "$who_ wrote no report"
  done
}

# in_table NAME SECONDS: waits up to SECONDS for the host's report to list NAME.
in_table() {
  for i in $(seq 1 $(($2 * 10))); do
    grep -q "^player [0-9]* name $1 " "$dir/host/report.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# main_menu_shown SCREEN GOLDEN: whether SCREEN, a capture of a 640x480 X screen, shows the 3D main menu's page as
# GOLDEN (the main menu's own golden) does: their title and first line compared through `tgadiff` (set by the
# caller), the cursor on that line (it stands where the real-time turn has got to) blacked out in both.
main_menu_shown() {
  for picture_ in "$1" "$2"; do
    /usr/bin/convert "$picture_" -fill black -draw "rectangle 315,152 337,176" -crop 200x100+220+80 +repage \
      -type TrueColor -compress none "$1.$(basename "$picture_").crop.tga" || return 1
  done
  "$tgadiff" -t 2 -f 0.01 "$1.$(basename "$1").crop.tga" "$1.$(basename "$2").crop.tga"
}

# Runs that end when the check tells them to, not after a count of frames: a program's frames come at its own pace
# (a sanitizer build's windowed client runs slower than --pace asks), so a host that ends after so many frames can
# end before its client has done its part. Such a run plays with --until its end file, under a frame bound far
# beyond the check's waiting time, until the check sees the client done (its held frame, its report's frame, its
# end) and calls tell_to_end. Every wait for that gives up at the check's deadline: its time-out
# (QUELM_TEST_TIMEOUT, which tests/CMakeLists.txt sets for each test) less a margin for the report, a fifth of it
# (10 to 30 s).
check_started=$(date +%s)
check_margin=$((${QUELM_TEST_TIMEOUT:-600} / 5))
[ $check_margin -lt 10 ] && check_margin=10
[ $check_margin -gt 30 ] && check_margin=30
check_deadline=$((check_started + ${QUELM_TEST_TIMEOUT:-600} - check_margin))
told_frames=1000000
told_names=

# play_until_told NAME ARGS...: NAME's headless run (as `play`) that ends at the first frame after tell_to_end NAME.
play_until_told() {
  name__=$1
  shift
  rm -f "$dir/$name__/end"
  told_names="$told_names $name__"
  play "$name__" "$told_frames" --until "$dir/$name__/end" "$@"
}

# start_host_until_told ARGS...: the host of Arena in the background (its pid in `hostpid`), then its port, as
# start_host; it plays until tell_to_end host.
start_host_until_told() {
  play_until_told host --net-host Arena --net-port 0 "$@" &
  hostpid=$!
  host_port "the host"
}

# tell_to_end NAME: NAME's run (played until told) ends at its next frame.
tell_to_end() {
  : >"$dir/$1/end"
}

# end_told NAME PID WHO: tells NAME's run to end, waits for its end (to the deadline) and fails unless it ended with 0.
end_told() {
  tell_to_end "$1"
  wait_for "$3's end" "" gone "$2"
  ends_well "$2" "$3"
}

# stop_programs PID...: for a check's exit: every run played until told is told to end, and the PIDs are ended.
stop_programs() {
  for name__ in $told_names; do
    [ -d "$dir/$name__" ] && : >"$dir/$name__/end"
  done
  for pid__ in "$@"; do
    kill "$pid__" 2>/dev/null
  done
}

# wait_for WHAT PID COMMAND...: runs COMMAND every 0.1 s until it succeeds. Fails when the program PID (none if
# empty) ends first, or at the check's deadline, saying it gave up waiting for WHAT, the display's windows when the
# check runs under an X server, and `fail`'s report.
wait_for() {
  what__=$1
  pid__=$2
  shift 2
  until "$@"; do
    if [ -n "$pid__" ] && gone "$pid__"; then
      "$@" && return 0
      give_up "$what__: the program it waited on (pid $pid__) has ended"
    fi
    [ "$(date +%s)" -lt "$check_deadline" ] || give_up "$what__"
    sleep 0.1
  done
}

# give_up WHAT: the failure report of a wait that ran out, then exit 1.
give_up() {
  echo "gave up waiting for $1 after $(($(date +%s) - check_started)) s"
  if [ -n "${DISPLAY:-}" ] && command -v xwininfo >/dev/null 2>&1; then
    echo "display $DISPLAY; its windows:"
    xwininfo -root -tree 2>&1 | head -40
  fi
  fail "gave up waiting for $1"
}

# gone PID: true once the program has ended.
gone() {
  ! kill -0 "$1" 2>/dev/null
}

# holds NAME: true once NAME's windowed run (--frames N --hold) holds its last frame on the screen.
holds() {
  grep -qs '^quelm: holding frame' "$dir/$1/out.txt"
}

# reached NAME FRAME: true once NAME's network report says its run is at frame FRAME or later.
reached() {
  frame__=$(sed -n 's/^frame \([0-9]*\)$/\1/p' "$dir/$1/report.txt" 2>/dev/null)
  [ -n "$frame__" ] && [ "$frame__" -ge "$2" ]
}

# frame_of NAME: the frame NAME's network report last gave (0 before its first).
frame_of() {
  frame__=$(sed -n 's/^frame \([0-9]*\)$/\1/p' "$dir/$1/report.txt" 2>/dev/null)
  echo "${frame__:-0}"
}
