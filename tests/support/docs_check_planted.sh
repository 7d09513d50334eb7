#!/bin/sh
# Plants a small tree with one fault of each kind and runs docs_check.sh on it: a link that leads nowhere, a path
# that does not exist, a tool of tools/cmd not described, a described tool not built.
set -u
here=$(dirname "$0")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/docs" "$tree/tools/cmd" "$tree/scripts" "$tree/build"
printf '# Planted\n\nSee [playing](docs/playing.md) and [gone](docs/gone.md).\n' >"$tree/README.md"
printf '# Playing\n\nRun `scripts/play.sh`, then `scripts/missing.sh`.\n' >"$tree/docs/playing.md"
printf '# Modding\n\n- `lvlc in.txt out.bit` compiles a level.\n- `phantom FILE` is described but never built.\n' \
  >"$tree/docs/modding.md"
: >"$tree/scripts/play.sh"
: >"$tree/tools/cmd/lvlc.cpp"
: >"$tree/tools/cmd/ghost.cpp"
printf '#!/bin/sh\n' >"$tree/build/lvlc"
chmod +x "$tree/build/lvlc"
sh "$here/docs_check.sh" "$tree" "$tree/build" 2>&1
echo "exit-code-$?"
