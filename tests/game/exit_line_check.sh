#!/bin/sh
# Runs quelm headless (the rest of the arguments) in its own home and configuration folder, and checks that it ends
# with 0 and that the player's last line matches PATTERN (an extended regular expression).
# Usage: exit_line_check.sh DIR PATTERN QUELM ARGS...
dir=$1
pattern=$2
shift 2
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/config" || exit 1
cd "$dir" || exit 1
XDG_CONFIG_HOME="$dir/config" "$@" --home "$dir/home" >out.txt 2>&1
code=$?
if [ "$code" -ne 0 ]; then
  echo "quelm ended with $code"
  tail -20 out.txt
  exit 1
fi
last=$(grep '^player: end' out.txt | tail -1)
echo "$last"
if [ -z "$last" ]; then
  echo "no player end line"
  tail -20 out.txt
  exit 1
fi
if ! echo "$last" | grep -Eq "$pattern"; then
  echo "the player's last line does not match: $pattern"
  exit 1
fi
