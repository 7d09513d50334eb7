#!/bin/sh
# The status table as a player sees it in a network game of two quelm programs on 127.0.0.1: a headless host
# ("host", standing still) and a windowed client on the X server the check runs under, whose options name nobody (a
# newcomer's: the game gives it the default name). Both have a blaster that kills with one shot. The client, once in,
# takes the blaster (key 2), fires at the host, who faces him across the arena, and holds Tab; frame 280 is held on
# the X screen and captured from outside. Both programs' tables give the client 1 frag and the host 1 death, and
# every row a name; the table on the screen (its headings over their columns, the rows' names and numbers; 420 x 48
# from x 60, y 24) matches the golden (tgadiff, XSCREEN_DIFF or "-t 2 -f 0.002"), or becomes it with UPDATE_GOLDENS=1.
# XSCREEN_SHOT, when set, keeps the whole capture.
# Usage: net_status_check.sh DIR QUELM BITMAKE SOURCE_DIR TGADIFF GOLDEN
dir=$1
quelm=$2
bitmake=$3
src=$4
tgadiff=$5
golden=$6
. "$(dirname "$0")/net_check_lib.sh"
# The arena with two starts facing each other (the second turned west, the third taken out): whichever start each
# program takes, the client faces the host.
rm -rf "$dir-arena" && mkdir -p "$dir-arena" || exit 1
sed -e '/^entity start2 /,/angle/s/angle .*/angle 180/' -e '/^entity start3 /,/spawnflags/d' "$src/arena.txt" \
  >"$dir-arena/arena.txt" && cp "$src/arena.manifest" "$dir-arena/" || exit 1
make_arena "$bitmake" "$dir-arena/arena.manifest"
setup host 0
setup client 1
printf 'netdmg_blaster 1000\n' >"$dir/host/home/player_options.txt"
printf 'netdmg_blaster 1000\n' >"$dir/client/home/player_options.txt"
sed -i '/^net_clientname /d' "$dir/client/home/options.txt"
# By frame once in: the blaster at 100, fire from 140 to 155, Tab held from 230.
printf '1 mouse 1 0\n100 down 3\n102 up 3\n140 button 0 down\n155 button 0 up\n230 down 15\n' >"$dir/client.input"

# The host plays until the client holds its frame 280 on the screen, then the check ends it.
clientpid=
trap 'stop_programs $clientpid' EXIT
start_host_until_told --net-players 2
(
  cd "$dir/client" && XDG_CONFIG_HOME="$dir/client/config" exec timeout 300 "$quelm" --driver KRZ --window=640x480 \
    --step 33 --pace --frames 280 --hold --home "$dir/client/home" --net-report "$dir/client/report.txt" \
    --net-join Arena --input "$dir/client.input"
) >"$dir/client/out.txt" 2>&1 &
clientpid=$!
# The host's table is taken while the client still plays (a client holding its frame sends nothing more): the
# last copy before the client holds.
host_table_until_held() {
  cp "$dir/host/report.txt" "$dir/host_table.txt" 2>/dev/null
  holds client
}
wait_for "the client's held frame 280" "$clientpid" host_table_until_held
import -window root "$dir/screen.png" || fail "no capture of the client's screen"
# The client's table as it stands at its held frame.
cp "$dir/client/report.txt" "$dir/client_table.txt" 2>/dev/null
end_told host "$hostpid" "the host"
kill "$clientpid" 2>/dev/null
wait "$clientpid" 2>/dev/null
clientpid=
[ -n "${XSCREEN_SHOT:-}" ] && /usr/bin/convert "$dir/screen.png" "$XSCREEN_SHOT"

# Each table: both players, named; the client (slot 1) 1 frag, the host (slot 0) 1 death.
for who in host client; do
  table="$dir/${who}_table.txt"
  [ -s "$table" ] || fail "$who wrote no table"
  if ! awk '$1 == "player" {
        n++
        if ($3 != "name" || $4 == "frags" || $4 == "") { print "slot " $2 " has no name"; bad = 1 }
        frags[$2] = $(NF - 6); deaths[$2] = $(NF - 4)
      }
      END {
        if (n != 2) { print n " players"; bad = 1 }
        if (frags[1] != 1) { print "the client has " frags[1] " frags"; bad = 1 }
        if (deaths[0] != 1) { print "the host has " deaths[0] " deaths"; bad = 1 }
        exit bad
      }' "$table"; then
    fail "$who's table: $(grep '^player ' "$table" | tr '\n' ';')"
  fi
done
echo "both tables: $(grep '^player ' "$dir/host_table.txt" | tr '\n' ';')"

/usr/bin/convert "$dir/screen.png" -crop 420x48+60+24 +repage -type TrueColor -compress none "$dir/table.tga" ||
  fail "no crop of the capture"
if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
  /usr/bin/convert "$dir/table.tga" -compress RLE "$golden" && echo "net_status_check: golden written" && exit 0
  exit 2
fi
# shellcheck disable=SC2086
"$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.002} "$dir/table.tga" "$golden" ||
  fail "the table on the screen differs from $golden"
echo "the table on the screen matches $(basename "$golden")"
exit 0
