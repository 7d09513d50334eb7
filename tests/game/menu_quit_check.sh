#!/bin/sh
# Runs quelm headless (the rest of the arguments, a frame limit among them) with scripted input in its own home and
# configuration folder, with OPTIONS (may be empty) as the home's options.txt, and checks that the player's quit
# from the menu ended the run with 0 before the limit: the menu's quit line is in the log. With a PATTERN (an
# extended regular expression) the log must also hold a line matching it.
# Usage: menu_quit_check.sh DIR OPTIONS PATTERN QUELM ARGS...
dir=$1
options=$2
pattern=$3
shift 3
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
if [ -n "$options" ]; then printf '%s\n' "$options" >"$dir/home/options.txt" || exit 1; fi
XDG_CONFIG_HOME="$dir/config" "$@" --log --home "$dir/home" >out.txt 2>&1
code=$?
if [ "$code" -ne 0 ]; then
  echo "quelm ended with $code"
  tail -20 out.txt
  exit 1
fi
if ! grep -q '^menu3d: the player quits, the game ends' out.txt; then
  echo "the run reached its frame limit without the menu's quit"
  tail -20 out.txt
  exit 1
fi
if [ -n "$pattern" ] && ! grep -Eq "$pattern" out.txt; then
  echo "no log line matches: $pattern"
  tail -20 out.txt
  exit 1
fi
echo "the menu's quit ended the run with 0"
