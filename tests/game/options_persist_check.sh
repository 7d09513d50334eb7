#!/bin/sh
# Two runs of quelm headless sharing a home and a configuration folder: the first walks the menu by scripted
# keys and mouse to the movement keys, binds VOR to W and quits from the menu; the second starts the demo level
# with W held. Checks that the first ended by the menu's quit (not its frame limit) and wrote options.txt, and that
# the player of the second walked more than 5 units.
# Usage: options_persist_check.sh DIR FIRST_INPUT SECOND_INPUT QUELM
dir=$1
first=$2
second=$3
quelm=$4
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
XDG_CONFIG_HOME="$dir/config" "$quelm" --headless --step 33 --frames 900 --log --home "$dir/home" --input "$first" \
  >first.txt 2>&1 || { echo "the first run ended with $?"; tail -20 first.txt; exit 1; }
if ! grep -q '^menu3d: the player quits, the game ends' first.txt; then
  echo "the first run did not end by the menu's quit"
  tail -20 first.txt
  exit 1
fi
if [ ! -f "$dir/home/options.txt" ]; then
  echo "the first run wrote no options.txt"
  tail -20 first.txt
  exit 1
fi
XDG_CONFIG_HOME="$dir/config" "$quelm" --headless --step 33 --frames 200 --log --level 16 --home "$dir/home" \
  --input "$second" >second.txt 2>&1 || { echo "the second run ended with $?"; tail -20 second.txt; exit 1; }
start=$(grep '^player: start' second.txt | head -1 | sed 's/.*(\(.*\)).*/\1/')
end=$(grep '^player: end' second.txt | tail -1 | sed 's/.*(\(.*\)).*/\1/')
if [ -z "$start" ] || [ -z "$end" ]; then
  echo "no player start or end line"
  tail -20 second.txt
  exit 1
fi
echo "start $start end $end"
echo "$start $end" | awk '{ dx = $4 - $1; dz = $6 - $3; d = sqrt(dx * dx + dz * dz);
  printf "walked %.2f units with W\n", d; exit (d > 5 ? 0 : 1) }'
