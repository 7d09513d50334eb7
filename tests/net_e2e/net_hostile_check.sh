#!/bin/sh
# A network game of three quelm programs on 127.0.0.1 (a host and two clients, none of them moving) with a
# fourth player that forges: a net_peer over ENet that sends blocks for the server's slot and the other clients',
# its own block with a NaN position and an unknown weapon model, server messages (admission, player announcement,
# goodie made), a death notice naming another slot, then 10,000 type-4 items and type-5 messages as fast as it
# can. Every program ends with 0; the three honest reports hold one table and every honest player stands on its
# start in all of them (the forged blocks would have moved them 5 units); the forger moved its own copy; the host
# logs a dropped message at most once a second.
# Usage: net_hostile_check.sh DIR QUELM BITMAKE NET_PEER SOURCE_DIR
dir=$1
quelm=$2
bitmake=$3
peer=$4
src=$5
export QUELM_NET_LOOPBACK_ONLY=1
rm -rf "$dir" && mkdir -p "$dir" || exit 1
cd "$dir" || exit 1
if ! "$bitmake" --release --stamp 946684800 -o arena.bit "$src/arena4.manifest" >bitmake.txt 2>&1; then
  cat bitmake.txt
  exit 1
fi

setup() {
  mkdir -p "$dir/$1/home" "$dir/$1/config" || exit 1
  cp arena.bit "$dir/$1/home/!arena.bit" || exit 1
  printf 'testVersion 1\nshow_menu 0\nnet_connection 1\nnet_clientname %s\nnet_servername Arena\nnet_person %s\n' \
    "$1" "$2" >"$dir/$1/home/options.txt"
}
play() {
  name=$1
  frames=$2
  shift 2
  XDG_CONFIG_HOME="$dir/$name/config" timeout 90 "$quelm" --headless --step 33 --pace --frames "$frames" \
    --home "$dir/$name/home" --net-report "$dir/$name/report.txt" "$@" >"$dir/$name/out.txt" 2>&1
}
fail() {
  echo "$1"
  for f in "$dir"/*/out.txt "$dir"/peer.txt; do
    echo "== $f"
    grep -v 'got player_data\|got netGotGoodie\|MEM INFO' "$f" | tail -15
  done
  exit 1
}

setup host 0
setup anna 1
setup bert 2
# The host logs (its dropped messages are counted below); it ends first, at about 11 s.
play host 330 --log --net-host Arena --net-port 0 &
hostpid=$!
port=
for i in $(seq 1 200); do
  port=$(sed -n 's/^net: hosting Arena on port \([0-9]*\)$/\1/p' "$dir/host/out.txt" 2>/dev/null)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the host printed no port"
export QUELM_NET_HOSTS="127.0.0.1:$port"
play anna 400 --net-join Arena &
annapid=$!
sleep 1
play bert 370 --net-join Arena &
bertpid=$!
sleep 1
timeout 60 "$peer" --join Arena --name forger --seconds 9 --hostile >"$dir/peer.txt" 2>&1 &
peerpid=$!
wait $peerpid || fail "the forger ended with $?"
wait $annapid || fail "anna ended with $?"
wait $bertpid || fail "bert ended with $?"
wait $hostpid || fail "the host ended with $?"
grep -q "net_peer: forged" "$dir/peer.txt" || fail "the forger did not get to forge"

for who in host anna bert; do
  [ -s "$dir/$who/report.txt" ] || fail "$who wrote no report"
done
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
