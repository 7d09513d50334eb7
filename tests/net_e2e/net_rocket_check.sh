#!/bin/sh
# A network game of two quelm programs on 127.0.0.1 (a host and a client, neither moving) with a third player, a
# net_peer over ENet, that fires one launcher rocket as an honest player's weapon records it (the launcher's weapon
# change, launcher kind 6). The host repeats it on the peer's copy and passes it on to the client, which repeats it
# too: both programs play on to the end of the game and end with 0, and the rocket flew in both (their reports list
# the rocket among the shots they saw).
# Usage: net_rocket_check.sh DIR QUELM BITMAKE NET_PEER SOURCE_DIR
dir=$1
quelm=$2
bitmake=$3
peer=$4
src=$5
. "$(dirname "$0")/net_check_lib.sh"
make_arena "$bitmake" "$src/arena4.manifest"
fail_quiet='got player_data\|MEM INFO'
fail_extra="$dir/peer.txt"

setup host 0
setup anna 1
# The host ends the game 200 frames (6.6 s or more) after the peer is in; the peer fires 2 s after its join.
play host 200 --log --net-host Arena --net-port 0 --net-players 3 &
hostpid=$!
host_port "the host"
play anna 20000 --net-join Arena &
annapid=$!
sleep 1
timeout 300 "$peer" --join Arena --name gunner --seconds 5 --rocket >"$dir/peer.txt" 2>&1 &
peerpid=$!
wait $peerpid || fail "the peer ended with $?"
wait $annapid || fail "anna ended with $?"
wait $hostpid || fail "the host ended with $?"
grep -q "net_peer: fired a rocket" "$dir/peer.txt" || fail "the peer did not get to fire"
grep -q "^net: the game has ended" "$dir/anna/out.txt" || fail "anna's game did not run to its end"
for who in host anna; do
  [ -s "$dir/$who/report.txt" ] || fail "$who wrote no report"
  rockets=$(sed -n 's/^shot moerser_rakete \([0-9]*\)$/\1/p' "$dir/$who/report.txt")
  [ "${rockets:-0}" -ge 1 ] || fail "no rocket flew in $who's game: $(grep '^shot ' "$dir/$who/report.txt")"
done
echo "the rocket flew on the host and on the client, both played on"
exit 0
