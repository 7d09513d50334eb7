#!/bin/sh
# The marker editor's keys in the real program on the demo level (headless, the keys through --input): Insert makes
# a marker at the view, Return opens its name, "ab" is typed while the up arrow is held, and Return closes it.
# With the developer keys on, the name is saved into the home's "sample.mark" and the held arrow moves nobody: the
# player ends where a run without the arrow ends. With them off, the same keys (PgUp and Delete as well) write no
# file and the arrow walks the player as it always does.
# usage: marker_keys_check.sh <quelm>
set -u
quelm=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config"
fail() {
  echo "marker_keys_check: $*" >&2
  exit 1
}

printf '1 mouse 1 0\n80 down 210\n82 up 210\n84 down 28\n86 up 28\n88 down 200\n90 text ab\n93 up 200\n96 key 28\n' \
  >"$dir/held.input"
printf '1 mouse 1 0\n80 down 210\n82 up 210\n84 down 28\n86 up 28\n90 text ab\n96 key 28\n' >"$dir/still.input"
printf '1 mouse 1 0\n78 down 201\n79 up 201\n80 down 210\n82 up 210\n84 down 28\n86 up 28\n88 down 200\n90 text ab\n' \
  >"$dir/off.input"
printf '93 up 200\n96 key 28\n100 down 211\n101 up 211\n' >>"$dir/off.input"

# run NAME CHEATKEYS INPUT: the run's home is $dir/NAME; prints the player's end line.
run() {
  mkdir -p "$dir/$1" "$dir/config"
  printf 'testVersion 1\ncheat_keys %s\n' "$2" >"$dir/$1/options.txt"
  (cd "$dir/$1" && "$quelm" --headless --home "$dir/$1" --step 33 --level 16 --frames 130 --input "$3" --log) \
    >"$dir/$1.log" 2>&1 || fail "the $1 run failed: $(tail -3 "$dir/$1.log")"
  grep '^player: end' "$dir/$1.log" | sed 's/ health.*//'
}

held=$(run held 1 "$dir/held.input")
still=$(run still 1 "$dir/still.input")
off=$(run off 0 "$dir/off.input")
[ -n "$held" ] && [ -n "$still" ] && [ -n "$off" ] || fail "a run wrote no player end line"

[ -f "$dir/held/sample.mark" ] || fail "developer keys on: no sample.mark in the home"
name=$(tail -c +27 "$dir/held/sample.mark" | head -c 2)
[ "$name" = ab ] || fail "developer keys on: the saved name is \"$name\", not \"ab\""
[ "$held" = "$still" ] || fail "developer keys on: the arrow held while typing moved the player ($held, not $still)"

[ ! -e "$dir/off/sample.mark" ] || fail "developer keys off: the keys wrote sample.mark"
[ "$off" != "$still" ] || fail "developer keys off: the arrow did not walk the player (the check shows nothing)"
echo "marker_keys_check: on, \"ab\" saved and the player still ($held); off, no file and the player walked ($off)"
