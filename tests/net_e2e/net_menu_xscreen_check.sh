#!/bin/sh
# Esc in a network game as a player meets it, with two quelm programs on 127.0.0.1: a headless host and a client
# that joins it by name. On the client's X screen (its own window under the X server the check runs in), Esc shows
# the network game's page (OPTIONS, ABORT GAME, BACK TO GAME), captured from outside at a held frame and compared
# as a crop with its golden; the page opens on OPTIONS. BACK TO GAME (one line up, Enter) plays on: the client then
# walks, and the host sees it where it walked to. ABORT GAME (one line down, Enter) leaves the game while the host
# plays on: the client's screen shows the main menu (against the main menu's golden), and the host frees the slot
# (its report holds the host alone). With UPDATE_GOLDENS=1 the page's capture becomes its golden.
# Usage: net_menu_xscreen_check.sh DIR QUELM BITMAKE SOURCE_DIR TGADIFF PAGE_GOLDEN MENU_GOLDEN
dir=$1
quelm=$2
bitmake=$3
src=$4
tgadiff=$5
page_golden=$6
menu_golden=$7
. "$src/net_check_lib.sh"
make_arena "$bitmake" "$src/arena.manifest"

# The page's title and lines, a crop of the 640x480 screen; the menu's turning box (its cursor, which stands where
# the real-time turn has got to) is blacked out first.
page_crop=180x170+230+80
box_mask="rectangle 270,190 370,290"
hostpid=
clientpid=
trap 'stop_programs $clientpid' EXIT

# new_host: a host for one client, its frames counted once the client is in, playing until the check tells it to
# end (end_host); at its end it writes its report and the client's game ends with it.
new_host() {
  rm -rf "$dir/host"
  setup host 0
  start_host_until_told --net-players 2
}
# end_host: tells the host to end and waits for its end.
end_host() {
  end_told host "$hostpid" "the host"
  hostpid=
}

# hold NAME INPUT FRAMES: the client on the X screen, held at frame FRAMES and captured into NAME/screen.png, then
# ended. With `menu_shown` 1 its options show the menu.
hold() {
  rm -rf "$dir/$1"
  setup "$1" 1
  [ "${menu_shown:-0}" = 1 ] && sed -i 's/^show_menu 0$/show_menu 1/' "$dir/$1/home/options.txt"
  XDG_CONFIG_HOME="$dir/$1/config" timeout 200 "$quelm" --driver KRZ --window=640x480 --step 33 --pace \
    --frames "$3" --hold --home "$dir/$1/home" --net-join Arena --input "$2" >"$dir/$1/out.txt" 2>&1 &
  clientpid=$!
  wait_for "$1's held frame $3" "$clientpid" holds "$1"
  import -window root "$dir/$1/screen.png" || fail "no capture of $1's screen"
  kill "$clientpid" 2>/dev/null
  wait "$clientpid" 2>/dev/null
  clientpid=
}

# capture NAME INPUT FRAMES CROP GOLDEN: `hold`, and the capture cropped and compared with GOLDEN.
capture() {
  hold "$1" "$2" "$3"
  /usr/bin/convert "$dir/$1/screen.png" -fill black -draw "$box_mask" -crop "$4" +repage -type TrueColor \
    -compress none "$dir/$1/screen.tga" || fail "no crop of $1's screen"
  if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
    /usr/bin/convert "$dir/$1/screen.tga" -compress RLE "$5" || fail "golden $5 not written"
    echo "golden written: $5"
    return
  fi
  "$tgadiff" -t 2 -f 0.002 "$dir/$1/screen.tga" "$5" || fail "$1's screen differs from $(basename "$5") ($dir/$1)"
}

# Esc at the client's frame 150: the network game's page, held at frame 200.
printf '150 down 1\n152 up 1\n' >"$dir/esc.input"
new_host
capture page "$dir/esc.input" 200 "$page_crop" "$page_golden"
end_host
echo "Esc shows the network game's page"

# BACK TO GAME (the page opens on OPTIONS: Up goes round to the last), then the up arrow held a
# second and a half: the client walks on in the host's game.
printf '150 down 1\n152 up 1\n200 down 200\n202 up 200\n240 down 28\n242 up 28\n' >"$dir/back.input"
printf '270 down 200\n315 up 200\n' >>"$dir/back.input"
new_host
rm -rf "$dir/back"
setup back 1
play back 20000 --net-join Arena --log --input "$dir/back.input" &
clientpid=$!
# A second after the walk, the host ends the game, and the client's run ends with it.
wait_for "the client's frame 345" "$clientpid" reached back 345
end_host
wait_for "the client's end with the game" "" gone "$clientpid"
ends_well "$clientpid" "the client"
clientpid=
grep -q '^menu3d: back to the network game$' "$dir/back/out.txt" || fail "BACK TO GAME was not chosen"
start=$(sed -n 's/^player: start (\([-0-9.]*\) [-0-9.]* \([-0-9.]*\))$/\1 \2/p' "$dir/back/out.txt" | head -1)
[ -n "$start" ] || fail "the client's player never started"
# The host's report: the client (slot 1) stands more than a unit from where it started.
if ! awk -v start="$start" '
    BEGIN { split(start, s, " ") }
    $1 == "position" && $2 == 1 { d = ($3 - s[1]) ^ 2 + ($5 - s[2]) ^ 2; found = 1 }
    END { if (!found) { print "the host has no slot 1"; exit 1 } if (d < 1) { print "it stayed at " start; exit 1 } }' \
    "$dir/host/report.txt"; then
  fail "after BACK TO GAME the client did not walk on"
fi
echo "BACK TO GAME plays on"

# ABORT GAME (one line down from OPTIONS): the client leaves the game while the host plays on, and the run started
# with --net-join goes on to the main menu, as a join through the menu does (its options show the menu): held at
# frame 450, its screen shows the main page. The host frees the slot: its report, written at its end, holds the host
# alone.
printf '150 down 1\n152 up 1\n200 down 208\n202 up 208\n240 down 28\n242 up 28\n' >"$dir/abort.input"
new_host
menu_shown=1
hold abort "$dir/abort.input" 450
menu_shown=0
grep -q '^net: the player has left the game$' "$dir/abort/out.txt" || fail "the client did not leave the game"
grep -q '^net: the game has ended$' "$dir/abort/out.txt" && fail "the client's game ended under it"
gone "$hostpid" && fail "the host ended with the client"
main_menu_shown "$dir/abort/screen.png" "$menu_golden" ||
  fail "the client's screen does not show the main menu ($dir/abort)"
host_alone() {
  [ "$(grep -c '^player ' "$dir/host/report.txt")" -eq 1 ]
}
wait_for "the host to free the client's slot" "$hostpid" host_alone
end_host
players=$(grep -c '^player ' "$dir/host/report.txt")
[ "$players" -eq 1 ] || fail "the host still holds $players players: $(grep '^player ' "$dir/host/report.txt")"
echo "ABORT GAME leaves the game for the main menu and the host frees the slot"
exit 0
