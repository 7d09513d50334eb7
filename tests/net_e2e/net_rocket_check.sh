#!/bin/sh
# A network game of two quelm programs on 127.0.0.1 (a host and a client, neither moving) with a third player, a
# net_peer over ENet, that fires one launcher rocket as an honest player's weapon records it (the launcher's weapon
# change, launcher kind 6). The host repeats it on the peer's copy and passes it on to the client, which repeats it
# too: both programs play on to the end of the game and end with 0, and the rocket flew in both (their reports list
# the rocket among the shots they saw).
# Usage: net_rocket_check.sh DIR QUELM BITMAKE NET_PEER SOURCE_DIR
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena4.manifest "$@"
fail_quiet='got player_data\|MEM INFO'
fail_extra="$dir/peer.txt"

setup host 0
setup anna 1
# The host ends the game 200 frames (6.6 s or more) after the peer is in; the peer fires 2 s after its join.
start_host 200 --log --net-players 3
join_game anna
sleep 1
start_peer peer.txt gunner --seconds 5 --rocket
ends_well $peerpid "the peer"
ends_well $annapid anna
ends_well $hostpid "the host"
grep -q "net_peer: fired a rocket" "$dir/peer.txt" || fail "the peer did not get to fire"
grep -q "^net: the game has ended" "$dir/anna/out.txt" || fail "anna's game did not run to its end"
reports_written host anna
for who in host anna; do
  rockets=$(sed -n 's/^shot moerser_rakete \([0-9]*\)$/\1/p' "$dir/$who/report.txt")
  [ "${rockets:-0}" -ge 1 ] || fail "no rocket flew in $who's game: $(grep '^shot ' "$dir/$who/report.txt")"
done
echo "the rocket flew on the host and on the client, both played on"
exit 0
