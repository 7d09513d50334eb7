#!/bin/sh
# The range's crates through its glass as a player sees them: copies of the firing range (under a level id of their
# own) with the player start just west of the glass wall's north end, looking east through it along the crates'
# row; in the second copy the six crates stand behind the player instead. Both runs held at frame 60 and captured
# from the X screen: the crates seen through the glass change at least 300 pixels (an opaque slab would hide them).
# The view through the glass (240 x 120 from x 200, y 190) against the golden (tgadiff, XSCREEN_DIFF or
# "-t 2 -f 0.002"); with UPDATE_GOLDENS=1 it becomes the golden.
# usage: xscreen_glass_check.sh <tgadiff> <lvlc> <range.txt> <golden.tga> <quelm> <quelm arguments...>
set -u
tgadiff=$1
lvlc=$2
level=$3
golden=$4
shift 4
me=xscreen_glass_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
sed -e 's/^level 0x00000012/level 0x00007477/' -e '/^entity start /,/angle/s/origin .*/origin 912 640 64/' \
  -e '/^entity start /,/angle/s/angle .*/angle 12/' "$level" >"$dir/crates.txt" || exit 2
sed -e '/^entity crate[1-6] explobox/,/^  origin/s/^  origin .*/  origin 96 96 16/' "$dir/crates.txt" >"$dir/away.txt"
[ "$(grep -c '^  origin 96 96 16' "$dir/away.txt")" = 6 ] || { echo "$me: no six crates in $level" >&2; exit 2; }
for crates in crates away; do
  "$lvlc" "$dir/$crates.txt" "$dir/home/!glass.bit" >/dev/null 2>&1 || exit 2
  xscreen_hold_capture "$dir/$crates.tga" "$@" --level 0x7477 --frames 60
done
seen=$(compare -metric AE "$dir/crates.tga" "$dir/away.tga" null: 2>&1)
echo "$me: the crates through the glass change $seen pixels"
if [ "$seen" -lt 300 ]; then
  echo "$me: the crates do not show through the glass" >&2
  exit 1
fi
/usr/bin/convert "$dir/crates.tga" -crop 240x120+200+190 +repage -type TrueColor -compress none "$dir/crop.tga" ||
  exit 2
xscreen_against_golden "$dir/crop.tga" "$golden" "the view through the glass"
