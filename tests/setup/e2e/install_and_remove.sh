#!/bin/sh
# Installs the distribution into an empty home with the installer's answers, checks what it wrote, removes
# it again with the installed installer and checks that the home holds what it held before.
# With --answers the GTK wizard runs (under a display) and saves its screens into the build folder; the install
# must equal an unattended one, and the screens are compared with tests/setup/golden (compare_goldens.sh,
# which takes the tools from TGACUT and TGADIFF). SETUP_LANG (default C) is the installer's LANG: with a German
# one the pages, the footer and the menu entry's name are German, and the screens' goldens begin with "de-".
#   install_and_remove.sh SOURCE_DIR BUILD_DIR [--answers]
set -eu
source_dir="$1"
build="$2"
mode="${3:---unattended}"
lang="${SETUP_LANG:-C}"
case "$lang" in
  de*) prefix=de- removal="Quelm entfernen" ;;
  *) prefix="" removal="Uninstall Quelm" ;;
esac
here="$source_dir/tests/setup/e2e"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
archive="$("$source_dir/scripts/make-dist.sh" "$build" | tail -n 1)"
mkdir -p "$work/medium" "$work/home/.local/share/applications" "$work/home/.config"
tar -C "$work/medium" -xzf "$archive"
medium="$(echo "$work"/medium/quelm-*)"
home="$work/home"
(cd "$home" && find . | sort) >"$work/before"
run() { run_in "$home" "$@"; }
run_in() {
  in_home="$1"
  shift
  env -i HOME="$in_home" PATH="$PATH" LANG="$lang" DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-}" GTK_THEME=Adwaita GDK_SCALE=1 \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
}
answer() {
  if [ "$mode" = --answers ]; then
    shots="$build/setup_gtk_screens/$prefix$2"
    rm -rf "$shots"
    answers="$here/$2.answers"
    if [ -f "$here/$2_gtk.answers" ]; then
      sed "s|@HOME@|$home|g" "$here/$2_gtk.answers" >"$work/$2.answers"
      answers="$work/$2.answers"
    fi
    run "$1" $3 --answers "$answers" --screenshots "$shots" --transcript "$work/$2.transcript"
  else
    run "$1" $3 --unattended "$here/$2.answers" --transcript "$work/$2.transcript" ||
      { cat "$work/$2.transcript"; return 1; }
  fi
}

answer "$medium/setup" install "" || { echo "install failed"; exit 1; }
if [ "$mode" = --answers ]; then
  # The wizard's copy is not held to the pace of its progress display: a timer tick copies many chunks.
  ticks="$(grep -c '^tick ' "$work/install.transcript")"
  steps="$(sed -n 's/^copied [0-9]* files in \([0-9]*\) steps$/\1/p' "$work/install.transcript")"
  [ -n "$steps" ] && [ $((ticks * 4)) -le "$steps" ] ||
    { echo "the wizard copied $steps steps in $ticks timer ticks"; exit 1; }
  echo "wizard copy: $steps steps in $ticks timer ticks"
fi
installed="$home/.local/share/Quelm"
[ -x "$installed/quelm" ] || { echo "no executable game in $installed"; exit 1; }
[ -x "$installed/setup" ] && [ -f "$installed/setup.inf" ] && [ -f "$installed/quelm.svg" ] || { echo "installer not installed"; exit 1; }
cmp "$medium/quelm" "$installed/quelm"
# The menu folder holds the game's entry and the removal's, named in the installer's language.
menu="$home/.local/share/applications/Ormadyne/Quelm"
removal_file="$(echo "$removal" | tr ' ' -).desktop"
entries="$(printf '%s\n' Quelm.desktop "$removal_file" | LC_ALL=C sort)"
[ "$(ls "$menu" | LC_ALL=C sort)" = "$entries" ] || { ls "$menu"; echo "other menu entries"; exit 1; }
for entry in Quelm.desktop "$removal_file"; do
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$menu/$entry"; fi
done
grep -qx "Name=Quelm" "$menu/Quelm.desktop" || { cat "$menu/Quelm.desktop"; exit 1; }
grep -qx "Name=$removal" "$menu/$removal_file" || { cat "$menu/$removal_file"; exit 1; }
grep -q "^Exec=$installed/setup -u\$" "$menu/$removal_file" || { cat "$menu/$removal_file"; exit 1; }
store="$home/.config/Ormadyne/Quelm"
for value in Folder.regdat Uninstall.regdir/stringP.regdat Uninstall.regdir/UninstallString.regdat; do
  [ -f "$store/$value" ] || { echo "no store value $value"; exit 1; }
done
grep -q "$installed" "$store/Folder.regdat"

# The wizard installs what an unattended run installs: the same files with the same contents, the home's
# path aside (both homes' paths have one length: settings values hold their size).
if [ "$mode" = --answers ]; then
  other="$work/hom2"
  mkdir -p "$other/.local/share/applications" "$other/.config"
  run_in "$other" "$medium/setup" --unattended "$here/install.answers" >/dev/null ||
    { echo "unattended install failed"; exit 1; }
  (cd "$home" && find . | sort) >"$work/wizard.files"
  (cd "$other" && find . | sort) >"$work/unattended.files"
  diff "$work/unattended.files" "$work/wizard.files" || { echo "the wizard installed other files"; exit 1; }
  (cd "$home" && find . -type f) | while read -r file; do
    sed "s|$home|@HOME@|g" "$home/$file" >"$work/wizard.file"
    sed "s|$other|@HOME@|g" "$other/$file" >"$work/unattended.file"
    cmp -s "$work/wizard.file" "$work/unattended.file" || { echo "$file differs from the unattended install"; exit 1; }
  done
