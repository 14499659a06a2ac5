#!/bin/sh
# The desktop files as desktops read them: the metainfo by appstreamcli, the
# entry by desktop-file-validate, the file type by update-mime-database.
# Each check runs where its tool is installed; exits 77 (skipped) when none is.
# usage: desktop_files_test.sh SOURCE_DESKTOP_DIR BUILT_METAINFO
set -eu
source=$1
metainfo=$2
ran=0
if command -v appstreamcli > /dev/null 2>&1; then
  appstreamcli validate --no-net --explain "$metainfo"
  ran=$((ran + 1))
else
  echo "appstreamcli is not installed: metainfo not validated"
fi
if command -v desktop-file-validate > /dev/null 2>&1; then
  desktop-file-validate "$source/org.linkwright.Linkwright.desktop"
  echo "desktop-file-validate: the entry is valid"
  ran=$((ran + 1))
else
  echo "desktop-file-validate is not installed: desktop entry not validated"
fi
if command -v update-mime-database > /dev/null 2>&1; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/mime/packages"
  cp "$source/org.linkwright.Linkwright.mime.xml" "$work/mime/packages/org.linkwright.Linkwright.xml"
  # (It says the folder is not where desktops look: it is not meant to be.)
  update-mime-database "$work/mime" > "$work/log" 2>&1 || {
    cat "$work/log"
    exit 1
  }
  grep -q '^[0-9]*:application/x-linkwright-scenario+json:\*\.lwscenario$' "$work/mime/globs2" || {
    echo "*.lwscenario is not application/x-linkwright-scenario+json:"
    cat "$work/mime/globs2"
    exit 1
  }
  grep -q '^application/x-linkwright-scenario+json application/json$' "$work/mime/subclasses" || {
    echo "the scenario type is not a kind of application/json"
    exit 1
  }
  echo "update-mime-database: *.lwscenario is application/x-linkwright-scenario+json"
  ran=$((ran + 1))
else
  echo "update-mime-database is not installed: file type not checked"
fi
if [ "$ran" -eq 0 ]; then
  echo "skipped: none of appstreamcli, desktop-file-validate, update-mime-database is installed"
  exit 77
fi
