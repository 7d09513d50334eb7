#!/bin/sh
# The lens reflection as a player sees it: copies of the demo level (under a level id of their own) with the player
# start turned toward the lens's window in the hall's west wall (131 degrees) and away from it (311 degrees), each
# with the lens and without it (its entity taken out). Four runs held at frame 60 and captured from the X screen.
# Facing the window, the lens is a flare of at least 1000 pixels within 120 x 120, brighter than the view without
# it; facing away it changes no pixel. The flare's corner of the facing capture (160 x 120 from x 380, y 0) against
# the golden (tgadiff, XSCREEN_DIFF or "-t 2 -f 0.002"); with UPDATE_GOLDENS=1 it becomes the golden.
# usage: xscreen_lens_check.sh <tgadiff> <lvlc> <sample.txt> <golden.tga> <quelm> <quelm arguments...>
set -u
tgadiff=$1
lvlc=$2
level=$3
golden=$4
shift 4
me=xscreen_lens_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
for angle in 131 311; do
  sed -e 's/^level 0x00000010/level 0x00007476/' -e "/^entity start /,/angle/s/angle .*/angle $angle/" "$level" \
    >"$dir/lens.txt" || exit 2
  grep -q '^entity glare lens_refl' "$dir/lens.txt" || { echo "$me: no lens in $level" >&2; exit 2; }
  sed -e '/^entity glare lens_refl/,/^  origin/d' "$dir/lens.txt" >"$dir/nolens.txt" || exit 2
  for with in lens nolens; do
    "$lvlc" "$dir/$with.txt" "$dir/home/!lens.bit" >/dev/null 2>&1 || exit 2
    xscreen_hold_capture "$dir/${with}_$angle.tga" "$@" --level 0x7476 --frames 60
  done
done
# The pixels the lens changes: their count and the rectangle around them.
changed() {
  compare -metric AE "$dir/lens_$1.tga" "$dir/nolens_$1.tga" null: 2>&1
}
facing=$(changed 131)
away=$(changed 311)
box=$(/usr/bin/convert "$dir/lens_131.tga" "$dir/nolens_131.tga" -compose difference -composite -threshold 0 \
  -format '%@' info:)
echo "$me: the lens changes $facing pixels (within $box) facing its window, $away facing away"
if [ "$away" != 0 ]; then
  echo "$me: facing away from the window, the lens shows" >&2
  exit 1
fi
width=${box%%x*}
height=${box#*x}
height=${height%%+*}
if [ "$facing" -lt 1000 ] || [ "$width" -gt 120 ] || [ "$height" -gt 120 ]; then
  echo "$me: facing the window, the lens is no flare of at least 1000 pixels within 120 x 120" >&2
  exit 1
fi
brighter=$(/usr/bin/convert \( "$dir/lens_131.tga" -crop "$box" +repage \) \( "$dir/nolens_131.tga" -crop "$box" \
  +repage \) -format '%[fx:mean]\n' info: | awk 'NR == 1 { a = $1 } NR == 2 { b = $1 } END { print (a > b) ? 1 : 0 }')
if [ "$brighter" != 1 ]; then
  echo "$me: the flare does not brighten the view" >&2
  exit 1
fi
/usr/bin/convert "$dir/lens_131.tga" -crop 160x120+380+0 +repage -type TrueColor -compress none "$dir/crop.tga" ||
  exit 2
xscreen_against_golden "$dir/crop.tga" "$golden" "the flare"
