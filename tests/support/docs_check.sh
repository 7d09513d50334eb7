#!/bin/sh
# Checks the documents a reader follows (README.md and docs/*.md below ROOT): every relative link leads to a file,
# every repository path they name in backticks exists, every tool of tools/cmd is described in docs/modding.md and
# every tool described there is built in BUILD. Prints each broken reference; exit 1 when there is one.
# usage: docs_check.sh ROOT BUILD
set -u
[ $# -eq 2 ] || { echo "usage: docs_check.sh ROOT BUILD" >&2; exit 2; }
root=$1
build=$2
faults=0
checked=0
fault() {
  echo "docs_check: $1" >&2
  faults=$((faults + 1))
}
for doc in "$root/README.md" "$root"/docs/*.md; do
  [ -f "$doc" ] || continue
  name=${doc#"$root"/}
  base=$(dirname "$doc")
  # Relative links: ](target) without a scheme; an anchor after # is not checked.
  for target in $(grep -o '](\([^)]*\))' "$doc" | sed 's/^](\(.*\))$/\1/'); do
    case "$target" in http://* | https://* | mailto:* | \#*) continue ;; esac
    checked=$((checked + 1))
    [ -e "$base/${target%%#*}" ] || fault "$name: the link $target leads nowhere"
  done
  # Paths in the repository named in backticks (patterns and placeholders are not paths).
  for path in $(grep -o '`\(scripts\|tests\|tools\|content\|docs\|setup\|game\|lib\|bench\|fuzz\)/[A-Za-z0-9_./-]*`' "$doc" |
    tr -d '`' | sort -u); do
    checked=$((checked + 1))
    [ -e "$root/$path" ] || fault "$name: $path does not exist"
  done
done
modding="$root/docs/modding.md"
if [ -f "$modding" ]; then
  for source in "$root"/tools/cmd/*.cpp; do
    [ -f "$source" ] || continue
    tool=$(basename "$source" .cpp)
    checked=$((checked + 1))
    grep -q "\`$tool[ \`]" "$modding" || fault "docs/modding.md: the tool $tool is not described"
  done
  # A tool's entry is a list item that starts with its name in backticks.
  for tool in $(grep -o '^- `[a-z0-9]*[ `]' "$modding" | sed 's/^- `//; s/[ `]$//' | sort -u); do
    checked=$((checked + 1))
    [ -x "$build/$tool" ] || fault "docs/modding.md: the tool $tool is not built in $build"
  done
else
  fault "docs/modding.md is missing"
fi
if [ $faults -gt 0 ]; then
  echo "docs_check: $faults broken of $checked references" >&2
  exit 1
fi
echo "docs_check: $checked references checked, none broken"
