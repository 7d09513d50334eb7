#!/bin/sh
# The join page with six sessions as a player sees it: six headless programs host ALPHA .. FOXTROT on loopback
# (each on a port of its own, the test arena as their level), then the game, told those six hosts as its DIRECT
# connection's hosts, goes by keys from the main menu to JOIN GAME and holds a frame there; a second run also clicks
# the down arrow. Both frames are captured from the X screen against their goldens (xscreen_hold_check.sh): the
# first five sessions with the down arrow offered, then the second to the sixth with the up arrow offered.
# usage: xscreen_join_check.sh DIR TGADIFF BITMAKE NET_E2E_DIR QUELM GOLDEN_OFFERED INPUT_OFFERED FRAMES_OFFERED
#                              GOLDEN_SCROLLED INPUT_SCROLLED FRAMES_SCROLLED QUELM_ARGUMENTS...
dir=$1
tgadiff=$2
bitmake=$3
src=$4
quelm=$5
shift 5
offered=$1
input_offered=$2
frames_offered=$3
scrolled=$4
input_scrolled=$5
frames_scrolled=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
. "$src/net_check_lib.sh"
make_arena "$bitmake" "$src/arena.manifest"

names="Alpha Bravo Charlie Delta Echo Foxtrot"
pids=
stop_hosts() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  for p in $pids; do wait "$p" 2>/dev/null; done
  pids=
}
trap stop_hosts EXIT
# The hosts outlive both captures; the test's time-out ends them otherwise.
for name in $names; do
  setup "$name" 0
  XDG_CONFIG_HOME="$dir/$name/config" timeout 600 "$quelm" --headless --step 33 --pace --frames 18000 \
    --home "$dir/$name/home" --net-host "$name" --net-port 0 >"$dir/$name/out.txt" 2>&1 &
  pids="$pids $!"
done
hosts=
for name in $names; do
  port=
  for i in $(seq 1 600); do
    port=$(sed -n "s/^net: hosting $name on port \([0-9]*\)\$/\1/p" "$dir/$name/out.txt" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "$name printed no port"
  hosts="$hosts${hosts:+,}127.0.0.1:$port"
done
export QUELM_NET_HOSTS="$hosts"
# The shipped options with the DIRECT connection (the second), which finds the six hosts in the order
# QUELM_NET_HOSTS names them.
XSCREEN_OPTIONS="$(cat "$(dirname "$quelm")/options.txt")
net_connection 1"
export XSCREEN_OPTIONS
status=0
XSCREEN_SHOT="$dir/offered.tga" sh "$here/xscreen_hold_check.sh" "$tgadiff" "$offered" "$quelm" "$@" \
  --frames "$frames_offered" --input "$input_offered" || status=1
XSCREEN_SHOT="$dir/scrolled.tga" sh "$here/xscreen_hold_check.sh" "$tgadiff" "$scrolled" "$quelm" "$@" \
  --frames "$frames_scrolled" --input "$input_scrolled" || status=1
[ $status -eq 0 ] || fail "a capture differs from its golden (captures in $dir)"
echo "the join page with six sessions matches both goldens"
