#!/bin/sh
# A join from the menu that the client's data cannot play, as a player sees it: a headless program hosts the test
# arena (level 0x50, from its priority container) on loopback; the game, on the build's data without its levels
# container and told that host as its DIRECT connection's one, goes by keys from the main menu to JOIN GAME, chooses
# the session and JOIN. The host's admission names a level the data lacks: the join is refused unanswered and the
# game is back on the main menu with "LEVEL MISSING" under it, held and captured from the X screen (the text's strip
# against its golden, xscreen_hold_check.sh). The host sent its admission, got no answer, saw the player leave and
# never lists it.
# usage: xscreen_refused_join_check.sh DIR QUELM BITMAKE NET_E2E_DIR TGADIFF GOLDEN QUELM_ARGUMENTS...
here=$(cd "$(dirname "$0")" && pwd)
. "$4/net_check_lib.sh"
begin_check arena.manifest "$1" "$2" "$3" "$4"
tgadiff=$5
golden=$6
shift 6

hostpid=
stop_host() {
  [ -n "$hostpid" ] && kill "$hostpid" 2>/dev/null && wait "$hostpid" 2>/dev/null
}
trap stop_host EXIT
# The host outlives the capture; the test's time-out ends it otherwise.
setup host 0
XDG_CONFIG_HOME="$dir/host/config" timeout 600 "$quelm" --headless --step 33 --pace --frames 18000 --log \
  --home "$dir/host/home" --net-report "$dir/host/report.txt" --net-host Arena --net-port 0 >"$dir/host/out.txt" 2>&1 &
hostpid=$!
host_port "the host"
data_without_levels "$dir/data"
# The shipped options with the DIRECT connection (the second), which finds the host through QUELM_NET_HOSTS.
XSCREEN_OPTIONS="$(cat "$(dirname "$quelm")/options.txt")
net_connection 1
net_clientname lacking"
export XSCREEN_OPTIONS
XSCREEN_SHOT="$dir/screen.tga" XSCREEN_CROP=120x24+200+400 sh "$here/xscreen_hold_check.sh" "$tgadiff" "$golden" \
  "$quelm" --data "$dir/data" "$@"
status=$?
grep -q "^ne->send netSendInit" "$dir/host/out.txt" || fail "the host admitted nobody"
grep -q "^ne->got netEventInit_recieved" "$dir/host/out.txt" && fail "the refused game answered the host"
grep -q "^ne umgewandelt in : " "$dir/host/out.txt" || fail "the refused game did not leave the session"
grep -qs "^player [0-9]* name lacking " "$dir/host/report.txt" && fail "the host lists the refused player"
[ $status -eq 0 ] || fail "the capture differs from its golden (capture in $dir)"
echo "a refused menu join shows LEVEL MISSING on the main menu"
