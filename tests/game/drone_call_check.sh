#!/bin/sh
# The drone call as a newcomer meets it on the demo level, headless with keys from an input file: F7 before the
# call plate brings no drone (the mother ship refuses), and stepping back onto the plate after that refusal brings
# one within two seconds (60 frames of 33 ms from the first step).
# Usage: drone_call_check.sh DIR QUELM
dir=$1
quelm=$2
run() {
  name=$1
  frames=$2
  rm -rf "$dir/$name" && mkdir -p "$dir/$name/home" "$dir/$name/config" || exit 1
  printf '%b' "$3" >"$dir/$name/keys.input"
  (cd "$dir/$name" && XDG_CONFIG_HOME="$dir/$name/config" ALSOFT_DRIVERS=null "$quelm" --headless --step 33 \
    --frames "$frames" --log --level 16 --input "$dir/$name/keys.input" --home "$dir/$name/home" >out.txt 2>&1) ||
    { echo "$name: quelm ended with $?"; tail -20 "$dir/$name/out.txt"; exit 1; }
}
f7='40 down 65\n42 up 65\n'
run refused 59 "$f7"
grep -q '^mutterschiff: no drone allowed yet' "$dir/refused/out.txt" || { echo "F7 asked for no drone"; exit 1; }
if grep -q '^drohne: end' "$dir/refused/out.txt"; then
  echo "F7 before the plate brought a drone"
  exit 1
fi
run plate 120 "${f7}60 down 208\n75 up 208\n"
grep '^drohne: end' "$dir/plate/out.txt" || { echo "no drone within two seconds of the plate"; exit 1; }
echo "refused before the plate, a drone after it"
