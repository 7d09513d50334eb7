#!/bin/sh
# A host from the command line hosts the arena it is given: `--level N`, else the arena options.txt's load_level
# names, else the first. Each case is a headless host on its own home and configuration folder for 40 frames; its
# --net-report's first line names the level it hosts.
# Usage: host_arena_check.sh DIR QUELM
dir=$1
quelm=$2
export QUELM_NET_LOOPBACK_ONLY=1
rm -rf "$dir" && mkdir -p "$dir" || exit 1
status=0
# host NAME EXPECTED OPTIONS ARGS...: hosts with the home's options.txt holding OPTIONS (lines split at ';').
host() {
  name=$1
  expected=$2
  options=$3
  shift 3
  mkdir -p "$dir/$name/home" "$dir/$name/config" || exit 1
  printf 'testVersion 1\nshow_menu 0\nnet_connection 1\nnet_servername Arena\n%s\n' "$options" | tr ';' '\n' \
    >"$dir/$name/home/options.txt"
  XDG_CONFIG_HOME="$dir/$name/config" ALSOFT_DRIVERS=null timeout 120 "$quelm" --headless --step 33 --frames 40 \
    --home "$dir/$name/home" --net-host Arena --net-port 0 --net-report "$dir/$name/report.txt" "$@" \
    >"$dir/$name/out.txt" 2>&1
  code=$?
  level=$(sed -n 's/^level \([0-9]*\)$/\1/p' "$dir/$name/report.txt" 2>/dev/null)
  if [ "$code" -ne 0 ] || [ "$level" != "$expected" ]; then
    echo "$name: exit $code, hosted level '${level}', expected $expected"
    tail -10 "$dir/$name/out.txt"
    status=1
  else
    echo "$name: hosts level $level"
  fi
}
host level_option 82 "" --level 0x52
host level_decimal 81 "" --level 81
host options_file 82 "load_level 82"
host options_names_no_arena 80 "load_level 16"
exit $status
