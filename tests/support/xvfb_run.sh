#!/bin/sh
# Runs a command under an Xvfb server of its own: xvfb_run.sh [-a] [-s "SERVER ARGS"] COMMAND [ARG...].
# The server picks a free display itself (-displayfd) and reports it, so test suites that start servers at the same
# time never share one (xvfb-run -a looks for a free number first and starts the server after, a race between
# suites: a program then opened its window on another suite's server). Exits with the command's status.
set -u
server_args="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
  case "$1" in
    -a) shift ;;
    -s) server_args=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: xvfb_run.sh [-a] [-s \"SERVER ARGS\"] COMMAND [ARG...]" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quelm-xvfb.XXXXXX") || exit 1
mkfifo "$work/display" || { rm -rf "$work"; exit 1; }
# shellcheck disable=SC2086  # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$work/display" 2>"$work/server.log" &
server=$!
command_group=
# The command runs in a process group of its own, so what it started and left behind (a game a check did not end)
# goes with it: asked first, ended after 3 s.
stop_command() {
  [ -n "$command_group" ] || return 0
  kill -TERM -"$command_group" 2>/dev/null || return 0
  waited=0
  while kill -0 -"$command_group" 2>/dev/null && [ $waited -lt 30 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -KILL -"$command_group" 2>/dev/null
}
stop() {
  stop_command
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$work"
}
# Stopped from outside (a time-out): the command and the server go too.
trap 'stop; exit 143' HUP INT TERM
# The server writes its display number once it accepts connections; nothing (end of file) if it failed.
read -r number <"$work/display"
if [ -z "${number:-}" ]; then
  echo "xvfb_run.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  stop
  exit 1
fi
# A background command of a script is no group leader, so setsid makes it one without a fork: its pid is the group.
DISPLAY=":$number" setsid "$@" &
command_group=$!
wait "$command_group"
status=$?
stop
exit "$status"
