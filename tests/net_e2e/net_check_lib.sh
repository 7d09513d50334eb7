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
