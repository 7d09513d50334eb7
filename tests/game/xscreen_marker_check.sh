#!/bin/sh
# A developer's marker as he sees it, captured from outside. In a headless run on the given level with the developer
# keys on, the player walks a few units ahead, Insert makes a marker at his eye, Return opens its name, "gate" is
# typed and Return saves it into the home's "<level>.mark". Then two windowed runs from the level's start, each
# holding frame N on the X screen (its own Xvfb, a screen of the window's size): with the developer keys off, the
# marker's place shows nothing, and that capture must differ from the golden (the golden holds the text's pixels);
# with them on, the two lines "GATE" and "MARKER 1" float there, read left to right, and the capture is compared
# with the golden. XSCREEN_CROP ("WxH+X+Y") is the rectangle compared and kept as the golden (RLE); UPDATE_GOLDENS=1
# writes the golden from the capture with the keys on.
# usage: xscreen_marker_check.sh <tgadiff> <lvlc> <level.txt> <level number> <golden.tga> <quelm> <window args...>
set -u
tgadiff=$1
lvlc=$2
level=$3
number=$4
golden=$5
quelm=$6
shift 6
me=xscreen_marker_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
fail() {
  echo "$me: $*" >&2
  exit 1
}
"$lvlc" "$level" "$dir/home/!level.bit" >/dev/null || exit 2
mark="$dir/home/$(basename "$level" .txt).mark"

options() {
  printf 'testVersion 1\ncheat_keys %s\n' "$1" >"$dir/home/options.txt"
}

# The marker made and named with the editor's keys (the typed text needs the headless run's key queue).
options 1
printf '1 mouse 1 0\n10 down 200\n50 up 200\n80 down 210\n82 up 210\n84 down 28\n86 up 28\n90 text gate\n96 key 28\n' \
  >"$dir/make.input"
(cd "$dir" && "$quelm" --headless --home "$dir/home" --step 33 --level "$number" --frames 110 \
  --input "$dir/make.input") >"$dir/make.log" 2>&1 || fail "the marker run failed: $(tail -3 "$dir/make.log")"
[ -f "$mark" ] || fail "the editor's keys saved no $(basename "$mark")"

# capture NAME CHEATKEYS WINDOWARGS...: frame N of a windowed run from the start, cropped, into $dir/NAME.tga.
capture() {
  name=$1
  options "$2"
  shift 2
  xscreen_hold_capture "$dir/$name-screen.tga" "$quelm" --level "$number" "$@"
  /usr/bin/convert "$dir/$name-screen.tga" ${XSCREEN_CROP:+-crop "$XSCREEN_CROP" +repage} -type TrueColor \
    -compress none "$dir/$name.tga" || exit 2
}

capture off 0 "$@"
capture on 1 "$@"
if [ "${UPDATE_GOLDENS:-0}" != 1 ]; then
  # shellcheck disable=SC2086
  if "$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.002} "$dir/off.tga" "$golden" >/dev/null 2>&1; then
    fail "the capture without the developer keys matches $(basename "$golden"): the marker's text is not what it shows"
  fi
fi
xscreen_against_golden "$dir/on.tga" "$golden" "the marker's two lines"
