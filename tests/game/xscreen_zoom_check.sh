#!/bin/sh
# The zoom as a player sees it, measured on the X screen: the zoom hall (game/levels/hud_zoom.txt) with its pillar,
# 20 units ahead, made of metal so it stands out blue-grey against the brown stone. One run holds the frame before
# the zoom, another the frame with the zoom held, each captured from outside. On row 140 (above the cross-hair) the
# pillar is the widest run of pixels bluer than red: zoomed it is four times as wide (3.6 to 4.4). The HUD's digits
# and bars in the lower left (their strong yellow or, on the 8-bit driver, red pixels) stand where they stood
# unzoomed, the same size: at most 15 % of them differ (the zoom's green filter shades their edges). With
# XSCREEN_GOLDEN and XSCREEN_CROP ("WxH+X+Y") set, that rectangle of the zoomed capture is also compared with the
# golden (tgadiff, XSCREEN_DIFF or "-t 2 -f 0.002"), or written as the golden with UPDATE_GOLDENS=1. With XSCREEN_SHOT
# set, the two captures are kept as XSCREEN_SHOT.unzoomed.tga and XSCREEN_SHOT.zoomed.tga.
# usage: xscreen_zoom_check.sh <tgadiff> <lvlc> <hud_zoom.txt> <unzoomed frame> <zoomed frame> <quelm> <arguments...>
set -u
tgadiff=$1
lvlc=$2
level=$3
before=$4
zoomed=$5
shift 5
me=xscreen_zoom_check
. "$(dirname "$0")/xscreen_lib.sh"
xscreen_begin
sed -e 's/^material stone .*/&\nmaterial metal texture=0x00013002/' \
  -e '/^solid hall box 928/s/material=stone/material=metal/' "$level" >"$dir/zoom.txt" || exit 2
grep -q 'material=metal' "$dir/zoom.txt" || { echo "$me: no pillar in $level" >&2; exit 2; }
"$lvlc" "$dir/zoom.txt" "$dir/home/!zoom.bit" >/dev/null || exit 2
xscreen_hold_capture "$dir/unzoomed.tga" "$@" --frames "$before"
xscreen_hold_capture "$dir/zoomed.tga" "$@" --frames "$zoomed"
if [ -n "${XSCREEN_SHOT:-}" ]; then
  cp "$dir/unzoomed.tga" "$XSCREEN_SHOT.unzoomed.tga" && cp "$dir/zoomed.tga" "$XSCREEN_SHOT.zoomed.tga"
fi

# widest PICTURE: the longest run of pixels bluer than red on row 140.
widest() {
  /usr/bin/convert "$1" -crop 640x1+0+140 +repage -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { if ($5 + 0 > $3 + 0) { run++; if (run > best) best = run } else run = 0 }
                   END { print best + 0 }'
}
near=$(widest "$dir/unzoomed.tga")
far=$(widest "$dir/zoomed.tga")
echo "$me: the pillar is $near pixels wide unzoomed, $far zoomed"
if ! awk -v a="$near" -v b="$far" 'BEGIN { exit !(a >= 10 && b >= 3.6 * a && b <= 4.4 * a) }'; then
  echo "$me: zoomed, the pillar is not four times as wide" >&2
  exit 1
fi

# hud PICTURE OUT: the strong yellow and red pixels of the HUD's lower-left rows (x 0..219, y 420..479) white, the
# rest black.
hud() {
  /usr/bin/convert "$1" -crop 220x60+0+420 +repage -fx '(r > 0.6 && b < 0.45 && (g > 0.78 || g < 0.3)) ? 1 : 0' \
    -depth 8 "$2"
}
hud "$dir/unzoomed.tga" "$dir/hud_unzoomed.png" && hud "$dir/zoomed.tga" "$dir/hud_zoomed.png" || exit 2
lit=$(/usr/bin/convert "$dir/hud_unzoomed.png" -format '%[fx:int(mean * w * h + 0.5)]' info:)
moved=$(compare -metric AE "$dir/hud_unzoomed.png" "$dir/hud_zoomed.png" null: 2>&1)
echo "$me: the HUD's rows: $lit lit pixels unzoomed, $moved differ zoomed"
if ! awk -v lit="$lit" -v moved="$moved" 'BEGIN { exit !(lit >= 1000 && moved <= 0.15 * lit) }'; then
  echo "$me: the HUD's rows are not where and as large as unzoomed" >&2
  exit 1
fi
[ -n "${XSCREEN_GOLDEN:-}" ] || exit 0
/usr/bin/convert "$dir/zoomed.tga" -crop "$XSCREEN_CROP" +repage -type TrueColor -compress none "$dir/crop.tga" ||
  exit 2
if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
  /usr/bin/convert "$dir/crop.tga" -compress RLE "$XSCREEN_GOLDEN" && echo "$me: golden written" && exit 0
  exit 2
fi
# shellcheck disable=SC2086
"$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.002} "$dir/crop.tga" "$XSCREEN_GOLDEN" && exit 0
echo "$me: the zoomed view differs from $(basename "$XSCREEN_GOLDEN")" >&2
exit 1
