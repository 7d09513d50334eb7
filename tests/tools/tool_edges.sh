#!/bin/sh
# The tools at their edges: each row runs one tool on one awkward input and wants its exit code and a line of its
# message. Rows: tool | arguments | exit code | message (a grep -E pattern; "!CRASH" rows must not say CRASH).
#   tool_edges.sh BUILD_DIR WORK_DIR
set -u
build=$1
work=$2
rm -rf "$work" && mkdir -p "$work/folder" && cd "$work" || exit 2
: > empty.txt
head -c 64 /dev/zero > nul.txt
printf 'no picture' > text.tga
printf 'no container at all' > garbage.bit
head -c 64 /dev/urandom | tr '\000' '\001' > model.bin
printf '0x50001 9 17 - auto bad raw model.bin\n' > model.manifest
"$build/bitmake" -o model.bit model.manifest > /dev/null || { echo "fixture: no damaged model container"; exit 2; }
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null XDG_CONFIG_HOME="$work/config" QUELM_NET_LOOPBACK_ONLY=1

failed=0
check() {
  out=$(eval "$2" 2>&1)
  code=$?
  if [ "$code" != "$3" ] || ! printf '%s\n' "$out" | grep -Eq -- "$4" || printf '%s\n' "$out" | grep -q "CRASH"; then
    printf 'FAIL %s %s: exit %s, wanted %s and /%s/\n%s\n' "$1" "$2" "$code" "$3" "$4" "$out"
    failed=1
  fi
}

while IFS='|' read -r tool args code pattern; do
  case "$tool" in '#'* | '') continue ;; esac
  tool=$(echo $tool)
  check "$tool" "$build/$tool $args" "$(echo $code)" "$(echo "$pattern" | sed 's/^ *//; s/ *$//')"
done <<'TABLE'
# A folder where a file belongs: one line naming it, exit 1.
lvlinfo   | folder                                   | 1 | ^lvlinfo: folder: is a folder$
cutinfo   | folder                                   | 1 | ^cutinfo: folder: is a folder$
tgadiff   | -b 0.5 folder                            | 1 | ^tgadiff: folder: is a folder$
tgacut    | folder 0,0,1,1 out.tga                   | 1 | ^tgacut: folder: is a folder$
lvlc      | folder out.bit                           | 1 | ^lvlc: folder: is a folder$
mdlc      | folder out.bit                           | 1 | ^mdlc: folder: is a folder$
musicmake | folder out.ogg                           | 1 | ^musicmake: folder: is a folder$
slimage   | folder                                   | 1 | ^slimage: folder: is a folder$
setupinf  | encode folder out.txt                    | 1 | ^setupinf: folder: is a folder$
# Damaged or foreign input: a clear line, exit 1, no crash box.
mdlinfo   | model.bit                                | 1 | mdlinfo: obj3 #00050001: 
lvlinfo   | --check garbage.bit                      | 1 | ^lvlinfo: garbage.bit: not a BIT container
tgadiff   | -b 0.5 text.tga                          | 1 | ^tgadiff: text.tga: header cut short
tgacut    | text.tga 0,0,1,1 out.tga                 | 1 | ^tgacut: text.tga: header cut short
setupinf  | dump empty.txt                           | 1 | ^setupinf: empty.txt holds no installer program
setupinf  | dump nul.txt                             | 1 | ^setupinf: nul.txt holds no installer program
bitmake   | --editor missing.txt                     | 1 | ^bitmake: missing.txt: no such file
netprobe  | list bogus:port --seconds 1              | 1 | ^netprobe: bogus:port is no address
# Options are not file names: usage, exit 2.
cfgdump   | --help                                   | 2 | ^usage: cfgdump
cfgdump   | --bogus                                  | 2 | ^usage: cfgdump
# cutplay: a container that is not there is a start-up failure (3); a scene a good container lacks shows the
# player's fallback screen (exit 0) and says so.
cutplay   | --driver KRZ --step 100 0x70001 missing.bit | 3 | ^cutplay: missing.bit: no container
cutplay   | --driver KRZ --step 100 0x70777 model.bit   | 0 | ^cutplay: no scene 0x70777 in the containers
TABLE

# bitdump -x writes binary: on a terminal it refuses (exit 2), redirected or with -o it writes.
tty=$(script -qec "$build/bitdump -x 0x50001 model.bit" /dev/null 2>&1)
code=$?
if [ "$code" != 2 ] || ! printf '%s' "$tty" | grep -q "bitdump: -x writes binary: redirect stdout or give -o FILE"; then
  printf 'FAIL bitdump -x on a terminal: exit %s\n%s\n' "$code" "$tty"
  failed=1
fi
if ! "$build/bitdump" -x 0x50001 -o entry.bin model.bit || ! "$build/bitdump" -x 0x50001 model.bit | cmp -s - entry.bin; then
  echo "FAIL bitdump -x with -o FILE or redirected"
  failed=1
fi

[ "$failed" = 0 ] && echo "tool edges ok"
exit "$failed"
