#!/bin/sh
# A seeded random player on one level of the real program, headless: it walks, turns, fires every weapon (the
# developer key A gives them all), steps the launcher's rounds, calls the drone, saves and loads through F10/F9 and
# through the in-game menu's slot 3, and uses the developer keys that kill every enemy in sight (K) and the player
# (L; A brings him back). The run must end with 0 (no fatal end, no sanitizer report), every quick save and menu
# save must be stored, every load asked for must load, and the level must play on after each load. A failure
# prints the seed; the same seed makes the same input again.
# Usage: play_through_check.sh DIR SEED FRAMES [--at-arena LVLC DEMO_LEVEL] QUELM ARGS...
# (ARGS choose the level or the network game; --at-arena plays a copy of the demo level, level 0x7462, whose
# player start stands at the arena's opening, where the golem and the bigboy are in sight.)
dir=$1
seed=$2
frames=$3
shift 3
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
if [ "$1" = "--at-arena" ]; then
  sed -e 's/^level 0x00000010/level 0x00007462/' \
    -e '/^entity start /,/angle/s/origin .*/origin 128 6272 512/' -e '/^entity start /,/angle/s/angle .*/angle 180/' \
    "$3" >arena.txt || exit 1
  grep -q '^  origin 128 6272 512' arena.txt || { echo "the demo level no longer has the start this copy moves"; exit 1; }
  "$2" arena.txt 'home/!arena.bit' >/dev/null || exit 1
  shift 3
fi
fail() {
  echo "play-through seed $seed: $1"
  tail -25 out.txt 2>/dev/null
  exit 1
}
# A first frame writes the home's options; the developer keys are switched on in them.
XDG_CONFIG_HOME="$dir/config" "$@" --headless --frames 1 --home "$dir/home" >first.txt 2>&1 || {
  cat first.txt
  fail "the first run ended with $?"
}
sed -i 's/^cheat_keys .*/cheat_keys 1/' home/options.txt || exit 1
grep -q '^cheat_keys 1' home/options.txt || fail "no cheat_keys line in the options"

# SEED "keys": no chance: F10 at frame 300 and F9 at 330, then the in-game menu saves into slot 3 and loads it
# again, the player walking between; both saves and both loads must be done.
if [ "$seed" = "keys" ]; then
  {
    printf '40 down 30\n42 up 30\n300 down 68\n302 up 68\n330 down 67\n332 up 67\n360 down 200\n380 up 200\n'
    printf '400 down 1\n402 up 1\n445 down 208\n447 up 208\n453 down 208\n455 up 208\n'
    printf '469 down 28\n471 up 28\n516 down 208\n518 up 208\n524 down 208\n526 up 208\n532 down 28\n534 up 28\n'
    printf '580 down 1\n582 up 1\n625 down 208\n627 up 208\n641 down 28\n643 up 28\n'
    printf '688 down 208\n690 up 208\n696 down 208\n698 up 208\n704 down 28\n706 up 28\n780 down 200\n'
  } >play.input