fi

# The install folder holds what the distribution holds, file for file (the music tracks among them), and
# nothing else.
(cd "$medium" && find . -type f | sort) >"$work/medium.files"
(cd "$installed" && find . -type f | sort) >"$work/installed.only"
diff "$work/medium.files" "$work/installed.only" || { echo "the install folder holds other files"; exit 1; }
while read -r file; do
  cmp -s "$medium/$file" "$installed/$file" || { echo "the installed $file differs"; exit 1; }
done <"$work/medium.files"
for track in 02 03 04 05; do
  [ -f "$installed/music/track$track.ogg" ] || { echo "music track $track not installed"; exit 1; }
done

# The installed game starts from the install folder as a player starts it and plays the demo level (its music,
# track 3, is the disc's track 4: track 1 is data) to a quick save (F10): every file it reads was installed, and
# what it writes goes to the player's folders, nothing among the installed files: options.txt and the settings
# store (which holds the saves) under XDG_CONFIG_HOME, the level statistics under XDG_DATA_HOME.
(cd "$installed" && find . | sort) >"$work/installed.files"
printf '# the window gains the focus; a quick save once the level runs\n30 mouse 0 0\n150 down 68\n152 up 68\n' \
  >"$work/save.input"
run env SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null "$installed/quelm" --driver KRZ --window=640x480 --log --step 33 \
  --frames 200 --level 16 --input "$work/save.input" >"$work/game.log" 2>&1 ||
  { tail -20 "$work/game.log"; echo "the installed game did not start"; exit 1; }
grep -q '^xcd: track 4 plays$' "$work/game.log" || { echo "the demo level's music did not play"; exit 1; }
(cd "$installed" && find . | sort) >"$work/installed.after"
diff "$work/installed.files" "$work/installed.after" || { echo "the game wrote among the installed files"; exit 1; }
config="$home/.config/quelm"
data="$home/.local/share/quelm"
written() { echo "$1; written:"; find "$home" -newer "$work/installed.files" -type f; exit 1; }
[ -f "$config/options.txt" ] || written "no options.txt in $config"
[ -n "$(find "$config/Quelm" -path '*Interpreter*' -name 'quick*' 2>/dev/null)" ] || written "no quick save in $config"
[ -f "$data/16.winfo" ] || written "no level statistics in $data"
(cd "$home" && find .config/quelm .local/share/quelm -type f | sort) >"$work/player.files"

# The player's own file in the install folder and the player's files in the XDG folders outlive the uninstall;
# the rest of the home is as it was before the install.
echo "my own notes" >"$installed/my-notes.txt"
answer "$installed/setup" uninstall -u || { echo "uninstall failed"; exit 1; }
[ "$(cat "$installed/my-notes.txt")" = "my own notes" ] || { echo "the uninstall took the player's file"; exit 1; }
(cd "$home" && find .config/quelm .local/share/quelm -type f | sort) >"$work/player.kept"
diff "$work/player.files" "$work/player.kept" || { echo "the uninstall took the player's files"; exit 1; }
rm -r "$config" "$data"
for file in quelm setup setup.inf quelm.svg $(cat "$build/game_files.txt"); do
  [ ! -e "$installed/$file" ] || { echo "the uninstall left $file"; exit 1; }
done
[ -z "$(find "$installed/bit" -name '*.bit' 2>/dev/null)" ] || { echo "the uninstall left the containers"; exit 1; }
[ -z "$(find "$installed/music" -type f 2>/dev/null)" ] || { echo "the uninstall left the music"; exit 1; }
rm -r "$installed"
(cd "$home" && find . | sort) >"$work/after"
diff "$work/before" "$work/after" || { echo "the home changed"; exit 1; }
if [ "$mode" = --answers ]; then
  golden="$source_dir/tests/setup/golden"
  rm -rf "$build/setup_gtk_screens/mismatch"
  status=0
  # The background's footer (string 4), cut from its first screen, as a screen of its own.
  shots="$build/setup_gtk_screens/${prefix}install"
  cp "$shots/00-0.tga" "$shots/00-footer.tga"
  echo "window 624 728 400 40" >"$shots/00-footer.layout"
  for phase in install uninstall; do
    # In German the pages whose words the English run does not already hold to their layout: the footer, the
    # first page, the library page, the page before the copy and the last pages.
    shots=""
    [ -n "$prefix" ] && shots="00-footer 01-100 09-130 12-190 15-191 01-110 02-190"
    SHOTS="$shots" sh "$here/compare_goldens.sh" "$build/setup_gtk_screens/$prefix$phase" "$golden" "$prefix$phase" \
      "$build/setup_gtk_screens/mismatch" || status=1
  done
  [ "$status" = 0 ] || { echo "screenshots differ from their goldens"; exit 1; }
fi
echo "installed and removed"
