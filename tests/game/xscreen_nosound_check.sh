#!/bin/sh
# A start without a usable sound device, as a player sees it: the game runs under its own Xvfb with OpenAL Soft
# given no backend it can open, walks the menu to MUSIC & SOUND by its --input file and holds that frame. Checks
# that nothing waited for an answer (the frame is reached and the game's window is the only window on the screen),
# that stderr says why in exactly one line, and that the sound page, captured from the X screen and cut to the
# menu's box, says there is no sound (against the golden; UPDATE_GOLDENS=1 writes it).
# usage: xscreen_nosound_check.sh <tgadiff> <golden.tga> <quelm> <quelm arguments, --frames N among them...>
set -u
tgadiff=$1
golden=$2
quelm=$3
shift 3
me=xscreen_nosound_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
(
  cd "$dir" && ALSOFT_DRIVERS=no-such-backend exec "$quelm" --home "$dir/home" "$@" --hold
) >"$dir/quelm.log" 2>&1 &
pid=$!

tries=0
until grep -qs '^quelm: holding frame' "$dir/quelm.log"; do
  tries=$((tries + 1))
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$me: the game ended before it held its last frame" >&2
    cat "$dir/quelm.log" >&2
    pid=
    exit 1
  fi
  if [ $tries -ge 3000 ]; then
    echo "$me: the game never held its last frame (a box waiting for an answer?)" >&2
    xscreen_report
    exit 1
  fi
  sleep 0.1
done

# Only the game's window stands on the screen: no notice box beside it.
viewable=0
for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
  if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
    viewable=$((viewable + 1))
    xwininfo -id "$id" | grep -q '"Quelm"' || { echo "$me: another window shows: $(xwininfo -id "$id" | head -2)" >&2; exit 1; }
  fi
done
[ "$viewable" -eq 1 ] || { echo "$me: $viewable windows show, not the game's alone" >&2; xscreen_report; exit 1; }

said=$(grep -c '^quelm: no sound: ' "$dir/quelm.log")
[ "$said" -eq 1 ] || { echo "$me: $said lines say there is no sound, not one" >&2; cat "$dir/quelm.log" >&2; exit 1; }
grep '^quelm: no sound: ' "$dir/quelm.log"

# The menu's box in the middle of the 640x480 screen.
import -window root "$dir/screen.png" || exit 2
/usr/bin/convert "$dir/screen.png" -crop 360x300+140+70 +repage -type TrueColor -compress none "$dir/box.tga" || exit 2
if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
  /usr/bin/convert "$dir/box.tga" -compress RLE "$golden" && echo "$me: golden written" && exit 0
fi
if "$tgadiff" -t 2 -f 0.002 "$dir/box.tga" "$golden"; then
  echo "$me: the sound page matches $(basename "$golden")"
  exit 0
fi
echo "$me: the sound page differs from $(basename "$golden")" >&2
exit 1
