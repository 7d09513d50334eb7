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
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$work"
}
# Stopped from outside (a time-out): the server goes too.
trap 'stop; exit 143' HUP INT TERM
# The server writes its display number once it accepts connections; nothing (end of file) if it failed.
read -r number <"$work/display"
if [ -z "${number:-}" ]; then
  echo "xvfb_run.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  stop
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
stop
exit "$status"