fi
# The input: one action after another, each a few frames long (scan codes: arrows 200/208/203/205, keys 2..9 are
# 3..10, A 30, K 37, L 38, Escape 1, Enter 28, F7 65, F9 67, F10 68, B 48).
# In a network game (PLAY_NETWORK=1) saves are not offered and the menu would leave the game: those are left out.
[ "$seed" = "keys" ] || awk -v seed="$seed" -v frames="$frames" -v net="${PLAY_NETWORK:-0}" 'BEGIN {
  srand(seed)
  f = 40
  printf "%d down 30\n%d up 30\n", f, f + 2
  f += 12
  while (f < frames - 60) {
    r = int(rand() * 100)
    n = 8 + int(rand() * 30)
    if (net && r >= 81) r = int(rand() * 81)
    if (r < 28) {
      split("200 208 203 205", keys, " ")
      k = keys[1 + int(rand() * 4)]
      printf "%d down %d\n%d up %d\n", f, k, f + n, k
    } else if (r < 42) {
      dx = int(rand() * 1200) - 600
      dy = int(rand() * 80) - 40
      for (i = 0; i < 4; i++) printf "%d mouse %d %d\n", f + i, dx, dy
      n = 6
    } else if (r < 56) {
      printf "%d button 0 down\n%d button 0 up\n", f, f + n
    } else if (r < 64) {
      k = 3 + int(rand() * 7)
      printf "%d down %d\n%d up %d\n%d button 0 down\n%d button 0 up\n", f, k, f + 2, k, f + 8, f + 14
      n = 18
    } else if (r < 67) {
      printf "%d down 65\n%d up 65\n%d down 48\n%d up 48\n", f, f + 2, f + 20, f + 22
      n = 30
    } else if (r < 75) {
      printf "%d down 37\n%d up 37\n", f, f + 2
      n = 20
    } else if (r < 78) {
      printf "%d down 38\n%d up 38\n%d down 30\n%d up 30\n", f, f + 2, f + 40, f + 42
      n = 50
    } else if (r < 81) {
      printf "%d down 30\n%d up 30\n", f, f + 2
      n = 6
    } else if (r < 88) {
      printf "%d down 68\n%d up 68\n", f, f + 2
      n = 10
    } else if (r < 93) {
      printf "%d down 67\n%d up 67\n", f, f + 2
      n = 40
    } else if (r < 97) {
      # The in-game menu (it opens on OPTIONS): SAVE GAME, slot 3.
      printf "%d down 1\n%d up 1\n", f, f + 2
      g = f + 45
      for (i = 0; i < 2; i++) { printf "%d down 208\n%d up 208\n", g, g + 2; g += 8 }
      printf "%d down 28\n%d up 28\n", g, g + 2
      g += 45
      for (i = 0; i < 2; i++) { printf "%d down 208\n%d up 208\n", g, g + 2; g += 8 }
      printf "%d down 28\n%d up 28\n", g, g + 2
      n = g + 40 - f
    } else {
      # The in-game menu (it opens on OPTIONS): LOAD GAME, slot 3.
      printf "%d down 1\n%d up 1\n", f, f + 2
      g = f + 45
      for (i = 0; i < 1; i++) { printf "%d down 208\n%d up 208\n", g, g + 2; g += 8 }
      printf "%d down 28\n%d up 28\n", g, g + 2
      g += 45
      for (i = 0; i < 2; i++) { printf "%d down 208\n%d up 208\n", g, g + 2; g += 8 }
      printf "%d down 28\n%d up 28\n", g, g + 2
      n = g + 60 - f
    }
    f += n + 2
  }
}' >play.input || exit 1

XDG_CONFIG_HOME="$dir/config" "$@" --headless --step 33 --frames "$frames" --log --input play.input \
  --home "$dir/home" >out.txt 2>&1
code=$?
[ "$code" -eq 0 ] || fail "quelm ended with $code"
for fault in 'fatal' 'ERROR: AddressSanitizer' 'runtime error:' 'Abbild abgelehnt' 'nicht geladen' \
  'nicht gespeichert' 'Spielstand .* fehlt' 'Modell .* fehlt'; do
  # A slot nothing was saved into yet is no fault: the menu says so and the game goes on.
  if grep -- "$fault" out.txt | grep -qv 'nicht geladen: keine Info'; then
    grep -- "$fault" out.txt | grep -v 'nicht geladen: keine Info' | head -3
    fail "the log has \"$fault\""
  fi
done
saves=$(grep -c '^world: Spielstand .* gespeichert$' out.txt)
loads=$(grep -c '^world: Spielstand .* geladen$' out.txt)
asked=$(grep -c '^player: quick load$' out.txt)
echo "play-through seed $seed: $saves saves, $loads loads ($asked quick), $(grep -c 'enemies in sight killed' out.txt) kills"
# Every quick load asked for after a save loaded (a refused one is a fault above); the game went on after the last.
[ "$loads" -ge "$asked" ] || fail "$asked quick loads asked for, $loads loaded"
if [ "$seed" = "keys" ]; then
  [ "$saves" -ge 2 ] && [ "$loads" -ge 2 ] || fail "the keys made $saves saves and $loads loads, not 2 and 2"
fi
grep -q '^player: end' out.txt || fail "no player at the end"
exit 0
