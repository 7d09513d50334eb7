#!/bin/sh
# A level played through by scripted keys as a newcomer would play it, in two runs in one home (the input file, the
# level, the fixed step and --frames among the quelm arguments; the random sequence starts from the same seed in
# every run). The first runs headless with --log: its log must hold each LINE (an extended regular expression) in the
# order given, and the exit's line must show the player alive ("exit: the player (health H) leaves for level L", H
# above 0). The second runs in a window (WINDOW: the driver and window options, and another --input where the first
# run's input leaves a quick save to go on from) under the X server it is started in, up to frame HOLD, which it
# holds: the X screen is captured from outside and the crop CROP ("WxH+X+Y") compared with the golden (with
# UPDATE_GOLDENS=1 the crop becomes the golden).
# usage: level_walk_check.sh <tgadiff> <golden.tga> <crop> <hold> <window> <line>... -- <quelm> <quelm arguments...>
set -u
tgadiff=$1
golden=$2
crop=$3
hold=$4
window=$5
shift 5
lines=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  lines="$lines$1
"
  shift
done
[ $# -gt 1 ] || { echo "usage: level_walk_check.sh <tgadiff> <golden.tga> <crop> <hold> <window> <line>... -- <quelm> <args...>"; exit 2; }
shift
quelm=$1
shift
me=level_walk_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
(cd "$dir" && "$quelm" --home "$dir/home" "$@" --headless --log) >"$dir/played.log" 2>&1
code=$?
failed=0
[ $code -eq 0 ] || { echo "$me: the played run ended with $code" >&2; failed=1; }
# The lines in their order: each is looked for after the one before.
rest="$dir/rest.log"
cp "$dir/played.log" "$rest"
printf '%s' "$lines" | while IFS= read -r line; do
  at=$(grep -n -E -m 1 -- "$line" "$rest" | cut -d: -f1)
  if [ -z "$at" ]; then
    echo "$me: the log lacks (after the lines before it): $line" >&2
    exit 1
  fi
  sed -n "$at"p "$rest"
  tail -n +"$((at + 1))" "$rest" >"$rest.next" && mv "$rest.next" "$rest"
done || failed=1
exit_line=$(grep -E '^exit: the player \(health -?[0-9]+\) leaves for level' "$dir/played.log" | tail -1)
case "$exit_line" in
  "") echo "$me: the player never reached an exit" >&2; failed=1 ;;
  *"(health -"* | *"(health 0)"*) echo "$me: the player reached the exit dead: $exit_line" >&2; failed=1 ;;
esac
if [ $failed -ne 0 ]; then
  echo "$me: the game's last lines:" >&2
  grep -E '^(exit|player|boss|world|level|fatal)' "$dir/played.log" | tail -25 >&2
  exit 1
fi

# shellcheck disable=SC2086  # the window options are words
(
  cd "$dir" && exec "$quelm" --home "$dir/home" "$@" $window --frames "$hold" --hold
) >"$dir/quelm.log" 2>&1 &
pid=$!
xscreen_wait_held

import -window root "$dir/screen.png" || exit 2
/usr/bin/convert "$dir/screen.png" -crop "$crop" +repage -type TrueColor -compress none "$dir/screen.tga" || exit 2
[ -n "${XSCREEN_SHOT:-}" ] && cp "$dir/screen.tga" "$XSCREEN_SHOT"
xscreen_against_golden "$dir/screen.tga" "$golden" "the capture"
