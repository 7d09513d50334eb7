#!/bin/sh
# A dead player's blood pool as a player sees it: the zoom hall (game/levels/hud_zoom.txt, its clear air given the
# content levels' fog distances, without which a block's decals are cut at distance 0) with the developer keys on;
# L kills the player at frame 40 and the camera steps back behind him. Frame 120 held on the X screen and captured
# from outside: around his feet (160 x 100 from x 240, y 220) at least 500 pixels are blood red, and that corner
# matches the golden (tgadiff, XSCREEN_DIFF or "-t 2 -f 0.002"): the pool's texture with its ragged edge, not a
# flat square. With UPDATE_GOLDENS=1 the corner becomes the golden.
# usage: xscreen_pool_check.sh <tgadiff> <lvlc> <hud_zoom.txt> <golden.tga> <quelm> <quelm arguments...>
set -u
tgadiff=$1
lvlc=$2
level=$3
golden=$4
shift 4
me=xscreen_pool_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
sed -e 's/^medium air content=0 force=0,0,-320$/& start=100000 end=100000/' "$level" >"$dir/pool.txt" || exit 2
grep -q '^medium air .*end=100000' "$dir/pool.txt" || { echo "$me: no clear air in $level" >&2; exit 2; }
"$lvlc" "$dir/pool.txt" "$dir/home/!pool.bit" >/dev/null || exit 2
printf 'testVersion 1\ncheat_keys 1\n' >"$dir/home/options.txt"
printf '1 mouse 1 0\n40 down 38\n44 up 38\n' >"$dir/pool.input"
xscreen_hold_capture "$dir/screen.tga" "$@" --input "$dir/pool.input" --frames 120
/usr/bin/convert "$dir/screen.tga" -crop 160x100+240+220 +repage -type TrueColor -compress none "$dir/crop.tga" ||
  exit 2
red=$(/usr/bin/convert "$dir/crop.tga" -depth 8 txt:- |
  awk -F'[(),]' 'NR > 1 { r = $3 + 0; if (r > 90 && r > 2 * ($4 + 0) && r > 2 * ($5 + 0)) n++ } END { print n + 0 }')
echo "$me: $red blood-red pixels around the dead player's feet"
if [ "$red" -lt 500 ]; then
  echo "$me: no pool under the dead player" >&2
  exit 1
fi
xscreen_against_golden "$dir/crop.tga" "$golden" "the pool"
