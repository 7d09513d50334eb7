#!/bin/sh
# Screen texts as a player sees them, captured from outside: builds the given level text into the run's home, runs
# the game on it under the X server it is started in (its own Xvfb, a screen of the window's size) and captures the
# whole X screen with ImageMagick's import, again and again, until a capture matches the golden through tgadiff.
# The texts change with game time (a line types itself, a countdown counts down) and a capture's moment is not a
# frame, so the game runs paced (a step lasts at least its 33 ms) and every capture of the first 30 seconds is a
# candidate: the golden shows one second of the countdown, which lasts at least a second of wall time. With
# UPDATE_GOLDENS=1 the capture at UPDATE_AFTER seconds (default 4) after the window showed becomes the golden.
# XSCREEN_DIFF replaces the comparison's tolerances ("-t 2 -f 0.00001"). With XSCREEN_HOLD=1 the game runs with
# --hold instead (its arguments hold --frames N): the check waits until the game holds frame N on the screen and
# compares that one capture ("-t 2 -f 0.002"), for screens that last less than a capture's moment (the damage
# flash); there XSCREEN_CROP ("WxH+X+Y"), when set, compares (and writes as the golden) only that rectangle of the
# capture, and XSCREEN_SHOT, when set, names a file that keeps the whole capture. Then ends the game it started.
# A level of "-" builds none; XSCREEN_OPTIONS_FILE, when set, is copied into the run's home as its options.txt.
# usage: xscreen_hud_check.sh <tgadiff> <lvlc> <level.txt|-> <golden.tga> <quelm> <quelm arguments...>
set -u
tgadiff=$1
lvlc=$2
level=$3
golden=$4
quelm=$5
shift 5
me=xscreen_hud_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
cd "$dir" || exit 2
if [ "$level" != - ]; then
  "$lvlc" "$level" "home/!level.bit" >/dev/null || exit 2
fi
[ -n "${XSCREEN_OPTIONS_FILE:-}" ] && cp "$XSCREEN_OPTIONS_FILE" "$dir/home/options.txt"
if [ "${XSCREEN_HOLD:-0}" = 1 ]; then
  "$quelm" --home "$dir/home" "$@" --hold >"$dir/quelm.log" 2>&1 &
  pid=$!
  xscreen_wait_held
  import -window root "$dir/screen.png" || exit 2
  /usr/bin/convert "$dir/screen.png" ${XSCREEN_CROP:+-crop "$XSCREEN_CROP" +repage} -type TrueColor -compress none \
    "$dir/screen.tga" || exit 2
  [ -n "${XSCREEN_SHOT:-}" ] && cp "$dir/screen.png" "$XSCREEN_SHOT"
  if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
    /usr/bin/convert "$dir/screen.tga" -compress RLE "$golden" && echo "xscreen_hud_check: golden written" && exit 0
    exit 2
  fi
  # shellcheck disable=SC2086
  "$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.002} "$dir/screen.tga" "$golden" && exit 0
  echo "xscreen_hud_check: the held frame differs from $(basename "$golden")" >&2
  exit 1
fi
"$quelm" --home "$dir/home" --pace "$@" >"$dir/quelm.log" 2>&1 &
pid=$!

xscreen_wait_viewable
if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
  sleep "${UPDATE_AFTER:-4}"
  import -window root "$dir/screen.png" && /usr/bin/convert "$dir/screen.png" -type TrueColor -compress RLE "$golden" &&
    echo "xscreen_hud_check: golden written" && exit 0
  exit 2
fi
start=$(date +%s)
capture=0
while [ $(($(date +%s) - start)) -lt 30 ]; do
  capture=$((capture + 1))
  import -window root "$dir/screen.png" 2>/dev/null || continue
  /usr/bin/convert "$dir/screen.png" -type TrueColor -compress none "$dir/screen.tga" || exit 2
  # shellcheck disable=SC2086
  if "$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.00001} "$dir/screen.tga" "$golden" >/dev/null 2>&1; then
    echo "xscreen_hud_check: capture $capture matches the golden"
    exit 0
  fi
done
echo "xscreen_hud_check: none of $capture captures matched the golden; the last:" >&2
"$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.00001} "$dir/screen.tga" "$golden" >&2
exit 1
