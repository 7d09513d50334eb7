#!/bin/sh
# A network game of two quelm programs on 127.0.0.1 (a host and a client, neither moving) on an arena with one
# goodie, and two net_peers over ENet: one admitted that calls its side 2147483647 in every block, and one in the
# session that never answers its admission and tells everybody it picked up the goodie. Every program ends with 0;
# in the host's and the client's reports the goodie is still there and the first peer's side is one the table
# knows (-1, 0 or 1).
# Usage: net_intruder_check.sh DIR QUELM BITMAKE NET_PEER SOURCE_DIR
dir=$1
quelm=$2
bitmake=$3
peer=$4
src=$5
. "$(dirname "$0")/net_check_lib.sh"
make_arena "$bitmake" "$src/arena_items.manifest"
fail_quiet='got player_data\|got netGotGoodie\|MEM INFO'
fail_extra="$dir/sider.txt $dir/intruder.txt"

setup host 0
setup anna 1
# The host ends the game 200 frames (6.6 s or more) after the side-taking peer is in; the intruder acts 2 s after
# it was offered a start.
play host 200 --log --net-host Arena --net-port 0 --net-players 3 &
hostpid=$!
host_port "the host"
play anna 20000 --net-join Arena &
annapid=$!
sleep 1
timeout 300 "$peer" --join Arena --name sider --seconds 30 --team 2147483647 >"$dir/sider.txt" 2>&1 &
siderpid=$!
sleep 1
timeout 300 "$peer" --join Arena --name intruder --seconds 4 --intrude 38,-2,16 >"$dir/intruder.txt" 2>&1 &
intruderpid=$!
wait $intruderpid || fail "the intruder ended with $?"
wait $siderpid || fail "the side-taking peer ended with $?"
wait $annapid || fail "anna ended with $?"
wait $hostpid || fail "the host ended with $?"
grep -q "net_peer: intruded" "$dir/intruder.txt" || fail "the intruder did not get to act"
for who in host anna; do
  [ -s "$dir/$who/report.txt" ] || fail "$who wrote no report"
  items=$(sed -n 's/^items \([0-9]*\)$/\1/p' "$dir/$who/report.txt")
  [ "${items:-0}" -ge 1 ] || fail "the goodie went in $who's game"
  side=$(sed -n 's/^player [0-9]* name sider .* team \(-*[0-9]*\)$/\1/p' "$dir/$who/report.txt")
  case "$side" in
    -1 | 0 | 1) ;;
    *) fail "$who's table gives the side-taking peer the side '$side'" ;;
  esac
done
echo "the goodie stayed and every side is one the table knows"
exit 0
