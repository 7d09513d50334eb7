#!/bin/sh
# ABORT GAME as a player meets it, with two quelm programs on 127.0.0.1: a headless host and carl, the game in a
# window (under the X server the check runs in) on the shipped main menu, who joins by keys (MULTIPLAYER, JOIN GAME,
# the session, JOIN). In the game Esc shows the network game's page; Down and Enter choose ABORT GAME. Carl's X
# screen then shows the 3D main menu: captured from outside at a held frame, its title and first line against the
# same crop of the main menu's own golden. The host, still playing, frees carl's slot: its report comes to hold the
# host alone.
# Usage: net_menu_abort_check.sh DIR QUELM BITMAKE SOURCE_DIR INPUT FRAMES TGADIFF MENU_GOLDEN QUELM_ARGUMENTS...
. "$(dirname "$0")/net_check_lib.sh"
begin_check arena.manifest "$1" "$2" "$3" "$4"
input=$5
frames=$6
tgadiff=$7
menu_golden=$8
shift 8
fail_quiet='got player_data\|ne from\|MEM INFO\|ne chksm\|send player_data\|^player: end'

hostpid=
carlpid=
stop_all() {
  for p in $carlpid $hostpid; do kill "$p" 2>/dev/null; done
  for p in $carlpid $hostpid; do wait "$p" 2>/dev/null; done
}
trap stop_all EXIT

setup host 0
setup carl 0
# carl's game starts on the shipped main menu.
cp "$(dirname "$quelm")/options.txt" "$dir/carl/home/options.txt" || exit 1
printf 'net_connection 1\nnet_clientname carl\n' >>"$dir/carl/home/options.txt"
# The host plays on long after carl has left (its frames count once carl is in); the check ends it.
XDG_CONFIG_HOME="$dir/host/config" timeout 300 "$quelm" --headless --step 33 --pace --frames 6000 \
  --home "$dir/host/home" --net-report "$dir/host/report.txt" --log --net-host Arena --net-port 0 --net-players 2 \
  >"$dir/host/out.txt" 2>&1 &
hostpid=$!
host_port "the host"
XDG_CONFIG_HOME="$dir/carl/config" timeout 200 "$quelm" --home "$dir/carl/home" --step 33 --pace --frames "$frames" \
  --hold --input "$input" --net-report "$dir/carl/report.txt" "$@" >"$dir/carl/out.txt" 2>&1 &
carlpid=$!
in_table carl 60 || fail "carl never came into the host's game"
i=0
until grep -qs '^quelm: holding frame' "$dir/carl/out.txt"; do
  kill -0 "$carlpid" 2>/dev/null || fail "carl's game ended before it held frame $frames"
  i=$((i + 1))
  [ $i -lt 1500 ] || fail "carl's game held no frame within 150 s"
  sleep 0.1
done
# carl left the game (his window shows no log: the host's says so) while the host plays on, so the menu on carl's
# screen is the abort's.
grep -q '^ne: Spieler carl hat das Spiel verlassen!$' "$dir/host/out.txt" || fail "carl did not leave the game"
kill -0 "$hostpid" 2>/dev/null || fail "the host ended with carl's abort"

import -window root "$dir/carl/screen.png" || fail "no capture of carl's screen"
main_menu_shown "$dir/carl/screen.png" "$menu_golden" || fail "carl's screen does not show the main menu ($dir/carl)"
echo "ABORT GAME shows the main menu"

# The host frees the slot: within 10 s its report holds the host alone, while it still plays.
i=0
until [ "$(grep -c '^player ' "$dir/host/report.txt")" -eq 1 ]; do
  i=$((i + 1))
  [ $i -lt 100 ] || fail "the host still holds: $(grep '^player ' "$dir/host/report.txt")"
  sleep 0.1
done
kill -0 "$hostpid" 2>/dev/null || fail "the host ended before it freed the slot"
echo "the host frees carl's slot"
exit 0
