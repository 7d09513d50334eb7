#!/bin/sh
# The held weapons as a player sees them: the weapons hall (game/levels/hud_weapons.txt), where the player walks
# over every gun and its ammunition, then takes one in hand by its key (2 to 8). Seven runs, one a weapon, each
# held at frame 100 and captured from the X screen; the lower right of each (160 x 150 from x 470, y 330: the weapon
# in hand beside its picture in the HUD) side by side against the golden. With UPDATE_GOLDENS=1 the strip becomes
# the golden; XSCREEN_DIFF replaces the comparison's tolerances ("-t 2 -f 0.002").
# usage: xscreen_weapons_check.sh <tgadiff> <lvlc> <hud_weapons.txt> <golden.tga> <quelm> <quelm arguments...>
set -u
tgadiff=$1
lvlc=$2
level=$3
golden=$4
shift 4
me=xscreen_weapons_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
"$lvlc" "$level" "$dir/home/!weapons.bit" >/dev/null || exit 2
crops=
for weapon in 1 2 3 4 5 6 7; do
  key=$((weapon + 2))
  printf '1 mouse 1 0\n40 down 200\n60 up 200\n70 down %d\n73 up %d\n' "$key" "$key" >"$dir/weapon$weapon.input"
  xscreen_hold_capture "$dir/weapon$weapon.tga" "$@" --input "$dir/weapon$weapon.input" --frames 100
  /usr/bin/convert "$dir/weapon$weapon.tga" -crop 160x150+470+330 +repage "$dir/crop$weapon.tga" || exit 2
  crops="$crops $dir/crop$weapon.tga"
done
# shellcheck disable=SC2086
/usr/bin/convert $crops +append -type TrueColor -compress none "$dir/strip.tga" || exit 2
xscreen_against_golden "$dir/strip.tga" "$golden" "the weapons in hand"
