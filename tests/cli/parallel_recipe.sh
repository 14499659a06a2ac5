#!/bin/sh
# The GNU parallel recipe of docs/studies.md, run as it is written but on two local
# slots instead of its four machines: the merged shards must be the
# unsharded study's bytes. Exits 77 (skipped) without GNU parallel.
# usage: parallel_recipe.sh LINKWRIGHT_CLI docs/studies.md
set -eu
cli=$1
readme=$2
if ! parallel --version 2>/dev/null | grep -q '^GNU parallel'; then
  echo "skipped: GNU parallel is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The recipe is the code block after the marker.
sed -n '/<!-- parallel-recipe -->/,/^```$/p' "$readme" | sed '1,2d;$d' > "$work/recipe.sh"
if ! grep -q -- '-S m1,m2,m3,m4' "$work/recipe.sh"; then
  echo "the recipe (after <!-- parallel-recipe -->) has no -S m1,m2,m3,m4:"
  cat "$work/recipe.sh"
  exit 1
fi
sed -i 's|-S m1,m2,m3,m4|-S 2/:|' "$work/recipe.sh"
echo 'linkwright-cli $STUDY > whole.tsv' >> "$work/recipe.sh"
cd "$work"
# (parallel warns that local slots have no files to --return.)
PATH=$(dirname "$cli"):$PATH sh -eu recipe.sh
cmp study.tsv whole.tsv
echo "the merged shards equal the unsharded study: $(wc -l < study.tsv) lines"
