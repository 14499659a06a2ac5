#!/bin/sh
# Builds the Debian package, unpacks it into a fresh root and runs the
# programs from there: the files a desktop needs are in their places, the
# dependencies are Debian's runtime packages, and nothing points back into
# the build tree. Exits 77 (skipped) where the Debian tools are missing.
# usage: package_test.sh BUILD_DIR VERSION WITH_GUI
set -eu
build=$1
version=$2
gui=$3
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$*"
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G DEB failed"
fi
deb=$(ls "$work"/out/linkwright_"$version"_*.deb) || fail "no linkwright_${version}_*.deb in $(ls "$work/out")"
echo "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
required="libpcap0.8 libstdc++6 libc6"
[ "$gui" = ON ] && required="$required libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 qt6-qpa-plugins"
for package in $required; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$package" ||
    fail "Depends lacks $package"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
files="usr/bin/linkwright-cli
  usr/share/man/man1/linkwright-cli.1
  usr/share/man/man1/linkwright.1
  usr/share/bash-completion/completions/linkwright-cli
  usr/share/zsh/vendor-completions/_linkwright-cli"
if [ "$gui" = ON ]; then
  files="$files usr/bin/linkwright
    usr/share/applications/org.linkwright.Linkwright.desktop
    usr/share/metainfo/org.linkwright.Linkwright.metainfo.xml
    usr/share/mime/packages/org.linkwright.Linkwright.xml
    usr/share/icons/hicolor/scalable/apps/org.linkwright.Linkwright.svg"
  for size in 16 24 32 48 64 128 256; do
    files="$files usr/share/icons/hicolor/${size}x$size/apps/org.linkwright.Linkwright.png"
  done
fi
for file in $files; do
  [ -s "$root/$file" ] || fail "the package has no $file"
done
for program in "$root"/usr/bin/*; do
  if readelf -d "$program" | grep -Eq 'RPATH|RUNPATH'; then
    fail "$program keeps a library path: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
  fi
done

# A short run from the installed path, in a folder of its own for its log.
mkdir "$work/run"
cd "$work/run"
"$root/usr/bin/linkwright-cli" --set hscale=200 --log none > run.tsv ||
  fail "the installed linkwright-cli failed"
head -n 1 run.tsv | grep -q '^JitterLevel	' || fail "unexpected output: $(cat run.tsv)"
[ "$(wc -l < run.tsv)" -eq 2 ] || fail "expected a header and one run: $(cat run.tsv)"
echo "installed linkwright-cli ran: $(tail -n 1 run.tsv)"
cli_version=$("$root/usr/bin/linkwright-cli" --version)
[ "$cli_version" = "linkwright-cli $version" ] || fail "linkwright-cli --version: $cli_version"
echo "$cli_version"
if [ "$gui" = ON ]; then
  window_version=$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/linkwright" --version)
  [ "$window_version" = "linkwright $version" ] || fail "linkwright --version: $window_version"
  echo "$window_version"
fi
