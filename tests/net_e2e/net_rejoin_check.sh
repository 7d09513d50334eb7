#!/bin/sh
# A join from the menu after a failed one, driven by keys in a window, with quelm programs on 127.0.0.1: the first
# host's arena (three starts) is full with the host, anna and bert; carl, the game in a window (under the X server
# the check runs in), goes by keys from the main menu to JOIN GAME and joins it, and waits for a start. The first
# host ends: carl's join fails and the game is back on the main menu. A second host takes the first one's port (the
# one host carl's DIRECT connection knows); by keys carl joins it too. The second join plays: carl's report holds
# his slot in both tables, and one handshake object is alive in his game.
# Usage: net_rejoin_check.sh DIR QUELM BITMAKE SOURCE_DIR INPUT FRAMES QUELM_ARGUMENTS...
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena.manifest "$1" "$2" "$3" "$4"
input=$5
frames=$6
shift 6
fail_quiet='got player_data\|ne from\|MEM INFO\|ne chksm\|send player_data\|^player: end'

setup host 0
setup anna 1
setup bert 2
setup carl 0
# carl's game starts on the shipped main menu.
cp "$(dirname "$quelm")/options.txt" "$dir/carl/home/options.txt" || exit 1
printf 'net_connection 1\nnet_clientname carl\n' >>"$dir/carl/home/options.txt"
# The first host plays until carl, started once anna and bert are in, has joined it (at his frame 270) and waits for
# a start; then the check ends it. His second join begins at his frame 950, well after the first host has gone.
carlpid=
trap 'stop_programs $carlpid' EXIT
start_host_until_told --log --net-players 3
join_game anna
join_game bert
in_table anna 60 && in_table bert 60 || fail "anna and bert are not in the first game"
XDG_CONFIG_HOME="$dir/carl/config" timeout 600 "$quelm" --home "$dir/carl/home" --step 33 --pace \
  --frames "$frames" --input "$input" --net-report "$dir/carl/report.txt" "$@" >"$dir/carl/out.txt" 2>&1 &
carlpid=$!
three_came() {
  [ "$(grep -c "^ne: player [0-9]* waits for a start" "$dir/host/out.txt")" -ge 3 ]
}
wait_for "carl waiting at the first host" "$carlpid" three_came
end_told host "$hostpid" "the first host"
wait $annapid
wait $bertpid
grep -q "^player [0-9]* name carl " "$dir/host/report.txt" && fail "carl was admitted to a full arena"
# Three players came into the first host's session (anna, bert and carl), two were admitted.
waits=$(grep -c "^ne: player [0-9]* waits for a start" "$dir/host/out.txt")
[ "$waits" -eq 3 ] || fail "$waits players came to the first host, not anna, bert and carl"
sends=$(grep -c "^ne->send netSendInit" "$dir/host/out.txt")
[ "$sends" -eq 2 ] || fail "the first host sent $sends admissions, not anna's and bert's"
kill -0 $carlpid 2>/dev/null || fail "carl's game ended with the first host's"
mv "$dir/host" "$dir/first"
# The second host on the first one's port, while carl is back on the menu.
setup host 0
play_until_told host --log --net-host Second --net-port "$port" --net-players 2 &
hostpid=$!
host_port "the second host" Second
# carl plays in the second game: his slot in both tables; 90 frames (3 s of his game) after he is seen there, the
# check ends the second host, and carl's game, back on the menu, runs to its last frame.
carl_in_both() {
  slot_=$(sed -n 's/^slot \([0-9]*\)$/\1/p' "$dir/carl/report.txt" 2>/dev/null)
  [ -n "$slot_" ] && grep -qs "^player $slot_ name carl " "$dir/carl/report.txt" &&
    grep -qs "^player $slot_ name carl " "$dir/host/report.txt"
}
wait_for "carl in the second game" "$carlpid" carl_in_both
wait_for "carl playing 90 frames in the second game" "$carlpid" reached carl $(($(frame_of carl) + 90))
end_told host "$hostpid" "the second host"
wait_for "carl's game to end" "" gone "$carlpid"
ends_well $carlpid "carl's game"
[ -s "$dir/carl/report.txt" ] || fail "carl never played"
slot=$(sed -n 's/^slot \([0-9]*\)$/\1/p' "$dir/carl/report.txt")
grep -q "^player $slot name carl " "$dir/carl/report.txt" || fail "carl's table lacks him in his slot $slot"
grep -q "^player $slot name carl " "$dir/host/report.txt" || fail "the second host lacks carl in slot $slot"
grep -q "^handshakes 1$" "$dir/carl/report.txt" || fail "carl's game holds $(grep '^handshakes' "$dir/carl/report.txt")"
echo "after a failed join the second one plays: carl in slot $slot"
exit 0
