#!/bin/sh
# A network game of two quelm programs on 127.0.0.1 (a host and a client, neither moving) on an arena with one
# goodie, and two net_peers over ENet: one admitted that calls its side 2147483647 in every block, and one in the
# session that never answers its admission and tells everybody it picked up the goodie. Every program ends with 0;
# in the host's and the client's reports the goodie is still there, once (the client's is the host's), and the first
# peer's side is one the table knows (-1, 0 or 1).
# Usage: net_intruder_check.sh DIR QUELM BITMAKE NET_PEER SOURCE_DIR
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena_items.manifest "$@"
fail_quiet='got player_data\|got netGotGoodie\|MEM INFO'
fail_extra="$dir/sider.txt $dir/intruder.txt"

setup host 0
setup anna 1
# The host ends the game 200 frames (6.6 s or more) after the side-taking peer is in; the intruder acts 2 s after
# it was offered a start.
start_host 200 --log --net-players 3
join_game anna
sleep 1
start_peer sider.txt sider --seconds 30 --team 2147483647
siderpid=$peerpid
sleep 1
start_peer intruder.txt intruder --seconds 4 --intrude 38,-2,16
ends_well $peerpid "the intruder"
ends_well $siderpid "the side-taking peer"
ends_well $annapid anna
ends_well $hostpid "the host"
grep -q "net_peer: intruded" "$dir/intruder.txt" || fail "the intruder did not get to act"
reports_written host anna
for who in host anna; do
  items=$(sed -n 's/^items \([0-9]*\)$/\1/p' "$dir/$who/report.txt")
  [ "${items:-0}" -ge 1 ] || fail "the goodie went in $who's game"
  [ "$items" -eq 1 ] || fail "$who's game holds $items goodies, not the arena's one"
  side=$(sed -n 's/^player [0-9]* name sider .* team \(-*[0-9]*\)$/\1/p' "$dir/$who/report.txt")
  case "$side" in
    -1 | 0 | 1) ;;
    *) fail "$who's table gives the side-taking peer the side '$side'" ;;
  esac
done
echo "the goodie stayed and every side is one the table knows"
exit 0
