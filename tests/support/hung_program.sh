#!/bin/sh
# Stands in for a game that hangs: takes any arguments, says it started, never opens a window, never holds a frame
# and ignores SIGTERM. The checks of the X-screen scripts start it to see their waits give up in time.
trap '' TERM
echo "hung_program: started with $*"
while :; do
  sleep 1
done
