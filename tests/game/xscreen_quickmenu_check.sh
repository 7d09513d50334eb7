#!/bin/sh
# The quick menu with its texts as a player sees it, captured from outside: runs the game under the X server it is
# started in (its own Xvfb, a screen of the window's size), waits until the "Quelm" window is viewable, then captures
# the whole X screen with ImageMagick's import until a capture matches the golden: the whole screen within
# XSCREEN_DIFF ("-t 2 -f 0.005"), and each rectangle of XSCREEN_TEXT ("x,y,w,h ...", the places the texts stand)
# within XSCREEN_TEXT_DIFF ("-t 8 -f 0.002"), so a missing or garbled line fails however small it is against the
# screen. The run steps at a fixed step as fast as it can: the scripted keys take effect within a few seconds of
# wall time, and the cursor's blink matches the golden's in about every second capture. Captures are tried for at
# most 90 s (a loaded machine), a safety net only. With UPDATE_GOLDENS=1 the capture taken once the window has shown
# for XSCREEN_SETTLE seconds (8) becomes the golden. Ends the game it started.
# usage: xscreen_quickmenu_check.sh <tgadiff> <golden.tga> <home> <quelm> <quelm arguments...>
# <home> is copied into the run's own home first (a level compiled for the check).
set -u
tgadiff=$1
golden=$2
home=$3
quelm=$4
shift 4
me=xscreen_quickmenu_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
cp -R "$home"/. "$dir/home/" || exit 2
cd "$dir" || exit 2
"$quelm" --home "$dir/home" "$@" >"$dir/quelm.log" 2>&1 &
pid=$!

alive() {
  kill -0 "$pid" 2>/dev/null && return 0
  echo "xscreen_quickmenu_check: the game ended before the check was done" >&2
  cat "$dir/quelm.log" >&2
  pid=
  exit 1
}

xscreen_wait_viewable

capture() {
  import -window root "$dir/screen.png" 2>/dev/null || return 1
  /usr/bin/convert "$dir/screen.png" -type TrueColor -compress none "$dir/screen.tga"
}

if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
  sleep "${XSCREEN_SETTLE:-8}"
  alive
  capture && /usr/bin/convert "$dir/screen.tga" -compress RLE "$golden" && echo "xscreen_quickmenu_check: golden written" && exit 0
  exit 2
fi

# The text rectangles of the capture and the golden, cut by ImageMagick (which reads the TGA's row order).
texts_match() {
  n=0
  for rect in ${XSCREEN_TEXT:-}; do
    n=$((n + 1))
    geometry=$(echo "$rect" | awk -F, '{ printf "%dx%d+%d+%d", $3, $4, $1, $2 }')
    /usr/bin/convert "$dir/screen.png" -crop "$geometry" +repage -type TrueColor -compress none "$dir/text$n.tga" || return 1
    /usr/bin/convert "$golden" -crop "$geometry" +repage -type TrueColor -compress none "$dir/golden$n.tga" || return 1
    # shellcheck disable=SC2086
    "$tgadiff" ${XSCREEN_TEXT_DIFF:--t 8 -f 0.002} "$dir/text$n.tga" "$dir/golden$n.tga" >"$dir/text.log" 2>&1 || {
      last_text="$rect: $(cat "$dir/text.log")"
      return 1
    }
  done
  return 0
}

captures=0
last_text=
start=$(date +%s)
while [ $(($(date +%s) - start)) -lt 90 ]; do
  alive
  captures=$((captures + 1))
  if capture; then
    # shellcheck disable=SC2086
    if "$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.005} "$dir/screen.tga" "$golden" >"$dir/diff.log" 2>&1 && texts_match; then
      echo "xscreen_quickmenu_check: capture $captures matches the golden"
      exit 0
    fi
  fi
  sleep 0.3
done
echo "xscreen_quickmenu_check: none of $captures captures matched the golden" >&2
cat "$dir/diff.log" >&2
[ -n "$last_text" ] && echo "text: $last_text" >&2
cp "$dir/screen.tga" "${XSCREEN_KEEP:-/dev/null}" 2>/dev/null
exit 1
