#!/bin/sh
# Whether a picture shows a scene and not a flat fill: counts its distinct colours (ImageMagick's %k) and fails when
# there are fewer than the least asked for. A frame filled by one opaque quad, however it is shaded, has a handful.
# usage: xscreen_colours.sh <picture> <least number of colours>
set -u
count=$(identify -format '%k' "$1") || exit 2
if [ "$count" -lt "$2" ]; then
  echo "xscreen_colours: $(basename "$1") has $count distinct colours, fewer than $2: a flat frame" >&2
  exit 1
fi
echo "xscreen_colours: $(basename "$1") has $count distinct colours"
