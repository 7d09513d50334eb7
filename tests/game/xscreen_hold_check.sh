#!/bin/sh
# A frame of the game as a player sees it, captured from outside at a known frame: runs the game under the X server
# it is started in (its own Xvfb, a screen of the window's size) with --frames N --hold, waits until the game says that
# it holds frame N on the screen, captures the whole X screen with ImageMagick's import and compares it with the
# golden through tgadiff. The frame is the same however fast or slow the machine runs, so moving parts need no mask
# and the comparison is tight. With UPDATE_GOLDENS=1 the capture becomes the golden. Then ends the game it started.
# XSCREEN_DIFF replaces the comparison's tolerances ("-t 2 -f 0.002"); XSCREEN_OPTIONS, when set, is written into
# the game's home as its options.txt; XSCREEN_SHOT, when set, names a file that keeps the capture; XSCREEN_CROP
# ("WxH+X+Y"), when set, compares (and writes as the golden) only that rectangle of the capture; XSCREEN_COLOURS,
# when set, asks the capture for at least that many distinct colours (xscreen_colours.sh: a flat frame fails).
# usage: xscreen_hold_check.sh <tgadiff> <golden.tga> <quelm> <quelm arguments, --frames N among them...>
set -u
tgadiff=$1
golden=$2
quelm=$3
shift 3
me=xscreen_hold_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
[ -n "${XSCREEN_OPTIONS:-}" ] && printf '%s\n' "$XSCREEN_OPTIONS" >"$dir/home/options.txt"
(
  cd "$dir" && exec "$quelm" --home "$dir/home" "$@" --hold
) >"$dir/quelm.log" 2>&1 &
pid=$!

# The game says when its last frame stands; the wait is only a safety net for a hung run.
xscreen_wait_held
import -window root "$dir/screen.png" || exit 2
/usr/bin/convert "$dir/screen.png" ${XSCREEN_CROP:+-crop "$XSCREEN_CROP" +repage} -type TrueColor -compress none \
  "$dir/screen.tga" || exit 2
[ -n "${XSCREEN_SHOT:-}" ] && cp "$dir/screen.tga" "$XSCREEN_SHOT"
if [ -n "${XSCREEN_COLOURS:-}" ]; then
  sh "$(dirname "$0")/xscreen_colours.sh" "$dir/screen.tga" "$XSCREEN_COLOURS" || exit 1
fi
xscreen_against_golden "$dir/screen.tga" "$golden" "the capture"
