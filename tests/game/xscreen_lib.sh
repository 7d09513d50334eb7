# Shared by the X-screen checks (sourced): a scratch folder with the game's home and config, the game started in
# it and ended at exit, and the waits for its window and its frames. The caller sets `me` (its name in messages)
# first. Every wait gives up before the test's own time-out (QUELM_TEST_TIMEOUT, which tests/CMakeLists.txt sets
# for each test from its TIMEOUT), so a check that waits in vain ends saying what it waited for and what it saw
# instead of being killed without a word.

# xscreen_margin: seconds kept back from the time-out for the report (a fifth of it, 10 to 30).
xscreen_margin() {
  margin=$((${QUELM_TEST_TIMEOUT:-120} / 5))
  [ $margin -lt 10 ] && margin=10
  [ $margin -gt 30 ] && margin=30
  echo $margin
}

# xscreen_wait_budget: seconds a check may wait in all: the time-out less the report's margin.
xscreen_wait_budget() {
  echo $((${QUELM_TEST_TIMEOUT:-120} - $(xscreen_margin)))
}

# xscreen_begin: $dir with home/ and config/ (XDG_CONFIG_HOME), removed at exit with the game, if it still runs.
xscreen_begin() {
  dir=$(mktemp -d)
  pid=
  xscreen_started=$(date +%s)
  xscreen_deadline=$((xscreen_started + $(xscreen_wait_budget)))
  trap xscreen_finish EXIT
  export XDG_CONFIG_HOME="$dir/config"
  mkdir -p "$dir/home" "$dir/config"
}

# xscreen_stop PID: asks the program to end, and ends it when it has not after 3 s (a program that ignores SIGTERM).
xscreen_stop() {
  kill "$1" 2>/dev/null || return 0
  waited=0
  while kill -0 "$1" 2>/dev/null && [ $waited -lt 30 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
xscreen_finish() {
  [ -n "$pid" ] && xscreen_stop "$pid"
  rm -rf "$dir"
}

# xscreen_expired: true once the check's waiting time is up.
xscreen_expired() {
  [ "$(date +%s)" -ge "$xscreen_deadline" ]
}

# xscreen_program_state: whether the game still runs, its threads' states and, where gdb is installed, their stacks.
xscreen_program_state() {
  if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "$me: the game no longer runs" >&2
    return
  fi
  echo "$me: the game still runs (pid $pid); its threads (id, name, state):" >&2
  for task in /proc/"$pid"/task/*; do
    [ -r "$task/stat" ] && sed 's/^\([0-9]*\) (\(.*\)) \([A-Z]\).*/  \1 \2 \3/' "$task/stat" >&2
  done
  if command -v gdb >/dev/null 2>&1; then
    # Attaching to a sanitizer build on a busy machine can take long: the stacks get half the report's margin, so
    # the report ends before the time-out does.
    echo "$me: their stacks:" >&2
    timeout -s KILL $(($(xscreen_margin) / 2)) gdb -batch -nx -p "$pid" -ex 'thread apply all bt 15' 2>/dev/null | grep -E '^(Thread|#)' | head -120 >&2
  fi
}

# xscreen_report: what the display held and what the game said, after a failed wait.
xscreen_report() {
  echo "$me: display ${DISPLAY:-(none)}; its windows:" >&2
  xwininfo -root -tree 2>&1 | head -40 >&2
  echo "$me: the game's last lines:" >&2
  tail -20 "$dir/quelm.log" >&2
  xscreen_program_state
}

# xscreen_give_up WHAT: the wait for WHAT ran out of time: reports and fails the check.
xscreen_give_up() {
  echo "$me: gave up waiting for $1 after $(($(date +%s) - xscreen_started)) s" >&2
  xscreen_report
  exit 1
}

# xscreen_ended_early WHAT: the game ended while the check waited for WHAT: its output and a failed check.
xscreen_ended_early() {
  echo "$me: the game ended before $1" >&2
  cat "$dir/quelm.log" >&2
  pid=
  exit 1
}

# xscreen_wait_viewable: until the "Quelm" window is viewable; fails when the game ends first or the window never
# shows within the check's waiting time.
xscreen_wait_viewable() {
  while :; do
    kill -0 "$pid" 2>/dev/null || xscreen_ended_early "its window showed on the screen"
    state=$(xwininfo -name Quelm 2>/dev/null | sed -n 's/^ *Map State: *//p')
    [ "$state" = "IsViewable" ] && return 0
    xscreen_expired && xscreen_give_up "the Quelm window to become viewable"
    sleep 0.25
  done
}

# xscreen_wait_held: until the game says it holds its last frame on the screen (it runs with --hold).
xscreen_wait_held() {
  until grep -qs '^quelm: holding frame' "$dir/quelm.log"; do
    kill -0 "$pid" 2>/dev/null || xscreen_ended_early "it held its last frame"
    xscreen_expired && xscreen_give_up "the game to hold its last frame"
    sleep 0.1
  done
}

# xscreen_hold_capture OUT QUELM ARGS...: one run of the game in $dir/home (its arguments hold --frames N) with
# --hold: waits until it holds frame N on the screen, captures the X screen into OUT (a TGA) and ends the run, so a
# check can capture several runs one after another.
xscreen_hold_capture() {
  capture=$1
  shift
  rm -f "$dir/quelm.log"
  (
    cd "$dir" && exec "$@" --home "$dir/home" --hold
  ) >"$dir/quelm.log" 2>&1 &
  pid=$!
  xscreen_wait_held
  import -window root "$dir/capture.png" || exit 2
  /usr/bin/convert "$dir/capture.png" -type TrueColor -compress none "$capture" || exit 2
  xscreen_stop "$pid"
  pid=
}

# xscreen_against_golden PICTURE GOLDEN WHAT: ends the check with PICTURE compared against GOLDEN (tgadiff, whose
# path is $tgadiff, with XSCREEN_DIFF or "-t 2 -f 0.002"); with UPDATE_GOLDENS=1 PICTURE becomes the golden (RLE).
xscreen_against_golden() {
  if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
    /usr/bin/convert "$1" -compress RLE "$2" && echo "$me: golden written" && exit 0
    exit 2
  fi
  # shellcheck disable=SC2086
  if "$tgadiff" ${XSCREEN_DIFF:--t 2 -f 0.002} "$1" "$2"; then
    echo "$me: $3 matches $(basename "$2")"
    exit 0
  fi
  echo "$me: $3 differs from $(basename "$2")" >&2
  exit 1
}
