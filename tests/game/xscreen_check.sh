#!/bin/sh
# What a player sees, captured from outside: runs the game under the X server it is started in (its own Xvfb), waits
# until the "Quelm" window is mapped, captures the whole X screen with ImageMagick's import (not the program's own
# read-back) and requires a picture that is not uniform. Then ends the game it started.
# usage: xscreen_check.sh <quelm> <quelm arguments...>
set -u
quelm=$1
shift
me=xscreen_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
cd "$dir" || exit 2
"$quelm" --home "$dir/home" "$@" >"$dir/quelm.log" 2>&1 &
pid=$!

# Until the check's waiting time runs out (a loaded machine, Mesa's software OpenGL): mapped, then a picture on
# the screen.
mapped=no
while ! xscreen_expired; do
  kill -0 "$pid" 2>/dev/null || xscreen_ended_early "its window showed on the screen"
  state=$(xwininfo -name Quelm 2>/dev/null | sed -n 's/^ *Map State: *//p')
  if [ "$state" = "IsViewable" ]; then
    mapped=yes
    import -window root "$dir/screen.png" 2>/dev/null || true
    spread=$(identify -format '%[standard-deviation]' "$dir/screen.png" 2>/dev/null || echo 0)
    if awk -v s="$spread" 'BEGIN { exit !(s + 0 > 0) }'; then
      echo "xscreen_check: window mapped, screen not uniform (standard deviation $spread)"
      exit 0
    fi
  fi
  sleep 0.25
done
if [ $mapped = no ]; then
  xscreen_give_up "the Quelm window to become viewable"
else
  echo "xscreen_check: the window is mapped but the captured screen stays uniform" >&2
  xscreen_report
fi
exit 1
