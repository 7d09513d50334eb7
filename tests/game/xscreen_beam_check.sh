#!/bin/sh
# The scatterer's beam leaves the muzzle of the weapon drawn in hand, as a player sees it: the weapons hall
# (game/levels/hud_weapons.txt) and the scatterer's figure from the shipped weapons (content/models/weapons.txt)
# with its body and barrel taken off and a magenta mark put at its muzzle (check point 1), both compiled into the
# run's home. Two runs take the scatterer in hand by its key; one holds the fire button from frame 92. Both are held
# at frame 96 and captured from the X screen. The mark's pixels in the quiet run give the drawn muzzle; the pixels
# the firing run turns red give the beam. The beam runs from the cross-hair out to the muzzle and no farther: its
# pixel farthest from the screen's middle lies on the mark or within 6 pixels of it, at least 100 pixels out.
# usage: xscreen_beam_check.sh <lvlc> <mdlc> <hud_weapons.txt> <weapons.txt> <quelm> <quelm arguments...>
set -u
lvlc=$1
mdlc=$2
level=$3
weapons=$4
shift 4
me=xscreen_beam_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
"$lvlc" "$level" "$dir/home/!weapons.bit" >/dev/null || exit 2
# The scatterer's figure: its gun part keeps its place and animation but draws nothing (an empty box), the barrel
# goes, the mark hangs at the muzzle.
awk '
  /^figure 0xA000FC0F / {
    print "mesh 0x0005049E no_body\n  material m colour=1,1,1\n  lod inf\n    box 0 0 0 0 0 0 material=m format=32\n"
    print "mesh 0x0005049F muzzle_mark\n  material m colour=1,0,1\n  lod inf\n    box -0.02 -0.02 -0.02 0.02 0.02 0.02 material=m format=32\n"
    scatterer = 1
  }
  /^figure / && !/0xA000FC0F/ { scatterer = 0 }
  scatterer && /^  part gun / { sub(/ mesh=[^ ]*/, " mesh=no_body"); print; next }
  scatterer && /^  part barrel / { next }
  scatterer && /^  check muzzle / { print; print "  part mark gun mesh=muzzle_mark" substr($0, index($0, " t=")); next }
  scatterer && /^  uses waffe1_koerper/ { print "  uses no_body\n  uses muzzle_mark"; next }
  scatterer && /^  uses waffe1_lauf/ { next }
  { print }
' "$weapons" >"$dir/weapons.txt" || exit 2
grep -q '^  part mark gun mesh=muzzle_mark t=' "$dir/weapons.txt" || { echo "$me: no muzzle in $weapons" >&2; exit 2; }
"$mdlc" "$dir/weapons.txt" "$dir/home/!muzzle.bit" >/dev/null || exit 2
for run in quiet fire; do
  printf '1 mouse 1 0\n40 down 200\n60 up 200\n70 down 4\n73 up 4\n' >"$dir/$run.input"
  [ "$run" = fire ] && printf '92 button 0 down\n' >>"$dir/$run.input"
  xscreen_hold_capture "$dir/$run.tga" "$@" --input "$dir/$run.input" --frames 96
  /usr/bin/convert "$dir/$run.tga" -depth 8 txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4 \5/p' \
    >"$dir/$run.txt" || exit 2
done
# The mark's extent; the beam's pixel farthest from the screen's middle (320, 240).
paste -d ' ' "$dir/quiet.txt" "$dir/fire.txt" | awk -v me="$me" '
  BEGIN { x0 = y0 = 99999; x1 = y1 = -1 }
  $3 > 180 && $5 > 180 && $4 < 90 {
    mn++
    if ($1 < x0) x0 = $1
    if ($1 > x1) x1 = $1
    if ($2 < y0) y0 = $2
    if ($2 > y1) y1 = $2
  }
  $8 > 200 && $9 < 150 && $10 < 140 && ($3 != $8 || $4 != $9 || $5 != $10) {
    d = ($6 - 320) ^ 2 + ($7 - 240) ^ 2
    if (d > far) { far = d; fx = $6; fy = $7 }
    bn++
  }
  END {
    if (mn == 0) { print me ": the muzzle mark is not drawn" > "/dev/stderr"; exit 1 }
    if (bn == 0) { print me ": no beam is drawn" > "/dev/stderr"; exit 1 }
    gx = fx < x0 ? x0 - fx : (fx > x1 ? fx - x1 : 0)
    gy = fy < y0 ? y0 - fy : (fy > y1 ? fy - y1 : 0)
    printf "%s: the muzzle mark from (%d, %d) to (%d, %d); the beam (%d pixels) reaches out to (%d, %d), %d and %d pixels off the mark\n", me, x0, y0, x1, y1, bn, fx, fy, gx, gy
    if (sqrt(far) < 100) { print me ": the beam does not reach out to the weapon" > "/dev/stderr"; exit 1 }
    if (gx > 6 || gy > 6) { print me ": the beam does not leave the drawn muzzle" > "/dev/stderr"; exit 1 }
  }'
