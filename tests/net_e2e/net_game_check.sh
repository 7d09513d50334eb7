#!/bin/sh
# A network game of three quelm programs on 127.0.0.1: a host and two clients that join it by name (DIRECT, the
# host's port through QUELM_NET_HOSTS), each in its own home and configuration folder with the test's arena as
# its priority container and a blaster that kills with one shot. Each client walks back for a second, the host
# fires along the row one way, turns and fires the other way, then all stand still for the last 3 s. All end with
# 0, and their reports list the same players with the same counts (at least one frag, as many frags as deaths),
# each player at the same place within 0.05. Then a join to a name nobody hosts ends with 1 and says why.
# Usage: net_game_check.sh DIR QUELM BITMAKE SOURCE_DIR
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena.manifest "$@"
# A blaster that kills with one hit.
setup_killing() {
  setup "$1" "$2"
  printf 'netdmg_blaster 1000\n' >"$dir/$1/home/player_options.txt"
}

setup_killing host 0
setup_killing anna 1
setup_killing bert 2
# Scripted input by frame (33 ms each): a client walks back (down arrow) for a second once it is in the game; the
# host, whose frames count from the one on which both clients are in (--net-players 3), takes the blaster in hand
# (key 2), fires (first mouse button) the way it faces, turns half round and fires the other way; after its frame
# 230 nobody moves. The starts lie in a row facing along it, so one way or the other the host's shots meet a client.
printf '60 down 208\n90 up 208\n' >"$dir/walk.input"
# A frame turns 0.36 degrees a mouse step, at most 11.88 degrees: half round is 15 full frames and 5 steps.
{
  printf '40 down 3\n42 up 3\n150 button 0 down\n165 button 0 up\n'
  for f in $(seq 170 184); do printf '%s mouse 1000 0\n' "$f"; done
  printf '185 mouse 5 0\n190 button 0 down\n215 button 0 up\n'
} >"$dir/fire.input"
# The host ends the game (its last report still holds everybody); each client's run ends with the game (their
# frame counts are bounds only).
start_host 330 --net-players 3 --input "$dir/fire.input"
join_game anna --input "$dir/walk.input"
sleep 1
join_game bert --input "$dir/walk.input"
ends_well $annapid anna
ends_well $bertpid bert
ends_well $hostpid "the host"
reports_written host anna bert
# The table: every player's slot, name and counts, in slot order.
table() { grep '^player ' "$dir/$1/report.txt" | sort -n -k2; }
[ "$(table host | wc -l)" -eq 3 ] || fail "the host's table does not hold three players: $(table host)"
for who in anna bert; do
  [ "$(table host)" = "$(table $who)" ] || fail "$who's table differs: $(table $who) / $(table host)"
done
# The host's shots killed: at least one frag, and every frag is somebody's death.
if ! table host | awk '{ f += $6; d += $8 } END { if (f < 1 || f != d) { print f " frags, " d " deaths"; exit 1 } }'; then
  fail "the host's table counts no kill or frags unlike deaths: $(table host)"
fi
# Every player stands where the host has it.
for who in anna bert; do
  if ! awk -v who="$who" '
      FNR == NR && $1 == "position" { x[$2] = $3; y[$2] = $4; z[$2] = $5; next }
      $1 == "position" {
        if (!($2 in x)) { print who ": slot " $2 " unknown to the host"; bad = 1; next }
        d = ($3 - x[$2]) ^ 2 + ($4 - y[$2]) ^ 2 + ($5 - z[$2]) ^ 2
        if (d > 0.0025) { print who ": slot " $2 " at " $3 " " $4 " " $5 ", the host has " x[$2] " " y[$2] " " z[$2]; bad = 1 }
        n++
      }
      END { if (n != 3) { print who ": " n " players"; bad = 1 } exit bad }' \
      "$dir/host/report.txt" "$dir/$who/report.txt"; then
    fail "positions differ"
  fi
done
echo "one table: $(table host | tr '\n' ';')"

# Again as a teamplay game: listed as "Arena (TP)", the host picks red (key 1), both clients blue (key 2); every
# table holds the same sides.
for who in host anna bert; do
  rm -rf "$dir/$who"
done
setup_killing host 0
setup_killing anna 1
setup_killing bert 2
for who in host anna bert; do
  echo "net_teamplay 1" >>"$dir/$who/home/options.txt"
done
# A teamplay game takes players once the host has picked its side: the host's count stops at its frame 30 until
# both clients are in, and it ends 270 frames later. The clients pick at their frame 150 after joining.
printf '20 down 2\n24 up 2\n' >"$dir/red.input"
printf '150 down 3\n154 up 3\n' >"$dir/blue.input"
start_host 300 --net-players 3@30 --input "$dir/red.input"
join_game anna --input "$dir/blue.input"
sleep 1
join_game bert --input "$dir/blue.input"
ends_well $annapid "anna (teamplay)"
ends_well $bertpid "bert (teamplay)"
ends_well $hostpid "the teamplay host"
teams() { table "$1" | awk '{ print $2, $NF }' | tr '\n' ' '; }
[ "$(teams host)" = "0 0 1 1 2 1 " ] || fail "the host's sides: $(teams host)"
for who in anna bert; do
  [ "$(teams $who)" = "$(teams host)" ] || fail "$who's sides differ: $(teams $who)"
done
echo "one teamplay table: $(teams host)"

# Nobody hosts this name: the join gives up after 10 s with 1.
setup_killing carl 0
play carl 900 --net-join Nobody
code=$?
[ "$code" -eq 1 ] || fail "a join to nobody ended with $code"
grep -q "no network game named Nobody" "$dir/carl/out.txt" || fail "a join to nobody gave no reason"
echo "a join to nobody ends with 1"
exit 0
