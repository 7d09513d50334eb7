#!/bin/sh
# The program's run into its level with the engine log on stderr: the level object loaded the level (its marker
# editor lists the level's markers), and every missing class or script function is named once, however many
# entities ask for it. Usage: level_load_log_check.sh DIR LEVEL PROGRAM ARGS...
dir=$1 level=$2
shift 2
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
XDG_CONFIG_HOME="$dir/config" "$@" --home "$dir/home" --log 2> log.txt
rc=$?
if [ $rc -ne 0 ]; then
  echo "the program ended with $rc"; cat log.txt; exit 1
fi
if ! grep -q "^markereditor: level $level has [0-9]* markers\$" log.txt; then
  echo "the level object did not load level $level"; cat log.txt; exit 1
fi
twice=$(grep "^SL: .* fehlt\$" log.txt | sort | uniq -d)
if [ -n "$twice" ]; then
  echo "named more than once:"; echo "$twice"; exit 1
fi
grep "^SL: .* fehlt\$" log.txt
exit 0
