#!/bin/sh
# Network joins that recover, with quelm programs on 127.0.0.1.
# 1. A client whose data lacks the host's arena (level 0x50, which the host has from its priority container; the
#    client runs on the build's data without its levels container) is refused it: it ends with 1 naming the level,
#    never answers, the host never lists it, and the next joiner is admitted at once.
# 2. On the three-start arena the host, anna and bert play; carl joins, waits and gives up (his run ends); then anna
#    leaves. dave, joining 3 s later, is admitted within a few seconds, and no admission goes to carl: the host sends
#    one to anna, bert and dave only.
# Usage: net_recover_check.sh DIR QUELM BITMAKE SOURCE_DIR
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena.manifest "$@"
fail_quiet='got player_data\|ne from\|MEM INFO\|ne chksm\|send player_data\|^player: end'

# ---- 1. a level the client lacks
setup host 0
setup lacking 1
rm "$dir/lacking/home/!arena.bit"
data_without_levels "$dir/lacking/data"
setup anna 1
start_host 150 --log --net-players 2
play lacking 20000 --net-join Arena --data "$dir/lacking/data"
code=$?
[ "$code" -eq 1 ] || fail "the client without the arena ended with $code"
grep -q "level 0x00000050" "$dir/lacking/out.txt" || fail "the client without the arena did not name the level"
join_game anna
in_table anna 8 || fail "the next joiner was not admitted within 8 s"
grep -q "^player [0-9]* name lacking " "$dir/host/report.txt" && fail "the host lists the client without the arena"
answers=$(grep -c "^ne->got netEventInit_recieved" "$dir/host/out.txt")
[ "$answers" -eq 1 ] || fail "the host got $answers answers, not anna's alone"
wait $hostpid
wait $annapid
echo "a client without the arena ends with 1 naming it; the next joiner is in"

# ---- 2. players who leave while waiting
for who in host lacking anna; do rm -rf "$dir/$who"; done
setup host 0
setup anna 1
setup bert 2
setup carl 0
setup dave 1
start_host 1050 --log --net-players 3
# anna leaves after 450 frames (15 s or more), well after carl gave up.
play anna 450 --net-join Arena &
annapid=$!
join_game bert
in_table anna 30 && in_table bert 30 || fail "anna and bert are not in the game"
# carl waits for a start (the arena has three) for about 3 s and gives up.
play carl 90 --net-join Arena
grep -q "^player [0-9]* name carl " "$dir/host/report.txt" && fail "carl was admitted to a full arena"
wait $annapid
sleep 3
join_game dave
in_table dave 6 || fail "dave was not admitted within 6 s of joining"
sends=$(grep -c "^ne->send netSendInit" "$dir/host/out.txt")
[ "$sends" -eq 3 ] || fail "the host sent $sends admissions, not anna's, bert's and dave's"
wait $hostpid
wait $bertpid
wait $davepid
echo "a player who gave up waiting holds no seat: dave is in, carl got nothing"
exit 0
