#!/bin/sh
# A network game of a quelm host and a peer that tries the bounds on its reports (net_peer_bounds): accelerator
# records hitting the host's player from 200 units away (one second of blocks), then from 2 units away in every block
# for 3 s, then death reports alternating with clear blocks for 3 s, each naming the host's player as the killer.
# The host ends with 0; it refused the far records as out of reach, took the near ones no faster than the
# accelerator fires (3 s at one a 0.45 s plus an allowance of 3), and counted one frag for the host per life the
# peer lost: as many host frags as peer deaths, and no more deaths than reports.
# Usage: net_bounds_check.sh DIR QUELM BITMAKE NET_PEER_BOUNDS SOURCE_DIR
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena.manifest "$@"
fail_quiet='got player_data\|ne from\|MEM INFO\|ne chksm\|send player_data'
fail_extra="$dir/peer.txt"

setup host 0
# The host counts its frames once the peer is in and ends 450 frames (15 s or more) later, past the peer's 9 s of
# reports; the peer ends with the session.
start_host 450 --log --net-players 2
start_peer peer.txt tester --seconds 120
ends_well $peerpid "the peer"
ends_well $hostpid "the host"
slot=$(sed -n 's/^net_peer_bounds: slot \([0-9]*\)$/\1/p' "$dir/peer.txt")
[ -n "$slot" ] || fail "the peer was not admitted"
sent=$(sed -n 's/^net_peer_bounds: \([0-9]*\) death reports sent$/\1/p' "$dir/peer.txt")
[ -n "$sent" ] || fail "the peer did not say how many deaths it reported"

grep -q "^ne shot refused: slot $slot (Treffer ausser Reichweite)" "$dir/host/out.txt" ||
  fail "the host did not refuse the records from 200 units away"
taken=$(grep -c "^ne shot taken: slot $slot kind 5\$" "$dir/host/out.txt")
[ "$taken" -ge 1 ] || fail "the host took none of the records from beside its player"
[ "$taken" -le 10 ] || fail "the host took $taken accelerator records in 3 s"
grep -q "^ne shot refused: slot $slot (Schussrate ueberschritten)" "$dir/host/out.txt" ||
  fail "the host refused nothing of the records in every block"

reports_written host
score() { awk -v s="$1" '$1 == "player" && $2 == s { print $(NF - 6), $(NF - 4) }' "$dir/host/report.txt"; }
set -- $(score 0)
hostFrags=$1
set -- $(score "$slot")
peerDeaths=$2
[ -n "$hostFrags" ] && [ -n "$peerDeaths" ] || fail "the host's table lacks a player: $(cat "$dir/host/report.txt")"
[ "$peerDeaths" -ge 1 ] || fail "no reported death counted"
[ "$peerDeaths" -le "$sent" ] || fail "$peerDeaths deaths counted of $sent reports"
[ "$hostFrags" -eq "$peerDeaths" ] || fail "the host has $hostFrags frags for the peer's $peerDeaths deaths"
echo "refused out of reach; $taken of 30 near records taken; $peerDeaths deaths, $hostFrags frags of $sent reports"
exit 0
