#!/bin/sh
# The menu's box stands behind the page lines: every page, at rest and while the box turns toward it, is drawn
# twice by the real program, once with the menu's scene as shipped and once with the box and its shield moved out of
# sight (a menu container built from the same model text with the box's root and the shield's plate far below the
# view; its timing, pages and keys the same). Each line's glyph pixels (every pixel the frame without the box
# draws) must be the same with the box: it neither covers them nor tints them. At rest the shield dims the box:
# nothing the box adds lies more than 100 per channel off what the frame without it shows (the lines keep their
# contrast). The frame with the box must differ somewhere (the box is really in view), and the comparison the other
# way round must fail (the check is not blind).
# usage: menu_box_behind_lines_check.sh <dir> <bitmake> <tgadiff> <content/menu> <generated content/menu>
#                                       <data root> <quelm> <quelm arguments...>
set -u
dir=$1
bitmake=$2
tgadiff=$3
source=$4
generated=$5
root=$6
quelm=$7
shift 7
quelm_args=$* # words without blanks (driver, window)
extra=         # a case's own arguments (the level under the in-game menu)
me=menu_box_behind_lines_check
fail() {
  echo "$me: $*" >&2
  exit 1
}

rm -rf "$dir" && mkdir -p "$dir/model" || exit 2
cd "$dir" || exit 2

# Two data roots: the shipped one, and one whose menu container has the box and the shield out of sight.
for kind in box nobox; do
  mkdir -p "$kind/bit" || exit 2
  for f in "$root"/bit/*.bit; do ln -s "$f" "$kind/bit/" || exit 2; done
  ln -s "$root/music" "$kind/music" || exit 2
  while read -r f; do ln -s "$root/$f" "$kind/$f" || exit 2; done <"$root/game_files.txt"
done
cp "$source"/* model/ || exit 2
grep -q '^  root box - t=0,0,' model/box.txt || fail "no box root in the model text"
grep -q '^    box -0.1 -0.1 \([0-9.]*\) 0.1 0.1 ' model/box.txt || fail "no shield plate in the model text"
sed -i -e 's/^  root box - t=0,0,/  root box - t=0,1000,/' \
  -e 's/^    box -0.1 -0.1 \([0-9.]*\) 0.1 0.1 /    box -0.1 999.9 \1 0.1 1000.1 /' model/box.txt || exit 2
rm nobox/bit/menu.bit
"$bitmake" --release --stamp 946684800 -I "$generated" -o nobox/bit/menu.bit model/menu.manifest >bitmake.log 2>&1 ||
  { cat bitmake.log >&2; fail "the container without the box was not built"; }

# The keys: the window gains the focus; a first page from the main page, a second from it (Down 208, Enter 28,
# Up 200, Esc 1). A page's turn starts with the key that asks for it; 70 frames later the box rests under it.
focus='30 mouse 0 0\n'
enter() { printf '%d down 28|%d up 28|' "$1" "$(($1 + 2))"; }
esc() { printf '%d down 1|%d up 1|' "$1" "$(($1 + 2))"; }
down() { printf '%d down 208|%d up 208|' "$1" "$(($1 + 2))"; }
up() { printf '%d down 200|%d up 200|' "$1" "$(($1 + 2))"; }
first() { # main page line 1..4, Enter at 90
  n=1
  while [ "$n" -lt "$1" ]; do down $((70 + 5 * n)); n=$((n + 1)); done
  enter 90
}
second() { # line 1..4 of the page below, Enter at 170
  n=1
  while [ "$n" -lt "$1" ]; do down $((150 + 5 * n)); n=$((n + 1)); done
  enter 170
}

run() { # <kind> <frames> <input> <shot>
  mkdir -p "home-${4%.tga}" || exit 2
  # shellcheck disable=SC2086
  XDG_CONFIG_HOME="$dir/home-${4%.tga}/config" "$quelm" --data "$dir/$1" --home "$dir/home-${4%.tga}" $quelm_args $extra --step 33 \
    --frames "$2" --input "$3" --screenshot "$dir/$4" >"$dir/$4.log" 2>&1 ||
    { cat "$dir/$4.log" >&2; fail "$1 run of $4 ended with an error"; }
}

checked=0
check() { # <page> <input text> <frame>... (a frame ending in m is mid-turn, else at rest)
  page=$1
  # The events are kept apart by '|' while the text is built ($(...) drops trailing newlines).
  { printf "$focus"; printf '%s' "$2" | tr '|' '\n'; } >"$page.input"
  shift 2
  for when in "$@"; do
    frames=${when%m}
    shot="$page-$frames"
    run nobox "$frames" "$dir/$page.input" "$shot-nobox.tga"
    run box "$frames" "$dir/$page.input" "$shot-box.tga"
    "$tgadiff" -b 0.002 "$shot-nobox.tga" >/dev/null || fail "$shot: the page draws no lines"
    "$tgadiff" "$shot-nobox.tga" "$shot-box.tga" >/dev/null && fail "$shot: the box is not in view"
    "$tgadiff" -k "$shot-nobox.tga" "$shot-box.tga" "$shot-diff.tga" >"$shot.diff" ||
      fail "$shot: the box changes glyph pixels ($(cat "$shot.diff"); see $dir/$shot-diff.tga)"
    "$tgadiff" -k "$shot-box.tga" "$shot-nobox.tga" >/dev/null && fail "$shot: the check is blind to the box"
    if [ "$frames" = "$when" ]; then
      "$tgadiff" -t 100 "$shot-nobox.tga" "$shot-box.tga" >"$shot.dim" ||
        fail "$shot: the resting box is not dimmed ($(cat "$shot.dim"))"
    fi
    checked=$((checked + 1))
  done
}

# The table. A page asked for from another comes once the box's turn is done; the main page (as the menu opens,
# while the box zooms in, and when a page below it goes back) and the in-game page (Esc on the demo level, whose
# drawing stops under it) stand while the box turns under them: those are checked mid-turn (15 frames into it) and
# at rest, the others at rest.
check main "" 45m 120
extra="--level 16"
check ingame "$(esc 90)" 105m 170
extra=
check main-again "$(first 1)$(esc 170)" 185m 240
check single "$(first 1)" 160
check multi "$(first 2)" 160
check options "$(first 3)" 160
check quit "$(first 4)" 160
check single-load "$(first 1)$(up 150)$(up 160)$(enter 170)" 240
for line in 1 2 3 4; do
  check "multi-$line" "$(first 2)$(second "$line")" 240
  check "options-$line" "$(first 3)$(second "$line")" 240
done
echo "$me: $checked frames, the glyph pixels the same with the box"
