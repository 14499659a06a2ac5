#!/bin/sh
# Builds de_DE.UTF-8, a locale with a decimal comma, into DIR once for the
# whole suite run (the CTest fixture comma_locale). Where localedef cannot
# build it, DIR stays without it and the tests that need it skip.
# usage: make_comma_locale.sh DIR
set -eu
dir=$1
mkdir -p "$dir"
rm -rf "$dir/de_DE.UTF-8" "$dir/de_DE.UTF-8.part"
if localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8.part" > "$dir/localedef.log" 2>&1; then
  mv "$dir/de_DE.UTF-8.part" "$dir/de_DE.UTF-8"
  echo "built $dir/de_DE.UTF-8"
else
  echo "localedef cannot build de_DE.UTF-8 here; the comma locale tests skip:"
  cat "$dir/localedef.log"
fi
