#!/bin/sh
# The main menu as a player sees it, captured from outside: runs the game under the X server it is started in
# (its own Xvfb, a screen of the window's size), waits until the "Quelm" window is mapped and the box has come to
# rest, captures the whole X screen with ImageMagick's import and compares it with the golden through tgadiff.
# The menu's light pulses and the capture's moment is not a frame number, so a few captures are tried and the
# tolerance allows the pulse's share of pixels. With UPDATE_GOLDENS=1 the first capture after the rest becomes
# the golden. Then ends the game it started. XSCREEN_DIFF replaces the comparison's tolerances ("-t 2 -f 0.03");
# XSCREEN_MASK (x,y,w,h) greys out a moving part of the screen in the capture (and so in the golden) through tgacut,
# which lies beside tgadiff.
# usage: xscreen_menu_check.sh <tgadiff> <golden.tga> <quelm> <quelm arguments...>
set -u
tgadiff=$1
golden=$2
quelm=$3
shift 3
me=xscreen_menu_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
cd "$dir" || exit 2
"$quelm" --home "$dir/home" "$@" >"$dir/quelm.log" 2>&1 &
pid=$!

xscreen_wait_viewable
# The zoom-in takes 1.3 s of game time; the fixed step runs at least as fast as real time.
sleep 4
capture=0
while [ $capture -lt 12 ]; do
  capture=$((capture + 1))
  import -window root "$dir/screen.png" 2>/dev/null || { sleep 0.5; continue; }
  /usr/bin/convert "$dir/screen.png" -type TrueColor -compress none "$dir/screen.tga" || exit 2
  if [ -n "${XSCREEN_MASK:-}" ]; then
    # tgacut reads rows top first: the picture goes in turned over.
    /usr/bin/convert "$dir/screen.png" -flip -type TrueColor -compress none "$dir/turned.tga" || exit 2
    "$(dirname "$tgadiff")/tgacut" -m "$XSCREEN_MASK" "$dir/turned.tga" 0,0,640,480 "$dir/screen.tga" || exit 2
  fi
  if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
    /usr/bin/convert "$dir/screen.tga" -compress RLE "$golden" && echo "xscreen_menu_check: golden written" && exit 0
  fi
  # shellcheck disable=SC2086
  if "$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.03} "$dir/screen.tga" "$golden"; then
    echo "xscreen_menu_check: capture $capture matches the golden"
    exit 0
  fi
  sleep 0.5
done
echo "xscreen_menu_check: no capture matched the golden" >&2
exit 1
