#!/bin/sh
# Compares the wizard's screenshots with golden images. Each dialog is cut out of the screen by the window
# line of its layout file; the controls whose contents vary from run to run (paths in the temporary home,
# free space, the copy's figures, which follow the size of the build) are greyed out; then tgadiff compares
# with its tolerance. UPDATE_GOLDENS=1 writes the golden images instead. A mismatch or a missing golden keeps
# the cut screenshot and the difference image in the mismatch folder; a golden without its screenshot fails.
# SHOTS, when set, names the screenshots compared (such as "01-100 15-191"); the others are left alone.
#   compare_goldens.sh SHOTS_DIR GOLDEN_DIR PREFIX MISMATCH_DIR      (TGACUT and TGADIFF name the tools)
set -eu
shots="$1"
golden="$2"
prefix="$3"
mismatch="$4"
: "${TGACUT:?names the tgacut tool}" "${TGADIFF:?names the tgadiff tool}"

# The controls greyed out on a dialog ("ask" and "crash" are message boxes, their text is control 0).
varying() {
  case "$1" in
    113) echo 1021 1022 1025 1026 ;;
    120) echo 1005 ;;
    140) echo 1019 ;;
    990) echo 1007 1009 1014 ;;
    ask) echo 0 ;;
  esac
}

failed=0
compared=0
for layout in "$shots"/*.layout; do
  [ -e "$layout" ] || continue
  shot="$(basename "$layout" .layout)"
  if [ -n "${SHOTS:-}" ]; then
    case " $SHOTS " in *" $shot "*) ;; *) continue ;; esac
  fi
  dialog="${shot#*-}"
  cut="$(awk '$1 == "window" { print $2 "," $3 "," $4 "," $5; exit }' "$layout")"
  [ -n "$cut" ] || { echo "$layout: no window line"; failed=1; continue; }
  masks=""
  for id in $(varying "$dialog"); do
    masks="$masks $(awk -v id="$id" '$1 == id && $6 == 1 { printf "-m %s,%s,%s,%s ", $2, $3, $4, $5 }' "$layout")"
  done
  actual="$shots/$shot.cut.tga"
  # shellcheck disable=SC2086
  "$TGACUT" $masks "$shots/$shot.tga" "$cut" "$actual"
  want="$golden/$prefix-$shot.tga"
  if [ -n "${UPDATE_GOLDENS:-}" ]; then
    mkdir -p "$golden"
    cp "$actual" "$want"
    echo "wrote $want"
    continue
  fi
  compared=$((compared + 1))
  diff="$shots/$shot.diff.tga"
  if [ ! -f "$want" ]; then
    echo "$want is missing (UPDATE_GOLDENS=1 writes it)"
  elif "$TGADIFF" -t 8 -f 0.01 "$want" "$actual" "$diff"; then
    continue
  fi
  mkdir -p "$mismatch"
  cp "$actual" "$mismatch/$prefix-$shot.actual.tga"
  [ -f "$diff" ] && cp "$diff" "$mismatch/$prefix-$shot.diff.tga"
  echo "$prefix-$shot differs from its golden: see $mismatch"
  failed=1
done
if [ -z "${UPDATE_GOLDENS:-}" ]; then
  for want in "$golden/$prefix"-*.tga; do
    [ -e "$want" ] || continue
    shot="$(basename "$want" .tga)"
    [ -f "$shots/${shot#"$prefix"-}.tga" ] || { echo "no screenshot for $want"; failed=1; }
  done
fi
[ "$failed" = 0 ] || exit 1
echo "$prefix: $compared screenshots match their goldens"
