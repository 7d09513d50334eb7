# Shared by the X-screen checks (sourced): a scratch folder with the game's home and config, the game started in
# it and ended at exit, and the wait for its window. The caller sets `me` (its name in messages) first.

# xscreen_begin: $dir with home/ and config/ (XDG_CONFIG_HOME), removed at exit with the game, if it still runs.
xscreen_begin() {
  dir=$(mktemp -d)
  pid=
  trap xscreen_finish EXIT
  export XDG_CONFIG_HOME="$dir/config"
  mkdir -p "$dir/home" "$dir/config"
}
xscreen_finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}

# xscreen_report: what the display held and what the game said, after a failed wait.
xscreen_report() {
  echo "$me: display ${DISPLAY:-(none)}; its Quelm windows:" >&2
  xwininfo -root -tree 2>&1 | grep -i quelm >&2
  echo "$me: the game's output:" >&2
  cat "$dir/quelm.log" >&2
}

# xscreen_wait_viewable: until the "Quelm" window is viewable, up to 60 s (a loaded machine); fails when the game
# ends first or the window never shows.
xscreen_wait_viewable() {
  tries=0
  while :; do
    tries=$((tries + 1))
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$me: the game ended before its window showed on the screen" >&2
      cat "$dir/quelm.log" >&2
      pid=
      exit 1
    fi
    state=$(xwininfo -name Quelm 2>/dev/null | sed -n 's/^ *Map State: *//p')
    [ "$state" = "IsViewable" ] && return 0
    if [ $tries -ge 240 ]; then
      echo "$me: the Quelm window never became viewable" >&2
      xscreen_report
      exit 1
    fi
    sleep 0.25
  done
}
