#!/bin/sh
# The demo's arena shows its enemies before they hurt: a copy of the demo level (its own level id, compiled into the
# run's home) with the player start at the arena's opening, looking into the arena. quelm runs headless on it twice
# for 15 s (the rest of the arguments): a player standing still at the opening draws no enemy shot, and a player who
# walks off the opening onto the arena's floor is shot at (the run's shot line).
# Usage: arena_waking_check.sh DIR LVLC SAMPLE_LEVEL QUELM ARGS...
dir=$1
lvlc=$2
sample=$3
shift 3
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
sed -e 's/^level 0x00000010/level 0x00007464/' \
  -e '/^entity start /,/angle/s/origin .*/origin 128 6272 512/' -e '/^entity start /,/angle/s/angle .*/angle 180/' \
  "$sample" >arena.txt || exit 1
grep -q '^  origin 128 6272 512' arena.txt || { echo "the demo level no longer has the player start this copy moves"; exit 1; }
"$lvlc" arena.txt 'home/!arena.bit' >/dev/null || exit 1
printf '# off the opening into the arena\n30 down 200\n75 up 200\n' >drop.input
: >still.input
failed=0
for run in still drop; do
  XDG_CONFIG_HOME="$dir/config" "$@" --level 0x7464 --frames 450 --home "$dir/home" --log --input "$run.input" \
    >"$run.txt" 2>&1
  code=$?
  line=$(grep '^shots: end' "$run.txt" | tail -1)
  echo "$run: $line"
  if [ "$code" -ne 0 ]; then
    echo "quelm ended with $code"
    tail -20 "$run.txt"
    exit 1
  fi
  case "$run" in
    still) echo "$line" | grep -q 'enemy made 0 ' || { echo "enemies fired at a player who only stood at the opening"; failed=1; } ;;
    drop) echo "$line" | grep -Eq 'enemy made [1-9]' || { echo "no enemy fired at the player in the arena"; failed=1; } ;;
  esac
done
exit $failed
