#!/bin/sh
# A network game of three quelm programs on 127.0.0.1 (a host and two clients, none of them moving) with a
# fourth player that forges: a net_peer over ENet that sends blocks for the server's slot and the other clients',
# its own block with a NaN position and an unknown weapon model, server messages (admission, player announcement,
# goodie made), a death notice naming another slot, then 10,000 type-4 items and type-5 messages as fast as it
# can. Every program ends with 0; the three honest reports hold one table and every honest player stands on its
# start in all of them (the forged blocks would have moved them 5 units); the forger moved its own copy; the host
# logs a dropped message at most once a second.
# Usage: net_hostile_check.sh DIR QUELM BITMAKE NET_PEER SOURCE_DIR
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena4.manifest "$@"
fail_quiet='got player_data\|got netGotGoodie\|MEM INFO'
fail_extra="$dir/peer.txt"

setup host 0
setup anna 1
setup bert 2
# The host logs (its dropped messages are counted below); it ends the game 330 frames (11 s or more) after the
# forger is in, so the forger's 9 s fall within its game however long the programs took to start; the clients'
# runs end with the game.
start_host 330 --log --net-players 4
join_game anna
sleep 1
join_game bert
sleep 1
start_peer peer.txt forger --seconds 9 --hostile
ends_well $peerpid "the forger"
ends_well $annapid anna
ends_well $bertpid bert
ends_well $hostpid "the host"
grep -q "net_peer: forged" "$dir/peer.txt" || fail "the forger did not get to forge"
reports_written host anna bert
table() { grep '^player ' "$dir/$1/report.txt" | grep -v ' name forger ' | sort -n -k2; }
[ "$(table host | wc -l)" -eq 3 ] || fail "the host's table does not hold the three honest players: $(table host)"
for who in anna bert; do
  [ "$(table host)" = "$(table $who)" ] || fail "$who's table differs: $(table $who) / $(table host)"
done
# The honest slots: every one stands on a start of the row (x 10, 16, 22 or 28 at z 16) in every report.
honest=$(table host | awk '{ print $2 }' | tr '\n' ' ')
for who in host anna bert; do
  if ! awk -v who="$who" -v honest="$honest" '
      BEGIN { n = split(honest, s, " "); for (i = 1; i <= n; i++) keep[s[i]] = 1 }
      $1 == "position" && ($2 in keep) {
        seen++
        onStart = 0
        for (x = 10; x <= 28; x += 6) if (($3 - x) ^ 2 + ($5 - 16) ^ 2 <= 0.0025) onStart = 1
        if (!onStart) { print who ": slot " $2 " moved to " $3 " " $5; bad = 1 }
      }
      END { if (seen != 3) { print who ": " seen " honest players placed"; bad = 1 } exit bad }' \
      "$dir/$who/report.txt"; then
    fail "a forged block moved an honest player"
  fi
done
# The forger's own blocks placed its copy 2 units east of its start: the copy ends (when the host drops the
# forger or the game ends) where the forger said it stands.
own=$(sed -n 's/^net_peer: slot [0-9]*, standing at \(.*\)$/\1/p' "$dir/peer.txt")
[ -n "$own" ] || fail "the forger did not say where it stands"
grep -q "^player: end ($own)" "$dir/host/out.txt" || fail "the forger's copy did not end at $own"
# Dropped messages: at most one line a second from each sender over the host's 11 s.
drops=$(grep -c '^ne drop: ' "$dir/host/out.txt")
[ "$drops" -ge 1 ] || fail "the host dropped nothing the forger sent"
if ! grep '^ne drop: ' "$dir/host/out.txt" | awk '{ n[$6]++ } END { for (s in n) if (n[s] > 12) { print s ": " n[s]; bad = 1 } exit bad }'; then
  fail "the host logged its drops more often than once a second"
fi
echo "the forger moved nobody else; $drops drop lines"
exit 0
